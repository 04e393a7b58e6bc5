/*
 * Connects the panels' role interfaces to the running game by forwarding each call to Battlelogic,
 * the run's hero or a panel singleton. The hero and the run are looked up again on each call, so
 * these classes hold no state of their own and can be used before a run begins. When the hero or
 * run is absent, reads answer with zero, false, null or an empty value and actions are dropped.
 * The accessors at the end are how panels reach a role, and how another implementation is put in
 * its place.
 */
#include "battle/panels/run_panel_services.h"

#include <algorithm>

#include "battle/panels/se_skill_ui.h"
#include "battle/panels/up_skill_ui.h"
#include "battle/run/battlelogic.h"
#include "battle/run/buff.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_run.h"
#include "engine/log.h"
#include "engine/seam.h"

namespace {
// Can be null, so callers test the result before using it. Fetching it per call avoids keeping a
// pointer to a hero that has since been replaced.
CHero* TheHero() {
    return cardrun::Hero();
}

// Checked ahead of each Battlelogic::Instance() call here, so that a panel asking for gold or
// handing back does not touch the run's singleton while there is no run.
bool RunStarted() {
    return Singleton<Battlelogic>::HasInstance();
}

}  // namespace

int32_t RunRewardsOfRun::GetGold() {
    return RunStarted() ? Battlelogic::Instance().GetGold() : 0;
}
// A negative n spends gold: ShopUI passes -price. The balance is not checked here, so callers
// compare with GetGold first.
void RunRewardsOfRun::AddAndUpdateGold(int32_t n) {
    if (RunStarted()) Battlelogic::Instance().AddAndUpdateGold(n);
}
void RunRewardsOfRun::CardChoiceBack() {
    if (RunStarted()) Battlelogic::Instance().CardChoiceBack();
}
int32_t RunRewardsOfRun::BossNum() {
    return cardrun::BossNum();
}
// Returns a copy, so a panel can keep filtering with it even if the run's own list changes
// meanwhile.
std::vector<int32_t> RunRewardsOfRun::SkillNotUseList() {
    return RunStarted() ? Battlelogic::Instance().skillnotUseList : std::vector<int32_t>{};
}
// The leading :: selects the free function that takes the hero. Without it, name lookup would stop
// at this member, which takes no argument.
void RunRewardsOfRun::CreateAndAddZhufu() {
    if (CHero* h = TheHero()) ::CreateAndAddZhufu(h);
}
void RunRewardsOfRun::CreateAndAddZuzhou() {
    if (CHero* h = TheHero()) ::CreateAndAddZuzhou(h);
}
int32_t RunHeroVitalsOfRun::HeroHP() {
    return TheHero() ? TheHero()->HP : 0;
}
int32_t RunHeroVitalsOfRun::HeroMP() {
    return TheHero() ? TheHero()->MP : 0;
}
int32_t RunHeroVitalsOfRun::HeroMaxHP() {
    return TheHero() ? TheHero()->MaxHp : 0;
}
int32_t RunHeroVitalsOfRun::HeroMaxMP() {
    return TheHero() ? TheHero()->MaxMp : 0;
}
int32_t RunHeroSkillsOfRun::HeroSkillNum() {
    return TheHero() ? TheHero()->SkillNum : 0;
}
void RunHeroVitalsOfRun::HeroIncHP(int32_t v) {
    if (CHero* h = TheHero()) h->IncHP(v, "");
}
void RunHeroVitalsOfRun::HeroIncMP(int32_t v) {
    if (CHero* h = TheHero()) h->IncMP(v);
}
// The loss goes through the hero's DecHP as a Normal damage result instead of being subtracted
// from HP directly.
void RunHeroVitalsOfRun::HeroDecHP(int32_t v) {
    if (CHero* h = TheHero()) h->DecHP(DamageResult(EDamageType::Normal, v), "", HeadTextColorType::DecHp, 0);
}
void RunHeroVitalsOfRun::HeroDecMP(int32_t v) {
    if (CHero* h = TheHero()) h->DecMP(v, false);
}
// SeAttUI passes an attribute index from 0 to 5 as the type and the bonus as v; both go on
// unchanged.
void RunHeroVitalsOfRun::HeroAddEventAtt(int32_t type, int32_t v) {
    if (CHero* h = TheHero()) h->AddEventAtt(type, v);
}
void RunHeroSkillsOfRun::HeroAddASkillNum() {
    if (CHero* h = TheHero()) h->AddASkillNum();
}
bool RunHeroSkillsOfRun::HeroHaveSkill(int32_t id) {
    return TheHero() && TheHero()->BHaveSkill(id);
}
bool RunHeroSkillsOfRun::HeroCouldAddSkill(int32_t id) {
    return TheHero() && TheHero()->BCouldAddSkill(id);
}
// Does not ask whether the skill fits. SeSkillUI and ShopUI call HeroCouldAddSkill first and show
// a message if it refuses.
void RunHeroSkillsOfRun::HeroAddAndUpdateSkill(int32_t id, bool show) {
    if (CHero* h = TheHero()) h->AddAndUpdateSkill(id, show);
}
bool RunHeroSkillsOfRun::HeroHasUpgradableSkill() {
    CHero* h = TheHero();
    if (!h) return false;
    // Bounded by both the slot count and the list's real length: with SkillNum 4 and a list of 3,
    // only indices 0 to 2 are read. Slots whose ID is not positive are skipped as empty.
    const int n = std::min<int>(h->SkillNum, static_cast<int>(h->SkillList.size()));
    for (int i = 0; i < n; ++i)
        if (h->SkillList[i].ID > 0 && h->SkillList[i].Level < h->SkillList[i].MaxLevel) return true;
    return false;
}
// Hands out a pointer to the hero's own list, so changes made through it reach the hero. It is
// null without a hero and must not be kept beyond the hero's life.
std::vector<int32_t>* RunRewardsOfRun::HaveShijianList() {
    return TheHero() ? &TheHero()->haveShijianList : nullptr;
}
// Returns a snapshot of the buff's values together with a way to fire it. An empty optional means
// no hero, no buff manager or no buff of that type. A buff without a config still gives a view,
// with value1 and value2 left at their defaults.
std::optional<RunBuffView> RunHeroSkillsOfRun::HeroBuffByType(int32_t type) {
    CHero* h = TheHero();
    if (!h || !h->buffManager) return std::nullopt;
    std::shared_ptr<Buff> buff = h->buffManager->GetABuffbyType(type);
    if (!buff) return std::nullopt;
    RunBuffView v;
    if (buff->buffConfig) {
        v.value1 = buff->buffConfig->Value1();
        v.value2 = buff->buffConfig->Value2();
    }
    v.skillLevel = buff->SkillLevel;
    // The trigger holds the buff weakly, so a stored view does not prolong the buff's life, and
    // firing it after the buff is gone does nothing.
    std::weak_ptr<Buff> weak = buff;
    v.trigger = [weak] {
        if (auto b = weak.lock()) b->BuffTriggerSkillEff();
    };
    return v;
}
void RunHeroSkillsOfRun::HeroAddBuff(int32_t id, int32_t layer) {
    CHero* h = TheHero();
    if (!h || !h->buffManager) return;
    h->buffManager->AddBuff(id, layer, nullptr, 0);
}
void RunHeroVitalsOfRun::HeroJinghua() {
    if (CHero* h = TheHero(); h && h->buffManager) h->buffManager->Jinghua();
}
void PanelNavigationOfRun::OpenSeSkill(bool big) {
    SeSkillUI::Instance().Open(big);
}
void PanelNavigationOfRun::OpenSeSkillByDuchang() {
    SeSkillUI::Instance().OpenByDuchang();
}
void PanelNavigationOfRun::OpenUpSkill() {
    UpSkillUI::Instance().Open();
}
// The reward callback is left unnamed because it is not called, so a panel that asks for an
// advertisement keeps its present offer.
void NoRunAds::ShowAd(const std::string& scene, std::function<void()>) {
    eng::Log::Warning("RunAds: no advertisement service for " + scene);
}
void NoRunAds::Track(const std::string&, const std::string&, const std::string&) {}

