// Resources, audio, input, screen, random numbers, folders and the host
// activity recorder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/event_log.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/layers.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "engine/runtime/app.h"
#include "engine/runtime/options.h"
#include "engine/scene_dump.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/support/expect_log.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Gives each test a fresh engine and a private temporary folder. The resource root is that folder
// itself and the data folder is "data" inside it, so tests write real files with Write() and read
// them back through the engine. State is reset both before and after a test, so neither a
// predecessor's leftovers nor this test's own settings carry over.
class Services : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetEngineState();
        Resources::SetLayoutLoader(nullptr);
        GetUiHooks() = UiHooks{};
        // A fixed step turns frame counts into seconds: 9 calls of Frame() are 0.3 s, however long
        // the test really takes.
        Time::SetFixedFrameTime(1.0 / 30.0);
        // mkdtemp replaces the XXXXXX in the buffer it is given, so the template has to be a
        // writable string and not a literal.
        std::string t = (fs::temp_directory_path() / "qorv-res-XXXXXX").string();
        dir = ::mkdtemp(t.data());
        Application::SetResourcePath(dir.string());
        // The folder is named here but not made; FoldersVersionAndLinks checks that the engine
        // makes it on first use.
        Application::SetPersistentDataPath((dir / "data").string());
    }
    void TearDown() override {
        // A loader set by a test may capture that test's locals by reference, so it must not stay
        // installed once the test is over.
        Resources::SetLayoutLoader(nullptr);
        ResetEngineState();
        // remove_all deletes a symlink itself and does not follow it, so the links some tests make
        // here are removed as links.
        fs::remove_all(dir);
    }
    // The path is relative to the test folder, and its parent folders are made first. The stream
    // is a temporary that closes at the end of its statement, so the file is complete when this
    // returns.
    void Write(const std::string& rel, const std::string& bytes) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << bytes;
    }
    // Builds a 16-bit PCM WAV of silence. Its length in seconds is dataBytes / (rate * channels *
    // 2): 22050 bytes at 22050 Hz mono are 22050 / 44100 = 0.5 s.
    static std::string Wav(uint32_t rate, uint16_t channels, uint32_t dataBytes) {
        // RIFF numbers are stored low byte first. Shifting and casting gives that order on every
        // host, whatever its own byte order.
        auto le32 = [](uint32_t v) {
            return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        };
        auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
        // Format tag 1 (PCM), channels, sample rate, bytes a second, bytes a sample frame and bits
        // a sample: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, the chunk size written before it in the
        // body.
        std::string fmt =
            le16(1) + le16(channels) + le32(rate) + le32(rate * channels * 2) + le16(channels * 2) + le16(16);
        // "WAVE" belongs to the body because the RIFF size counts everything after the size field:
        // 36 + dataBytes, so 22086 for the half-second clip.
        std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + "data" + le32(dataBytes) +
                           std::string(dataBytes, '\0');
        return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
    }
    static void Frame() { World::Get().Frame(); }
    fs::path dir;
};

}  // namespace

