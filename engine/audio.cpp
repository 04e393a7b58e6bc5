#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/event_log.h"
#include "engine/time.h"

namespace eng {
namespace {
struct AudioState {
    std::mutex mutex;
    std::vector<PlayedSound> played;
    // Live sources (main thread only), for the device's voices.
    std::vector<AudioSource*> sources;
    uint64_t serials = 0;
};
AudioState& S() {
    // Never destroyed: sources held by statics go after it at exit.
    static AudioState* s = new AudioState;
    return *s;
}
double Now() {
    return Time::realtimeSinceStartup();
}
}  // namespace

AudioSource::AudioSource() : serial_(++S().serials) {
    S().sources.push_back(this);
}

AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clip(o.clip),
      volume(o.volume),
      loop(o.loop),
      pitch(o.pitch),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      serial_(++S().serials) {
    S().sources.push_back(this);
}

AudioSource::~AudioSource() {
    auto& v = S().sources;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

double AudioSource::Elapsed() const {
    return (Now() - startClock_) * std::max(0.0f, pitch);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || paused_ || !clip) return false;  // a paused source is not playing
    if (loop) return true;
    return startPos_ + Elapsed() + Time::kEpsilon < clip->length();
}

double AudioSource::time() const {
    if (!clip) return 0;
    if (paused_) return pausedPos_;
    if (!playing_) return startPos_;
    double len = clip->length();
    double pos = startPos_ + Elapsed();
    if (len <= 0) return 0;
    if (loop) return std::fmod(pos, len);
    return pos + Time::kEpsilon < len ? pos : 0;  // a finished clip reads as rewound
}

void AudioSource::SetTime(double seconds) {
    double len = clip ? clip->length() : 0;
    double pos = std::clamp(seconds, 0.0, std::max(0.0, len));
    if (playing_ && !paused_) {
        startPos_ = pos;
        startClock_ = Now();
    } else {
        pausedPos_ = pos;
        startPos_ = pos;
    }
    positionSet_ = true;
}

void AudioSource::Play() {
    // A disabled source, or one on an inactive object, makes no sound.
    if (!clip || !isActiveAndEnabled()) return;
    // Starts from a position set since the last play, else from the start.
    double from = positionSet_ ? (playing_ && !paused_ ? time() : startPos_) : 0.0;
    if (clip->length() > 0 && from >= clip->length()) from = 0;
    positionSet_ = false;
    startPos_ = from;
    startClock_ = Now();
    playing_ = true;
    paused_ = false;
    ++plays_;
    PlayedSound rec;
    rec.frame = Time::frameCount();
    rec.time = Time::unscaledTime();
    rec.clip = clip->name();
    rec.object = gameObject() ? gameObject()->Path() : std::string();
    rec.volume = volume;
    rec.pitch = pitch;
    rec.loop = loop;
    rec.mute = mute;
    rec.from = from;
    AudioBackend::Record(rec);
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    pausedPos_ = time();
    paused_ = true;
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    startPos_ = pausedPos_;
    startClock_ = Now();
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    positionSet_ = false;
    startPos_ = 0;
    pausedPos_ = 0;
}

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

std::vector<VoiceState> AudioBackend::Voices() {
    std::vector<VoiceState> out;
    for (AudioSource* s : S().sources) {
        // A clip that ran out on the engine's clock is still listed until it is
        // stopped: the device ends it at its own last sample.
        if (s->IsDestroyed() || !s->clip || !s->playing_) continue;
        VoiceState v;
        v.source = s->serial();
        v.play = s->plays();
        v.clip = s->clip;
        v.from = s->startPos_;
        v.gain = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f);
        v.pitch = s->pitch;
        v.loop = s->loop;
        v.paused = s->paused();
        out.push_back(std::move(v));
    }
    return out;
}

const std::vector<PlayedSound>& AudioBackend::Played() {
    return S().played;
}

void AudioBackend::Record(const PlayedSound& p) {
    {
        std::lock_guard lock(S().mutex);
        auto& played = S().played;
        // A long window run plays for hours: the oldest half goes.
        if (played.size() >= AudioBackend::kMaxPlayed)
            played.erase(played.begin(), played.begin() + AudioBackend::kMaxPlayed / 2);
        played.push_back(p);
    }
    double vol = std::round(p.volume * 1000.0) / 1000.0;
    EventLog::Add("sound", {{"clip", p.clip},
                            {"volume", vol},
                            {"loop", p.loop},
                            {"pitch", std::round(p.pitch * 1000.0) / 1000.0},
                            {"mute", p.mute},
                            {"object", p.object}});
}

void AudioBackend::Reset() {
    std::lock_guard lock(S().mutex);
    S().played.clear();
}

}  // namespace eng
