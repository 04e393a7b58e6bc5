/*
 * Builds the real-name form and runs its check. Create lays out the objects, Bind connects them,
 * and a click passes through TaskOnClick to VerifyRealNameAsync, which ends in a tip or in the
 * success steps. HasVerify is a second path that needs no form and leaves its answer in the
 * statics playableResp and isNetworkError, which outlive a form until ResetClassState. Both paths
 * wait for CloudSaveScript's initialization before they ask a service.
 */
#include "publishing/core/anti_addiction_script.h"

#include <chrono>
#include <stdexcept>

#include "core/singleton.h"
#include "engine/dispatch.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/world.h"
#include "publishing/core/cloud_save_script.h"
#include "publishing/core/pub_data_track.h"

namespace {
using eng::ui::CanvasButton;
using eng::ui::CanvasImage;
using eng::ui::CanvasRect;
using eng::ui::CanvasText;

// The form is a component, not a Singleton, so a registry reset would miss its statics without
// this hook. The bool only gives the lambda a place to run during static initialization.
const bool gResetHooked = [] {
    SingletonRegistry::AddResetHook([] { AntiAddictionScript::ResetClassState(); });
    return true;
}();

// The offset is added before the time is cut to whole days, so the year turns at local midnight.
// At eight hours ahead of UTC, 31 December 16:00 UTC already counts as the next year.
int LocalYear() {
    const auto seconds =
        static_cast<int64_t>(eng::Time::NowUnixSeconds()) + eng::Time::LocalUtcOffsetSeconds();
    const std::chrono::sys_days day{
        std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{seconds}})};
    return static_cast<int>(std::chrono::year_month_day{day}.year());
}

// The caller must have checked the length, as operator[] does not. A letter at this position
// throws instead of being read as some number.
int Digit(const std::string& s, size_t at) {
    const char c = s[at];
    if (c < '0' || c > '9')
        throw AntiAddictionScript::IdNumberFormatError("Input string was not in a correct format.");
    return c - '0';
}

// Callers pass a color with alpha 0 where the box is only a frame for text.
eng::GameObject* Box(const char* name, eng::GameObject* parent, eng::Vector2 pos, eng::Vector2 size,
                     eng::Color color) {
    auto* go = eng::GameObject::Create(name, parent);
    auto* r = go->AddComponent<CanvasRect>();
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    go->AddComponent<CanvasImage>()->color = color;
    return go;
}
// SetText of FormInputField looks this child up by the name "Text", so the name must stay. The
// anchors span the parent, and the negative sizeDelta takes 24 units off its width.
CanvasText* Text(eng::GameObject* parent, const std::string& text, int size, eng::Color color) {
    auto* go = eng::GameObject::Create("Text", parent);
    auto* r = go->AddComponent<CanvasRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {-24, 0};
    auto* t = go->AddComponent<CanvasText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    return t;
}
// The hint gets a box of its own under the window, not inside the field, so the field has a single
// "Text" child for SetText to write to. That box lies 58 units higher than the field: at 168 for
// the name field at 110.
FormInputField* Field(const char* name, eng::GameObject* window, float y, const char* hint) {
    auto* go = Box(name, window, {0, y}, {520, 72}, eng::Color{1, 1, 1, 1});
    auto* label = Box("Label", window, {0, y + 58}, {520, 40}, eng::Color{0, 0, 0, 0});
    Text(label, hint, 26, eng::Color{0.2f, 0.2f, 0.2f, 1});
    Text(go, "", 28, eng::Color{0.1f, 0.1f, 0.1f, 1});
    return go->AddComponent<FormInputField>();
}
}  // namespace

void FormInputField::SetText(const std::string& text) {
    text_ = text;
    // Either lookup may find nothing; text_ then still holds the value and the listeners are still
    // told.
    if (auto* t = transform()->Find("Text")) {
        if (auto* label = t->gameObject()->GetComponent<CanvasText>()) label->text = text;
    }
    // Loops over a copy, so a listener may add to or clear onValueChanged without invalidating the
    // iteration. Such a change counts from the next edit.
    auto listeners = onValueChanged;
    for (auto& fn : listeners)
        if (fn) fn(text);
}