TEST_F(Services, ResourcesByPathWithoutExtensionTheExtensionDecides) {
    // Declared before the load that logs the error, because the expectation has to stand when the
    // message arrives.
    ExpectLog noLoader("LoginUI_uipkg.layout.json: no layout loader is installed");
    // The length is given because a string built from the bare literal would stop at the first
    // zero byte, and the zeros are what this test wants kept.
    std::string raw("\x19\x1c\x15\x02\x00\x00", 6);
    Write("ResTxt/HeroConfig_txtpkg.bytes", raw);
    Write("ResSound/click_soundpkg.wav", Wav(22050, 1, 22050));  // 0.5 s
    // The 24 bytes end with the picture's width and height and hold no pixel data, so the size
    // checked below can come from the header alone.
    Write("ResTex/bg_texpkg.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\xee\0\0\x05\x36", 24));
    Write("BuildResData/ResUI/UIPKG/LoginUI_uipkg.layout.json", R"({"name": "LoginUI"})");
    Write("ResTxt/notes.meta", "ignored: not a resource kind");

    auto text = Resources::Load<TextAsset>("ResTxt/HeroConfig_txtpkg");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->bytes(), std::vector<uint8_t>(raw.begin(), raw.end())) << "raw bytes, zeros kept";
    EXPECT_EQ(text->name(), "HeroConfig_txtpkg");

    auto clip = Resources::Load<AudioClip>("ResSound/click_soundpkg");
    ASSERT_TRUE(clip);
    EXPECT_DOUBLE_EQ(clip->length(), 0.5);
    EXPECT_EQ(clip->frequency(), 22050);

    auto tex = Resources::Load<Texture2D>("ResTex/bg_texpkg");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 750);
    EXPECT_EQ(tex->height(), 1334);

    // The same path loads further down once a loader is set, so this failure must not be
    // remembered as the answer for the path.
    EXPECT_FALSE(Resources::Load("BuildResData/ResUI/UIPKG/LoginUI_uipkg")) << "no layout loader installed";
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "no layout loader"));
    std::string seenFile;
    // The loader gets the parsed JSON and the file it came from, and returns a detached object.
    // Capturing by reference is fine here, since seenFile lives until the test ends and TearDown
    // then removes the loader.
    Resources::SetLayoutLoader([&](const nlohmann::json& j, const std::string& file) {
        seenFile = file;
        return GameObject::CreateDetached(j.at("name").get<std::string>());
    });
    auto tmpl = Resources::Load<GameObject>("BuildResData/ResUI/UIPKG/LoginUI_uipkg");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->name(), "LoginUI");
    EXPECT_FALSE(tmpl->inScene()) << "a template, outside the scene";
    EXPECT_EQ(fs::path(seenFile).filename(), "LoginUI_uipkg.layout.json");
    // Equality here is of pointers: while tmpl keeps the template alive, a second load returns the
    // same object and does not build another.
    EXPECT_EQ(Resources::Load<GameObject>("BuildResData/ResUI/UIPKG/LoginUI_uipkg"), tmpl)
        << "shared while held";
    EXPECT_EQ(Resources::Load<TextAsset>("BuildResData/ResUI/UIPKG/LoginUI_uipkg"), nullptr)
        << "wrong type reads null";
}

