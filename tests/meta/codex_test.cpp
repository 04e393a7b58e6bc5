// The skill codex from the title screen's hub: sorted skill cards, the
// count, an empty codex, and the way back.
#include <gtest/gtest.h>

#include "config/data_manager.h"
#include "config/tables.h"
#include "engine/object.h"
#include "engine/ui/sprite.h"
#include "meta/tujian_ui.h"
#include "save/game_data.h"
#include "tests/meta/codex_harness.h"

using namespace metatest;

namespace {

// Checks the codex cards and the count label against the skill ids in GameData's
// TuJianSkillIDList. The tests fill or clear that list, open the panel through hub entry 2 and
// read the grid's children, whose object names are the skill ids. The list has to be set before
// opening, since that is when the cards are built. Opening also writes back: the stored list ends
// up in the sorted order.
const std::string kCodex = kUI + "TujianUI";
const std::string kGrid = kCodex + "/info/SV/Grid";

struct CodexFixture : ::testing::Test {
    eng::Harness h{GameOptions()};
    void SetUp() override { ASSERT_TRUE(ReachTitle(h)); }
    // Names come in child order, so comparing the whole vector checks the sorting as well. A
    // missing grid gives an empty list, just like a grid without cards.
    std::vector<std::string> CardNames() {
        std::vector<std::string> names;
        if (auto* g = h.Find(kGrid))
            for (int i = 0; i < g->transform()->childCount(); ++i)
                names.push_back(g->transform()->GetChild(i)->gameObject()->name());
        return names;
    }
    // Skill ids of the table with the given quality and cast type.
    int32_t SkillOf(int quality, int castType) {
        // Only cast type 1 is told apart: passing 2 matches any skill whose type is not 1. The
        // first match in table order wins, and 0 stands for none, which the sorting test asserts
        // against.
        for (auto& s : DataManager::Instance().GetSkillConfigTable()->Data())
            if (s->Quality() == quality && (castType == 1) == (s->Cast_type() == 1)) return s->Id();
        return 0;
    }
};

TEST_F(CodexFixture, CardsAreSortedByQualityThenCastTypeAndCounted) {
    int32_t topActive = SkillOf(3, 1), lowPassive = SkillOf(1, 2), lowActive = SkillOf(1, 1),
            mid = SkillOf(2, 1);
    ASSERT_TRUE(topActive && lowPassive && lowActive && mid);
    auto& data = GameData::Instance();
    // Stored with qualities 3, 1, 2, 1, which must become 1, 1, 2, 3; the tie at quality 1 puts
    // the active skill before the passive one.
    data.TuJianSkillIDList = {topActive, lowPassive, mid, lowActive};
    ASSERT_TRUE(OpenHub(h, 2, "TujianUI"));

    std::vector<std::string> expected = {std::to_string(lowActive), std::to_string(lowPassive),
                                         std::to_string(mid), std::to_string(topActive)};
    EXPECT_EQ(CardNames(), expected);
    EXPECT_EQ(data.TuJianSkillIDList, (std::vector<int32_t>{lowActive, lowPassive, mid, topActive}))
        << "sorting changes the stored order";
    EXPECT_EQ(h.Label(kCodex + "/info/num"), "解锁数量：4");
    EXPECT_TRUE(h.IsGone(kCodex + "/info/item")) << "the template is hidden";

    // One card, filled as the skill card of its row.
    auto s = DataManager::Instance().GetSkillConfig(topActive);
    const std::string card = kGrid + "/" + std::to_string(topActive);
    EXPECT_EQ(h.Label(card + "/name"), s->Name());
    EXPECT_EQ(h.Label(card + "/lv"), "最大等级：" + std::to_string(s->Maxlevel()));
    EXPECT_EQ(h.Label(card + "/type"),
              "类型:主动  CD:" + std::to_string(s->Maxcd()) + "  魔法消耗:" + std::to_string(s->Mp()));
    auto* q = h.Find(card + "/qa")->GetComponent<eng::ui::UISprite>();
    EXPECT_EQ(q->spriteName(), "q3");
    // A passive skill's line ends after its type, without the cooldown and mana cost an active one
    // lists.
    EXPECT_EQ(h.Label(kGrid + "/" + std::to_string(lowPassive) + "/type"), "类型:被动");
}

TEST_F(CodexFixture, AnEmptyCodexShowsNoCardsAndZero) {
    GameData::Instance().TuJianSkillIDList.clear();
    ASSERT_TRUE(OpenHub(h, 2, "TujianUI"));
    EXPECT_TRUE(CardNames().empty());
    EXPECT_EQ(h.Label(kCodex + "/info/num"), "解锁数量：0");
}

TEST_F(CodexFixture, IdsWithoutASkillRowAreNeitherShownNorCounted) {
    const int32_t a = SkillOf(1, 1), b = SkillOf(2, 1);
    // The cases below need an id that the table really lacks.
    ASSERT_FALSE(DataManager::Instance().GetSkillConfig(999999));
    // Unknown ids drop out one by one: {a, 999999, b} leaves 2 cards and {-1, 0, a} leaves 1, with
    // the label following the cards and not the list's length.
    struct Case {
        std::vector<int32_t> ids;
        size_t cards;
    } cases[] = {{{a, 999999, b}, 2}, {{999999}, 0}, {{-1, 0, a}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cards);
        GameData::Instance().TuJianSkillIDList = c.ids;
        ASSERT_TRUE(OpenHub(h, 2, "TujianUI"));
        EXPECT_EQ(CardNames().size(), c.cards);
        EXPECT_EQ(h.Label(kCodex + "/info/num"), "解锁数量：" + std::to_string(c.cards));
        ASSERT_TRUE(h.Tap(kCodex + "/info/back"));
        ASSERT_TRUE(h.RunUntil([&] { return h.IsGone(kCodex); }, 60));
        // Lets the title settle before the hub is tapped again.
        h.Seconds(1.5);
    }
}

TEST_F(CodexFixture, BackFadesAndClosesAndReopeningRebuildsTheList) {
    int32_t id = SkillOf(1, 1);
    GameData::Instance().TuJianSkillIDList = {id};
    ASSERT_TRUE(OpenHub(h, 2, "TujianUI"));
    ASSERT_EQ(CardNames().size(), 1u);
    ASSERT_TRUE(h.Tap(kCodex + "/info/back"));
    EXPECT_TRUE(h.IsActive(kCodex)) << "closes under the fade, 0.4 s later";
    ASSERT_TRUE(h.RunUntil([&] { return h.IsGone(kCodex); }, 60));
    h.Seconds(1.5);

    // Added while the panel is closed. If reopening kept the old card beside the rebuilt ones,
    // there would be three and not two.
    GameData::Instance().TuJianSkillIDList.push_back(SkillOf(2, 1));
    ASSERT_TRUE(OpenHub(h, 2, "TujianUI"));
    EXPECT_EQ(CardNames().size(), 2u);
    EXPECT_EQ(h.Label(kCodex + "/info/num"), "解锁数量：2");
}

}  // namespace
