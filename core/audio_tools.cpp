/*
 * Plays short sounds on a fixed pool of players and music on one separate player, all kept in
 * static state that Awake fills. A sound request passes the sound switch and the repeat guard,
 * then either restarts an idle player that still has the name or takes over the player with the
 * oldest load time. A takeover hands the old resource back, notes the new name and settings, and
 * asks the resource manager for the clip. The delivery callback fetches that clip and starts the
 * player from the stored settings. Stopping pauses the source first and releases the resource
 * after that.
 */
#include "core/audio_tools.h"

#include "core/resource_manager.h"
#include "core/singleton.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/time.h"

std::array<AudioTools::PlayerPtr, AudioTools::SOUND_PLAYER_COUNT> AudioTools::m_SoundPlayer{};
AudioTools::PlayerPtr AudioTools::m_MusicPlayer;
eng::Ref<AudioTools> AudioTools::audiotools;
bool AudioTools::BSoundOpen = true;
std::vector<AudioTools::SoundData> AudioTools::soundList;

namespace {
// The class-wide state starts over with every fresh process (tests).
const bool kResetHook = (SingletonRegistry::AddResetHook([] { AudioTools::ResetStatics(); }), true);

float GameTime() {
    return static_cast<float>(eng::Time::time());
}
}  // namespace

void AudioTools::ResetStatics() {
    m_SoundPlayer = {};
    m_MusicPlayer.reset();
    audiotools.reset();
    BSoundOpen = true;
    soundList.clear();
}

// --- players ---------------------------------------------------------------------

void AudioTools::AudioPlayerInfo::Play(float position, float volume, float pitchValue, bool loopValue) {
    eng::AudioSource* source = audioSource.get();
    // A player still waiting for its load has no clip, so a call now does nothing and the delivery
    // starts it later. The arguments go to the source alone; the stored vol, pitch and loop stay
    // as they were.
    if (!source || !audioClip) return;
    source->clip = audioClip;
    source->volume = volume;
    source->loop = loopValue;
    source->SetTime(position);
    source->pitch = pitchValue;
    source->Play();
}

void AudioTools::AudioPlayerInfo::Pause() {
    eng::AudioSource* source = audioSource.get();
    if (!source || !audioClip) return;
    // Kept so that Play() without arguments, or a repeat of the same name, resumes from this
    // position.
    playTime = static_cast<float>(source->time());
    source->Pause();
}

void AudioTools::AudioPlayerInfo::Release() {
    // The name is the key of the resource, so it must be handed back before Clear empties it. The
    // source itself is not touched here.
    ResourceManager::Instance().ReleaseResource(name);
    Clear();
}

void AudioTools::AudioPlayerInfo::Clear() {
    name.clear();
    audioClip.reset();
    // Zero makes a cleared player look the longest unused, so GetUnusedSoundPlayer prefers it. The
    // source and the ID survive, which is what lets the player be used again.
    usedTime = 0;
    loop = false;
    pitch = 1;
    vol = 1;
    playTime = 0;
}

bool AudioTools::AudioPlayerInfo::isPlaying() const {
    eng::AudioSource* source = audioSource.get();
    if (!source || !audioClip) return false;
    return source->isPlaying();
}

bool AudioTools::AudioPlayerInfo::HasData() const {
    return audioSource.get() && audioClip;
}

void AudioTools::AudioPlayerInfo::SetAssetBundle(const AssetObject& obj) {
    assetObj = obj;
    // An object that is not an audio clip casts to null, and Play then does nothing; a null object
    // leaves the present clip alone.
    if (obj) audioClip = std::dynamic_pointer_cast<eng::AudioClip>(obj);
}

void AudioTools::AudioPlayerInfo::SetAssetBundle(const std::shared_ptr<AssetBundle>& bundle) {
    assetBundle = bundle;
    if (bundle) SetAssetBundle(bundle->mainAsset());
}

// --- static service -------------------------------------------------------------------

AudioTools::AudioPlayerInfo* AudioTools::GetSoundPlayer(const std::string& name) {
    if (name.empty()) return nullptr;
    // A player that is still sounding is passed over, so the same name can overlap itself on a
    // second player. One whose load is pending counts as idle and does match.
    for (auto& p : m_SoundPlayer)
        if (p && p->name == name && !p->isPlaying()) return p.get();
    return nullptr;
}

