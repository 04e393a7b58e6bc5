/*
 * Loads UI layouts from JSON text, files and bundle resources and checks both the object trees
 * they give and the errors they raise. A layout becomes a template, which is then instantiated,
 * and the copies are what a game would show and change. Loading a text or a file directly throws a
 * LayoutError that names the file and the field; loading through Resources logs the same details
 * and returns null. The last tests cover component types registered from outside the toolkit and
 * lists that are checked entry by entry.
 */
#include <filesystem>
#include <fstream>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "tests/engine_ui/ui_fixture.h"
#include "tests/support/expect_log.h"

namespace uitest {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class LayoutTest : public UiTest {};

// Returns the message of the layout error, or a fixed text if the layout loads, which then fails
// the checks on the message. The input has to be well-formed JSON, since a parse error is not a
// LayoutError and would escape. The path serves only to name the file in the message.
std::string ErrorOf(const std::string& text) {
    try {
        LoadLayout(json::parse(text), "content/ui/Bad_uipkg.layout.json");
    } catch (const LayoutError& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST_F(LayoutTest, ABadLayoutNamesTheFileAndTheField) {
    struct Case {
        const char* layout;
        const char* field;  // as the message names it
        const char* problem;
    };
    // Fields are named by the path of objects and then the component and its index, as in
    // A/B.components[0].type. A child without a usable name cannot appear in such a path by name,
    // so it is given by its place in the parent, as in A.children[0].name.
    const Case cases[] = {
        {R"({"root": {"name": "A"}})", "layout", "missing"},
        {R"({"layout": 2, "root": {"name": "A"}})", "layout", "version 2"},
        {R"({"layout": 1})", "root", "missing"},
        {R"({"layout": 1, "root": {}})", "root.name", "needs a name"},
        {R"({"layout": 1, "root": {"name": "A"}, "extra": 1})", "extra", "unknown field"},
        {R"({"layout": 1, "root": {"name": "A", "pos": [1]}})", "A.pos", "[x, y]"},
        {R"({"layout": 1, "root": {"name": "A", "children": [{"name": "B", "components": [{"type": "UILable"}]}]}})",
         "A/B.components[0].type", "unknown component type \"UILable\""},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "UILabel", "fontSize": "big"}]}})",
         "A.components[0].fontSize", "expected a number"},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "UILabel", "fontsize": 20}]}})",
         "A.components[0].fontsize", "unknown field"},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "UISprite", "color": "#GG0000"}]}})",
         "A.components[0].color", "hexadecimal"},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "UISprite", "pivot": "Middle"}]}})",
         "A.components[0].pivot", "\"Middle\" is not one of"},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "UIWidget", "width": 10.5}]}})",
         "A.components[0].width", "whole number"},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "TweenAlpha", "curve": [[0, 0], [1, 1], [0.5, 2]]}]}})",
         "A.components[0].curve", "must not go down"},
        {R"({"layout": 1, "root": {"name": "A", "children": [{"name": "x/y"}]}})", "A.children[0].name",
         "'/'"},
        {R"({"layout": 1, "root": {"name": "A", "children": [{"pos": [0, 0]}]}})", "A.children[0].name",
         "needs a name"},
        {R"({"layout": 1, "root": {"name": "A", "components": [{"type": "UIRoot", "manualHeight": 1280}]}})",
         "A.components[0].manualHeight", "1334"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string msg = ErrorOf(c.layout);
        // A reverse search that starts at 0 can match only at the very beginning, so this tests
        // that the message starts with the file.
        EXPECT_EQ(msg.rfind("content/ui/Bad_uipkg.layout.json: ", 0), 0u) << msg;
        // The separators on both sides make the whole field path match. A.pos, for example, must
        // stand alone between the file and the problem and is not found inside a longer path.
        EXPECT_NE(msg.find(std::string(": ") + c.field + ": "), std::string::npos) << msg;
        EXPECT_NE(msg.find(c.problem), std::string::npos) << msg;
    }
}

TEST_F(LayoutTest, BadJsonAndMissingFilesAreErrorsOfTheFile) {
    fs::path dir = fs::path(SandboxDataDir()) / "layouts";
    fs::create_directories(dir);
    std::string bad = (dir / "Broken_uipkg.layout.json").string();
    // The comma before the closing brace makes this invalid JSON. The stream is a temporary, so
    // the file is flushed and closed at the end of the statement, before it is loaded below.
    std::ofstream(bad) << "{\"layout\": 1, \"root\": {\"name\": \"A\",}}";
    // The second path is never written, so the same checks cover a file that cannot be parsed and
    // one that does not exist.
    for (const std::string& path : {bad, (dir / "Missing.layout.json").string()}) {
        try {
            LoadLayoutFile(path);
            // Reached only if the load returns normally; without it a bad file that loaded quietly
            // would pass the test.
            ADD_FAILURE() << path << " loaded";
        } catch (const LayoutError& e) {
            EXPECT_EQ(e.file(), path);
            EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
        }
    }
}

