#pragma once
// The settings panel: music and sound switches, language, feedback mail,
// about, legal terms and game tips; during a run also ending the run and
// save-and-exit.
#include "core/singleton.h"
#include "engine/object.h"
#include "ui/ui_logic_base.h"

class Timer;

class GameSetUI : public UILogicBase, public Singleton<GameSetUI> {
  public:
    // Preference keys of the switches: "0" off, "1" on, missing counts as on.
    static inline const char* kMusicKey = "Music";
    static inline const char* kSoundKey = "Sound";
    // The publisher's legal-terms page: a setting (preference, else the
    // environment variable); nothing opens while it is unset.
    static inline const char* kLegalTermsKey = "LegalTermsUrl";
    static inline const char* kLegalTermsEnv = "QORV_LEGAL_TERMS_URL";

    GameSetUI() = default;
    void Open(bool isBack);
    void BindPanel(UIHostBase* host) override;
    void init();
    void showTipInfo();
    void musicSet(eng::GameObject* go);
    void soundSet(eng::GameObject* go);
    void LanguageSet(eng::GameObject* go);
    void Close(eng::GameObject* go);
    void EmailOpen(eng::GameObject* go);
    void Duihuan(eng::GameObject* go);
    void Exit(eng::GameObject* go);
    void SaveAndExit(eng::GameObject* go);
    void BackMain(eng::GameObject* go);

    bool isBackUI = false;
    int tipindex = 0;

  private:
    void NextTip(eng::GameObject*);
    void PrevTip(eng::GameObject*);
    void OpenAbout(eng::GameObject*);
    void OpenLegalTerms(eng::GameObject*);
    void OnSaveExitTimer(Timer*);
    void OnBackMainTimer(Timer*);
};
