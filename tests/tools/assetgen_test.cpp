// qorv-assetgen: the generated files are what the game's loader reads, the
// manifest refuses what it cannot make, and the content check names every
// missing resource with the place that names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/resource_manager.h"
#include "engine/application.h"
#include "engine/resources.h"
#include "engine/ui/toolkit.h"
#include "tests/support/expect_log.h"
#include "tests/support/reset.h"
#include "tools/assetgen/check.h"
#include "tools/assetgen/emoji.h"
#include "tools/assetgen/generate.h"
#include "tools/assetgen/manifest.h"
#include "tools/assetgen/picture.h"
#include "tools/assetgen/synth.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace assetgen;

namespace {

// Builds an asset without going through a manifest. Size, colour and emblem stay at their
// defaults, and an empty tone or a length of 0 leaves that choice to the generator.
Asset Make(Kind kind, std::string name, std::string tone = {}, double seconds = 0) {
    Asset a;
    a.kind = kind;
    a.name = std::move(name);
    a.tone = std::move(tone);
    a.seconds = seconds;
    a.where = "test";
    return a;
}

// Lowest byte first: the bytes 22 56 00 00 (hex) give 0x5622, which is 22050. The top byte is
// widened before its shift because a value of 0x80 or more moved up 24 bits does not fit an int.
// Four bytes must be there from `at` on.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// Looks for a part of a line, so an expected message may leave out its start or its end. An empty
// list gives false.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}
// A fingerprint of samples or pixels, to count distinct results (a set of
// whole vectors trips a false warning of g++ 12 at -O3).
template <class T>
uint64_t Print(const std::vector<T>& v) {
    // Hashes the raw bytes of the elements, so T has to be a type without padding, as int16_t and
    // uint8_t are. Two different prints prove that the inputs differ.
    return NameHash(std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // Binary mode keeps PNG and WAV bytes as they are. The stream is a temporary, so the text is
    // flushed and the file closed before the function returns; a file already there is replaced.
    std::ofstream(p, std::ios::binary) << text;
}

// Adds a work folder to the fresh engine state. The pid and the test's name in its path keep test
// processes that run at the same time apart, and the `res` folder inside it serves as the game's
// resource folder.
class AssetGen : public FreshProcessTest {
  protected:
    void SetUp() override {
        FreshProcessTest::SetUp();
        dir_ = fs::path(::testing::TempDir()) /
               ("qorv_assetgen_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same pid may have left, which would upset the tests
        // that count written and removed files.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "res");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        FreshProcessTest::TearDown();
    }
    fs::path dir_;
};

// --- sounds ---------------------------------------------------------------------------

TEST_F(AssetGen, EverySoundIsASoftCleanPcmClipTheEngineReads) {
    // minLen and maxLen bound the clip in seconds. The clip without a tone may be any of the plain
    // three, so its range runs from the shortest blip, 0.07, to the longest chord, 0.76. A sound
    // that asks for 1.5 seconds has to come within 0.01 of it, while music may miss its length by
    // more: 6 seconds may come out as 4.0 to 8.5.
    struct Case {
        Kind kind;
        const char* name;
        const char* tone;
        double seconds;
        double minLen, maxLen;
    } cases[] = {
        {Kind::Sound, "a_blip_soundpkg", "blip", 0, 0.07, 0.15},
        {Kind::Sound, "a_tone_soundpkg", "tone", 0, 0.24, 0.41},
        {Kind::Sound, "a_chord_soundpkg", "chord", 0, 0.49, 0.76},
        {Kind::Sound, "a_arp_soundpkg", "arp", 0, 0.3, 0.6},
        {Kind::Sound, "a_fall_soundpkg", "fall", 0, 0.29, 0.41},
        {Kind::Sound, "a_noise_soundpkg", "noise", 0, 0.11, 0.26},
        {Kind::Sound, "a_pulse_soundpkg", "pulse", 0, 0.89, 0.91},
        {Kind::Sound, "a_long_soundpkg", "chord", 1.5, 1.49, 1.51},
        {Kind::Sound, "a_plain_soundpkg", "", 0, 0.07, 0.76},
        {Kind::Music, "a_major_soundpkg", "major", 6, 4.0, 8.5},
        {Kind::Music, "a_minor_soundpkg", "minor", 3, 1.9, 5.5},
    };
    // The clips written in the loop are loaded from under this folder, so it is set before the
    // first load.
    eng::Application::SetResourcePath((dir_ / "res").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Asset a = Make(c.kind, c.name, c.tone, c.seconds);
        const std::vector<int16_t> s = Synthesize(a);
        const std::vector<uint8_t> wav = EncodeWav(s);

        // A canonical 44-byte header: PCM, mono, 22050 Hz, 16-bit.
        ASSERT_EQ(wav.size(), 44 + s.size() * 2);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        // The size field leaves out the 8 bytes up to its own end. One second of sound is 22050
        // samples or 44100 bytes, the file 44144 bytes, and this field 44136.
        EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        // Offset 20 is the format tag, where 1 means PCM, and 22 the number of channels.
        EXPECT_EQ(Le16(wav, 20), 1);
        EXPECT_EQ(Le16(wav, 22), 1);
        EXPECT_EQ(Le32(wav, 24), 22050u);
        EXPECT_EQ(Le16(wav, 34), 16);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(Le32(wav, 40), s.size() * 2);

        // One channel, so one sample is one step in time: 2205 samples at 22050 Hz last 0.1
        // seconds.
        const double len = static_cast<double>(s.size()) / kSampleRate;
        EXPECT_GE(len, c.minLen);
        EXPECT_LE(len, c.maxLen);
        // Normalised to the soft peak: audible, never loud.
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        // kPeak is a fraction of full scale, and the tolerance of 1 covers the rounding to a whole
        // sample.
        EXPECT_NEAR(peak, kPeak * 32767, 1);
        // Starts and ends in silence, so neither a start nor a loop clicks.
        EXPECT_LT(std::abs(s.front()), 300);
        // 300 is under a hundredth of full scale, 32767.
        EXPECT_LT(std::abs(s.back()), 300);

        // The engine is asked for "ResSound/" and the name without an extension, so the file has
        // to carry exactly that name plus ".wav".
        const fs::path file = dir_ / "res" / "ResSound" / (std::string(c.name) + ".wav");
        Write(file, std::string(wav.begin(), wav.end()));
        auto clip = eng::Resources::Load<eng::AudioClip>(std::string("ResSound/") + c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->length(), len, 1e-6);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
    }
}

// Makes one asset twice and compares the encoded bytes, then hashes the samples of four names that
// share a tone and expects four different prints. For assets without a tone, ToneOf has to choose
// from the kind's own set, and choose the same for the sound when asked again.
TEST_F(AssetGen, SoundsFollowTheirNameAlone) {
    const Asset a = Make(Kind::Sound, "kz_one_soundpkg", "chord");
    EXPECT_EQ(EncodeWav(Synthesize(a)), EncodeWav(Synthesize(a)));
    // One tone, other names: other notes.
    std::set<uint64_t> distinct;
    for (const char* n : {"kz_one_soundpkg", "kz_two_soundpkg", "kz_three_soundpkg", "kz_four_soundpkg"})
        distinct.insert(Print(Synthesize(Make(Kind::Sound, n, "chord"))));
    EXPECT_EQ(distinct.size(), 4u);
    // A sound without a tone gets one of the plain three, always the same one.
    const std::string tone = ToneOf(Make(Kind::Sound, "kz_free_soundpkg"));
    EXPECT_TRUE(tone == "blip" || tone == "tone" || tone == "chord") << tone;
    EXPECT_EQ(ToneOf(Make(Kind::Sound, "kz_free_soundpkg")), tone);
    const std::string mode = ToneOf(Make(Kind::Music, "kz_free_soundpkg"));
    EXPECT_TRUE(mode == "major" || mode == "minor") << mode;
}

// --- pictures ---------------------------------------------------------------------------

TEST_F(AssetGen, PicturesAreCardsOfTheManifestSizeTheEngineReads) {
    eng::Application::SetResourcePath((dir_ / "res").string());
    struct Case {
        // A width and height of 0 mean that no size was given, which makes a 256 x 256 picture.
        // The other sizes have to come out as asked, square or not.
        int w, h;
        int wantW, wantH;
    } cases[] = {{0, 0, 256, 256}, {220, 260, 220, 260}, {128, 128, 128, 128}, {300, 90, 300, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Asset a = Make(Kind::Icon, "size_test_iconpkg");
        a.width = c.w;
        a.height = c.h;
        // Colour and emblem are set here so that the pixel checks below do not depend on what the
        // name would have chosen.
        a.colour = Rgb{40, 90, 200};
        a.emblem = "circle";
        const std::vector<uint8_t> png = EncodePng(Paint(a));
        // The picture is read back twice: here by the tool's own decoder for its pixels, and
        // further down by the engine for its size.
        const Image back = DecodePng(png);
        ASSERT_EQ(back.width, c.wantW);
        ASSERT_EQ(back.height, c.wantH);
        // The first of a pixel's four RGBA bytes. Rows follow one another without gaps, so in the
        // 300 wide picture pixel (150, 45) starts at (45 * 300 + 150) * 4 = 54600.
        auto px = [&](int x, int y) { return &back.rgba[(static_cast<size_t>(y) * back.width + x) * 4]; };
        // Rounded corners are see-through; the middle of an edge is the opaque border.
        EXPECT_EQ(px(0, 0)[3], 0);
        EXPECT_EQ(px(back.width - 1, back.height - 1)[3], 0);
        EXPECT_EQ(px(back.width / 2, 0)[3], 255);
        // The emblem in the middle is a light mark on the card's colour.
        const uint8_t* mid = px(back.width / 2, back.height / 2);
        EXPECT_EQ(mid[3], 255);
        // The three channels must average above 200, a sum over 600. The card's colour, 40 + 90 +
        // 200 = 330, would not pass, so a missing emblem shows up here.
        EXPECT_GT(mid[0] + mid[1] + mid[2], 3 * 200);

        Write(dir_ / "res" / "ResIcon" / "size_test_iconpkg.png", std::string(png.begin(), png.end()));
        // Each round writes the same resource name, so the engine starts over to keep a texture
        // from the round before from answering for the new size.
        eng::Resources::Reset();
        auto tex = eng::Resources::Load<eng::Texture2D>("ResIcon/size_test_iconpkg");
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->width(), c.wantW);
        EXPECT_EQ(tex->height(), c.wantH);
    }
}

// Checks three things: the same asset paints the same bytes, three names give three different
// pictures, and eight emblems give eight. Differences are counted as distinct prints of the
// pixels.
TEST_F(AssetGen, PicturesFollowTheirNameAndEmblem) {
    Asset a = Make(Kind::Texture, "hero_9_texpkg");
    EXPECT_EQ(EncodePng(Paint(a)), EncodePng(Paint(a)));
    // Other names: other colours or marks.
    std::set<uint64_t> byName;
    for (const char* n : {"hero_9_texpkg", "hero_10_texpkg", "hero_11_texpkg"})
        byName.insert(Print(Paint(Make(Kind::Texture, n)).rgba));
    EXPECT_EQ(byName.size(), 3u);
    // Every emblem draws something of its own on the same card.
    std::set<uint64_t> byEmblem;
    for (const char* e : {"circle", "ring", "diamond", "star", "triangle", "hexagon", "cross", "shield"}) {
        // The name and the colour stay the same through the loop, so a difference between two
        // prints can come from the emblem alone.
        a.emblem = e;
        a.colour = Rgb{120, 60, 60};
        byEmblem.insert(Print(Paint(a).rgba));
    }
    EXPECT_EQ(byEmblem.size(), 8u);
    // Bytes that are not a PNG give an image without pixels and no exception.
    EXPECT_TRUE(DecodePng({1, 2, 3}).rgba.empty());
}

// --- the manifest ---------------------------------------------------------------------------

TEST(AssetManifest, RefusesWhatItCannotMakeAndKeepsTheRest) {
    // Each entry breaks one rule, and `error` is a part of the message it must cause. Some parts
    // begin with the place, such as "assets[0] (x_soundpkg)", which also pins down the index and
    // the name; the shorter ones pin down the field and the reason.
    struct Case {
        const char* entry;
        const char* error;
    } cases[] = {
        {R"({"kind":"noise","name":"x_soundpkg"})", "assets[0] (x_soundpkg).kind: unknown kind \"noise\""},
        {R"({"name":"x_soundpkg"})", "assets[0] (x_soundpkg).kind: expected a kind name"},
        {R"({"kind":"sound","name":"x_texpkg"})",
         "assets[0] (x_texpkg).name: a sound name ends in \"_soundpkg\""},
        {R"({"kind":"music","name":"x_musicpkg"})", "a music name ends in \"_soundpkg\""},
        {R"({"kind":"icon","name":"../x_iconpkg"})", ".name: expected letters, digits and underscores"},
        {R"({"kind":"sound","name":"keep_soundpkg"})",
         "assets[1] (keep_soundpkg).name: \"keep_soundpkg\" is listed twice"},
        {R"({"kind":"icon","name":"x_iconpkg","colour":"#12345"})",
         "(x_iconpkg).colour: expected \"#RRGGBB\""},
        {R"({"kind":"icon","name":"x_iconpkg","size":[4,4]})", ".size: sizes go from 8 to 2048"},
        {R"({"kind":"icon","name":"x_iconpkg","size":[10.5,4]})", ".size: expected [width, height]"},
        {R"({"kind":"sound","name":"x_soundpkg","size":[64,64]})", ".size: only pictures have a size"},
        {R"({"kind":"sound","name":"x_soundpkg","tone":"major"})", ".tone: expected one of blip, tone"},
        {R"({"kind":"texture","name":"x_texpkg","tone":"blip"})", ".tone: a texture has no tone"},
        {R"({"kind":"sound","name":"x_soundpkg","seconds":0})", ".seconds: expected a length above 0"},
        {R"({"kind":"icon","name":"x_iconpkg","emblem":"moon"})", ".emblem: unknown emblem"},
        {R"({"kind":"icon","name":"x_iconpkg","color":"#112233"})", "(x_iconpkg).color: unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The bad entry first, then a good one that must survive it.
        const json m = {
            {"assets", json::array({json::parse(c.entry), {{"kind", "sound"}, {"name", "keep_soundpkg"}}})}};
        // A new list for each entry, so a message from an earlier case cannot satisfy this one.
        std::vector<std::string> errors;
        const auto assets = ParseManifest(m, errors);
        EXPECT_TRUE(Has(errors, c.error)) << Joined(errors);
        ASSERT_FALSE(assets.empty());
        // For the entry listed twice the bad one and the good one are the same text. The error
        // then falls on the second, assets[1], and the name is found here all the same.
        EXPECT_EQ(assets.back().name, "keep_soundpkg");
    }
}

// The first icon takes both defaults. The second sets its own size and still gets the default
// colour, so the fields are overridden one by one and not as a block. The texture gets neither,
// because defaults belong to a kind: its width stays 0 and its colour unset.
TEST(AssetManifest, DefaultsOfAKindApplyAndAnEntryOverridesThem) {
    const json m = json::parse(R"({
      "defaults": { "icon": { "size": [64, 64], "colour": "#102030" } },
      "assets": [ { "kind": "icon", "name": "a_iconpkg" },
                  { "kind": "icon", "name": "b_iconpkg", "size": [32, 48] },
                  { "kind": "texture", "name": "c_texpkg" } ] })");
    std::vector<std::string> errors;
    const auto a = ParseManifest(m, errors);
    ASSERT_TRUE(errors.empty()) << Joined(errors);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0].width, 64);
    // "#102030" is three pairs of hex digits: red 16, green 32, blue 48.
    EXPECT_EQ(a[0].colour, (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(a[1].width, 32);
    EXPECT_EQ(a[1].height, 48);
    EXPECT_EQ(a[1].colour, (Rgb{0x10, 0x20, 0x30}));
    EXPECT_EQ(a[2].width, 0);
    EXPECT_FALSE(a[2].colour.has_value());

    std::vector<std::string> bad;
    // Two faults in one manifest, and both have to be reported: the first one found must not end
    // the parse.
    ParseManifest(json::parse(R"({"defaults":{"sprite":{}},"assets":[],"extra":1})"), bad);
    EXPECT_TRUE(Has(bad, "defaults.sprite: unknown kind")) << Joined(bad);
    EXPECT_TRUE(Has(bad, "extra: unknown field")) << Joined(bad);
}

// --- generation -------------------------------------------------------------------------------

// What the game asks for by name arrives as its kind's object.
TEST_F(AssetGen, GeneratedFilesArriveThroughTheResourceManager) {
    // The effect comes twice, once without a tone and once with one; sound, music, texture, icon
    // and model come once each.
    const std::vector<Asset> assets = {
        Make(Kind::Sound, "gen_click_soundpkg", "blip"), Make(Kind::Music, "gen_theme_soundpkg", "minor", 2),
        Make(Kind::Texture, "gen_hero_texpkg"),          Make(Kind::Icon, "gen_card_iconpkg"),
        Make(Kind::Effect, "gen_hit_effectpkg"),         Make(Kind::Effect, "gen_shield_effectpkg", "glow"),
        Make(Kind::Model, "gen_base_modelpkg"),
    };
    // The second path is the generator's list of the files it made, kept outside the resource
    // folder.
    const auto r = Generate(assets, (dir_ / "res").string(), (dir_ / "list").string());
    ASSERT_TRUE(r.errors.empty()) << Joined(r.errors);
    EXPECT_EQ(r.written, 11) << "the seven assets and each effect's two sprite pictures";
    for (const char* sprite : {"gen_hit", "gen_hit_core", "gen_shield", "gen_shield_core"})
        EXPECT_TRUE(fs::exists(dir_ / "res" / SpritePath(sprite))) << sprite;

    eng::Application::SetResourcePath((dir_ / "res").string());
    // Installed before anything is requested, because the effects hold toolkit components such as
    // the UIPanel looked for at the end.
    eng::ui::InstallToolkit();
    std::vector<std::string> delivered;
    for (const auto& a : assets)
        EXPECT_GT(ResourceManager::Instance().CreateResource(
                      a.name, [&delivered, n = a.name](int32_t, const std::any&) { delivered.push_back(n); }),
                  0)
            << a.name;
    // This one Update has to be enough: by the next line the callbacks of all seven requests must
    // have run.
    AssetManager::Instance().Update();
    EXPECT_EQ(delivered.size(), assets.size());
    auto get = [](const std::string& n) { return ResourceManager::Instance().GetResource(n); };
    // The cast is what tells the kinds apart. A null means that the resource is missing or that it
    // arrived as another type.
    EXPECT_NE(std::dynamic_pointer_cast<eng::AudioClip>(get("gen_click_soundpkg")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<eng::AudioClip>(get("gen_theme_soundpkg")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<eng::Texture2D>(get("gen_hero_texpkg")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<eng::Texture2D>(get("gen_card_iconpkg")), nullptr);
    for (const char* n : {"gen_hit_effectpkg", "gen_shield_effectpkg", "gen_base_modelpkg"}) {
        auto go = std::dynamic_pointer_cast<eng::GameObject>(get(n));
        // An assertion that stops the test, as the next line reads through the pointer.
        ASSERT_NE(go, nullptr) << n;
        EXPECT_EQ(go->name(), n);
    }
    // An effect draws in a panel of its own, above the widgets it is put on.
    auto hit = std::dynamic_pointer_cast<eng::GameObject>(get("gen_hit_effectpkg"));
    EXPECT_NE(hit->GetComponent<eng::ui::UIPanel>(), nullptr);
    EXPECT_EQ(hit->children().size(), 2u);
}

// Runs the generator again and again on one resource folder and one list file, by which a run
// knows what earlier ones made. Each step changes one thing and then checks the counts: nothing at
// all, a damaged file, an entry taken out, and a list that points outside the folder.
TEST_F(AssetGen, ARerunRewritesOnlyChangesAndDropsWhatTheManifestNoLongerNames) {
    const std::string res = (dir_ / "res").string(), list = (dir_ / "list").string();
    std::vector<Asset> assets = {Make(Kind::Sound, "keep_soundpkg"), Make(Kind::Icon, "keep_iconpkg"),
                                 Make(Kind::Effect, "gone_effectpkg")};
    ASSERT_TRUE(Generate(assets, res, list).errors.empty());

    // The effect is its layout and its two sprite pictures.
    auto again = Generate(assets, res, list);
    EXPECT_EQ(again.written, 0);
    // One file for the sound, one for the icon and three for the effect make 5.
    EXPECT_EQ(again.unchanged, 5);

    // A file changed by hand is put back.
    Write(dir_ / "res" / OutputPath(assets[0]), "scribble");
    again = Generate(assets, res, list);
    // Being there is not enough for a file to count as unchanged: the scribbled one is written
    // again and the other four are left alone.
    EXPECT_EQ(again.written, 1);
    EXPECT_EQ(again.unchanged, 4);

    // An entry dropped from the manifest leaves the resource folder, and
    // nothing the generator did not make is touched.
    Write(dir_ / "res" / "ResSound" / "authored_soundpkg.wav", "by hand");
    // Worked out before pop_back, which destroys assets[2].
    const fs::path gone = dir_ / "res" / OutputPath(assets[2]);
    ASSERT_TRUE(fs::exists(gone));
    assets.pop_back();
    again = Generate(assets, res, list);
    // The dropped effect takes its layout and both of its sprite pictures with it.
    EXPECT_EQ(again.removed, 3);
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_FALSE(fs::exists(dir_ / "res" / SpritePath("gone_core")));
    EXPECT_TRUE(fs::exists(dir_ / "res" / OutputPath(assets[0])));
    EXPECT_TRUE(fs::exists(dir_ / "res" / "ResSound" / "authored_soundpkg.wav"));

    // A list line that leaves the folder is never followed.
    Write(dir_ / "outside.wav", "x");
    // Replaces the whole list. Its one line now names the outside file, so a removed count above 0
    // would mean that the line was followed.
    Write(list, "../outside.wav\n");
    EXPECT_EQ(Generate(assets, res, list).removed, 0);
    EXPECT_TRUE(fs::exists(dir_ / "outside.wav"));
}

// --- the content check ---------------------------------------------------------------------

TEST_F(AssetGen, CheckNamesEveryMissingResourceWhereItIsNamed) {
    // Loading the broken picture logs an error, and an unannounced one would fail the test at its
    // end.
    ExpectLog broken("broken_iconpkg.png: not a PNG file");
    const fs::path content = dir_ / "content", res = dir_ / "res";
    // here_soundpkg gets generated, so references to it are good. twice_effectpkg is generated
    // too, and clashes with the layout of that name written by hand below.
    Write(content / "assets.json", R"({"assets":[
        {"kind":"sound","name":"here_soundpkg"},
        {"kind":"effect","name":"twice_effectpkg"}]})");
    // Row 7 has one fault, its die_sound. Its model is generated, "hero_7" has no resource suffix,
    // and desc starts like a name but goes on as a sentence. In row 8 the fault is skills[1],
    // whose suffix the resource manager refuses; the message must give the position within the
    // list. The map_res value must raise nothing.
    Write(content / "tables" / "HeroConfig.json", R"({"Data":[
        {"id":7,"model":"here_soundpkg","die_sound":"lost_soundpkg","icon":"hero_7","desc":"x_soundpkg 不是名字"},
        {"id":8,"skills":["ok","old_musicpkg"],"map_res":"map_1_scenepkg"}]})");
    // The faults sit at different depths, and a message has to give the path of node names down to
    // the component, as in ShopUI_uipkg/info/buy.components[0].clickSound.
    Write(content / "ui" / "ShopUI_uipkg.layout.json",
          R"({"layout":1,"root":{"name":"ShopUI_uipkg","children":[
        {"name":"info","children":[{"name":"buy","components":[{"type":"UIButton","clickSound":"gone_soundpkg"}]}]},
        {"name":"pic","components":[{"type":"UITexture","texture":"broken_iconpkg"}]}]}})");
    Write(content / "other" / "BuildResData" / "ResEffect" / "EffectPKG" / "twice_effectpkg.layout.json",
          R"({"layout":1,"root":{"name":"twice_effectpkg"}})");
    // "dpeth" is a field that the layout loader does not accept, so this file is present but does
    // not load.
    Write(content / "other" / "BuildResData" / "ResEffect" / "EffectPKG" / "bad_effectpkg.layout.json",
          R"({"layout":1,"root":{"name":"bad_effectpkg","components":[{"type":"UIPanel","dpeth":1}]}})");
    // Refers to the layout that does not load. The fault has to be reported here, where the name
    // is used.
    Write(content / "other" / "BuildResData" / "ResEffect" / "EffectPKG" / "uses_effectpkg.layout.json",
          R"({"layout":1,"root":{"name":"uses_effectpkg","children":[{"name":"b","components":[
              {"type":"UIButton","clickSound":"bad_effectpkg"}]}]}})");
    // "code_soundpkg" is a whole name and has no file. "_uipkg" is just the end of a name put
    // together at run time, so it must not be reported.
    Write(dir_ / "code" / "panel.cpp", "void f() { Play(\"code_soundpkg\"); Open(name + \"_uipkg\"); }\n");

    std::vector<std::string> errors;
    const auto assets = LoadManifest((content / "assets.json").string(), errors);
    // Has to run before the copies below: copy_file makes no folders, and the EffectPKG folder in
    // `res` comes from generating the effect.
    ASSERT_TRUE(Generate(assets, res.string(), (dir_ / "list").string()).errors.empty());
    for (const char* rel : {"BuildResData/ResEffect/EffectPKG/bad_effectpkg.layout.json",
                            "BuildResData/ResEffect/EffectPKG/uses_effectpkg.layout.json"})
        fs::copy_file(content / "other" / rel, res / rel, fs::copy_options::overwrite_existing);
    // The file has the right name and place, so this is a picture that fails to load, not a
    // missing one.
    Write(res / "ResIcon" / "broken_iconpkg.png", "not a picture");

    const auto problems = CheckResources({content.string(), res.string(), {(dir_ / "code").string()}});
    // Seven messages. The ones for broken_iconpkg and bad_effectpkg stop at the colon, after which
    // the loader's own reason follows; the two checks after the loop look for those reasons.
    const std::vector<std::string> expected = {
        "content/tables/HeroConfig.json: Data[0] (id 7).die_sound: \"lost_soundpkg\": no resource file "
        "ResSound/lost_soundpkg.*",
        "content/tables/HeroConfig.json: Data[1] (id 8).skills[1]: \"old_musicpkg\" is of a kind the "
        "resource manager refuses",
        "content/ui/ShopUI_uipkg.layout.json: ShopUI_uipkg/info/buy.components[0].clickSound: "
        "\"gone_soundpkg\": no resource file ResSound/gone_soundpkg.*",
        "content/ui/ShopUI_uipkg.layout.json: ShopUI_uipkg/pic.components[0].texture: \"broken_iconpkg\": ",
        "content/other/BuildResData/ResEffect/EffectPKG/uses_effectpkg.layout.json: "
        "uses_effectpkg/b.components[0].clickSound: \"bad_effectpkg\": does not load: ",
        "code/panel.cpp:1: \"code_soundpkg\": no resource file ResSound/code_soundpkg.*",
        "content/assets.json: assets[1] (twice_effectpkg): also authored as "
        "content/other/BuildResData/ResEffect/EffectPKG/twice_effectpkg.layout.json",
    };
    for (const auto& e : expected) EXPECT_TRUE(Has(problems, e)) << e << "\n--- got:\n" << Joined(problems);
    EXPECT_TRUE(Has(problems, "not a PNG file")) << Joined(problems);
    EXPECT_TRUE(Has(problems, "dpeth")) << Joined(problems);
    // Each text above was found, so an equal count rules out an extra report, for instance on
    // "hero_7", map_1_scenepkg or "_uipkg".
    EXPECT_EQ(problems.size(), expected.size()) << Joined(problems);
}

