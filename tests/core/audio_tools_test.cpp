// Sound and music players over the engine's recording audio backend.
#include "core/audio_tools.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/resource_manager.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/core/audio_env.h"
#include "tests/support/expect_log.h"
#include "tests/support/loader.h"
#include "tests/support/reset.h"

namespace {

// The fixture plays sounds through AudioTools and reads the result from two records: loads, which
// holds each path the loader was asked for, and the backend's list of started clips. Comparing the
// two tells a request from an actual start.
class AudioToolsTest : public AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        AssetManager::SetResourceLoader(
            LoaderOf([this](const std::string& path) -> std::shared_ptr<eng::Object> {
                // The path is recorded before it is judged, so refused requests count as loads
                // too.
                loads.push_back(path);
                const std::string prefix = "ResSound/";
                // rfind with start position 0 can match at the very beginning and nowhere else,
                // which makes this a starts-with test.
                if (path.rfind(prefix, 0) != 0) return nullptr;
                // "ResSound/coin_soundpkg" becomes a one-second clip named "coin_soundpkg", so
                // played clips can be compared with the names given to PlaySound.
                return eng::AudioClip::Create(path.substr(prefix.size()), 1.0);
            }));
    }
    void TearDown() override {
        // Tests here store the "Sound" and "Music" switches, and a leftover "0" would mute the
        // next scene.
        eng::PlayerPrefs::DeleteAll();
        FreshProcessTest::TearDown();
    }

    // The "AudioTools" object of the main scene, with its ten sources.
    void MakeScene(int missingSource = -1) {
        // A negative index asks for the complete scene, which AudioTools builds itself.
        if (missingSource < 0) {
            AudioTools::CreateSceneObject();
            return;
        }
        eng::GameObject* root = eng::GameObject::Create("AudioTools");
        // Children are numbered from 0 but players from 1: leaving out SoundSource3 leaves player
        // 4 without a source.
        for (int i = 0; i < AudioTools::SOUND_PLAYER_COUNT; ++i)
            if (i != missingSource)
                eng::GameObject::Create("SoundSource" + std::to_string(i), root)
                    ->AddComponent<eng::AudioSource>();
        eng::GameObject::Create("MusicSource", root)->AddComponent<eng::AudioSource>();
        // Added last, because the component looks for its sources as soon as it is attached;
        // children created later would be reported as missing.
        root->AddComponent<AudioTools>();
    }
    // Game time advances first and finished loads are delivered second, so a clip requested before
    // Frame() starts inside it, at the new time.
    void Frame() {
        eng::World::Get().Frame();
        AssetManager::Instance().Update();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Ids run from 1 to SOUND_PLAYER_COUNT. The result is null for a player whose scene object was
    // missing.
    static eng::AudioSource* SoundSource(int id) {
        return AudioTools::GetSoundPlayerByID(id)->audioSource.get();
    }
    static eng::AudioSource* MusicSource() { return AudioTools::m_MusicPlayer->audioSource.get(); }
    static std::vector<std::string> PlayedClips() {
        std::vector<std::string> out;
        for (auto& p : eng::AudioBackend::Played()) out.push_back(p.clip);
        return out;
    }
    std::vector<std::string> loads;
};

TEST_F(AudioToolsTest, ASoundStartsWhenItsLoadIsDelivered) {
    MakeScene();
    Frame();
    // The return value is the id of the chosen player, not a count; -1 stands for a refusal.
    EXPECT_EQ(AudioTools::PlaySound("ui_dianji_soundpkg", 0.7f, false), 9);
    // The request goes out inside PlaySound, while the clip starts at the delivery one frame
    // later.
    EXPECT_EQ(loads, (std::vector<std::string>{"ResSound/ui_dianji_soundpkg"}));
    EXPECT_TRUE(eng::AudioBackend::Played().empty());
    Frame();
    ASSERT_EQ(eng::AudioBackend::Played().size(), 1u);
    const auto& played = eng::AudioBackend::Played()[0];
    EXPECT_EQ(played.clip, "ui_dianji_soundpkg");
    EXPECT_FLOAT_EQ(played.volume, 0.7f);
    EXPECT_FALSE(played.loop);
    EXPECT_TRUE(SoundSource(9)->isPlaying());
}