void AntiAddictionScript::ResetClassState() {
    isNetworkError = false;
    playableResp.reset();
}

// The scene name and the callback are read at the moment of activation, so they must be set before
// it to have an effect.
void AntiAddictionScript::OnEnable() {
    if (!targetSceneName.empty()) eng::World::Get().LoadLevelAsync(targetSceneName);
    if (OnVerifySuccess) OnVerifySuccess(true);
}

void AntiAddictionScript::Bind() {
    // An edit in either field clears the tip left by the previous try.
    for (auto* field : {NameInputField.get(), IdInputField.get()})
        if (field) field->onValueChanged.push_back([this](const std::string& s) { CleanTips(s); });
    // Assigned, not appended: binding twice still gives one call per click, while the field
    // listeners above would be added a second time.
    if (auto* button = ConfirmButton.get()) button->onClick = [this] { TaskOnClick(); };
}

void AntiAddictionScript::Start() {
    Bind();
    PubDataTrack::Instance().SendTrackEvent("SHOW_ANTI_ADDICTION", std::nullopt);
    // Keeps the hidden form, with its callback and references, through the scene load that
    // OnEnable may have started.
    eng::GameObject::DontDestroyOnLoad(gameObject());
    gameObject()->SetActive(false);
}

void AntiAddictionScript::TaskOnClick() {
    // Both texts are copied here and passed on by value, so edits made during the verification do
    // not change what is being verified.
    const std::string realName = NameInputField ? NameInputField->text() : "";
    const std::string idNumber = IdInputField ? IdInputField->text() : "";
    eng::Log::Info("[Pub_Anti] Ready to verify real name");
    if (isButtonCoolDown) return;
    // Nobody awaits this task, so the continuation is where an exception that escapes it gets
    // logged.
    VerifyRealNameAsync(realName, idNumber).ContinueWith([](eng::Task<void> t) {
        if (auto e = t.Exception()) eng::Log::Error("[Pub_Anti] " + platform::FailureText(e));
    });
    if (ConfirmButton) ConfirmButton->SetEnabled(false);
    isButtonCoolDown = true;
    ButtonCoolDown();
}

// One second from the click, whatever the verification does.
void AntiAddictionScript::ButtonCoolDown() {
    // The timer can fire after the form is gone. The Ref is tested at that moment, where a bare
    // `this` would dangle.
    eng::Ref<AntiAddictionScript> self(this);
    eng::MainThreadDispatcher::RunAfter(kCoolDownSeconds, [self] {
        if (!self) return;
        self->isButtonCoolDown = false;
        if (self->ConfirmButton) self->ConfirmButton->SetEnabled(true);
    });
}

// The argument is unused; it lets the field listeners pass the changed text, and other callers
// give "".
void AntiAddictionScript::CleanTips(const std::string&) {
    if (TipsText) TipsText->text.clear();
}

void AntiAddictionScript::ShowTips(const std::string& message) {
    if (TipsText) TipsText->text = message;
}

// A code without an entry gets the same wording that VerifyRealNameAsync shows when the service
// answers false.
std::string AntiAddictionScript::TipForCode(int code) {
    switch (code) {
        case 30105:
            return "真实姓名不能为空";
        case 30106:
            return "无效的身份证号码";
        case 50101:
            return "未找到Id Domain";
        case 50103:
            return "未找到User";
        case 160101:
            return "鉴权失败: 鉴权信息不能为空";
        case 160103:
            return "鉴权失败: IdDomainID不能为空";
        case 160104:
            return "鉴权失败: UserID不能为空";
        default:
            return "验证失败，请检查身份信息";
    }
}

