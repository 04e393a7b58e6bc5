#pragma once
// The feedback form: a subject and a message mailed to the game's feedback
// account, with a "mailto:" link as the fallback when sending fails.
#include <string>

#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class Timer;

class EmailUI : public UILogicBase, public Singleton<EmailUI> {
  public:
    // Tags that mark the game's mail: one on sent mail, one on the link.
    static inline const std::string kProjectTag = "[qorv-feedback]";
    static inline const std::string kFallbackTag = "[qorv-feedback-link]";

    EmailUI() = default;
    void Open();
    void BindPanel(UIHostBase* host) override;
    void SendEmail(eng::GameObject* go);
    void SendEmailUrl();
    // An asynchronous send's completion; `error` is empty on success.
    void Client_SendCompleted(const std::string& error);
    // Form encoding of a query value, with blanks as "%20".
    static std::string MyEscapeURL(const std::string& text);
    static std::string Trim(const std::string& text);

  private:
    void Close(eng::GameObject*);
    void OnSentTimer(Timer*);
    std::string InputText(const char* path) const;
};