// --- pictures of things -------------------------------------------------------------

// How much of an image is strongly coloured (a glyph, not the card's soft
// gradient or a white emblem).
double Colourful(const Image& img) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
        const int hi = std::max({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]});
        const int lo = std::min({img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]});
        // Counts a pixel that is nearly opaque and whose strongest and weakest channels are more
        // than 50 apart. The grey card 4A 4A 5A (hex) has a spread of 16 and does not count; an
        // orange of 255, 120, 0 has 255 and does.
        n += img.rgba[i + 3] > 200 && hi - lo > 50;
    }
    // The lower limit of 1 avoids a division by zero, so an image without pixels gives 0.
    return static_cast<double>(n) / std::max<size_t>(1, img.rgba.size() / 4);
}

// Generates one icon and one sprite from a picture map and compares the icon with the same card
// painted without a glyph. The glyphs are drawn from the Noto colour emoji font, which has to be
// installed at the path written below.
TEST_F(AssetGen, PictureMapGivesIconsAndSpritesTheirGlyphAndAMissingGlyphFailsWithTheName) {
    const fs::path res = dir_ / "res";
    // Three sorts of name: monster_9_iconpkg is in the manifest given to Generate, skill_2 has no
    // resource suffix and becomes a sprite, and extra_iconpkg has a suffix but no manifest entry.
    Write(dir_ / "pictures.json", R"({"font":"/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
        "pictures":{"monster_9_iconpkg":"🦇","skill_2":"🔥","extra_iconpkg":"🐉"}})");
    std::vector<std::string> errors;
    const PictureMap map = LoadPictureMap((dir_ / "pictures.json").string(), errors);
    ASSERT_TRUE(errors.empty()) << Joined(errors);
    Asset bat = Make(Kind::Icon, "monster_9_iconpkg");
    // Almost grey, so the card adds next to nothing to what Colourful counts and a rise has to
    // come from the glyph.
    bat.colour = Rgb{0x4A, 0x4A, 0x5A};
    bat.width = bat.height = 128;
    const auto r = Generate({bat}, res.string(), (dir_ / "list").string(), &map);
    // A name with a resource suffix the manifest does not make is refused.
    EXPECT_TRUE(Has(r.errors, "pictures.extra_iconpkg: no such picture in the manifest")) << Joined(r.errors);
    // One error and no more. The refused name must not keep the icon and the sprite from being
    // made, as both are read just below.
    EXPECT_EQ(r.errors.size(), 1u) << Joined(r.errors);

    auto read = [&](const std::string& rel) {
        std::ifstream in(res / rel, std::ios::binary);
        return DecodePng({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    };
    const Image icon = read(OutputPath(bat)), sprite = read(SpritePath("skill_2"));
    // Stops the test on another size, because the byte offset further down is worked out for a
    // width of 128.
    ASSERT_EQ(icon.width, 128);
    ASSERT_EQ(sprite.width, kSpriteSide);
    ASSERT_EQ(sprite.height, kSpriteSide);
    // The glyph's colours are there; the plain card has none of them; the
    // card's frame is kept (its corner pixel is the same as without a glyph).
    const Image plain = Paint(bat);
    // 0.02 is a fiftieth of the picture, about 328 of the 16384 pixels of a 128 x 128 icon.
    EXPECT_GT(Colourful(icon), Colourful(plain) + 0.02);
    EXPECT_GT(Colourful(sprite), 0.05);
    // Column 2 of row 64, at the left edge half way down: (64 * 128 + 2) * 4 = 32776. The four
    // bytes from there are compared with the plain card's.
    const size_t edge = (static_cast<size_t>(64) * 128 + 2) * 4;
    EXPECT_EQ(std::vector<uint8_t>(icon.rgba.begin() + edge, icon.rgba.begin() + edge + 4),
              std::vector<uint8_t>(plain.rgba.begin() + edge, plain.rgba.begin() + edge + 4));

    // A glyph the font does not have: the picture's name, not a blank file.
    PictureMap lacking = map;
    // The copy keeps the font and changes the glyphs alone. The character is a Chinese one,
    // U+4E00, which the emoji font lacks.
    lacking.glyphs = {{"skill_7", "一"}};
    // A sprite name needs no manifest entry, so the asset list can be empty. A second list file
    // keeps this run from removing what the first one made.
    const auto bad = Generate({}, res.string(), (dir_ / "list2").string(), &lacking);
    EXPECT_TRUE(Has(bad.errors, "skill_7: the picture font has no glyph for U+4E00")) << Joined(bad.errors);
    EXPECT_FALSE(fs::exists(res / SpritePath("skill_7")));

    // More than one code point, or no font, is refused with the entry.
    Write(dir_ / "two.json", R"({"font":"x.ttf","pictures":{"a":"🦇🦇"}})");
    // `errors` was empty after the first load, so what is found in it now comes from this file.
    LoadPictureMap((dir_ / "two.json").string(), errors);
    EXPECT_TRUE(Has(errors, "pictures.a: expected one emoji")) << Joined(errors);
}

TEST(AssetPictures, EveryThingARowShowsNeedsAPictureNamedWhereTheRowIs) {
    // Row 1 has a picture for its icon but none for its model, and row 2 has none for its icon.
    // Row 3 names nothing, and an empty name needs no picture; nor does the model field that rows
    // 2 and 3 do not have.
    const json table = json::parse(R"({"Data":[
        {"id":1,"icon":"skill_1","model":"card_1_iconpkg"},
        {"id":2,"icon":"skill_2"},
        {"id":3,"icon":""}]})");
    const std::map<std::string, std::string> pictured = {{"skill_1", "💥"}};
    const auto problems =
        PictureProblems(table, "content/tables/CardConfig.json", {"icon", "model"}, pictured);
    const std::vector<std::string> expected = {
        "content/tables/CardConfig.json: Data[0] (id 1).model: \"card_1_iconpkg\" has no picture in "
        "content/pictures.json",
        "content/tables/CardConfig.json: Data[1] (id 2).icon: \"skill_2\" has no picture in "
        "content/pictures.json"};
    // Compares the whole lists, so the order of the rows and the absence of other messages are
    // checked as well.
    EXPECT_EQ(problems, expected);
    // Each of these tables must have an entry that says which of its fields show a picture;
    // without one there would be no fields to look at.
    for (const char* t :
         {"CardConfig", "HeroConfig", "ItemConfig", "SkillConfig", "BuffConfig", "BattleSkillConfig"})
        EXPECT_TRUE(PictureFields().count(t)) << t;
}

