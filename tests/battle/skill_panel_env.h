#pragma once
// The panel game of the in-run panels with a hero whose skill slots are real
// and a skill run around them.
#include <memory>

#include "battle/panels/se_skill_ui.h"
#include "config/data_manager.h"
#include "tests/battle/panel_env.h"
#include "tests/battle/run/skill_fakes.h"

class SkillPanelTest : public paneltest::PanelTest {
  protected:
    ::FakeRun skillRun;
    FakeCard heroCard;
    std::unique_ptr<HeroSkillSlots> slots;

    void SetUp() override {
        PanelTest::SetUp();
        heroCard.hero = true;
        heroCard.monster = false;
        slots = std::make_unique<HeroSkillSlots>(&heroCard);
        heroCard.slots = slots.get();
        skillRun.slots = slots.get();
        SetSkillRun(std::shared_ptr<SkillRun>(std::shared_ptr<void>(), &skillRun));  // the fixture owns it
    }
    void TearDown() override {
        SetSkillRun(nullptr);
        PanelTest::TearDown();
        slots.reset();
    }
    int Quality(int id) {
        auto c = DataManager::Instance().GetSkillConfig(id);
        return c ? c->Quality() : -1;
    }
    void OpenOffer(bool big) {
        SeSkillUI::Instance().Open(big);
        Seconds(1.5);
        ASSERT_TRUE(Panel("SeSkillUI"));
    }
};
