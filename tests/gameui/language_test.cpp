// Texts by id and language, re-texting of panels, and the fixed texts.
#include "ui/language.h"

#include <string>

#include "config/data_manager.h"
#include "engine/log.h"
#include "engine/ui/toolkit.h"
#include "tests/gameui/gameui_env.h"
#include "tests/support/expect_log.h"

using namespace gameuitest;

namespace {

class LanguageTest : public GameUITest {
  protected:
    // The base set-up comes first, because reading the table needs the running engine and its
    // resources.
    void SetUp() override {
        GameUITest::SetUp();
        LoadContentLanguageTable();
    }
};

// One lookup: the active language, the text id and the expected text. Type 2 reads the traditional
// column and type 3 the English one; types 0, 1 and the unknown 7 all give the simplified text.
struct LookupCase {
    int type;
    int32_t id;
    std::string text;
};
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << "type " << c.type << " id " << c.id;
}

class LanguageLookupTest : public LanguageTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LanguageLookupTest, TakesTheColumnOfTheActiveLanguage) {
    Language::Type = GetParam().type;
    EXPECT_EQ(Language::GetLanguage(GetParam().id), GetParam().text);
    // Holds for id 0 too, which is answered without the message for a missing row.
    EXPECT_EQ(CountLogContaining("GetLanguage config=null"), 0);
}

INSTANTIATE_TEST_SUITE_P(Columns, LanguageLookupTest,
                         ::testing::Values(LookupCase{1, Language::Cancle, "取消"},
                                           LookupCase{1, Language::queren, "确认"},
                                           LookupCase{3, Language::Cancle, "Cancel"},
                                           LookupCase{2, Language::jinbi, "金幣"},
                                           LookupCase{0, Language::jinbi, "金币"},
                                           LookupCase{7, Language::queren, "确认"}, LookupCase{1, 0, ""}));

// A miss is not remembered, so two lookups of the same id write two log lines.
TEST_F(LanguageTest, AMissingRowIsEmptyAndLoggedEveryTime) {
    ExpectLog missing("GetLanguage config=null id=987654");
    EXPECT_EQ(Language::GetLanguage(987654), "");
    EXPECT_EQ(Language::GetLanguage(987654), "");
    EXPECT_EQ(CountLog("GetLanguage config=null id=987654"), 2);
}

TEST_F(LanguageTest, BackslashNBecomesALineBreak) {
    std::string text = Language::GetLanguage(10120);
    EXPECT_NE(text.find("地牢模式：\n每一层"), std::string::npos) << text;
    // The C++ literal is a backslash followed by n, the two characters stored in the table, and
    // none may be left in the text.
    EXPECT_EQ(text.find("\\n"), std::string::npos);
}

// Checks the row and the text separately, because a row can exist with nothing in the active
// language's column. The id is streamed so that a failure names it.
TEST_F(LanguageTest, EveryTextIdHasARow) {
    for (int32_t id : Language::AllTextIds()) {
        EXPECT_TRUE(DataManager::Instance().GetLanguageConfig(id)) << id;
        EXPECT_FALSE(Language::GetLanguage(id).empty()) << id;
    }
}

// A label's current text is looked up among the dictionary rows and replaced by the same row's
// text in the active language. Row 10010 turns into "Gold", while row 2000 has an English text but
// lies outside the dictionary, so its label stays.
TEST_F(LanguageTest, RetextingUsesTheDictionaryRowsOnly) {
    auto root = eng::GameObject::Create("panel");
    auto* gold = eng::GameObject::Create("gold", root)->AddComponent<eng::ui::UILabel>();
    gold->SetText("金币");  // row 10010
    auto* cancel = eng::GameObject::Create("deep", eng::GameObject::Create("mid", root))
                       ->AddComponent<eng::ui::UILabel>();
    cancel->SetText("取消");  // row 2000: not a dictionary row
    auto* self = root->AddComponent<eng::ui::UILabel>();
    self->SetText("观看视频获得");  // row 10099, on the root itself

    Language::Type = 1;
    // Re-texting to simplified Chinese leaves the label as it was, so the second pass can still
    // match it.
    Language::ChangLanguage(root->transform());
    EXPECT_EQ(gold->text(), "金币");

    Language::Type = 3;
    Language::ChangLanguage(root->transform());
    EXPECT_EQ(gold->text(), "Gold");
    EXPECT_EQ(cancel->text(), "取消");
    EXPECT_EQ(self->text(), "Watch a video to get");

    Language::ChangLanguage(nullptr);  // nothing, no crash
}

TEST_F(LanguageTest, RetextingWithoutATableChangesNothing) {
    // An empty table replaces the loaded one. The same text under the same language turns into
    // "Gold" when the rows are there, so only the empty table explains the unchanged label.
    LoadTable("LanguageConfig", LanguageConfigTable(std::vector<std::shared_ptr<LanguageConfig>>{}));
    auto* label = eng::GameObject::Create("l")->AddComponent<eng::ui::UILabel>();
    label->SetText("金币");
    Language::Type = 3;
    Language::ChangLanguage(label->transform());
    EXPECT_EQ(label->text(), "金币");
}

TEST_F(LanguageTest, LanguageNames) {
    const std::pair<int, const char*> names[] = {
        {0, "简体中文"}, {1, "简体中文"}, {2, "繁体中文"}, {3, "English"}};
    // Types 0 and 1 share one name, as they share one text column.
    for (auto [type, name] : names) {
        Language::Type = type;
        EXPECT_EQ(Language::GetLanguageName(), name) << type;
    }
}

// Uses no fixture, because these texts are constants and need neither the engine nor the table.
TEST(LanguageTexts, FixedTextsAreExact) {
    EXPECT_EQ(Language::LanguageTag, "Language");
    // The string overload returns its argument, unlike the lookup by id.
    EXPECT_EQ(Language::GetLanguage(std::string("任意")), "任意");
    // The trailing blanks are written as a count, since 13 spaces are hard to check by eye.
    EXPECT_EQ(Language::errortip2, "怒气不足！" + std::string(13, ' '));
    EXPECT_EQ(Language::yihuodeyingxiongzaici, "已获得英雄再次获得，\n将获得英雄碎片用于升星");
    EXPECT_EQ(Language::quedingshangchuncundangma, "确定[FF3B57]删除[-]此存档吗？");
    EXPECT_EQ(Language::qingxianxuanze, "请先选择");
    EXPECT_EQ(Language::talenttip, "");
    // Size and last entry together show an entry that was dropped or added.
    EXPECT_EQ(Language::tipinfos.size(), 9u);
    EXPECT_EQ(Language::tipinfos.back(), "长按卡片可以看到看片信息");
    EXPECT_EQ(Language::teachLan.back(), "祝君游戏愉快\n感谢试玩");
    EXPECT_EQ(Language::bosssya.size(), 18u);
    EXPECT_EQ(Language::attName.size(), 8u);
    EXPECT_EQ(Language::atttip.size(), 6u);
    EXPECT_TRUE(Language::attName2.empty());
    EXPECT_EQ(Language::profession, (std::vector<int32_t>{0, 2058, 2059, 2060, 2061}));
    EXPECT_EQ(Language::boxnamenum, (std::vector<int32_t>{2030, 2031, 2032}));
}

}  // namespace