// Every bad path in the table reads null. Those with a text must also log an error containing it,
// while a path with no file behind it stays silent.
TEST_F(Services, ResourceFailures) {
    Write("ResTxt/Dup_txtpkg.bytes", "a");
    Write("ResTxt/Dup_txtpkg.txt", "b");
    Write("ResSound/bad_soundpkg.wav", "RIFF....WAVEjunk");
    // The file exists, so ResTxt/../secret is turned away for its path and not for want of a file.
    Write("secret.bytes", "outside");
    // The header claims 1000000 x 1000000 pixels in a file of 24 bytes, so the refusal has to come
    // from the claimed size, before any pixels are read.
    Write("ResTex/huge_texpkg.png",
          std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x0f\x42\x40\0\x0f\x42\x40", 24));
    Write("BuildResData/ResUI/UIPKG/Broken_uipkg.layout.json", R"({"name": 3})");
    // Throws for the number 3 in the broken layout. Load must catch this, return null and log the
    // exception's text, which is what the last case looks for.
    Resources::SetLayoutLoader(
        [](const nlohmann::json& j, const std::string& file) -> std::shared_ptr<GameObject> {
            if (!j.at("name").is_string()) throw std::runtime_error(file + ": field \"name\" must be a text");
            return GameObject::CreateDetached("x");
        });
    struct Case {
        std::string path;
        std::string logged;  // "" : no error logged
    } cases[] = {
        {"ResTxt/Missing_txtpkg", ""},
        {"ResTxt/Dup_txtpkg", "is ambiguous: Dup_txtpkg.bytes, Dup_txtpkg.txt"},
        {"ResSound/bad_soundpkg", "bad_soundpkg.wav: no data chunk"},
        {"ResTex/huge_texpkg", "a picture of 1000000 x 1000000 pixels is larger than 8192 x 8192"},
        {"ResTxt/../secret", "leaves the resource folder"},
        {"/etc/passwd", "leaves the resource folder"},
        {"BuildResData/ResUI/UIPKG/Broken_uipkg", "field \"name\" must be a text"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Holds an expectation only for the cases that should log one. It is made anew in each
        // round, so a message from one case cannot satisfy the next.
        std::optional<ExpectLog> announced;
        if (!c.logged.empty()) announced.emplace(c.logged);
        // Clears what earlier cases logged; otherwise the check for an empty log would see their
        // messages.
        Log::Clear();
        EXPECT_EQ(Resources::Load(c.path), nullptr);
        if (c.logged.empty()) {
            EXPECT_TRUE(Log::Captured().empty());
        } else {
            EXPECT_TRUE(announced->Seen());
        }
    }
    // The two Dup files give one entry: the path relative to the root, without an extension, as a
    // caller would pass it to Load.
    EXPECT_EQ(Resources::FindDuplicateStems(dir.string()), std::vector<std::string>{"ResTxt/Dup_txtpkg"});

    Resources::UnloadUnusedAssets();
    Resources::CollectGarbage();
    Resources::CollectGarbage();
    // The two requests are counted apart: one unload and two collections.
    EXPECT_EQ(Resources::unloadUnusedAssetsCount(), 1);
    EXPECT_EQ(Resources::collectGarbageCount(), 2);
}

// Follows one 0.5 s clip through play, pause, resume, end and loop, then checks that both the
// audio backend and the event log recorded each start. At 1/30 s a frame the clip lasts 15 frames.
TEST_F(Services, AudioSourcePlaysForTheClipsLengthAndIsRecorded) {
    auto* go = GameObject::Create("AudioTools");
    auto* src = GameObject::Create("SoundSource0", go)->AddComponent<AudioSource>();
    src->clip = AudioClip::Create("kz_xintiao_soundpkg", 0.5);
    src->volume = 0.5f;
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    for (int i = 0; i < 9; ++i) Frame();
    EXPECT_NEAR(src->time(), 0.3, 1e-9);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(src->time(), 0.3, 1e-9) << "a paused source keeps its place";
    src->SetTime(src->time());
    src->Play();  // resumes from the set place: 0.2 s left
    // The 0.2 s left are 6 frames, so the source still plays after 5 and has ended after the next
    // one.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_TRUE(src->isPlaying());
    for (int i = 0; i < 1; ++i) Frame();
    EXPECT_FALSE(src->isPlaying()) << "ends with its clip";
    src->loop = true;
    src->Play();
    // 60 frames are 2 s, four times the clip's length, so only looping can keep the source
    // playing.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    auto& played = AudioBackend::Played();
    // Three starts count: the first Play, the resume at 0.3 s and the looped one. Pause and Stop
    // add nothing.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].clip, "kz_xintiao_soundpkg");
    EXPECT_EQ(played[0].object, "AudioTools/SoundSource0");
    EXPECT_NEAR(played[1].from, 0.3, 1e-9);
    EXPECT_TRUE(played[2].loop);
    auto sounds = EventLog::Entries("sound");
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0]["clip"], "kz_xintiao_soundpkg");
    EXPECT_EQ(sounds[0]["volume"], 0.5);
    // The first Play came before any call of Frame(), hence frame 0.
    EXPECT_EQ(sounds[0]["frame"], 0);

    src->clip = nullptr;
    src->Play();
    EXPECT_EQ(AudioBackend::Played().size(), 3u) << "nothing to play without a clip";

    src->clip = AudioClip::Create("kz_xintiao_soundpkg", 0.5);
    src->SetEnabled(false);
    src->Play();
    // The source is enabled again before its object goes inactive, so each Play meets just one
    // reason to stay silent. Enabling it must not start the sound that was refused either.
    src->SetEnabled(true);
    go->SetActive(false);
    src->Play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(AudioBackend::Played().size(), 3u) << "a disabled or inactive source plays nothing";
    EXPECT_EQ(EventLog::Entries("sound").size(), 3u);

    // A long run keeps the latest sounds, not all of them.
    go->SetActive(true);
    // Goes well past the bound. The two checks leave the backend free to drop a block of old
    // sounds at once, as long as at least half the bound remains.
    for (size_t i = 0; i < 3 * AudioBackend::kMaxPlayed; ++i) src->Play();
    EXPECT_LE(AudioBackend::Played().size(), AudioBackend::kMaxPlayed);
    EXPECT_GE(AudioBackend::Played().size(), AudioBackend::kMaxPlayed / 2);
}