TEST_F(LayoutTest, ABadBundleResourceLoadsAsNothingAndLogsFileAndField) {
    ExpectLog bad("Odd_uipkg.layout.json");
    fs::path res = fs::path(SandboxDataDir()) / "res";
    fs::create_directories(res / "BuildResData/ResUI/UIPKG");
    std::ofstream(res / "BuildResData/ResUI/UIPKG/Odd_uipkg.layout.json")
        << R"({"layout": 1, "root": {"name": "Odd", "components": [{"type": "UILabel", "text": 5}]}})";
    // Points resource loading at the sandbox tree written above. It must come before the load,
    // which names the resource relative to this folder and without the .layout.json ending.
    Application::SetResourcePath(res.string());
    // Unlike LoadLayoutFile, this way of loading does not throw: the caller gets null, and the
    // reason, a number where a text belongs, is found only in the log.
    EXPECT_EQ(Resources::Load("BuildResData/ResUI/UIPKG/Odd_uipkg"), nullptr);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Odd_uipkg.layout.json"));
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "Odd.components[0].text: expected a text"));
}

TEST_F(LayoutTest, TheToolkitsShippedLayoutsLoad) {
    // Panel bundles may hold the game's own component types; those are the
    // game's tests to load. These two use the toolkit's types only.
    fs::path dir = fs::path(Application::resourcePath()) / "BuildResData/ResUI/UIPKG";
    // Only loading is checked here; nothing is instantiated, so no component gets to run.
    for (const char* name : {"UIRoot_uipkg.layout.json", "UISample_uipkg.layout.json"}) {
        SCOPED_TRACE(name);
        EXPECT_NO_THROW(LoadLayoutFile((dir / name).string()));
    }
}

TEST_F(LayoutTest, UiRootHasTheLayersAndTheEffectTemplate) {
    auto tmpl = Resources::Load<GameObject>("BuildResData/ResUI/UIPKG/UIRoot_uipkg");
    ASSERT_TRUE(tmpl);
    // The paths below are looked up from the instance, whose root keeps the template's name
    // without any suffix for a copy.
    GameObject* root = GameObject::Instantiate(*tmpl);
    EXPECT_EQ(root->name(), "UIRoot_uipkg");
    for (const char* p :
         {"UIRoot_uipkg/Camera/UIParent", "UIRoot_uipkg/Camera/UITips", "UIRoot_uipkg/Camera/normalUIEffect",
          "UIRoot_uipkg/Camera/EffectObject", "UIRoot_uipkg/Camera/action"})
        EXPECT_NE(GameObject::Find(p), nullptr) << p;
    GameObject* fx = GameObject::Find("UIRoot_uipkg/Camera/normalUIEffect");
    // The object carries two scale tweens, so a plain lookup by type could not tell them apart;
    // the number chooses between the opening and the closing one.
    auto* open = FindTween<TweenScale>(fx, 0);
    auto* close = FindTween<TweenScale>(fx, 1);
    ASSERT_TRUE(open && close);
    ASSERT_TRUE(fx->GetComponent<TweenPosition>());
    // The template's tweens are read, never played.
    EXPECT_FALSE(open->enabled() || close->enabled() || fx->GetComponent<TweenPosition>()->enabled());
    // Gives any tween that had been left running 30 frames in which to change the scale. It is
    // still exactly one afterwards, so the template's values are untouched.
    Frames(30);
    EXPECT_EQ(fx->transform()->localScale, Vector3::one());
    // Tip panels draw above normal ones.
    auto* tips = GameObject::Find("UIRoot_uipkg/Camera/UITips")->GetComponent<UIPanel>();
    auto* normal = GameObject::Find("UIRoot_uipkg/Camera/UIParent")->GetComponent<UIPanel>();
    EXPECT_GT(tips->depth, normal->depth);
    EXPECT_NE(root->GetComponent<UIRoot>(), nullptr);
}