AudioTools::AudioPlayerInfo* AudioTools::GetSoundPlayerByID(int32_t id) {
    for (auto& p : m_SoundPlayer)
        if (p && p->ID == id) return p.get();
    return nullptr;
}

AudioTools::AudioPlayerInfo* AudioTools::GetUnusedSoundPlayer() {
    // Ties go to the later player, so fresh players are taken 9, 8, ... 1.
    AudioPlayerInfo* best = nullptr;
    // Playing ones are not excluded: with all nine busy, the one whose load started longest ago is
    // taken over. The result is null only while the pool is empty, before Awake.
    for (auto& p : m_SoundPlayer)
        if (p && (!best || p->usedTime <= best->usedTime)) best = p.get();
    return best;
}

int32_t AudioTools::PlaySound(const std::string& name, float volume, bool loop) {
    if (name.empty() || !BSoundOpen) return -1;
    float now = GameTime();
    bool found = false;
    for (auto& s : soundList) {
        if (s.name != name) continue;
        found = true;
        // A refusal leaves the stored time alone, so the guard counts from the last accepted
        // request. After one at 10.00 s, a request at 10.10 is refused and one at 10.20 passes.
        if (now - s.time < kRepeatGuard) return -1;
        s.time = now;
        break;
    }
    if (!found) soundList.push_back({name, now});

    if (AudioPlayerInfo* held = GetSoundPlayer(name)) {
        held->loop = loop;
        // playTime is where the player was last paused, or 0 if it never was, so a sound that
        // simply ran out starts from its beginning.
        held->Play(held->playTime, volume, 1, false);
        return held->ID;
    }
    AudioPlayerInfo* player = GetUnusedSoundPlayer();
    if (!player) {
        eng::Log::Error("sound use over   name= " + name);
        return -1;
    }
    // Must come before the new values are set: it hands back the resource under the old name and
    // then resets the fields filled below.
    player->Release();
    player->name = name;
    player->vol = volume;
    player->loop = loop;
    player->usedTime = now;
    PlayerPtr shared;
    // The callback casts its parameter to exactly PlayerPtr, so the owning pointer is looked up
    // again from the raw one.
    for (auto& p : m_SoundPlayer)
        if (p.get() == player) shared = p;
    ResourceManager::Instance().CreateResource(name, AssetLoadSoundCallback, shared);
    return player->ID;
}

void AudioTools::StopSound(int32_t id) {
    // Takes the -1 of a refused PlaySound without effect. An id of 1 to 9 belongs to the player,
    // not to one sound, and comes back when the player is reused.
    if (id < 0) return;
    if (AudioPlayerInfo* p = GetSoundPlayerByID(id)) {
        // Pause needs the clip, which Release drops, so the other order would leave the source
        // sounding.
        p->Pause();
        p->Release();
    }
}

void AudioTools::PlayMusic(const std::string& name, float volume, bool loop) {
    if (name.size() < 5 || !m_MusicPlayer) return;
    auto& music = *m_MusicPlayer;
    // The current track starts over without a new load. If its load is still pending, this Play
    // does nothing and the delivery starts the track with the values stored by the first request.
    if (music.name == name) {
        music.Play(0, volume, 1, loop);
        return;
    }
    music.Release();
    music.name = name;
    music.vol = volume;
    music.usedTime = GameTime();
    music.loop = loop;
    ResourceManager::Instance().CreateResource(name, AssetLoadSoundCallback, m_MusicPlayer);
}

void AudioTools::StopMusic() {
    if (!m_MusicPlayer) return;
    m_MusicPlayer->Pause();
    m_MusicPlayer->Release();
}

void AudioTools::SetMusic(bool on) {
    if (!m_MusicPlayer) return;
    // Music switched off keeps running silently, so switching it on again is heard from wherever
    // the track has got to.
    if (auto* source = m_MusicPlayer->audioSource.get()) source->mute = !on;
}

void AudioTools::SetMusicVolume(float volume) {
    if (!m_MusicPlayer) return;
    // The player's vol is left unchanged, which is what lets ResetMusicVolume return to the volume
    // given to PlayMusic.
    if (auto* source = m_MusicPlayer->audioSource.get()) source->volume = volume;
}