TEST_F(Services, EventLogKeepsEntriesOnlyForAReaderAndOnlyTheLatest) {
    // Adds entries numbered from "from" up to but not including "to". The ranges below join up, so
    // a gap or a wrong order shows in the numbers.
    auto add = [](int from, int to) {
        for (int n = from; n < to; ++n) EventLog::Add("probe", {{"n", n}});
    };
    add(0, 5);
    ASSERT_EQ(EventLog::Entries().size(), 5u) << "kept by default, for tests";
    EXPECT_EQ(EventLog::Count(), 5u);

    // A bound keeps the latest entries, in order.
    EventLog::KeepInMemory(4);
    add(5, 23);
    const auto& kept = EventLog::Entries();
    ASSERT_FALSE(kept.empty());
    // The bound is a maximum, so fewer than 4 entries may remain, but they must end at 22 and rise
    // by one. Count() still gives 23, as it includes the dropped ones.
    EXPECT_LE(kept.size(), 4u);
    EXPECT_EQ(kept.back()["n"], 22);
    for (size_t i = 1; i < kept.size(); ++i) EXPECT_EQ(kept[i]["n"], kept[i - 1]["n"].get<int>() + 1);
    EXPECT_EQ(EventLog::Count(), 23u);

    // Without a reader nothing stays in memory; the file still gets every line.
    const std::string file =
        (fs::temp_directory_path() / ("qorv-events-" + std::to_string(::getpid()))).string();
    // Opened after entries 0 to 22 were added, so the file gets only 23 to 29: the 7 lines counted
    // below.
    ASSERT_TRUE(EventLog::OpenFile(file));
    // A bound of 0 also drops what is already held, as the check right after it shows, not just
    // what comes later.
    EventLog::KeepInMemory(0);
    EXPECT_TRUE(EventLog::Entries().empty());
    add(23, 30);
    EXPECT_TRUE(EventLog::Entries().empty());
    EXPECT_TRUE(EventLog::Entries("probe").empty());
    EXPECT_EQ(EventLog::Count(), 30u) << "counted all the same";
    // Closed before it is read back, so that no line is still waiting in a buffer.
    EventLog::CloseFile();
    std::ifstream in(file);
    int lines = 0;
    // lines is raised inside the expectation, so the first line must hold 23, the next 24, and so
    // on.
    for (std::string line; std::getline(in, line);) EXPECT_EQ(nlohmann::json::parse(line)["n"], 23 + lines++);
    EXPECT_EQ(lines, 7);
    fs::remove(file);

    EventLog::Reset();
    EXPECT_EQ(EventLog::Count(), 0u);
    add(0, 2);
    EXPECT_EQ(EventLog::Entries().size(), 2u) << "a reset keeps entries again";
}

// BeginFrame ends the down, up and began states of the frame before, and events injected after it
// belong to the new frame. That order matters: a press injected before BeginFrame would no longer
// read as just pressed.
TEST_F(Services, InputFollowsPointerEventsFrameByFrame) {
    Screen::SetScreenSize(1080, 2400);
    Input::BeginFrame();
    Input::InjectPointer({PointerPhase::Press, {100, 400}, 0});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    // Pointer events count y down from the top, while the game reads it up from the bottom: 2400 -
    // 400 = 2000.
    EXPECT_EQ(Input::mousePosition(), (Vector3{100, 2000, 0})) << "y up from the bottom";
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::InjectPointer({PointerPhase::Press, {500, 400}, 1});
    // Finger 0 goes from (100, 400) to (110, 390). Its y falls by 10 in event terms, which is a
    // rise of 10 with y up, so the delta is (10, 10).
    Input::InjectPointer({PointerPhase::Move, {110, 390}, 0});
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{10, 10}))
        << "y up: moving up the screen is positive";

    Input::BeginFrame();
    Input::InjectPointer({PointerPhase::Release, {110, 390}, 0});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::touchCount(), 2) << "a released touch stays for its frame";
    Input::BeginFrame();
    EXPECT_EQ(Input::touchCount(), 1);
    // GetTouch takes a place in the list, not a finger id: once finger 0 has left, finger 1 moves
    // to place 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    Input::InjectKey(KeyCode::Escape, true);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
    // A key stays held without further events until its release is injected; only the down state
    // lasts a single frame.
    EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
    Input::InjectKey(KeyCode::Escape, false);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
}