namespace {
using RewardsSeam = eng::Seam<RunRewards, RunRewardsOfRun>;
using VitalsSeam = eng::Seam<RunHeroVitals, RunHeroVitalsOfRun>;
using SkillsSeam = eng::Seam<RunHeroSkills, RunHeroSkillsOfRun>;
using NavigationSeam = eng::Seam<PanelNavigation, PanelNavigationOfRun>;
using AdsSeam = eng::Seam<RunAds, NoRunAds>;
}  // namespace

// The panels ask for the service at each use instead of storing it, and dereference the result
// without a null test, so an object has to be available here.
std::shared_ptr<RunRewards> GetRunRewards() {
    return RewardsSeam::Get();
}
void SetRunRewards(std::shared_ptr<RunRewards> rewards) {
    RewardsSeam::Set(std::move(rewards));
}
std::shared_ptr<RunHeroVitals> GetRunHeroVitals() {
    return VitalsSeam::Get();
}
void SetRunHeroVitals(std::shared_ptr<RunHeroVitals> vitals) {
    VitalsSeam::Set(std::move(vitals));
}
std::shared_ptr<RunHeroSkills> GetRunHeroSkills() {
    return SkillsSeam::Get();
}
void SetRunHeroSkills(std::shared_ptr<RunHeroSkills> skills) {
    SkillsSeam::Set(std::move(skills));
}
std::shared_ptr<PanelNavigation> GetPanelNavigation() {
    return NavigationSeam::Get();
}
void SetPanelNavigation(std::shared_ptr<PanelNavigation> navigation) {
    NavigationSeam::Set(std::move(navigation));
}
std::shared_ptr<RunAds> GetRunAds() {
    return AdsSeam::Get();
}
// A replacement's ShowAd has to call the reward callback once the reward is due, because SeSkillUI
// and ShopUI start their re-draw from it.
void SetRunAds(std::shared_ptr<RunAds> ads) {
    AdsSeam::Set(std::move(ads));
}
