#include "battle/card_run.h"

#include "battle/battlelogic.h"
#include "battle/c_hero.h"
#include "battle/card_base.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace card_run {
namespace {
Stub* g_stub = nullptr;
}

void SetStub(Stub* stub) { g_stub = stub; }
Stub* CurrentStub() { return g_stub; }

eng::GameObject* UIRoot() { return g_stub ? g_stub->uiRoot : nullptr; }
UIHostBase* ScreenHost() { return g_stub ? g_stub->host : nullptr; }
CHero* Hero() { return g_stub ? g_stub->hero : nullptr; }
std::vector<CardBase*> Row() { return g_stub ? g_stub->row : std::vector<CardBase*>{}; }
int32_t Level() { return g_stub ? g_stub->level : 1; }
int32_t BossNum() { return g_stub ? g_stub->bossNum : 0; }
bool BBoss(int32_t cardId) {
    if (!g_stub) return false;
    for (int32_t id : g_stub->bossIds)
        if (id == cardId) return true;
    return false;
}
bool LoadBattle() { return g_stub ? g_stub->loadBattle : false; }
bool StateNormal() { return g_stub ? g_stub->stateNormal : false; }
void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index) {
    if (g_stub) g_stub->texts.push_back({text, type, index});
}
void AddAndUpdateGold(int32_t n) {
    if (g_stub) g_stub->goldGained += n;
}
void OpenHeroState() {
    if (g_stub) ++g_stub->heroStateOpened;
}

}  // namespace card_run
