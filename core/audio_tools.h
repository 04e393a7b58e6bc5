#pragma once
// Short sounds and background music: nine sound players and one music player
// on the "AudioTools" object of the main scene, each driving one audio
// source. Clips are resources named "<name>_soundpkg", loaded through the
// resource manager; a sound starts when its load is delivered (next frame).
#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/asset_manager.h"
#include "engine/audio.h"
#include "engine/object.h"

class AudioTools : public eng::Component {
    QORV_COMPONENT(AudioTools)
  public:
    class AudioPlayerInfo {
      public:
        explicit AudioPlayerInfo(int32_t id = 1) : ID(id) {}

        eng::Ref<eng::AudioSource> audioSource;
        std::string name;
        float usedTime = 0;  // game time of the latest load started for it
        std::shared_ptr<eng::AudioClip> audioClip;
        std::shared_ptr<AssetBundle> assetBundle;
        AssetObject assetObj;
        AssetLoadRet assetRet;
        float vol = 1;
        float playTime = 0;
        bool loop = false;
        float pitch = 1;
        int32_t ID;

        void Play(float position, float volume, float pitchValue, bool loopValue);
        void Play() { Play(playTime, vol, pitch, loop); }
        void Pause();
        // Hands the clip's resource back and clears the player.
        void Release();
        void Clear();
        bool isPlaying() const;
        bool HasData() const;
        void SetAssetBundle(const AssetObject& obj);
        void SetAssetBundle(const std::shared_ptr<AssetBundle>& bundle);
    };
    using PlayerPtr = std::shared_ptr<AudioPlayerInfo>;

    struct SoundData {
        std::string name;
        float time = 0;
    };

    static constexpr int32_t SOUND_PLAYER_COUNT = 9;
    // A name played again within this many seconds of game time is refused.
    static constexpr float kRepeatGuard = 0.15f;

    static std::array<PlayerPtr, SOUND_PLAYER_COUNT> m_SoundPlayer;
    static PlayerPtr m_MusicPlayer;
    static eng::Ref<AudioTools> audiotools;
    static bool BSoundOpen;
    static std::vector<SoundData> soundList;

    // The player id, or -1 when refused.
    static int32_t PlaySound(const std::string& name, float volume = 1.0f, bool loop = false);
    static void StopSound(int32_t id);
    static void PlayMusic(const std::string& name, float volume = 1.0f, bool loop = false);
    static void StopMusic();
    static void SetMusic(bool on);
    static void SetMusicVolume(float volume);
    static void ResetMusicVolume();
    static void Pause(const std::string& name);
    static AudioPlayerInfo* GetSoundPlayer(const std::string& name);
    static AudioPlayerInfo* GetSoundPlayerByID(int32_t id);
    static AudioPlayerInfo* GetUnusedSoundPlayer();
    static void AssetLoadSoundCallback(int32_t id, const std::any& param);

    // The settings screen's sound switch: refuses or allows sounds and mutes
    // or unmutes the sound sources with it, so that sound turned back on is
    // heard even when it was off at start.
    static void SetSound(bool on);
    // Whether a "Sound" / "Music" preference says off ("0").
    static bool PreferenceOff(const std::string& key);

    // Component operations.
    void AudioSetting(bool musicOn, bool soundOn);
    void PauseAllSound();
    void StopAllSound();
    void PlayerAllSound();

    // The scene's "AudioTools" object: nine "SoundSource<i>" children and a
    // "MusicSource", each with an audio source, and the component itself
    // (added last, so that it finds its sources).
    static eng::GameObject* CreateSceneObject();

    AudioTools() = default;
    AudioTools(const AudioTools&) = default;
    void Awake() override;

    // Forgets every player and guard entry (a fresh process).
    static void ResetStatics();
};