TEST_F(AudioToolsTest, TheRepeatGuardRunsOnScaledGameTime) {
    MakeScene();
    Frame();  // t = 0.0625
    ASSERT_GT(AudioTools::PlaySound("coin_soundpkg"), 0);
    struct Step {
        int frames;
        double scale;
        bool accepted;
    } steps[] = {
        {0, 1, false},   // same frame
        {1, 1, false},   // 0.0625 s later
        {1, 1, false},   // 0.125 s: a refusal does not move the guard
        {1, 1, true},    // 0.1875 s
        {10, 0, false},  // frozen: game time stands still however many frames pass
        {3, 1, true},    // 0.1875 s after the last accepted play
    };
    // The scale is set before the frames run, so it governs the time they add. With 0.0625 s a
    // frame, the first play is at 0.0625; tries at 0.125 and 0.1875 are refused, and 0.25 is
    // accepted. Ten frozen frames leave the time at 0.25, and three more reach 0.4375.
    for (const auto& s : steps) {
        eng::Time::setTimeScale(s.scale);
        Frames(s.frames);
        EXPECT_EQ(AudioTools::PlaySound("coin_soundpkg") > 0, s.accepted) << "t=" << eng::Time::time();
    }
    // The guard is per name.
    EXPECT_GT(AudioTools::PlaySound("error_soundpkg"), 0);
}

TEST_F(AudioToolsTest, NewNamesTakeTheOldestPlayerHighestIdFirst) {
    MakeScene();
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i) {
        // A frame before each request gives each play its own game time, so it is clear which
        // player is the oldest.
        Frame();
        ids.push_back(AudioTools::PlaySound("s" + std::to_string(i) + "_soundpkg"));
    }
    // Nine names use up ids 9 to 1. The tenth returns to 9, the earliest of them, and id 10 is not
    // handed out.
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 9}));
    // Player 9 was taken over: its first resource was handed back.
    EXPECT_FALSE(ResourceManager::Instance().GetResource(EAssetType::Sound, "s0_soundpkg"));
}

TEST_F(AudioToolsTest, AFinishedSoundIsReplayedOnItsPlayerWithoutALoad) {
    MakeScene();
    Frame();
    int32_t id = AudioTools::PlaySound("card_soundpkg", 1.0f, false);
    // Twenty frames make 1.25 s, which outlasts the clip and also the repeat guard.
    Frames(20);  // the one-second clip has ended
    ASSERT_FALSE(SoundSource(id)->isPlaying());
    size_t loadsBefore = loads.size();
    // The player still holds the clip under this name, so it starts within the call and no
    // delivery is needed.
    EXPECT_EQ(AudioTools::PlaySound("card_soundpkg", 0.5f, true), id);
    EXPECT_EQ(loads.size(), loadsBefore);
    ASSERT_EQ(eng::AudioBackend::Played().size(), 2u);
    const auto& again = eng::AudioBackend::Played()[1];
    EXPECT_EQ(again.from, 0.0);
    EXPECT_FALSE(again.loop);  // only stored on the player
    EXPECT_FLOAT_EQ(again.volume, 0.5f);
    EXPECT_TRUE(AudioTools::GetSoundPlayerByID(id)->loop);
    // The two arguments end up in different places on a replay: the new volume reaches the source
    // but the player's vol keeps 1.0, while the new loop flag reaches the player but not the
    // source.
    EXPECT_FLOAT_EQ(AudioTools::GetSoundPlayerByID(id)->vol, 1.0f);
}

TEST_F(AudioToolsTest, AStoppedSoundIsLoadedAgain) {
    MakeScene();
    Frame();
    // PlaySound returns -1 for a refused sound, so passing that value on to StopSound has to be
    // harmless.
    AudioTools::StopSound(-1);
    int32_t id = AudioTools::PlaySound("kz_xintiao_soundpkg", 0.5f, true);
    Frame();
    ASSERT_TRUE(SoundSource(id)->isPlaying());
    AudioTools::StopSound(id);
    EXPECT_FALSE(SoundSource(id)->isPlaying());
    // Clearing the name is what forces a new load: a later play of the same sound no longer finds
    // a player holding it.
    EXPECT_EQ(AudioTools::GetSoundPlayerByID(id)->name, "");
    // Three frames are 0.1875 s, enough to get past the repeat guard, so the next play is not
    // refused for that reason.
    Frames(3);
    size_t played = eng::AudioBackend::Played().size();
    EXPECT_EQ(AudioTools::PlaySound("kz_xintiao_soundpkg", 0.5f, true), id);
    // Requested again (the loader still keeps the clip): it starts at the delivery.
    EXPECT_EQ(ResourceManager::Instance().GetResource("kz_xintiao_soundpkg"), nullptr);
    EXPECT_EQ(eng::AudioBackend::Played().size(), played);
    Frame();
    EXPECT_EQ(eng::AudioBackend::Played().size(), played + 1);
    EXPECT_TRUE(SoundSource(id)->isPlaying());
    EXPECT_TRUE(SoundSource(id)->loop);
}

