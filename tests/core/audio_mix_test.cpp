// The game's sound players and music heard through the mixer: the mix is
// recorded to a WAV file frame by frame, and each clip is found at the time
// and level the game asked for. Clips are constant levels, so every stretch
// of the recording says exactly which clips sound in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "core/audio_tools.h"
#include "engine/audio.h"
#include "engine/audio_mixer.h"
#include "engine/prefs.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "tests/core/audio_env.h"
#include "tests/support/loader.h"
#include "tests/support/reset.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 16000;
constexpr double kDt = kAudioFrame;  // 1000 samples a frame

class AudioMixTest : public AudioTest {
  protected:
    void SetUp() override {
        AudioTest::SetUp();
        dir_ = fs::path(::testing::TempDir()) / ("qorv_mix_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Each clip: a constant level for its length.
        Clip("music_soundpkg", 2000, 0.25);
        Clip("hit_soundpkg", 4000, 0.25);
        Clip("long_soundpkg", 3000, 1.0);
        AssetManager::SetResourceLoader(
            LoaderOf([this](const std::string& path) -> std::shared_ptr<eng::Object> {
                const std::string name = path.substr(path.rfind('/') + 1);
                const std::string file = (dir_ / (name + ".wav")).string();
                if (!fs::exists(file)) return nullptr;
                std::vector<float> s;
                int rate = 0;
                eng::AudioMixer::ReadWav(file, s, rate);
                return std::make_shared<eng::AudioClip>(name, static_cast<double>(s.size()) / rate, rate, 1,
                                                        file);
            }));
        AudioTools::CreateSceneObject();
    }
    void TearDown() override {
        fs::remove_all(dir_);
        eng::PlayerPrefs::DeleteAll();
        FreshProcessTest::TearDown();
    }
    void Clip(const std::string& name, int16_t level, double seconds) {
        // Clips at another rate than the mix's: the mixer resamples.
        std::vector<int16_t> s(static_cast<size_t>(seconds * 22050), level);
        ASSERT_TRUE(eng::AudioMixer::WriteWav((dir_ / (name + ".wav")).string(), s, 22050));
    }
    // One frame of the game, then the frame's stretch of sound, as a window
    // backend does it.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            eng::World::Get().Frame();
            AssetManager::Instance().Update();
            mixer_.Sync(eng::AudioBackend::Voices());
            std::vector<int16_t> block(static_cast<size_t>(kRate * kDt));
            mixer_.Mix(block.data(), static_cast<int>(block.size()));
            recorded_.insert(recorded_.end(), block.begin(), block.end());
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kDt))); }

    fs::path dir_;
    eng::AudioMixer mixer_{kRate};
    std::vector<int16_t> recorded_;
};

TEST_F(AudioMixTest, TheRecordedMixHoldsEachClipWhereTheGameAskedForIt) {
    AudioTools::PlayMusic("music_soundpkg", 0.5f, true);  // 1000, looping
    Seconds(0.5);
    EXPECT_GE(AudioTools::PlaySound("hit_soundpkg"), 1);  // + 4000 for 0.25 s
    Seconds(0.5);
    AudioTools::SetMusic(false);  // the settings panel's music switch
    Seconds(0.25);
    AudioTools::SetMusic(true);
    Seconds(0.25);
    AudioTools::PlaySound("long_soundpkg", 0.5f);  // + 1500 for 1 s of clip
    Seconds(0.25);
    AudioTools::audiotools.get()->PauseAllSound();
    Seconds(0.25);
    AudioTools::audiotools.get()->PlayerAllSound();  // on from where it paused
    Seconds(1.0);
    AudioTools::SetSound(false);  // the sound switch refuses new sounds
    EXPECT_EQ(AudioTools::PlaySound("hit_soundpkg"), -1);
    Seconds(0.25);

    const std::string file = (dir_ / "mix.wav").string();
    ASSERT_TRUE(eng::AudioMixer::WriteWav(file, recorded_, kRate));
    std::vector<float> wav;
    int rate = 0;
    ASSERT_TRUE(eng::AudioMixer::ReadWav(file, wav, rate));
    ASSERT_EQ(rate, kRate);

    // A clip starts when its load is delivered: the frame after the request.
    struct Stretch {
        double from, to;  // seconds of the recording
        int level;
        const char* what;
    };
    const double f = kDt;
    const Stretch expected[] = {
        {f, 0.5, 1000, "music alone, looping"},
        {0.5 + 2 * f, 0.75, 5000, "the hit over the music"},
        {0.75 + 2 * f, 1.0, 1000, "the hit ended"},
        {1.0 + f, 1.25, 0, "music switched off"},
        {1.25 + f, 1.5, 1000, "music back on"},
        {1.5 + 2 * f, 1.75, 2500, "the long sound at half volume"},
        {1.75 + f, 2.0, 1000, "sounds paused"},
        // Every player with a clip plays again: the hit's from its start.
        {2.0 + f, 2.25, 6500, "the long sound resumed, the hit again"},
        {2.25 + f, 2.7, 2500, "the long sound resumed"},
        {2.85, 3.25, 1000, "the long sound ended"},
    };
    for (const auto& s : expected) {
        const size_t a = static_cast<size_t>(s.from * kRate), b = static_cast<size_t>(s.to * kRate);
        ASSERT_LE(b, wav.size());
        int lo = 1 << 20, hi = -(1 << 20);
        for (size_t i = a; i < b; ++i) {
            const int v = static_cast<int>(std::lround(wav[i] * 32768));
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_NEAR(lo, s.level, 2) << s.what << " from " << s.from << " s";
        EXPECT_NEAR(hi, s.level, 2) << s.what << " from " << s.from << " s";
    }
    // Every sound is still in the event log's record.
    std::vector<std::string> clips;
    for (const auto& p : eng::AudioBackend::Played()) clips.push_back(p.clip);
    EXPECT_EQ(clips, (std::vector<std::string>{"music_soundpkg", "hit_soundpkg", "long_soundpkg",
                                               "long_soundpkg", "hit_soundpkg"}));
}

TEST(AudioMixer, RefusesFilesItCannotPlay) {
    const fs::path p =
        fs::path(::testing::TempDir()) / ("qorv_mix_bad_" + std::to_string(::getpid()) + ".wav");
    std::vector<float> s;
    int rate = 0;
    EXPECT_FALSE(eng::AudioMixer::ReadWav(p.string(), s, rate)) << "missing";
    { std::ofstream(p, std::ios::binary) << "RIFF\x04\x00\x00\x00WAVEjunk"; }
    EXPECT_FALSE(eng::AudioMixer::ReadWav(p.string(), s, rate)) << "no data";
    fs::remove(p);
}

}  // namespace