// Two sizes are kept apart: width() and height() give what the game asked for, and
// currentResolution() gives the real screen. Changing either must leave the other alone.
TEST_F(Services, ResolutionChangesTheRenderTargetNotTheScreen) {
    Screen::SetScreenSize(1080, 2400);
    Screen::SetResolution(751, 1666, true, 30);
    EXPECT_EQ(Screen::width(), 751);
    EXPECT_EQ(Screen::height(), 1666);
    EXPECT_EQ(Screen::currentResolution().width, 1080);
    EXPECT_EQ(Screen::currentResolution().height, 2400);
    Screen::SetScreenSize(1200, 2400);  // the window was resized
    EXPECT_EQ(Screen::width(), 751) << "the game's resolution stays";
    EXPECT_EQ(Screen::currentResolution().width, 1200);

    HostActivity::Call("SetConfiguration", {751, 1666});
    // Last finds the latest recorded call by name, or null if there was none, so the pointer is
    // checked before its arguments are read.
    auto* call = HostActivity::Last("SetConfiguration");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, nlohmann::json::array({751, 1666}));
    EXPECT_EQ(HostActivity::Last("Other"), nullptr);
}

TEST_F(Services, EngineRandomRangeExcludesMaxAndRepeatsPerSeed) {
    Random::SetStartSeed(42);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(100, 1000);
        ASSERT_GE(v, 100);
        ASSERT_LT(v, 1000);
        if (i < 20) first.push_back(v);
        seen.insert(v);
    }
    // 2000 draws over 900 values leave each value out with a chance of about e^-2.2, or 0.11, so
    // about 800 different ones turn up. The fixed seed makes the result the same in each run.
    EXPECT_GT(seen.size(), 700u) << "spreads over the range (about 800 expected)";
    Random::SetStartSeed(42);
    for (int v : first) EXPECT_EQ(Random::Range(100, 1000), v);
    // An empty or reversed range gives its lower argument back.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    int neg = Random::Range(-3, 0);
    EXPECT_TRUE(neg >= -3 && neg < 0);
    // Drawing numbers does not change the seed that is reported.
    EXPECT_EQ(Random::startSeed(), 42u);
}

TEST_F(Services, FoldersVersionAndLinks) {
    EXPECT_EQ(Application::persistentDataPath(), (dir / "data").string());
    EXPECT_TRUE(fs::is_directory(dir / "data")) << "made on first use";
    EXPECT_EQ(Application::temporaryCachePath(), (dir / "data" / "cache").string());
    EXPECT_EQ(Application::streamingAssetsPath(), (dir / "StreamingAssets").string());
    EXPECT_EQ(Application::version(), QORV_VERSION);
    EXPECT_EQ(Application::deviceUniqueIdentifier(), "");
    Application::SetDeviceUniqueIdentifier("dev-1");
    EXPECT_EQ(Application::deviceUniqueIdentifier(), "dev-1");
    Application::OpenURL("mailto:a@b.c?subject=x%20y");
    EXPECT_EQ(Application::openedUrls(), std::vector<std::string>{"mailto:a@b.c?subject=x%20y"});

    // Drops the data folder SetUp gave, so the path has to come from the environment next.
    ResetEngineState();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied because the pointer from getenv may not survive the setenv below. Later xdg is only
    // compared with null, which tells an unset variable from an empty one when restoring.
    std::string keep = xdg ? xdg : "";
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(Application::persistentDataPath(), (dir / "xdg" / "qorv").string());
    if (xdg)
        ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}