TEST(AssetPictures, BuffsAreEachTheirOwnRowWithTheirOwnPicture) {
    // buff_1 and buff_3 are two names for one emoji, which the third case below depends on: there
    // the icon names differ and the pictures do not.
    const std::map<std::string, std::string> pictured = {
        {"buff_1", "💪"}, {"buff_2", "🧱"}, {"buff_3", "💪"}, {"buff_4", "🍀"}};
    // `rows` is the table's Data array and `expected` the complete list of messages. In each
    // faulty case the later row is reported and the message points back to the earlier one. In the
    // second case rows 1 and 4 differ in id and icon and still count as a repeat, so a new icon
    // alone does not make a new buff.
    struct Case {
        const char* name;
        const char* rows;
        std::vector<std::string> expected;
    } cases[] = {
        {"distinct rows and pictures",
         R"([{"id":1,"icon":"buff_1","desc":"a"},{"id":2,"icon":"buff_2","desc":"b"}])",
         {}},
        {"a row that repeats another but for its id and icon",
         R"([{"id":1,"icon":"buff_1","desc":"a"},{"id":2,"icon":"buff_2","desc":"b"},
             {"id":4,"icon":"buff_4","desc":"a"}])",
         {"BuffConfig.json: Data[2] (id 4) repeats BuffConfig.json: Data[0] (id 1) in every field but its "
          "id"}},
        {"two buffs that show one picture",
         R"([{"id":1,"icon":"buff_1","desc":"a"},{"id":3,"icon":"buff_3","desc":"c"}])",
         {"BuffConfig.json: Data[1] (id 3).icon: \"buff_3\" shows the picture of BuffConfig.json: Data[0] "
          "(id 1) "
          "(💪)"}},
        {"one picture named twice",
         R"([{"id":1,"icon":"buff_1","desc":"a"},{"id":5,"icon":"buff_1","desc":"e"}])",
         {"BuffConfig.json: Data[1] (id 5).icon: \"buff_1\" shows the picture of BuffConfig.json: Data[0] "
          "(id 1) "
          "(💪)"}},
    };
    for (const auto& c : cases) {
        const json table = {{"Data", json::parse(c.rows)}};
        EXPECT_EQ(BuffRowProblems(table, "BuffConfig.json", pictured), c.expected) << c.name;
    }
}