TEST_F(AudioToolsTest, MusicByNameRestartsWhenAlreadyHeld) {
    MakeScene();
    Frame();
    AudioTools::PlayMusic("abcd", 1.0f, true);  // too short a name
    EXPECT_TRUE(loads.empty());
    AudioTools::PlayMusic("kz_bg_soundpkg", 0.3f, true);
    Frame();
    ASSERT_EQ(PlayedClips(), (std::vector<std::string>{"kz_bg_soundpkg"}));
    EXPECT_TRUE(MusicSource()->loop);
    EXPECT_FLOAT_EQ(MusicSource()->volume, 0.3f);
    Frames(5);
    // The music is 0.3125 s in by now. A start position of 0.0 therefore proves a restart, made at
    // once and from the clip already loaded.
    AudioTools::PlayMusic("kz_bg_soundpkg", 0.3f, true);
    EXPECT_EQ(eng::AudioBackend::Played().size(), 2u);
    EXPECT_EQ(eng::AudioBackend::Played()[1].from, 0.0);
    EXPECT_EQ(loads.size(), 1u);

    AudioTools::PlayMusic("kz_loginbg_soundpkg", 0.4f, true);
    // The old music is handed back when the new one is requested, before the new clip has arrived.
    EXPECT_FALSE(ResourceManager::Instance().GetResource(EAssetType::Sound, "kz_bg_soundpkg"));
    Frame();
    EXPECT_EQ(PlayedClips().back(), "kz_loginbg_soundpkg");
    AudioTools::StopMusic();
    EXPECT_FALSE(MusicSource()->isPlaying());
}

TEST_F(AudioToolsTest, SoundOffAtStartMutesAndTurningItOnUnmutes) {
    // The switches are read when the scene object is set up, so they must be stored before
    // MakeScene().
    eng::PlayerPrefs::SetString("Sound", "0");
    eng::PlayerPrefs::SetString("Music", "0");
    MakeScene();
    Frame();
    EXPECT_EQ(AudioTools::PlaySound("ui_dianji_soundpkg"), -1);
    EXPECT_TRUE(SoundSource(1)->mute);
    EXPECT_TRUE(MusicSource()->mute);

    // Music plays whatever its switch; it is only muted.
    AudioTools::PlayMusic("kz_loginbg_soundpkg", 0.4f, true);
    Frame();
    ASSERT_EQ(eng::AudioBackend::Played().size(), 1u);
    EXPECT_TRUE(eng::AudioBackend::Played()[0].mute);
    AudioTools::SetMusic(true);
    EXPECT_FALSE(MusicSource()->mute);

    AudioTools::SetSound(true);
    // One frame of 0.0625 s has passed since the refused call for this name, too short for the
    // repeat guard. It is accepted all the same, so a refusal by the switch leaves no guard entry.
    int32_t id = AudioTools::PlaySound("ui_dianji_soundpkg");
    ASSERT_GT(id, 0);
    Frame();
    EXPECT_FALSE(eng::AudioBackend::Played().back().mute);
    AudioTools::SetSound(false);
    // Ids start at 1, so the loop includes the count itself to reach the last player.
    for (int i = 1; i <= AudioTools::SOUND_PLAYER_COUNT; ++i) EXPECT_TRUE(SoundSource(i)->mute) << i;
    Frames(3);
    // The name is new, so the -1 comes from the switch and not from the repeat guard.
    EXPECT_EQ(AudioTools::PlaySound("other_soundpkg"), -1);
}

TEST_F(AudioToolsTest, PreferencesOtherThanZeroMeanOn) {
    eng::PlayerPrefs::SetString("Sound", "1");
    // An integer 0 turns the music off just as the string "0" does.
    eng::PlayerPrefs::SetInt("Music", 0);
    MakeScene();
    EXPECT_TRUE(AudioTools::BSoundOpen);
    EXPECT_FALSE(SoundSource(4)->mute);
    EXPECT_TRUE(MusicSource()->mute);
}

TEST_F(AudioToolsTest, MissingPlayersAndSourcesAreLogged) {
    ExpectLog missing({"sound init error", "sound use over   name= coin_soundpkg"});
    // No scene exists yet. The frame moves game time to 0.0625, the time the refused play below is
    // noted at.
    Frame();
    EXPECT_EQ(AudioTools::PlaySound("coin_soundpkg"), -1);
    EXPECT_TRUE(eng::Log::Contains(eng::LogLevel::Error, "sound use over   name= coin_soundpkg"));
    EXPECT_TRUE(loads.empty());

    // Cleared so that the count below covers just the messages of MakeScene.
    eng::Log::Clear();
    MakeScene(3);
    ASSERT_EQ(eng::Log::Captured().size(), 1u);
    EXPECT_EQ(eng::Log::Captured()[0].message, "sound init error");
    EXPECT_EQ(AudioTools::GetSoundPlayerByID(4)->audioSource.get(), nullptr);
    // The guard entry of the refused call still holds.
    EXPECT_EQ(AudioTools::PlaySound("coin_soundpkg"), -1);
    Frames(3);
    // One missing source does not disable the others: player 9 is still handed out.
    EXPECT_EQ(AudioTools::PlaySound("coin_soundpkg"), 9);
}

}  // namespace
