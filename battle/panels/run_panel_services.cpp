#include "battle/panels/run_panel_services.h"

#include <algorithm>
#include <charconv>

#include "battle/panels/se_skill_ui.h"
#include "battle/panels/up_skill_ui.h"
#include "battle/run/battlelogic.h"
#include "battle/run/buff.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_run.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/seam.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"

namespace {
CHero* TheHero() {
    return cardrun::Hero();
}

bool RunStarted() {
    return Singleton<Battlelogic>::HasInstance();
}

}  // namespace

int32_t RunPanelServicesOfRun::GetGold() {
    return RunStarted() ? Battlelogic::Instance().GetGold() : 0;
}
void RunPanelServicesOfRun::AddAndUpdateGold(int32_t n) {
    if (RunStarted()) Battlelogic::Instance().AddAndUpdateGold(n);
}
void RunPanelServicesOfRun::CardChoiceBack() {
    if (RunStarted()) Battlelogic::Instance().CardChoiceBack();
}
int32_t RunPanelServicesOfRun::BossNum() {
    return cardrun::BossNum();
}
std::vector<int32_t> RunPanelServicesOfRun::SkillNotUseList() {
    return RunStarted() ? Battlelogic::Instance().skillnotUseList : std::vector<int32_t>{};
}
void RunPanelServicesOfRun::CreateAndAddZhufu() {
    if (CHero* h = TheHero()) ::CreateAndAddZhufu(h);
}
void RunPanelServicesOfRun::CreateAndAddZuzhou() {
    if (CHero* h = TheHero()) ::CreateAndAddZuzhou(h);
}
int32_t RunPanelServicesOfRun::HeroHP() {
    return TheHero() ? TheHero()->HP : 0;
}
int32_t RunPanelServicesOfRun::HeroMP() {
    return TheHero() ? TheHero()->MP : 0;
}
int32_t RunPanelServicesOfRun::HeroMaxHP() {
    return TheHero() ? TheHero()->MaxHp : 0;
}
int32_t RunPanelServicesOfRun::HeroMaxMP() {
    return TheHero() ? TheHero()->MaxMp : 0;
}
int32_t RunPanelServicesOfRun::HeroSkillNum() {
    return TheHero() ? TheHero()->SkillNum : 0;
}
void RunPanelServicesOfRun::HeroIncHP(int32_t v) {
    if (CHero* h = TheHero()) h->IncHP(v, "");
}
void RunPanelServicesOfRun::HeroIncMP(int32_t v) {
    if (CHero* h = TheHero()) h->IncMP(v);
}
void RunPanelServicesOfRun::HeroDecHP(int32_t v) {
    if (CHero* h = TheHero()) h->DecHP(DamageResult(EDamageType::Normal, v), "", HeadTextColorType::DecHp, 0);
}
void RunPanelServicesOfRun::HeroDecMP(int32_t v) {
    if (CHero* h = TheHero()) h->DecMP(v, false);
}
void RunPanelServicesOfRun::HeroAddEventAtt(int32_t type, int32_t v) {
    if (CHero* h = TheHero()) h->AddEventAtt(type, v);
}
void RunPanelServicesOfRun::HeroAddASkillNum() {
    if (CHero* h = TheHero()) h->AddASkillNum();
}
bool RunPanelServicesOfRun::HeroHaveSkill(int32_t id) {
    return TheHero() && TheHero()->BHaveSkill(id);
}
bool RunPanelServicesOfRun::HeroCouldAddSkill(int32_t id) {
    return TheHero() && TheHero()->BCouldAddSkill(id);
}
void RunPanelServicesOfRun::HeroAddAndUpdateSkill(int32_t id, bool show) {
    if (CHero* h = TheHero()) h->AddAndUpdateSkill(id, show);
}
bool RunPanelServicesOfRun::HeroHasUpgradableSkill() {
    CHero* h = TheHero();
    if (!h) return false;
    const int n = std::min<int>(h->SkillNum, static_cast<int>(h->SkillList.size()));
    for (int i = 0; i < n; ++i)
        if (h->SkillList[i].ID > 0 && h->SkillList[i].Level < h->SkillList[i].MaxLevel) return true;
    return false;
}
std::vector<int32_t>* RunPanelServicesOfRun::HaveShijianList() {
    return TheHero() ? &TheHero()->haveShijianList : nullptr;
}
std::optional<RunBuffView> RunPanelServicesOfRun::HeroBuffByType(int32_t type) {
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
    std::weak_ptr<Buff> weak = buff;
    v.trigger = [weak] {
        if (auto b = weak.lock()) b->BuffTriggerSkillEff();
    };
    return v;
}
void RunPanelServicesOfRun::HeroAddBuff(int32_t id, int32_t layer) {
    CHero* h = TheHero();
    if (!h || !h->buffManager) return;
    h->buffManager->AddBuff(id, layer, nullptr, 0);
}
void RunPanelServicesOfRun::HeroJinghua() {
    if (CHero* h = TheHero(); h && h->buffManager) h->buffManager->Jinghua();
}
void RunPanelServicesOfRun::OpenSeSkill(bool big) {
    SeSkillUI::Instance().Open(big);
}
void RunPanelServicesOfRun::OpenSeSkillByDuchang() {
    SeSkillUI::Instance().OpenByDuchang();
}
void RunPanelServicesOfRun::OpenUpSkill() {
    UpSkillUI::Instance().Open();
}
void RunPanelServicesOfRun::ShowAd(const std::string& scene, std::function<void()>) {
    eng::Log::Warning("RunPanelServices: no advertisement service for " + scene);
}
void RunPanelServicesOfRun::Track(const std::string&, const std::string&, const std::string&) {}

namespace {
using RunPanelServicesSeam = eng::Seam<RunPanelServices, RunPanelServicesOfRun>;
}  // namespace

std::shared_ptr<RunPanelServices> GetRunPanelServices() {
    return RunPanelServicesSeam::Get();
}
void SetRunPanelServices(std::shared_ptr<RunPanelServices> services) {
    RunPanelServicesSeam::Set(std::move(services));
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