TEST(AssetCheck, ATableRowReferringToAnIdWithoutARowIsNamed) {
    // In row 1 skill 7 is missing, while skill 1 is there. In row 2 buff 3 and skill 9 are
    // missing, and the 0 in its bufflist is passed over, as is the team_skill of 0 in row 3. Empty
    // lists raise nothing.
    const auto table = nlohmann::json::parse(R"({"Data":[
        {"id":1,"skillidlist":[1,7],"team_skill":1,"bufflist":[]},
        {"id":2,"skillidlist":[],"team_skill":9,"bufflist":[3,0]},
        {"id":3,"skillidlist":[1],"team_skill":0}]})");
    // The ids that have a row, by table: skills 1 and 2, and buff 1.
    const std::map<std::string, std::vector<long long>> rows = {{"SkillConfig", {1, 2}}, {"BuffConfig", {1}}};
    // IdFields tells which table a field refers to: here skillidlist and team_skill go to
    // SkillConfig, and bufflist to BuffConfig.
    const auto problems =
        ShownIdProblems(table, "content/tables/HeroConfig.json", IdFields().at("HeroConfig"), rows);
    const std::vector<std::string> expected = {
        "content/tables/HeroConfig.json: Data[0] (id 1).skillidlist: id 7 has no row in "
        "content/tables/SkillConfig.json",
        "content/tables/HeroConfig.json: Data[1] (id 2).bufflist: id 3 has no row in "
        "content/tables/BuffConfig.json",
        "content/tables/HeroConfig.json: Data[1] (id 2).team_skill: id 9 has no row in "
        "content/tables/SkillConfig.json"};
    // The order counts too: within row 2 bufflist is reported before team_skill, although the row
    // has them the other way round.
    EXPECT_EQ(problems, expected);
}

