#include "battle/card_run.h"

#include "battle/battlelogic.h"
#include "battle/c_hero.h"
#include "battle/card_base.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace card_run {
namespace {
// Borrowed, not freed here: whoever installs it must call SetStub(nullptr) before destroying it.
Stub* g_stub = nullptr;
}

void SetStub(Stub* stub) { g_stub = stub; }
Stub* CurrentStub() { return g_stub; }

// Without a stand-in the run answers.
eng::GameObject* UIRoot() {
    if (g_stub) return g_stub->uiRoot;
    eng::Transform* t = Battlelogic::Instance().UITransform.get();
    return t ? t->gameObject() : nullptr;
}
UIHostBase* ScreenHost() { return g_stub ? g_stub->host : Battlelogic::Instance().host.get(); }
CHero* Hero() { return g_stub ? g_stub->hero : Battlelogic::Instance().Hero.get(); }
std::vector<CardBase*> Row() {
    if (g_stub) return g_stub->row;
    // Borrowed pointers in CardList order. Empty slots stay in as null, so an index here is still
    // a row slot.
    std::vector<CardBase*> row;
    for (const auto& c : Battlelogic::Instance().CardList) row.push_back(c.get());
    return row;
}
int32_t Level() { return g_stub ? g_stub->level : Battlelogic::Instance().Level; }
int32_t BossNum() { return g_stub ? g_stub->bossNum : Battlelogic::Instance().BossNum; }
bool BBoss(int32_t cardId) {
    if (!g_stub) return Battlelogic::Instance().BBoss(cardId);
    // An empty bossIds makes no card a boss.
    for (int32_t id : g_stub->bossIds)
        if (id == cardId) return true;
    return false;
}
bool LoadBattle() { return g_stub ? g_stub->loadBattle : Battlelogic::Instance().BLoadBattle; }
bool StateNormal() {
    return g_stub ? g_stub->stateNormal : Battlelogic::Instance().battleState == EBattleState_Normal;
}
void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index) {
    if (g_stub)
        g_stub->texts.push_back({text, type, index});
    else
        Battlelogic::Instance().ShowTextEff(index, text, type);
}
void AddAndUpdateGold(int32_t n) {
    if (g_stub)
        g_stub->goldGained += n;
    else
        Battlelogic::Instance().AddAndUpdateGold(n);
}
void OpenHeroState() {
    if (g_stub)
        ++g_stub->heroStateOpened;
    else
        PanelManager::Instance().CreatePanel(EUILogicType::HeroStateUI);
}

}  // namespace card_run