void AudioTools::ResetMusicVolume() {
    if (m_MusicPlayer) SetMusicVolume(m_MusicPlayer->vol);
}

void AudioTools::Pause(const std::string& name) {
    if (AudioPlayerInfo* p = GetSoundPlayer(name)) p->Pause();
}

void AudioTools::AssetLoadSoundCallback(int32_t, const std::any& param) {
    // The pointer form of any_cast gives null for a parameter of another type instead of throwing.
    const PlayerPtr* player = std::any_cast<PlayerPtr>(&param);
    if (!player || !*player) return;
    // The player's current name: a newer request wins over the one delivered.
    (*player)->SetAssetBundle(ResourceManager::Instance().GetResource((*player)->name));
    (*player)->Play();
}

void AudioTools::SetSound(bool on) {
    BSoundOpen = on;
    // Sounds already running are only muted and go on silently; new ones are refused by PlaySound
    // through BSoundOpen.
    for (auto& p : m_SoundPlayer)
        if (p)
            if (auto* source = p->audioSource.get()) source->mute = !on;
}

bool AudioTools::PreferenceOff(const std::string& key) {
    // A key that was never written has already counted as on above.
    if (!eng::PlayerPrefs::HasKey(key)) return false;
    // Written as text by the settings screen; an integer 0 means off too.
    return eng::PlayerPrefs::GetString(key, "") == "0" || eng::PlayerPrefs::GetInt(key, 1) == 0;
}

// --- component -------------------------------------------------------------------------

void AudioTools::AudioSetting(bool musicOn, bool soundOn) {
    BSoundOpen = soundOn;
    for (auto& p : m_SoundPlayer)
        if (p)
            if (auto* source = p->audioSource.get()) source->mute = !soundOn;
    if (m_MusicPlayer)
        if (auto* source = m_MusicPlayer->audioSource.get()) source->mute = !musicOn;
}

void AudioTools::PauseAllSound() {
    for (auto& p : m_SoundPlayer)
        if (p) p->Pause();
}

void AudioTools::StopAllSound() {
    for (auto& p : m_SoundPlayer)
        if (p) {
            p->Pause();
            p->Release();
        }
}

void AudioTools::PlayerAllSound() {
    // Also starts players that had finished but still hold a clip, not just those stopped by
    // PauseAllSound.
    for (auto& p : m_SoundPlayer)
        if (p) p->Play();
}

eng::GameObject* AudioTools::CreateSceneObject() {
    eng::GameObject* root = eng::GameObject::Create("AudioTools");
    // Awake finds the sources by these object names, so both places must change together.
    for (int i = 0; i < SOUND_PLAYER_COUNT; ++i)
        eng::GameObject::Create("SoundSource" + std::to_string(i), root)->AddComponent<eng::AudioSource>();
    eng::GameObject::Create("MusicSource", root)->AddComponent<eng::AudioSource>();
    root->AddComponent<AudioTools>();
    return root;
}

void AudioTools::Awake() {
    audiotools = eng::Ref<AudioTools>(this);
    for (int i = 0; i < SOUND_PLAYER_COUNT; ++i) {
        // Ids run from 1 to 9 for slots 0 to 8. A player without a source is still stored, and its
        // Play and Pause then do nothing.
        auto player = std::make_shared<AudioPlayerInfo>(i + 1);
        eng::GameObject* go = eng::GameObject::Find("AudioTools/SoundSource" + std::to_string(i));
        if (go)
            player->audioSource = eng::Ref<eng::AudioSource>(go->GetComponent<eng::AudioSource>());
        else
            eng::Log::Error("sound init error");
        m_SoundPlayer[static_cast<size_t>(i)] = std::move(player);
    }
    // Sharing id 1 with the first sound player causes no mix-up, since GetSoundPlayerByID searches
    // the sound players alone.
    m_MusicPlayer = std::make_shared<AudioPlayerInfo>(1);
    if (eng::GameObject* go = eng::GameObject::Find("AudioTools/MusicSource"))
        m_MusicPlayer->audioSource = eng::Ref<eng::AudioSource>(go->GetComponent<eng::AudioSource>());
    // Comes last because it mutes through the sources assigned above.
    AudioSetting(!PreferenceOff("Music"), !PreferenceOff("Sound"));
}
