/*
 * Fills the table of functions through which the choice panels reach the hero, the hero's buffs
 * and other panels, and supplies the panels' shared entry motion and name parsing. The hero
 * entries look the hero up when called, so the table can be built before a hero exists and follows
 * a change of hero. Without one, readings give 0, false, null or no value, and orders are dropped.
 * The entries are public std::function members, so assigning one replaces its default.
 */
#include "battle/run_panel_services.h"

#include <algorithm>
#include <charconv>

#include "battle/buff.h"
#include "battle/c_hero.h"
#include "battle/card_run.h"
#include "battle/se_skill_ui.h"
#include "battle/up_skill_ui.h"

#include "engine/log.h"
#include "engine/object.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"

namespace {
CHero* TheHero() { return card_run::Hero(); }
}  // namespace

// The hero's side goes to the run's hero (none: the empty answers); the
// panels, videos and tracking to their own services. The run's own side
// (gold, hand-back, counters) is set by the run when it starts; until then
// there is no gold and nothing to hand back.
RunPanelServices::RunPanelServices() {
    GetGold = [] { return 0; };
    AddAndUpdateGold = [](int32_t) {};
    CardChoiceBack = [] {};
    BossNum = [] { return card_run::BossNum(); };
    SkillNotUseList = [] { return std::vector<int32_t>{}; };
    CreateAndAddZhufu = [] {
        // The leading :: is needed: inside this class the bare name finds the member being
        // assigned, which takes no arguments.
        if (CHero* h = TheHero()) ::CreateAndAddZhufu(h);
    };
    CreateAndAddZuzhou = [] {
        if (CHero* h = TheHero()) ::CreateAndAddZuzhou(h);
    };
    HeroHP = [] { return TheHero() ? TheHero()->HP : 0; };
    HeroMP = [] { return TheHero() ? TheHero()->MP : 0; };
    HeroMaxHP = [] { return TheHero() ? TheHero()->MaxHp : 0; };
    HeroMaxMP = [] { return TheHero() ? TheHero()->MaxMp : 0; };
    HeroSkillNum = [] { return TheHero() ? TheHero()->SkillNum : 0; };
    HeroIncHP = [](int32_t v) {
        if (CHero* h = TheHero()) h->IncHP(v, "");
    };
    HeroIncMP = [](int32_t v) {
        if (CHero* h = TheHero()) h->IncMP(v);
    };
    HeroDecHP = [](int32_t v) {
        if (CHero* h = TheHero()) h->DecHP(DamageResult(EDamageType::Normal, v), "", HeadTextColorType::DecHp, 0);
    };
    HeroDecMP = [](int32_t v) {
        if (CHero* h = TheHero()) h->DecMP(v, false);
    };
    HeroAddEventAtt = [](int32_t type, int32_t v) {
        if (CHero* h = TheHero()) h->AddEventAtt(type, v);
    };
    HeroAddASkillNum = [] {
        if (CHero* h = TheHero()) h->AddASkillNum();
    };
    HeroHaveSkill = [](int32_t id) { return TheHero() && TheHero()->BHaveSkill(id); };
    HeroCouldAddSkill = [](int32_t id) { return TheHero() && TheHero()->BCouldAddSkill(id); };
    HeroAddAndUpdateSkill = [](int32_t id, bool show) {
        if (CHero* h = TheHero()) h->AddAndUpdateSkill(id, show);
    };
    HeroHasUpgradableSkill = [] {
        CHero* h = TheHero();
        if (!h) return false;
        // Only the first SkillNum entries count, and the list may be shorter than that. With
        // SkillNum 3 and 14 entries, 0 to 2 are read; with SkillNum 6 and 4 entries, 0 to 3.
        // Entries whose ID is not positive are skipped.
        const int n = std::min<int>(h->SkillNum, static_cast<int>(h->SkillList.size()));
        for (int i = 0; i < n; ++i)
            if (h->SkillList[i].ID > 0 && h->SkillList[i].Level < h->SkillList[i].MaxLevel) return true;
        return false;
    };
    // This hands out the hero's own list, not a copy, so a panel's changes land in the hero. The
    // pointer must not be kept beyond the hero's life.
    HaveShijianList = []() -> std::vector<int32_t>* { return TheHero() ? &TheHero()->haveShijianList : nullptr; };
    HeroBuffByType = [](int32_t type) -> std::optional<RunBuffView> {
        CHero* h = TheHero();
        if (!h || !h->buffManager) return std::nullopt;
        std::shared_ptr<Buff> buff = h->buffManager->GetABuffbyType(type);
        if (!buff) return std::nullopt;
        RunBuffView v;
        // The numbers are copied, so the view does not follow later changes of the buff. Values 10
        // and 5 at skill level 2 make Value() 20; without a config row both stay 0 and so does the
        // strength.
        if (buff->buffConfig) {
            v.value1 = buff->buffConfig->Value1();
            v.value2 = buff->buffConfig->Value2();
        }
        v.skillLevel = buff->SkillLevel;
        // A weak reference, so a view kept by a panel does not keep a removed buff alive; its
        // trigger then does nothing.
        std::weak_ptr<Buff> weak = buff;
        v.trigger = [weak] {
            if (auto b = weak.lock()) b->BuffTriggerSkillEff();
        };
        return v;
    };
    HeroAddBuff = [](int32_t id, int32_t layer) {
        CHero* h = TheHero();
        if (!h || !h->buffManager) return;
        h->buffManager->AddBuff(id, layer, nullptr, 0);
    };
    HeroJinghua = [] {
        if (CHero* h = TheHero(); h && h->buffManager) h->buffManager->Jinghua();
    };
    OpenSeSkill = [](bool big) { SeSkillUI::Instance().Open(big); };
    OpenSeSkillByDuchang = [] { SeSkillUI::Instance().OpenByDuchang(); };
    OpenUpSkill = [] { UpSkillUI::Instance().Open(); };
    // The advertisement service lives above the run; the start of the game
    // installs it. Without it no advertisement plays and nothing pays out.
    ShowAd = [](const std::string& scene, std::function<void()>) {
        eng::Log::Warning("RunPanelServices: no advertisement service for " + scene);
    };
    Track = [](const std::string&, const std::string&, const std::string&) {};
}

namespace runpanel {

void FadeIn(eng::GameObject* go, float duration, float delay) {
    if (!go) return;
    // An existing tween is reused, so showing the same object again does not pile up components.
    auto* fade = go->GetOrAddComponent<eng::ui::TweenAlpha>();
    // Hides the object at once; otherwise it could stay visible during the delay, before the tween
    // begins.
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
    // Offer 0 starts after 0.3 s and offer 2 after 0.7 s, ending at 1.0 s. Fade and slide share
    // this delay so that they run together.
    float delay = 0.2f * static_cast<float>(i) + 0.3f;
    FadeIn(go, 0.3f, delay);
    auto* slide = go->GetOrAddComponent<eng::ui::TweenPosition>();
    slide->from = eng::Vector3(x, 200, 0);
    // Only x comes from the caller: y ends at 0 and z is 0, whatever the object's position was
    // before.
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
    // The whole name must be a number that fits an int: "12" gives 12, while "12a", an empty name
    // or an overflowing one gives -1. A name such as "-3" is returned as -3, so -1 is not the only
    // negative result.
    auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), v);
    if (ec != std::errc() || p != name.data() + name.size()) return -1;
    return v;
}

}  // namespace runpanel
