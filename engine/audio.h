#pragma once
// Audio sources over a null backend: nothing is heard, but every start of a
// clip by an enabled source on an active object is recorded (AudioBackend::Played, and a "sound" entry in the
// event log) and a source plays for its clip's length on the one clock's real time (times its pitch), so
// isPlaying and time behave as on a device.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/resources.h"

namespace eng {

class AudioSource : public Component {
    QORV_COMPONENT(AudioSource)
  public:
    AudioSource();
    AudioSource(const AudioSource& o);
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    float pitch = 1.0f;
    bool mute = false;
    bool playOnAwake = false;

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const;
    // The play position in seconds (within the clip). A position set while
    // stopped or paused is where the next Play starts.
    double time() const;
    void SetTime(double seconds);

    void Awake() override;
    void OnDisable() override;

    // Unique for the process; counts the plays of this source.
    uint64_t serial() const { return serial_; }
    uint64_t plays() const { return plays_; }
    bool paused() const { return paused_; }

  private:
    friend class AudioBackend;
    double Elapsed() const;
    uint64_t serial_ = 0;
    uint64_t plays_ = 0;
    bool playing_ = false;
    double startPos_ = 0;    // clip position when the current run began
    double startClock_ = 0;  // real time when it began
    double pausedPos_ = 0;
    bool paused_ = false;
    bool positionSet_ = false;
};

struct PlayedSound {
    int64_t frame = 0;
    double time = 0;  // unscaled
    std::string clip;
    std::string object;  // path of the source's object
    float volume = 1, pitch = 1;
    bool loop = false, mute = false;
    double from = 0;  // clip position it started at
};

// What an audio device plays for one source: the clip from `from` seconds
// at the start of play number `play`, and its current gain (0 when muted),
// pitch, loop and pause.
struct VoiceState {
    uint64_t source = 0;
    uint64_t play = 0;
    std::shared_ptr<AudioClip> clip;
    double from = 0;
    float gain = 1, pitch = 1;
    bool loop = false, paused = false;
};

class AudioBackend {
  public:
    // Every source started and not stopped since (playing, paused, or at the
    // end of its clip), in creation order.
    static std::vector<VoiceState> Voices();
    // The sounds started since the last Reset, oldest first: the latest
    // kMaxPlayed / 2 to kMaxPlayed of them.
    static constexpr size_t kMaxPlayed = 4096;
    static const std::vector<PlayedSound>& Played();
    static void Record(const PlayedSound& s);
    static void Reset();
};

}  // namespace eng