TEST_F(LayoutTest, InstantiatedCopiesPointIntoTheirOwnTree) {
    // The slider names its foreground as Fill, and loading turns that name into a link to the
    // child's sprite. Instantiating has to move the link to the copy's own child.
    auto tmpl = LoadLayout(json::parse(R"({"layout": 1, "root": {"name": "Bar",
        "components": [{"type": "UIWidget", "size": [100, 10]}, {"type": "UISlider", "value": 0.5, "foreground": "Fill"}],
        "children": [{"name": "Fill", "components": [{"type": "UISprite", "sprite": "fill", "size": [100, 10],
                                                      "spriteType": "Filled", "fillDirection": "Horizontal"}]}]}})"),
                           "test");
    GameObject* a = GameObject::Instantiate(*tmpl);
    GameObject* b = GameObject::Instantiate(*tmpl);
    // Each copy gets a different value so that a shared link would show. If both sliders still
    // pointed at the template's sprite, the later 0.75 would land there, and neither copy's fill
    // would match its slider.
    a->GetComponent<UISlider>()->SetValue(0.25f);
    b->GetComponent<UISlider>()->SetValue(0.75f);
    auto fill = [](GameObject* g) {
        return g->transform()->Find("Fill")->gameObject()->GetComponent<UISprite>()->fillAmount;
    };
    EXPECT_FLOAT_EQ(fill(a), 0.25f);
    EXPECT_FLOAT_EQ(fill(b), 0.75f);
    // The template's fill is still 1 although its slider has the value 0.5: neither loading nor
    // the changes to the copies wrote to it.
    EXPECT_FLOAT_EQ(tmpl->transform()->Find("Fill")->gameObject()->GetComponent<UISprite>()->fillAmount, 1.f);
}

struct Marker : Component {
    QORV_COMPONENT(Marker)
    Marker() = default;
    // The copy constructor is declared for the sake of copying a template's components, and
    // padScale travels with it; declaring it is also why the default constructor is spelled out.
    Marker(const Marker&) = default;
    float padScale = 1.2f;
};

TEST_F(LayoutTest, GameComponentTypesCanBeRegistered) {
    // The type name has to be registered before a layout that uses it is loaded, or the loader
    // reports an unknown component type. The function builds the component and takes its settings
    // from the reader.
    RegisterComponentType("TestMarker", [](LayoutReader& r) -> std::shared_ptr<Component> {
        auto m = std::make_shared<Marker>();
        // The component's own starting value is passed as the fallback, so the default of 1.2 is
        // kept in one place. The layout below gives 1.5 instead.
        m->padScale = static_cast<float>(r.Number("PadScaleSize", m->padScale));
        return m;
    });
    auto t = LoadLayout(
        json::parse(
            R"({"layout": 1, "root": {"name": "P", "components": [{"type": "TestMarker", "PadScaleSize": 1.5}]}})"),
        "test");
    ASSERT_NE(t->GetComponent<Marker>(), nullptr);
    EXPECT_FLOAT_EQ(t->GetComponent<Marker>()->padScale, 1.5f);
    // The reader function asks for PadScaleSize only, so Pad is reported as unknown. A registered
    // type therefore has to ask the reader for every field that its layouts may hold.
    EXPECT_NE(
        ErrorOf(R"({"layout": 1, "root": {"name": "P", "components": [{"type": "TestMarker", "Pad": 1}]}})")
            .find("P.components[0].Pad: unknown field"),
        std::string::npos);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(LayoutTest, HeadTextPaletteIsReadAndCheckedByEntry) {
    // The two entries use the two ways of writing a colour: hexadecimal text and a list of numbers
    // from 0 to 1.
    auto t = LoadLayout(json::parse(R"({"layout": 1, "root": {"name": "H",
        "components": [{"type": "UIHeadText", "palette": ["#FF0000", [0, 1, 0]]}]}})"),
                        "test");
    auto* h = t->GetComponent<UIHeadText>();
    ASSERT_EQ(h->palette.size(), 2u);
    // FF is 255 of 255 and gives 1. Neither entry states an alpha, and both come out opaque.
    EXPECT_EQ(h->palette[0], (Color{1, 0, 0, 1}));
    EXPECT_EQ(h->palette[1], (Color{0, 1, 0, 1}));
    // The entry's index is part of the reported path, so a bad colour can be found in a long
    // palette. The text red has no hexadecimal form and is refused at entry 0.
    EXPECT_NE(
        ErrorOf(
            R"({"layout": 1, "root": {"name": "H", "components": [{"type": "UIHeadText", "palette": ["red"]}]}})")
            .find("H.components[0].palette[0].c"),
        std::string::npos);
}

}  // namespace
}  // namespace uitest
