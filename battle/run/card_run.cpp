/*
 * Lets card code reach the running battle through one replaceable object, backed by default by the
 * Battlelogic singleton. A card's shorthand call fetches the installed object through GetCardRun
 * each time, so a replacement given to SetCardRun is used from the next call on. The default
 * object holds no state: its methods read Battlelogic afresh, and the pointers they return stay
 * owned by it.
 */
#include "battle/run/card_run.h"

#include "battle/run/battlelogic.h"
#include "battle/run/c_hero.h"
#include "battle/run/card_base.h"
#include "engine/seam.h"
#include "ui/panel_manager.h"
#include "ui/ui_host_base.h"
#include "ui/ui_logic_type.h"

namespace cardrun {
namespace {

class TheRun final : public CardRun {
  public:
    eng::GameObject* UIRoot() override {
        eng::Transform* t = Battlelogic::Instance().UITransform.get();
        return t ? t->gameObject() : nullptr;
    }
    UIHostBase* ScreenHost() override { return Battlelogic::Instance().host.get(); }
    CHero* Hero() override { return Battlelogic::Instance().Hero.get(); }
    std::vector<CardBase*> Row() override {
        // Empty slots stay in the list as null, so a position here equals the slot index; callers
        // must test each pointer.
        std::vector<CardBase*> row;
        for (const auto& c : Battlelogic::Instance().CardList) row.push_back(c.get());
        return row;
    }
    int32_t Level() override { return Battlelogic::Instance().Level; }
    int32_t BossNum() override { return Battlelogic::Instance().BossNum; }
    bool BBoss(int32_t cardId) override { return Battlelogic::Instance().BBoss(cardId); }
    bool LoadBattle() override { return Battlelogic::Instance().BLoadBattle; }
    bool StateNormal() override { return Battlelogic::Instance().battleState == EBattleState_Normal; }
    void ShowTextEff(const std::string& text, HeadTextColorType type, int32_t index) override {
        // Battlelogic takes the index first, so the arguments change order here.
        Battlelogic::Instance().ShowTextEff(index, text, type);
    }
    void AddAndUpdateGold(int32_t n) override { Battlelogic::Instance().AddAndUpdateGold(n); }
    void OpenHeroState() override { PanelManager::Instance().CreatePanel(EUILogicType::HeroStateUI); }
};

using CardRunSeam = eng::Seam<CardRun, TheRun>;

}  // namespace

std::shared_ptr<CardRun> GetCardRun() {
    return CardRunSeam::Get();
}
void SetCardRun(std::shared_ptr<CardRun> run) {
    CardRunSeam::Set(std::move(run));
}

}  // namespace cardrun
