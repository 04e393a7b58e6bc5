// Preferences: typed values, persistence across a restart, atomic saves.
#include "engine/prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/application.h"
#include "engine/log.h"
#include "engine/runtime/harness.h"
#include "tests/support/expect_log.h"

using namespace eng;

namespace {
// All the tests below build their harness from these options, so that the keys in the store are
// the test's own and not written by a game's start code.
HarnessOptions Bare() {
    HarnessOptions o;
    o.useGameStart = false;
    o.installPlatform = false;
    return o;
}
}  // namespace

TEST(Prefs, ValuesSurviveARestartOfTheApplication) {
    Harness h(Bare());
    PlayerPrefs::SetInt("Language", 1);
    PlayerPrefs::SetFloat("vol", 0.25f);
    // This text looks like a number, yet must come back as text after the reload, so the file has
    // to keep the type of a value along with its characters.
    PlayerPrefs::SetString("Sound", "0");
    PlayerPrefs::SetString("VeskCloudSaveIDgamedata21_", "云存档-id");
    PlayerPrefs::SetInt("gone", 3);
    PlayerPrefs::DeleteKey("gone");
    h.Frames(2);
    h.Restart();  // a normal quit saves them
    EXPECT_EQ(PlayerPrefs::FilePath(), h.Path("prefs.json"));
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vol"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("Sound"), "0");
    EXPECT_EQ(PlayerPrefs::GetString("VeskCloudSaveIDgamedata21_"), "云存档-id");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
}

TEST(Prefs, TypesDefaultsAndDeletion) {
    Harness h(Bare());
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<void()> check;
    } cases[] = {
        {"missing key reads the default", [] {},
         [] {
             // Reading does not create the key: three reads come before HasKey, which must still
             // be false.
             EXPECT_EQ(PlayerPrefs::GetInt("Music"), 0);
             EXPECT_EQ(PlayerPrefs::GetInt("Music", 5), 5);
             EXPECT_EQ(PlayerPrefs::GetString("Music"), "");
             EXPECT_FALSE(PlayerPrefs::HasKey("Music"));
         }},
        {"a text read as a number gives the default", [] { PlayerPrefs::SetString("Music", "1"); },
         [] {
             // Types are not converted: the stored "1" does not turn into 1, and the failed read
             // leaves the text as it was.
             EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), -1);
             EXPECT_EQ(PlayerPrefs::GetString("Music"), "1");
             EXPECT_TRUE(PlayerPrefs::HasKey("Music"));
         }},
        {"a later write of another type replaces the value",
         [] {
             PlayerPrefs::SetString("k", "x");
             PlayerPrefs::SetInt("k", 6);
         },
         [] {
             // A key holds one value of one type. SetInt drops the text "x", so asking for text
             // gives the fallback "none" and neither "x" nor "6".
             EXPECT_EQ(PlayerPrefs::GetInt("k"), 6);
             EXPECT_EQ(PlayerPrefs::GetString("k", "none"), "none");
         }},
        {"DeleteAll empties the store",
         [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::DeleteAll();
         },
         [] { EXPECT_FALSE(PlayerPrefs::HasKey("a")); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one harness, and two of them use "Music", so what the case before left
        // in the store has to go first.
        PlayerPrefs::DeleteAll();
        c.write();
        c.check();
        // The order counts: Save puts the values on disk before Reset drops those in memory, and
        // setting the data path again leads the store back to that file.
        ASSERT_TRUE(PlayerPrefs::Save());
        PlayerPrefs::Reset();
        Application::SetPersistentDataPath(h.DataDir());
        c.check();  // and the same after reading the file back
    }
}

TEST(Prefs, TornWriteLeavesThePreviousStore) {
    Harness h(Bare());
    PlayerPrefs::SetInt("Language", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    std::string good = h.ReadFile("prefs.json");

    // A save that died half way: the temporary file is partial, the rename
    // never happened.
    h.WriteFile("prefs.json.tmp", good.substr(0, good.size() / 2));
    // The new run must read prefs.json, which still holds 2, and ignore the half file beside it.
    h.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 2);

    // The next save replaces the leftover and the store again.
    PlayerPrefs::SetInt("Language", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    h.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 3);
    EXPECT_FALSE(h.FileExists("prefs.json.tmp"));
}

TEST(Prefs, UnreadableFileIsSetAsideAndTheStoreStartsEmpty) {
    Harness h(Bare());
    // The text breaks off after "Sound", so it is not valid JSON and even the complete "Language"
    // entry is lost. Nothing was set through PlayerPrefs, so the quit inside the restart must not
    // write over this file before the next start reads it.
    h.WriteFile("prefs.json", "{\"Language\": {\"i\": 2}, \"Sound\": ");
    h.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("Language"));
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "prefs.json"));
    EXPECT_TRUE(h.FileExists("prefs.json.bad")) << "the damaged file is kept for inspection";
    PlayerPrefs::SetInt("Language", 1);
    h.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 1);
}

TEST(Prefs, NonFiniteFloatIsRefusedAndOneBadEntryCostsOnlyItself) {
    Harness h(Bare());
    ExpectLog refused("is not a finite number");
    PlayerPrefs::SetFloat("vol", 0.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
        PlayerPrefs::SetFloat("vol", bad);
    EXPECT_EQ(refused.Count(), 3);
    PlayerPrefs::SetInt("Language", 2);
    h.Restart();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("vol"), 0.5f) << "the last finite value is kept";
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 2);

    // A file written by an older build (or by hand) with a few bad entries.
    h.WriteFile("prefs.json", R"({"Language": {"i": 1}, "vol": {"f": null}, "big": {"i": 99999999999},
                                  "huge": {"i": 18446744073709551615}, "odd": {"x": 1},
                                  "Sound": {"s": "0"}, "both": {"i": 1, "s": "1"}})");
    h.Restart();
    // This file is valid JSON, so each entry is judged alone: null is no number, 99999999999 is
    // beyond 32 bits, 18446744073709551615 is beyond even a signed 64-bit integer, "x" names no
    // known type and "both" has two types at once.
    EXPECT_EQ(PlayerPrefs::GetInt("Language"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("Sound"), "0");
    for (const char* gone : {"vol", "big", "huge", "odd", "both"})
        EXPECT_FALSE(PlayerPrefs::HasKey(gone)) << gone;
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "\"vol\" is unreadable"));
    // Bad entries alone do not get the file set aside, unlike the text that failed to parse in the
    // test above.
    EXPECT_FALSE(h.FileExists("prefs.json.bad"));
}

TEST(Prefs, MemoryModeNeverTouchesDisk) {
    Harness h(Bare());
    PlayerPrefs::UseMemory();
    PlayerPrefs::SetInt("x", 1);
    // With no file to write, Save still counts as a success, so a caller need not know which mode
    // is on.
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::GetInt("x"), 1);
    EXPECT_FALSE(h.FileExists("prefs.json"));
    EXPECT_EQ(PlayerPrefs::FilePath(), "");
}

TEST(Prefs, SaveFailureIsReportedNotHidden) {
    Harness h(Bare());
    // A plain file where the folder should be: nothing can be written.
    h.WriteFile("blocked", "not a folder");
    PlayerPrefs::UseFile(h.Path("blocked/prefs.json"));
    PlayerPrefs::SetInt("x", 1);
    ExpectLog failed("preferences could not be saved");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(failed.Seen());
    EXPECT_FALSE(h.FileExists("blocked/prefs.json.tmp"));
}
