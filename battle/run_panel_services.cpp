#include "battle/run_panel_services.h"

#include <charconv>

#include "engine/object.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "ui/language.h"
#include "ui/pop_word_ui.h"

// Without a run every answer is the empty one: no gold, no hero, no buffs,
// and the actions do nothing. The run replaces these when it starts.
RunPanelServices::RunPanelServices() {
    GetGold = [] { return 0; };
    AddAndUpdateGold = [](int32_t) {};
    CardChoiceBack = [] {};
    BossNum = [] { return 0; };
    SkillNotUseList = [] { return std::vector<int32_t>{}; };
    CreateAndAddZhufu = [] {};
    CreateAndAddZuzhou = [] {};
    HeroHP = [] { return 0; };
    HeroMP = [] { return 0; };
    HeroMaxHP = [] { return 0; };
    HeroMaxMP = [] { return 0; };
    HeroSkillNum = [] { return 0; };
    HeroIncHP = [](int32_t) {};
    HeroIncMP = [](int32_t) {};
    HeroDecHP = [](int32_t) {};
    HeroDecMP = [](int32_t) {};
    HeroAddEventAtt = [](int32_t, int32_t) {};
    HeroAddASkillNum = [] {};
    HeroHaveSkill = [](int32_t) { return false; };
    HeroCouldAddSkill = [](int32_t) { return false; };
    HeroAddAndUpdateSkill = [](int32_t, bool) {};
    HeroHasUpgradableSkill = [] { return false; };
    HaveShijianList = []() -> std::vector<int32_t>* { return nullptr; };
    HeroBuffByType = [](int32_t) -> std::optional<RunBuffView> { return std::nullopt; };
    HeroAddBuff = [](int32_t, int32_t) {};
    HeroJinghua = [] {};
    OpenSeSkill = [](bool) {};
    OpenSeSkillByDuchang = [] {};
    OpenUpSkill = [] {};
    // No advertisement service: the player hears that none is ready.
    ShowAd = [](const std::string&, std::function<void()>) { PopWordUI::Instance().Pop(Language::adsNotReady); };
    Track = [](const std::string&, const std::string&, const std::string&) {};
}

namespace runpanel {

void FadeIn(eng::GameObject* go, float duration, float delay) {
    if (!go) return;
    auto* fade = go->GetOrAddComponent<eng::ui::TweenAlpha>();
    fade->SetValue(0);
    fade->from = 0;
    fade->to = 1;
    fade->duration = duration;
    fade->delay = delay;
    fade->ResetToBeginning();
    fade->PlayForward();
}

void FadeSlideIn(eng::GameObject* go, int i, float x) {
    if (!go) return;
    float delay = 0.2f * static_cast<float>(i) + 0.3f;
    FadeIn(go, 0.3f, delay);
    auto* slide = go->GetOrAddComponent<eng::ui::TweenPosition>();
    slide->from = eng::Vector3(x, 200, 0);
    slide->to = eng::Vector3(x, 0, 0);
    slide->duration = 0.3f;
    slide->delay = delay;
    slide->ResetToBeginning();
    slide->PlayForward();
}

int NameIndex(const eng::GameObject* go) {
    if (!go) return -1;
    const std::string& name = go->name();
    int v = -1;
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || p != name.data() + name.size()) return -1;
    return v;
}

}  // namespace runpanel