// Where the game may keep its data: never a shared scratch folder for want
// of a home, never through a symlink another user planted.
TEST_F(Services, DataFolderIsRefusedWithoutAHomeOrThroughAForeignSymlink) {
    ExpectLog refused({"no data folder", "symlink owned by user"});
    fs::create_directories(dir / "target");
    struct Case {
        const char* name;
        // Run inside the loop, after the engine reset, so each case makes its folders and links
        // just before its own App starts.
        std::function<std::string()> setUp;  // the --data-dir given, "" for none
        const char* refusal;                 // part of the error, or null when it starts
    } cases[] = {
        {"no home and no folder given", [] { return std::string(); }, "--data-dir"},
        {"folder given without a home", [&] { return (dir / "given").string(); }, nullptr},
        {"own symlink",
         [&] {
             fs::create_symlink(dir / "target", dir / "mine");
             return (dir / "mine").string();
         },
         nullptr},
        {"another user's symlink",
         [&] {
             fs::create_symlink(dir / "target", dir / "planted");
             // lchown changes the owner of the link itself; chown would follow it and change the
             // target folder.
             EXPECT_EQ(::lchown((dir / "planted").c_str(), 4242, 4242), 0);
             return (dir / "planted").string();
         },
         "symlink owned by user 4242"},
        {"another user's symlink as the save folder",
         [&] {
             fs::create_directories(dir / "data2");
             // Here the folder given is a plain one and the link sits one level down, so the check
             // has to cover the save folder as well.
             fs::create_symlink(dir / "target", dir / "data2" / "android");
             EXPECT_EQ(::lchown((dir / "data2" / "android").c_str(), 4242, 4242), 0);
             return (dir / "data2").string();
         },
         "symlink owned by user 4242"},
    };
    // Both variables are copied before they are unset, as the pointers from getenv need not stay
    // valid after that.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::string keepXdg = xdg ? xdg : "";
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetEngineState();
        Application::SetPersistentDataPath("");
        RuntimeOptions o;
        o.headless = true;
        o.dataDir = c.setUp();
        // The platform folder follows the same rules; given here, so that the
        // data folder's case decides.
        if (!o.dataDir.empty()) o.platformDir = (dir / "platform").string();
        App app(o, [] {});
        // Start must succeed exactly for the cases without a refusal text.
        EXPECT_EQ(app.Start(), c.refusal == nullptr);
        if (c.refusal) {
            bool said = false;
            for (const auto& m : Log::Captured())
                said = said || m.message.find(c.refusal) != std::string::npos;
            EXPECT_TRUE(said);
        }
    }
    ::setenv("HOME", home.c_str(), 1);
    if (xdg) ::setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
}

// A data or platform folder (or the save or cloud folder in it) that another
// user owns, or that group or others may write, is refused naming it: whoever
// else may write there could plant links the saves would go through.
TEST_F(Services, AFolderAnotherUserCouldWriteIsRefusedNamingIt) {
    ExpectLog refused({"is owned by another user", "is writable by group or others"});
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* folder;  // under the test folder; "data" and "platform" are the ones given
        bool chown;          // owned by another user, else opened to group or others
        const char* refusal;
    } cases[] = {
        {"data", true, "is owned by another user (4242)"},
        {"data/android", true, "is owned by another user (4242)"},
        {"platform", true, "is owned by another user (4242)"},
        {"platform/cloud", true, "is owned by another user (4242)"},
        {"data", false, "is writable by group or others (mode 0775)"},
        {"data/android", false, "is writable by group or others (mode 0757)"},
        {"platform", false, "is writable by group or others (mode 0775)"},
        {"platform/cloud", false, "is writable by group or others (mode 0757)"},
    };
    // The opened cases take 0775 (group may write) and 0757 (others may write) in turn. The
    // refusal text names the mode, so the order of those rows in the table matters. The mode
    // changes only in that branch, so skipped chown cases do not shift it.
    int mode = 0775;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.chown ? " chowned" : " opened"));
        if (c.chown && !root) {
            std::cout << "[ SKIPPED ] no other owner can be given without root\n";
            continue;
        }
        ResetEngineState();
        // Both trees are built afresh, so the owner or mode the last case set is gone.
        fs::remove_all(dir / "data");
        fs::remove_all(dir / "platform");
        fs::create_directories(dir / "data" / "android");
        fs::create_directories(dir / "platform" / "cloud");
        // Sets the modes outright, whatever the umask left, so that the folder under test is the
        // only one with something wrong.
        for (const char* f : {"data", "data/android", "platform", "platform/cloud"})
            fs::permissions(dir / f, fs::perms(0700));
        const fs::path target = dir / c.folder;
        if (c.chown) {
            ASSERT_EQ(::chown(target.c_str(), 4242, 4242), 0);
        } else {
            fs::permissions(target, fs::perms(mode));
            mode = mode == 0775 ? 0757 : 0775;
        }
        RuntimeOptions o;
        o.headless = true;
        o.dataDir = (dir / "data").string();
        o.platformDir = (dir / "platform").string();
        {
            App app(o, [] {});
            EXPECT_FALSE(app.Start());
        }
        bool said = false;
        // Path and reason must stand together: for data/android a message naming only data does
        // not match, so the refusal has to point at the exact folder.
        for (const auto& m : Log::Captured())
            said = said || m.message.find(target.string() + " " + c.refusal) != std::string::npos;
        EXPECT_TRUE(said) << "names " << target << " " << c.refusal;
    }
    // As they should be: taken.
    ResetEngineState();
    // Neither folder exists now, so the App has to make both, and the check after Start shows it
    // makes them with mode 0700.
    fs::remove_all(dir / "data");
    fs::remove_all(dir / "platform");
    RuntimeOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    o.platformDir = (dir / "platform").string();
    App app(o, [] {});
    EXPECT_TRUE(app.Start());
    for (const char* f : {"data", "platform"})
        EXPECT_EQ(fs::status(dir / f).permissions() & fs::perms::all, fs::perms(0700)) << f;
}