// A bundle's sprites and textures and a table row's pictures: a frame is
// drawn as a panel; anything else needs its built picture, with pixels.
TEST_F(AssetGen, ASpriteOrIconWithoutAPictureThatHasPixelsIsNamedWithItsBundleAndPath) {
    // Writes a 4 x 4 black picture with one alpha value throughout. The alpha bytes of its 16
    // pixels are at 3, 7, 11 and so on up to 63.
    auto png = [&](const std::string& rel, uint8_t alpha) {
        Image img;
        img.width = img.height = 4;
        img.rgba.assign(4 * 4 * 4, 0);
        for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = alpha;
        const auto bytes = EncodePng(img);
        Write(dir_ / "res" / rel, std::string(bytes.begin(), bytes.end()));
    };
    png("BuildResData/ResUI/Sprite/hero_9.png", 255);
    png("BuildResData/ResUI/Sprite/ghost.png", 0);  // a picture of nothing
    // Partly see-through, which still counts as having pixels.
    png("ResIcon/boss_9_iconpkg.png", 200);
    eng::Application::SetResourcePath((dir_ / "res").string());
    const auto layout = json::parse(R"({"root":{"name":"HeroListUI_uipkg","children":[
        {"name":"bg","components":[{"type":"UISprite","sprite":"fade_black"}]},
        {"name":"info","children":[
            {"name":"icon","components":[{"type":"UISprite","sprite":"hero_9"}]},
            {"name":"boss","components":[{"type":"UITexture","texture":"boss_9_iconpkg"}]},
            {"name":"ghost","components":[{"type":"UISprite","sprite":"ghost"}]},
            {"name":"empty","components":[{"type":"UISprite","sprite":""}]},
            {"name":"face","components":[{"type":"UITexture","texture":"face_3_texpkg"}]},
            {"name":"item","components":[{"type":"UISprite","sprite":"item_none"}]}]}]}})");
    const auto names = LayoutPictureNames(layout, "content/ui/HeroListUI_uipkg.layout.json");
    // Each of the seven components gives an entry, the one with the empty sprite name included. It
    // is the pixel check that passes over the empty name.
    EXPECT_EQ(names.size(), 7u);
    // fade_black has no file and is excused as a frame, and hero_9 and boss_9_iconpkg have visible
    // pixels. That leaves three: ghost, whose file is wholly transparent, and face_3_texpkg and
    // item_none, which have no file.
    const auto problems = PicturePixelProblems(names, {"fade_black"});
    const std::string tail = "has no picture with pixels (nor is it a frame in content/pictures.json)";
    const std::vector<std::string> expected = {
        "content/ui/HeroListUI_uipkg.layout.json: HeroListUI_uipkg/info/ghost: \"ghost\" " + tail,
        "content/ui/HeroListUI_uipkg.layout.json: HeroListUI_uipkg/info/face: \"face_3_texpkg\" " + tail,
        "content/ui/HeroListUI_uipkg.layout.json: HeroListUI_uipkg/info/item: \"item_none\" " + tail};
    EXPECT_EQ(problems, expected);
    // A table row's picture is never excused as a frame.
    EXPECT_EQ(
        PicturePixelProblems({{"fade_black", "content/tables/ItemConfig.json: Data[0] (id 1).icon"}}, {}),
        std::vector<std::string>{"content/tables/ItemConfig.json: Data[0] (id 1).icon: \"fade_black\" " +
                                 tail});

    // The frames come from content/pictures.json; a name there twice is refused.
    Write(dir_ / "pictures.json",
          R"({"font":"f.ttf","frames":["bg","btn"],"pictures":{"coin":"🪙","btn":"🔘"}})");
    std::vector<std::string> errors;
    const PictureMap map = LoadPictureMap((dir_ / "pictures.json").string(), errors);
    // btn is listed as a frame and as a picture. It is reported, and it still stays among the
    // frames.
    EXPECT_EQ(map.frames, (std::set<std::string>{"bg", "btn"}));
    // Stops the test on another count, since the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("frames: btn is a picture too"), std::string::npos) << errors[0];
    eng::Application::Reset();
    eng::Resources::Reset();
}

// The authored content, the built resource folder and the game's code agree.
TEST(AssetContent, EveryResourceTheGameNamesIsBuilt) {
    // QORV_SOURCE_DIR and QORV_RES_DIR are macros that the build has to define. An environment
    // variable QORV_RES_DIR that is set and not empty takes the place of the macro, so another
    // resource folder can be checked without building again.
    const fs::path src(QORV_SOURCE_DIR);
    const char* env = std::getenv("QORV_RES_DIR");
    CheckOptions o{(src / "content").string(), env && *env ? env : QORV_RES_DIR, {}};
    // A folder that is not in the source tree is skipped without a message, so a renamed one has
    // to be changed here too or its code is no longer searched.
    for (const char* d :
         {"core", "ui", "meta", "battle", "save", "legacy", "publishing", "net", "app", "config"})
        if (fs::is_directory(src / d)) o.codeDirs.push_back((src / d).string());
    const auto problems = CheckResources(o);
    EXPECT_TRUE(problems.empty()) << Joined(problems);
    // This test has no fixture to reset the engine around it, so it does so itself before the next
    // test runs.
    eng::Application::Reset();
    eng::Resources::Reset();
}

}  // namespace