eng::Task<void> AntiAddictionScript::VerifyRealNameAsync(std::string realName, std::string idNumber) {
    // The component may be destroyed while a wait is open.
    eng::Ref<AntiAddictionScript> self(this);
    // C++ allows no co_await inside a catch block, so the exception is carried out of it and
    // sorted further down, where the new login can be awaited.
    std::exception_ptr failure;
    try {
        co_await CloudSaveScript::Instance().EnsureInitialized();
        const bool verified = co_await platform::AccountService::VerifyRealName(realName, idNumber);
        // A false answer is a refusal, not an error: it shows a tip and starts no new login.
        if (!verified) {
            eng::Log::Info("[Pub_Anti] Failed to verify id card");
            if (self) self->ShowTips("验证失败，请检查身份信息");
            co_return;
        }
        eng::Log::Info("[Pub_Anti] Successfully verified id card");
        const platform::PlayableResponse resp = co_await platform::MinorProtection::CheckPlayable();
        if (resp.playable) {
            // Read before anything is recorded or hidden. A number that does not parse throws
            // here, so no completion event is sent, the form stays up and the general failure path
            // runs.
            const auto [age, gender] = IdCardInfoExtractor::GetAgeAndGenderFromIdCard(idNumber);
            PubDataTrack::Instance().SendTrackEvent("COMPLETE_ANTI_ADDICTION", std::nullopt);
            PubDataTrack::Instance().UserSetOnce(TrackProps{{"Age", age}, {"Gender", gender}});
            // The trackers are told even if the form was destroyed during a wait; only the steps
            // on the form itself depend on `self`.
            if (self) {
                self->gameObject()->SetActive(false);
                if (!self->targetSceneName.empty()) eng::World::Get().LoadLevelAsync(self->targetSceneName);
                if (self->OnVerifySuccess) self->OnVerifySuccess(true);
            }
        } else {
            eng::Log::Info("[Pub_Anti] Failed to pass playable");
            if (self) self->ShowTips("未成年玩家请在规定时间范围内进行游戏");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    try {
        // Rethrown to sort it by type. A ServiceError shows the tip for its code and ends here,
        // while the other kinds fall through to the new login.
        std::rethrow_exception(failure);
    } catch (const platform::ServiceError& e) {
        eng::Log::Error("[Pub_Anti] Real name verification failed code:" + std::to_string(e.code()) +
                        " Msg:" + e.message());
        if (self) self->ShowTips(TipForCode(e.code()));
        co_return;
    } catch (const std::exception& e) {
        eng::Log::Error(std::string("[Pub_Anti] Real name has Exception: ") + e.what());
    } catch (...) {
        eng::Log::Error("[Pub_Anti] Real name has Exception: unknown");
    }
    // Any other failure renews the account login before the tip clears.
    CloudSaveScript::Instance().ResetInitialized();
    // A failure of the login itself is only logged, so the tip is cleared whichever way it ends.
    std::exception_ptr relogin;
    try {
        co_await CloudSaveScript::Instance().VESKLogin("");
    } catch (...) {
        relogin = std::current_exception();
    }
    if (relogin)
        eng::Log::Error("[Pub_Anti] the account login failed again: " + platform::FailureText(relogin));
    if (self) self->CleanTips("");
}

// True means that the check gave a reply or failed with a code other than 70101; it does not mean
// the player may play, which GetPlayable tells. playableResp changes only on a reply, so after a
// service error GetPlayable still goes by the previous one, or is false if there was none.
eng::Task<bool> AntiAddictionScript::HasVerify() {
    // Stands outside the try, so a failed initialization reaches the caller even when it is a
    // ServiceError.
    co_await CloudSaveScript::Instance().EnsureInitialized();
    std::exception_ptr failure;
    try {
        platform::PlayableResponse resp = co_await platform::MinorProtection::CheckPlayable();
        playableResp = resp;
        eng::Log::Info("[Pub_Anti] playableResp is :" + resp.text);
        co_return true;
    } catch (const platform::ServiceError& e) {
        eng::Log::Error("[Pub_Anti] CheckPlayable ErrCode:" + std::to_string(e.code()) +
                        " ErrMsg:" + e.message());
        if (e.code() == 70101) co_return false;
        if (e.code() == 180003) isNetworkError = true;
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Exceptions other than ServiceError go on to the caller, without a log line here.
    std::rethrow_exception(failure);
}

void AntiAddictionScript::DisableUICameras() {
    // The widget toolkit's UI camera, where a camera carries one by that name.
    for (const auto& root : eng::World::Get().roots()) {
        // An explicit stack walks the whole tree under each root without recursion.
        std::vector<eng::GameObject*> stack{root.get()};
        while (!stack.empty()) {
            eng::GameObject* go = stack.back();
            stack.pop_back();
            if (go->GetComponent<eng::Camera>()) {
                for (const auto& c : go->components()) {
                    // Having a camera is only the condition; what gets switched off is the
                    // separate component of this type name. One that is already off is not listed,
                    // so EnableUICameras does not turn on something that was off before.
                    if (c->TypeName() != "UICamera" || !c->enabled()) continue;
                    c->SetEnabled(false);
                    disabledUICameras.emplace_back(c.get());
                    eng::Log::Info("[Pub_Anti] disabled the UI camera of " + go->name());
                }
            }
            for (int i = 0; i < go->transform()->childCount(); ++i)
                stack.push_back(go->transform()->GetChild(i)->gameObject());
        }
    }
}

void AntiAddictionScript::EnableUICameras() {
    for (auto& c : disabledUICameras) {
        // The component may have been destroyed since it was listed.
        if (!c) continue;
        c->SetEnabled(true);
        eng::Log::Info("[Pub_Anti] enabled the UI camera of " + c->gameObject()->name());
    }
    // Emptied so that a second call does nothing and the next DisableUICameras starts a fresh
    // list.
    disabledUICameras.clear();
}

std::pair<int, std::string> AntiAddictionScript::IdCardInfoExtractor::GetAgeAndGenderFromIdCard(
    const std::string& idNumber) {
    if (idNumber.empty() || idNumber.size() != 18) throw std::invalid_argument("Invalid ID card number.");
    int year = 0;
    // Characters 6 to 9 are the birth year: "1990" grows as 1, 19, 199, 1990. In 2025 that gives
    // an age of 35, even before the birthday.
    for (size_t i = 6; i < 10; ++i) year = year * 10 + Digit(idNumber, i);
    const int age = LocalYear() - year;
    // An odd digit at index 16 gives "Male", so '3' does, while '0' and '8' give "Female". The
    // last character, index 17, is not read, so a letter there is accepted.
    const std::string gender = Digit(idNumber, 16) % 2 == 1 ? "Male" : "Female";
    return {age, gender};
}

AntiAddictionScript* AntiAddictionScript::Create(eng::GameObject* parent) {
    auto* root = eng::GameObject::Create("AntiAddiction", parent);
    // Inactive while it is being built, so that OnEnable does not run before the fields, tip line
    // and button are in place.
    root->SetActive(false);
    auto* r = root->AddComponent<CanvasRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    root->AddComponent<CanvasImage>()->color = eng::Color{0, 0, 0, 0.6f};
    auto* window = Box("Window", root, {0, 0}, {620, 560}, eng::Color{0.96f, 0.94f, 0.9f, 1});
    auto* title = Box("Title", window, {0, 230}, {600, 60}, eng::Color{0, 0, 0, 0});
    Text(title, "实名认证", 34, eng::Color{0.1f, 0.1f, 0.1f, 1})->alignment = CanvasText::Align::MiddleCenter;
    // Sits on the root, so deactivating its own game object hides the window as well.
    auto* form = root->AddComponent<AntiAddictionScript>();
    form->NameInputField = Field("NameInput", window, 110, "真实姓名");
    form->IdInputField = Field("IdInput", window, -30, "身份证号码");
    auto* tips = Box("Tips", window, {0, -120}, {560, 50}, eng::Color{0, 0, 0, 0});
    form->TipsText = Text(tips, "", 24, eng::Color{0.8f, 0.1f, 0.1f, 1});
    auto* confirm = Box("Confirm", window, {0, -210}, {260, 80}, eng::Color{0.2f, 0.55f, 0.9f, 1});
    Text(confirm, "确认", 30, eng::Color::white())->alignment = CanvasText::Align::MiddleCenter;
    form->ConfirmButton = confirm->AddComponent<CanvasButton>();
    root->SetActive(true);
    return form;
}

AntiAddictionScript* AntiAddictionScript::PrepareForTests(eng::GameObject* parent) {
    auto* holder = eng::GameObject::Create("AntiAddictionTest", parent);
    holder->SetActive(false);
    // Built under an inactive holder: nothing of an activation runs.
    auto* form = Create(holder);
    // Start does not run under the inactive holder, so its binding is done by hand; its tracking
    // event is not sent.
    form->Bind();
    return form;
}