TEST_F(Services, CamerasAndRenderersAreState) {
    auto* camGo = GameObject::Create("Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    // orthographicSize is half the height of the view: 1200 units cover half of 2400 pixels.
    cam->orthographicSize = 1200;  // 1 world unit a pixel on a 2400-high screen
    Screen::SetScreenSize(1080, 2400);
    EXPECT_EQ(Camera::main(), cam);
    // The centre of a 1080 x 2400 screen is (540, 1200), and the camera stands at the origin, so a
    // point 10 to the right and 20 above it is (10, 20) in the world.
    Vector3 w = cam->ScreenToWorldPoint({540 + 10, 1200 + 20, 0});
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 20, 1e-4);
    Vector3 s = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(s.x, 550, 1e-3);
    EXPECT_NEAR(s.y, 1220, 1e-3);
    cam->SetEnabled(false);
    // The tag alone is not enough: a disabled camera is not the main one.
    EXPECT_EQ(Camera::main(), nullptr);

    auto* r = GameObject::Create("Effect")->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>(Shader::Find("Dralm/DralmUIBlur"));
    r->sharedMaterial = shared;
    EXPECT_EQ(r->material()->renderQueue(), 2000);
    r->material()->SetRenderQueue(3000);
    r->sortingOrder = 5;
    EXPECT_EQ(shared->renderQueue(), 2000) << "material() is the renderer's own copy";
    EXPECT_EQ(Shader::Find("Dralm/DralmUIBlur"), shared->shader);
    auto copy = GameObject::Instantiate(*r->gameObject())->GetComponent<MeshRenderer>();
    EXPECT_EQ(copy->sortingOrder, 5);
}

TEST_F(Services, LayersByName) {
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(LayerMask::NameToLayer("HeadBar"), -1) << "a layer the content has not defined";
    ASSERT_TRUE(LayerMask::Define(8, "HeadBar"));
    EXPECT_EQ(LayerMask::NameToLayer("HeadBar"), 8);
    EXPECT_EQ(LayerMask::LayerToName(8), "HeadBar");
    // Layers 0 and 8 give 1 + 256 = 257. An unknown name adds no bit; its index of -1 could not be
    // shifted by.
    EXPECT_EQ(LayerMask::GetMask({"Default", "HeadBar", "Nope"}), (1 << 0) | (1 << 8));
    // A mask has one bit a layer, so 31 is the last index that fits in 32 bits.
    EXPECT_FALSE(LayerMask::Define(32, "x"));
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    ResetEngineState();
    EXPECT_EQ(LayerMask::NameToLayer("HeadBar"), -1);
}
