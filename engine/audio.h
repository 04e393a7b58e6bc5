#pragma once
// Audio sources over a null backend: nothing is heard, but every start of a
// clip by an enabled source on an active object is recorded (AudioBackend::Played, and a "sound" entry in the event
// log) and a source plays for its clip's length on the one clock's real time
// (times its pitch), so isPlaying and time behave as on a device.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/resources.h"

namespace eng {

class AudioSource : public Component {
    QORV_COMPONENT(AudioSource)
  public:
    AudioSource() = default;
    AudioSource(const AudioSource& o)
        : Component(o),
          clip(o.clip),
          volume(o.volume),
          loop(o.loop),
          pitch(o.pitch),
          mute(o.mute),
          playOnAwake(o.playOnAwake) {}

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

  private:
    double Elapsed() const;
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

class AudioBackend {
  public:
    // The sounds started since the last Reset, oldest first: the latest
    // kMaxPlayed / 2 to kMaxPlayed of them.
    static constexpr size_t kMaxPlayed = 4096;
    static const std::vector<PlayedSound>& Played();
    static void Record(const PlayedSound& s);
    static void Reset();
};

}  // namespace eng
