/*
 * Checks the shared helpers and constants: number, colour and vector text, resource folder tables,
 * scene tree searches, widget rectangles, saved settings and the lookup of scene roots. The text
 * and table tests are plain input and output pairs that need no scene. The SceneHelpersTest cases
 * build small object trees by hand and start from a fresh process state, because objects,
 * preferences and the GlobalScripts singleton would otherwise carry over from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/file_path.h"
#include "core/global_function.h"
#include "core/global_variable.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/ui/root.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"
#include "tests/support/reset.h"

namespace {

// Values from 1,000 to 9,999 get a comma, from 10,000 a K and from 10,000,000 an M. The single
// decimal is cut, not rounded: 99999 gives 99.9K rather than 100.0K, and 10099 gives 10.0K.
// Negative numbers are printed plainly, without separators or units, down to INT32_MIN.
TEST(NumberTextTest, GetNumShowStr) {
    struct Case {
        int32_t n;
        const char* text;
    } cases[] = {
        {999, "999"},
        {1000, "1,000"},
        {1234, "1,234"},
        {9999, "9,999"},
        {10000, "10.0K"},
        {12345, "12.3K"},
        {99999, "99.9K"},
        {123456, "123.4K"},
        {9999999, "9999.9K"},
        {10000000, "10.0M"},
        {12345678, "12.3M"},
        {-5, "-5"},
        {0, "0"},
        {INT32_MIN, "-2147483648"},
        {INT32_MAX, "2147.4M"},
        {10099, "10.0K"},
    };
    for (const auto& c : cases) EXPECT_EQ(Function::GetNumShowStr(c.n), c.text) << c.n;
}

// Code and data elsewhere can depend on these exact values, so a change here needs a matching
// change there. The two gold change ids differ, 11003 and 1100, and cannot stand in for each
// other. SkillColorStr entries carry square brackets, while heroColor entries are bare hex digits.
TEST(SharedConstantsTest, TextsAndIdsOthersRelyOn) {
    EXPECT_EQ(GlobalVariable::g_fAssetKeepTime, 30.0f);
    EXPECT_STREQ(GlobalVariable::key_shake, "shake");
    EXPECT_STREQ(GlobalVariable::key_bloom, "bloom");
    EXPECT_STREQ(GlobalVariable::HudTextName, "eff_ui_HudText_effectpkg");
    EXPECT_EQ(FilePath::GetAssetType(GlobalVariable::HudTextName), EAssetType::Effect);
    EXPECT_STREQ(GlobalVariable::Resource_AssetBundle_Depends_Name, "ResBundle/Depends.assetBundle");
    EXPECT_EQ(GlobalVariable::Event_LoadingProgressbar, 10002);
    EXPECT_EQ(GlobalVariable::Event_Card_die, 11004);
    EXPECT_EQ(GlobalVariable::Event_Gold_Change, 11003);
    EXPECT_EQ(BattleConfig::GoldChange_event, 1100);
    EXPECT_EQ(BattleConfig::HeroRefresh_event, 1001);
    EXPECT_EQ(BattleConfig::heroColor[0], std::string(""));
    EXPECT_EQ(BattleConfig::heroColor[17], std::string("FFED1A"));
    EXPECT_EQ(BattleConfig::SkillColorStr[5], std::string("[FF1400]"));
    EXPECT_EQ(BattleConfig::SkillLevelUpUseGold[10], 10000);
    EXPECT_FLOAT_EQ(BattleConfig::SkillColor[1].g, 226 / 255.0f);
    EXPECT_FLOAT_EQ(BattleConfig::SkillColor[0].a, 1.0f);
    EXPECT_EQ(Config::XiLianMaxValues[7], 500);
    EXPECT_EQ(Config::XiLianMinValues[9], 50);
}

// The digits are read in pairs, in either case: FF, 80 and 19 are 255, 128 and 25, then divided by
// 255. Alpha is 1. A wrong length or a character that is not a hex digit gives white.
TEST(SharedConstantsTest, HexToColor) {
    eng::Color c = BattleConfig::HexToColor("FF8019");
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 25 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(BattleConfig::HexToColor("00cfff"), eng::Color(0, 207 / 255.0f, 1, 1));
    EXPECT_EQ(BattleConfig::HexToColor("12345"), eng::Color::white());
    EXPECT_EQ(BattleConfig::HexToColor("GG0000"), eng::Color::white());
}

// Four numbers are required between "RGBA(" and ")"; signs, exponents and missing spaces are
// accepted. On failure the output is overwritten with white, which is why got starts as
// transparent black.
TEST(GlobalFunctionTest, ParseColourText) {
    struct Case {
        const char* text;
        bool ok;
        eng::Color want;
    } cases[] = {
        {"RGBA(0.5, 0.25, 1, 1)", true, {0.5f, 0.25f, 1, 1}},
        {"RGBA(0,0,0,0)", true, {0, 0, 0, 0}},
        {"RGBA(1, -2.5e-1, +1, 0.1)", true, {1, -0.25f, 1, 0.1f}},
        {"RGB", false, eng::Color::white()},
        {"RGBA(1, 1, 1)", false, eng::Color::white()},
        {"RGBA(1, 1, 1, 1, 1)", false, eng::Color::white()},
        {"RGBA(a, 1, 1, 1)", false, eng::Color::white()},
        {"RGBA 1, 1, 1, 1", false, eng::Color::white()},
        {"RGBA(1, 1, 1, )", false, eng::Color::white()},
        {"", false, eng::Color::white()},
    };
    for (const auto& c : cases) {
        eng::Color got{0, 0, 0, 0};
        EXPECT_EQ(GlobalFunction::TryParse(c.text, got), c.ok) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(GlobalFunctionTest, ParseVectorText) {
    struct Case {
        const char* text;
        bool ok;
        eng::Vector3 want;
    } cases[] = {
        {"(1, 2, 3)", true, {1, 2, 3}},  {"(-1.5,0,2e2)", true, {-1.5f, 0, 200}},
        {"1, 2, 3", false, {0, 0, 0}},   {"(1, 2)", false, {0, 0, 0}},
        {"(1, 2, x)", false, {0, 0, 0}}, {"(", false, {0, 0, 0}},
        {"()", false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts at 9 so that a failed parse is seen to write zeros and not to leave the old
        // value.
        eng::Vector3 got{9, 9, 9};
        EXPECT_EQ(GlobalFunction::TryParse(c.text, got), c.ok) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
    }
}

// The three lookups are independent, and a kind may have an entry in some and not in others: 1 has
// no resource path, and 15 has just a suffix. Kinds without an entry, such as 17 and -1, give
// empty strings.
TEST(GlobalFunctionTest, ResourceFolderTables) {
    struct Case {
        int kind;
        const char *res, *doc, *suffix;
    } cases[] = {
        {0, "ResTxt", "ResTxt/", ".bytes"},
        {1, "", "ResLua/", ".assetBundle"},
        {2, "ResUI/UIPKG", "ResBundle/", ".assetBundle"},
        {3, "ResMusic", "", ""},
        {8, "ResMap/MapPKG", "ResBundle/", GlobalFunction::kSceneBundleExtension},
        {10, "", "", ""},
        {12, "ResUI/Texture", "ResBundle/", ".assetBundle"},
        {14, "Resfont", "ResBundle/", ".assetBundle"},
        {15, "", "", ".assetBundle"},
        {16, "ResUI/Atlas", "ResBundle/", ".assetBundle"},
        {17, "", "", ""},
        {-1, "", "", ""},
    };
    for (const auto& c : cases) {
        auto k = static_cast<EAssetType>(c.kind);
        EXPECT_EQ(GlobalFunction::GetResourcePath(k), c.res) << c.kind;
        EXPECT_EQ(GlobalFunction::GetAssetDocumentPath(k), c.doc) << c.kind;
        EXPECT_EQ(GlobalFunction::GetResourceSuffix(k), c.suffix) << c.kind;
    }
}

TEST(GlobalFunctionTest, GeometryAndScreenChecks) {
    // The result is the distance over x and y with the root taken: differences of 3 and 4 give 5.
    // The z difference of 10 does not count.
    EXPECT_FLOAT_EQ(GlobalFunction::XZSqrMagnitude({0, 0, 5}, {3, 4, -5}), 5.0f);
    EXPECT_FALSE(GlobalFunction::IsIphoneX(1080, 1920));
    // 2436 / 1125 is about 2.17, while the two screens that are refused are near 1.78. A size of
    // zero also has to give false.
    EXPECT_TRUE(GlobalFunction::IsIphoneX(1125, 2436));
    EXPECT_FALSE(GlobalFunction::IsIphoneX(750, 1334));
    EXPECT_FALSE(GlobalFunction::IsIphoneX(0, 0));
}

class SceneHelpersTest : public FreshProcessTest {};

TEST_F(SceneHelpersTest, FindChildLayersAndClearChild) {
    auto* root = eng::GameObject::Create("Root");
    auto* a = eng::GameObject::Create("A", root);
    auto* b = eng::GameObject::Create("B", a);
    // This Target lies deeper than the one under C, yet it is the one found: the search finishes
    // the whole branch of A before it goes on to C.
    auto* target = eng::GameObject::Create("Target", b);
    auto* c = eng::GameObject::Create("C", root);
    eng::GameObject::Create("Target", c);  // later in order: not the one found
    b->SetActive(false);                   // inactive objects are searched too

    EXPECT_EQ(GlobalFunction::FindChild(root->transform(), "Target"), target->transform());
    EXPECT_EQ(GlobalFunction::FindChild(root->transform(), "Root"), root->transform());
    EXPECT_EQ(GlobalFunction::FindChild(root->transform(), "target"), nullptr) << "names compare exactly";
    EXPECT_EQ(GlobalFunction::FindChild(nullptr, "A"), nullptr);

    c->layer = 5;
    // This overload takes the layer from the given transform's object; the next one takes the
    // number itself. Both reach down through inactive children.
    GlobalFunction::SetLayerRecurrence(a, c->transform());
    EXPECT_EQ(a->layer, 5);
    EXPECT_EQ(target->layer, 5);
    GlobalFunction::SetLayerRecurrence(a, 3);
    EXPECT_EQ(b->layer, 3);
    GlobalFunction::SetLayerRecurrence(nullptr, 3);

    GlobalFunction::ClearChild(root->transform());
    EXPECT_EQ(root->transform()->childCount(), 0);
    EXPECT_EQ(eng::GameObject::FindPath("Root/A"), nullptr);
    GlobalFunction::ClearChild(nullptr);
}

TEST_F(SceneHelpersTest, MaterialsAndTweens) {
    auto* go = eng::GameObject::Create("Fx");
    auto* child = eng::GameObject::Create("Part", go);
    auto shader = eng::Shader::Find("Particles/Additive");
    auto m1 = std::make_shared<eng::Material>(shader);
    m1->name = "glow_add";
    auto m2 = std::make_shared<eng::Material>(shader);
    m2->name = "smoke";
    go->AddComponent<eng::MeshRenderer>()->sharedMaterial = m1;
    child->AddComponent<eng::MeshRenderer>()->sharedMaterial = m2;
    EXPECT_EQ(GlobalFunction::GatherMaterials(go, "").size(), 2u);
    // The filter matches part of the name, so "glow" finds "glow_add", while an empty filter
    // matches both. The result holds the same material objects the renderers use, not copies.
    auto glow = GlobalFunction::GatherMaterials(go, "glow");
    ASSERT_EQ(glow.size(), 1u);
    EXPECT_EQ(glow[0], m1);
    EXPECT_TRUE(GlobalFunction::GatherMaterials(nullptr, "").empty());

    auto* t0 = go->AddComponent<eng::ui::TweenScale>();
    auto* t2 = go->AddComponent<eng::ui::TweenScale>();
    t2->tweenGroup = 2;
    EXPECT_EQ(GlobalFunction::GetTweenScaleGroup(go, 2), t2);
    EXPECT_EQ(GlobalFunction::GetTweenScaleGroup(go, 0), t0);
    EXPECT_EQ(GlobalFunction::GetTweenScaleGroup(go, 7), nullptr);
    EXPECT_EQ(GlobalFunction::GetTweenScaleGroup(nullptr, 0), nullptr);
}

TEST_F(SceneHelpersTest, WidgetInfo) {
    auto* parent = eng::GameObject::Create("Parent");
    auto* item = eng::GameObject::Create("Item", parent);
    item->transform()->localPosition = {10, 20, 0};
    item->AddComponent<eng::ui::UIWidget>()->SetDimensions(40, 30);
    eng::Rect r{};
    // The rectangle starts at the lower corner of a widget centred on its position: 10 - 40 / 2 =
    // -10 and 20 - 30 / 2 = 5.
    GlobalFunction::GetWidgetInfo(item, r, false);
    EXPECT_FLOAT_EQ(r.x, -10);
    EXPECT_FLOAT_EQ(r.y, 5);
    EXPECT_FLOAT_EQ(r.width, 40);
    EXPECT_FLOAT_EQ(r.height, 30);

    // Without a widget: the clip region of a clipping panel...
    auto* panelGo = eng::GameObject::Create("Scroll");
    auto* panel = panelGo->AddComponent<eng::ui::UIPanel>();
    auto* group = eng::GameObject::Create("Group", panelGo);
    auto* w = eng::GameObject::Create("W", group);
    w->transform()->localPosition = {100, 0, 0};
    w->AddComponent<eng::ui::UIWidget>()->SetDimensions(20, 20);
    eng::Rect keep{1, 2, 3, 4};
    GlobalFunction::GetWidgetInfo(group, keep, false);
    EXPECT_EQ(keep.width, 3) << "a panel that does not clip leaves the rectangle";
    panel->clipping = eng::ui::Clipping::SoftClip;
    panel->clipCenter = {0, 50};
    panel->clipSize = {200, 100};
    // With clipping on, the region comes from the panel: 0 - 200 / 2 = -100 and 50 - 100 / 2 = 0.
    // The widget at x = 100 plays no part.
    GlobalFunction::GetWidgetInfo(group, r, false);
    EXPECT_FLOAT_EQ(r.x, -100);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.width, 200);
    EXPECT_FLOAT_EQ(r.height, 100);
    // ...or, ignoring the panel, the bounds of the widgets below.
    GlobalFunction::GetWidgetInfo(group, r, true);
    EXPECT_FLOAT_EQ(r.x, 90);
    EXPECT_FLOAT_EQ(r.y, -10);
    EXPECT_FLOAT_EQ(r.width, 20);
    EXPECT_FLOAT_EQ(r.height, 20);
}

TEST_F(SceneHelpersTest, InitSettingReadsThePreferences) {
    struct Case {
        const char *shake, *bloom;
        bool wantShake, wantBloom;
    } cases[] = {
        {"0", "0", false, false},
        {"1", "", true, true},
        {"", "0", true, false},
        {"yes", "2", true, true},
    };
    for (const auto& c : cases) {
        ResetProcessState();
        // An empty string in the table means the key is not stored at all. A missing key leaves
        // the setting on, and so does text other than "0", such as "yes" or "2". The reset above
        // clears the keys of the previous case.
        if (*c.shake) eng::PlayerPrefs::SetString("shake", c.shake);
        if (*c.bloom) eng::PlayerPrefs::SetString("bloom", c.bloom);
        GlobalFunction::InitSetting();
        EXPECT_EQ(GlobalVariable::BShake, c.wantShake) << c.shake;
        EXPECT_EQ(GlobalVariable::BBloom, c.wantBloom) << c.bloom;
    }
    ResetProcessState();
    EXPECT_TRUE(GlobalVariable::BShake) << "a fresh process starts with both on";
    EXPECT_TRUE(GlobalVariable::BBloom);
}

TEST_F(SceneHelpersTest, GlobalScriptsFindsItsRootsAndMeasuresOnce) {
    auto* mainRoot = eng::GameObject::Create("MainRoot");
    auto* fx = eng::GameObject::Create("EffectRoot", mainRoot);
    auto* uiRoot = eng::GameObject::Create("UIRoot_uipkg");
    uiRoot->AddComponent<eng::ui::UIRoot>();
    auto* cam = eng::GameObject::Create("Camera", uiRoot);
    auto* uiFx = eng::GameObject::Create("EffectObject", cam);
    // Must come before the first size query, because the result is kept. 2400 px of height map to
    // 1334 units, so the width is 1080 x 1334 / 2400 = 600.3.
    eng::ui::UIRoot::SetScreenPixels(1080, 2400);

    auto& gs = GlobalScripts::Instance();
    EXPECT_EQ(gs.mEffectRoot(), fx->transform());
    EXPECT_EQ(gs.mUIEffectRoot(), uiFx->transform());
    EXPECT_EQ(gs.mGameCamera(), nullptr);
    EXPECT_FLOAT_EQ(GlobalScripts::ScreenHeight(), 1334.0f);
    EXPECT_FLOAT_EQ(GlobalScripts::ScreenWidth(), 1080.0f * 1334.0f / 2400.0f);
    EXPECT_FLOAT_EQ(GlobalScripts::GetScreenScale(), 2400.0f / 1080.0f);

    eng::ui::UIRoot::SetScreenPixels(750, 1334);
    // A new measurement would give 750 here.
    EXPECT_FLOAT_EQ(GlobalScripts::ScreenWidth(), 1080.0f * 1334.0f / 2400.0f) << "measured once";

    // Destroying the parent takes EffectRoot with it, so the stored reference must notice that its
    // object is gone. Reset then makes the lookups start again, and the UI effect root, which was
    // not destroyed, is found as before.
    eng::GameObject::Destroy(mainRoot);
    EXPECT_EQ(gs.mEffectRoot(), nullptr) << "a destroyed root reads as gone";
    gs.Reset();
    EXPECT_EQ(gs.mUIEffectRoot(), uiFx->transform());
}

}  // namespace
