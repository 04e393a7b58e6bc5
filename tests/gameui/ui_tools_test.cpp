// Display helpers: description templates, number forms, and the widgets they fill.
#include "ui/ui_tools.h"

#include <memory>
#include <string>
#include <vector>

#include "config/data_manager.h"
#include "engine/ui/toolkit.h"
#include "save/item_data.h"
#include "tests/gameui/gameui_env.h"
#include "tests/support/expect_log.h"

using namespace gameuitest;
using eng::GameObject;

namespace {

// value1 and leveladd are parallel: entry 0 holds the base and per-level amount read by s1 and s2,
// entry 1 those read by s3. Mode 1 expects the finished number for the level, mode 0 the formula
// in Lv.
struct SkillDescCase {
    const char* describe;
    std::vector<int32_t> value1, leveladd;
    int level, mode;
    const char* expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// SkillDescCase. Without it, a failing case would be printed as raw bytes.
void PrintTo(const SkillDescCase& c, std::ostream* os) {
    *os << c.describe << " mode " << c.mode;
}

class SkillDescTest : public ::testing::TestWithParam<SkillDescCase> {};

TEST_P(SkillDescTest, ExpandsPlaceholders) {
    const auto& c = GetParam();
    SkillConfig cfg(1);
    cfg.SetDescribe(c.describe);
    cfg.SetSkill_value1(c.value1);
    cfg.SetSkill_leveladd(c.leveladd);
    EXPECT_EQ(UITools::GetSkillDesc(&cfg, c.level, c.mode), c.expected);
}

// In mode 1, s1 gives base plus level times step: 10 + 2*3 = 16. s2 divides that sum by 100, so
// (20 + 5*3) / 100 = 0.35. s3 stops at 70, which cuts 60 + 5*3 = 75 while 10 + 5*3 = 25 passes
// through. In mode 0 a zero base drops out of the formula, and a base that is present turns the
// step 3 into 3.0. The last row has empty arrays, so text with no placeholder must not index them.
INSTANTIATE_TEST_SUITE_P(
    Templates, SkillDescTest,
    ::testing::Values(SkillDescCase{"造成s1点伤害", {10, 0}, {2, 0}, 3, 1, "造成[00FF00](16)[-]点伤害"},
                      SkillDescCase{"造成s1点伤害", {10, 0}, {2, 0}, 3, 0, "造成[00FF00](10+2*Lv)[-]点伤害"},
                      SkillDescCase{"造成s1点伤害", {0, 0}, {4, 0}, 3, 0, "造成[00FF00](4*Lv)[-]点伤害"},
                      SkillDescCase{"s1与s1", {1, 0}, {1, 0}, 2, 1, "[00FF00](3)[-]与[00FF00](3)[-]"},
                      SkillDescCase{"暴击率s2", {20, 0}, {5, 0}, 3, 0, "暴击率[00FF00](0.2+0.1*Lv)[-]"},
                      SkillDescCase{"暴击率s2", {20, 0}, {5, 0}, 3, 1, "暴击率[00FF00](0.35)[-]"},
                      SkillDescCase{"暴击率s2", {0, 0}, {5, 0}, 3, 0, "暴击率[00FF00](0.05*Lv)[-]"},
                      SkillDescCase{"几率s3%", {0, 60}, {0, 5}, 3, 1, "几率[00FF00](70)[-]%"},
                      SkillDescCase{"几率s3%", {0, 10}, {0, 5}, 3, 1, "几率[00FF00](25)[-]%"},
                      SkillDescCase{"几率s3%", {0, 12}, {0, 3}, 3, 0, "几率[00FF00](12+3.0*Lv)[-]%"},
                      SkillDescCase{"几率s3%", {0, 0}, {0, 3}, 3, 0, "几率[00FF00](3*Lv)[-]%"},
                      SkillDescCase{"没有占位符", {}, {}, 3, 1, "没有占位符"}));

// Digits past the second decimal are cut, not rounded: 0.999 gives 0.99 and 0.126 gives 0.12.
// Trailing zeros go too, so 2.0 prints as 2.
TEST(UIToolsText, SetNumCutsToTwoDecimals) {
    EXPECT_EQ(UITools::setNum(0.999f), "0.99");
    EXPECT_EQ(UITools::setNum(0.5f), "0.5");
    EXPECT_EQ(UITools::setNum(0.126f), "0.12");
    EXPECT_EQ(UITools::setNum(2.f), "2");
}

// Level 0 counts as level 1, so both give 7 * 1 = 7, while level 4 gives 7 * 4 = 28. A description
// without %s comes back as written, whatever the level.
TEST(UIToolsText, BookDescriptionsMultiplyByTheLevelFromOne) {
    ItemConfig book;
    book.SetDesc("攻击提升%s点");
    book.SetAtt_value(std::vector<int32_t>{7});
    EXPECT_EQ(UITools::GetBookDesc(&book, 0), "攻击提升7点");
    EXPECT_EQ(UITools::GetBookDesc(&book, 1), "攻击提升7点");
    EXPECT_EQ(UITools::GetBookDesc(&book, 4), "攻击提升28点");
    book.SetDesc("普通的书");
    EXPECT_EQ(UITools::GetBookDesc(&book, 4), "普通的书");
}

// The value is multiplied by the level first: 15 * 2 = 30. With type 1 and attribute 19 it is then
// shown as a fraction, 0.3.
TEST(UIToolsText, BattleSkillDescriptions) {
    BattleSkillConfig c;
    c.SetDesc("暴击提升%s");
    c.SetType(1);
    c.SetAtt_type(std::vector<int32_t>{19});
    c.SetAtt_value(std::vector<int32_t>{15});
    EXPECT_EQ(UITools::GetBattleSkillDesc(&c, 2), "暴击提升0.3");
    // The attribute is still 19 here, so the type alone decides between 0.3 and the plain 30.
    c.SetType(0);
    EXPECT_EQ(UITools::GetBattleSkillDesc(&c, 2), "暴击提升30");
    // Numbered placeholders take the value at their own index, each times the level: 3*2 = 6 and
    // 4*2 = 8.
    c.SetDesc("攻击{0}，防御{1}");
    c.SetAtt_value(std::vector<int32_t>{3, 4});
    EXPECT_EQ(UITools::GetBattleSkillDesc(&c, 2), "攻击6，防御8");
    c.SetDesc("无数值");
    EXPECT_EQ(UITools::GetBattleSkillDesc(&c, 2), "无数值");
}

// Each helper object carries a single widget component, so the same objects also serve as the
// wrong kind of target, such as a label passed as a background or a sprite passed as a button.
class UIToolsWidgetTest : public GameUITest {
  protected:
    GameObject* LabelObject() {
        GameObject* go = GameObject::Create("label");
        go->AddComponent<eng::ui::UILabel>();
        return go;
    }
    GameObject* SpriteObject() {
        GameObject* go = GameObject::Create("sprite");
        go->AddComponent<eng::ui::UISprite>();
        return go;
    }
};

// Qualities 0 and 1 share green, 2 and 3 have colours of their own, and 4 must leave the label's
// colour as it was.
TEST_F(UIToolsWidgetTest, SkillNamesAreColouredByQuality) {
    struct Case {
        int quality;
        eng::Color colour;
    };
    // This colour matches none of the quality colours, so finding it afterwards proves the label's
    // colour was not written.
    const eng::Color keep(0.1f, 0.2f, 0.3f, 1);
    for (Case c : {Case{0, {0, 1, 0, 1}}, Case{1, {0, 1, 0, 1}}, Case{2, {222 / 255.f, 0, 1, 1}},
                   Case{3, {1, 107 / 255.f, 25 / 255.f, 1}}, Case{4, keep}}) {
        GameObject* go = LabelObject();
        go->GetComponent<eng::ui::UILabel>()->color = keep;
        SkillConfig cfg(1);
        cfg.SetName("火球");
        cfg.SetQuality(c.quality);
        UITools::SetSkillName(go, &cfg);
        EXPECT_EQ(go->GetComponent<eng::ui::UILabel>()->text(), "火球");
        EXPECT_EQ(go->GetComponent<eng::ui::UILabel>()->color, c.colour) << c.quality;
    }
}

// Quality 0 keeps the sprite already set, which is why each sprite starts as "before". 4 and 9
// both give c28, so values past the listed ones share the background of 4.
TEST_F(UIToolsWidgetTest, CardBackgroundsByQuality) {
    const std::pair<int, const char*> cases[] = {{0, "before"}, {1, "c27"}, {2, "c277"},
                                                 {3, "c29"},    {4, "c28"}, {9, "c28"}};
    for (auto [q, name] : cases) {
        GameObject* go = SpriteObject();
        go->GetComponent<eng::ui::UISprite>()->SetSpriteName("before");
        ItemConfig cfg;
        cfg.SetQuality(q);
        UITools::SetCardBg(go, &cfg);
        EXPECT_EQ(go->GetComponent<eng::ui::UISprite>()->spriteName(), name) << q;
    }
}

// The four widgets are reused from call to call, so each check also shows what a later call
// replaces and what it leaves alone.
TEST_F(UIToolsWidgetTest, ItemsFillNameIconFrameAndTint) {
    GameObject *name = LabelObject(), *icon = SpriteObject(), *quality = SpriteObject(), *bg = SpriteObject();
    const eng::Color keep(0.5f, 0.5f, 0.5f, 1);
    bg->GetComponent<eng::ui::UISprite>()->color = keep;
    // The cast gives the null a type, which selects the ItemConfig form of SetItem. A null config
    // must leave the name empty and not be dereferenced.
    UITools::SetItem(static_cast<const ItemConfig*>(nullptr), name, icon, quality, bg);
    EXPECT_EQ(name->GetComponent<eng::ui::UILabel>()->text(), "");

    ItemConfig cfg;
    cfg.SetName("法杖");
    cfg.SetIcon("staff");
    cfg.SetQuality(5);
    UITools::SetItem(&cfg, name, icon, quality, bg);
    EXPECT_EQ(name->GetComponent<eng::ui::UILabel>()->text(), "法杖");
    EXPECT_EQ(icon->GetComponent<eng::ui::UISprite>()->spriteName(), "staff");
    EXPECT_EQ(quality->GetComponent<eng::ui::UISprite>()->spriteName(), "q_5");
    // Quality 5 picks the frame q_5 but does not tint the background. Quality 3, applied next to
    // the same sprite, does.
    EXPECT_EQ(bg->GetComponent<eng::ui::UISprite>()->color, keep);
    cfg.SetQuality(3);
    UITools::SetItem(&cfg, name, icon, quality, bg);
    EXPECT_EQ(bg->GetComponent<eng::ui::UISprite>()->color,
              eng::Color(33 / 255.f, 14 / 255.f, 52 / 255.f, 1));
    // A background without a sprite is skipped.
    UITools::SetItem(&cfg, name, icon, quality, LabelObject());
}

// Type 3 builds its text from the attribute arrays. Attribute 0 is skipped together with its value
// 9, and attribute 19 is shown as a hundredth, so 15 becomes 0.15. The level-aware form multiplies
// first: at level 2, 5 becomes 10 and 15 becomes 0.3.
TEST_F(UIToolsWidgetTest, CardDescriptionsListAttributes) {
    auto cfg = std::make_shared<ItemConfig>();
    cfg->SetType(3);
    cfg->SetAtt_type(std::vector<int32_t>{1, 0, 19});
    cfg->SetAtt_value(std::vector<int32_t>{5, 9, 15});
    GameObject* go = LabelObject();
    UITools::SetCardDesc2(go, cfg.get());
    EXPECT_EQ(go->GetComponent<eng::ui::UILabel>()->text(), "攻击:+5,:+0.15");
    ItemData item;
    // The item shares this config through the pointer, so the type and description changed below
    // reach it without another assignment.
    item.Config = cfg;
    item.Level = 2;
    UITools::SetCardDesc(go, &item);
    EXPECT_EQ(go->GetComponent<eng::ui::UILabel>()->text(), "攻击:+10,:+0.3");
    // Type 1 prints the description as it stands; the attributes and level are still set but no
    // longer show.
    cfg->SetType(1);
    cfg->SetDesc("一张普通的卡");
    UITools::SetCardDesc(go, &item);
    EXPECT_EQ(go->GetComponent<eng::ui::UILabel>()->text(), "一张普通的卡");
}

TEST_F(UIToolsWidgetTest, ButtonsAreEnabledAndDisabled) {
    GameObject* go = GameObject::Create("b");
    auto* b = go->AddComponent<eng::ui::UIButton>();
    // Disabling comes first, so the later true result can only come from the second call turning
    // the button on again.
    UITools::SetButtonEnable(go, false);
    EXPECT_FALSE(b->isEnabled());
    UITools::SetButtonEnable(go, true);
    EXPECT_TRUE(b->isEnabled());
    UITools::SetButtonEnable(SpriteObject(), false);  // no button: nothing
}

TEST_F(UIToolsWidgetTest, MissingSpritePathsAreLogged) {
    ExpectLog missing("not find sprite path=Textures/nothing_here");
    EXPECT_EQ(UITools::GetSprite(""), nullptr);
    EXPECT_EQ(UITools::GetSprite("Textures/nothing_here"), nullptr);
    // Only the second path matches this text, so the count shows that one failed lookup logs
    // exactly one line.
    EXPECT_EQ(CountLog("not find sprite path=Textures/nothing_here"), 1);
}

}  // namespace
