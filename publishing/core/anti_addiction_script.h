#pragma once
// `AntiAddictionScript`: the real-name registration form of the minors'
// protection rules, on the engine's canvas: a field for the real name, one
// for the identity card number, a confirm button and a tip line. Its logic
// verifies the identity through the account service, then asks the
// minor-protection service whether the player may play now; on success it
// records age and gender for the trackers, hides itself, loads its target
// scene and reports success.
//
// This build does not wait for the form: each activation loads the target
// scene and reports success at once, and the first start deactivates it.
// Nothing activates it again, so the confirm button's logic is reached only
// by tests (PrepareForTests).
//
// The entered name and number are never logged.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui/canvas.h"
#include "platform/cloud_services.h"

// A one-line text field of the form; its text shows on the child "Text".
class FormInputField : public eng::Component {
    QORV_COMPONENT(FormInputField)
  public:
    FormInputField() = default;
    FormInputField(const FormInputField&) = default;
    const std::string& text() const { return text_; }
    // Sets the text as an edit does, telling every listener.
    void SetText(const std::string& text);
    std::vector<std::function<void(const std::string&)>> onValueChanged;

  private:
    std::string text_;
};

class AntiAddictionScript : public eng::Component {
    QORV_COMPONENT(AntiAddictionScript)
  public:
    AntiAddictionScript() = default;
    AntiAddictionScript(const AntiAddictionScript&) = default;

    static constexpr double kCoolDownSeconds = 1.0;

    bool isButtonCoolDown = false;
    eng::Ref<FormInputField> NameInputField;
    eng::Ref<FormInputField> IdInputField;
    eng::Ref<eng::ui::CanvasButton> ConfirmButton;
    eng::Ref<eng::ui::CanvasText> TipsText;
    std::string targetSceneName;
    std::vector<eng::Ref<eng::Component>> disabledUICameras;

    static inline bool isNetworkError = false;
    static inline std::optional<platform::PlayableResponse> playableResp;

    void OnEnable() override;
    void Start() override;

    void TaskOnClick();
    eng::Task<void> VerifyRealNameAsync(std::string realName, std::string idNumber);
    void ButtonCoolDown();
    void CleanTips(const std::string& changed);
    void ShowTips(const std::string& message);
    void AddOnVerifySuccess(std::function<void(bool)> callback) { OnVerifySuccess = std::move(callback); }
    static eng::Task<bool> HasVerify();
    static bool GetPlayable() { return playableResp && playableResp->playable; }
    void DisableUICameras();
    void EnableUICameras();

    // The tip a service error code shows.
    static std::string TipForCode(int code);

    struct IdCardInfoExtractor {
        // (age in the current local calendar year, "Male" or "Female") of an
        // 18-character resident identity number. Throws std::invalid_argument
        // ("Invalid ID card number.") for another length and
        // IdNumberFormatError for non-digits where digits belong.
        static std::pair<int, std::string> GetAgeAndGenderFromIdCard(const std::string& idNumber);
    };
    class IdNumberFormatError : public std::runtime_error {
      public:
        using std::runtime_error::runtime_error;
    };

    // Builds the form (a full-screen object "AntiAddiction" with its window,
    // fields, button and tip line) under `parent`, active.
    static AntiAddictionScript* Create(eng::GameObject* parent = nullptr);
    // Tests only: the same form, never activated, with the handlers of its
    // fields and button bound as its start binds them.
    static AntiAddictionScript* PrepareForTests(eng::GameObject* parent = nullptr);
    static void ResetClassState();

  private:
    void Bind();
    std::function<void(bool)> OnVerifySuccess;
};
