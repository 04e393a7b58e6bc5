#pragma once
// A small software mixer for an audio device: the voices of the engine's
// sources (AudioBackend::Voices) mixed into mono 16-bit samples. The main
// thread calls Sync once a frame; the device's thread calls Mix for each
// block it needs. Clips are read from their WAV files (16-bit PCM) once.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace eng {

class AudioMixer {
  public:
    explicit AudioMixer(int rate);
    int rate() const { return rate_; }

    // Starts voices for new plays, follows pauses, gains, pitch and loops,
    // and drops voices whose source no longer plays.
    void Sync(const std::vector<VoiceState>& voices);
    // The next `frames` samples of the mix.
    void Mix(int16_t* out, int frames);

    // Mono 16-bit samples of a WAV file (mixed down, at the file's rate);
    // false for a file that is missing or not 16-bit PCM.
    static bool ReadWav(const std::string& file, std::vector<float>& samples, int& rate);
    // Writes mono 16-bit samples as a WAV file.
    static bool WriteWav(const std::string& file, const std::vector<int16_t>& samples, int rate);

  private:
    struct Pcm {
        std::vector<float> samples;  // -1..1
        int rate = 0;
    };
    struct Voice {
        uint64_t source = 0, play = 0;
        std::shared_ptr<const Pcm> pcm;
        double pos = 0;  // in the clip's samples
        double step = 1;
        float gain = 1;
        bool loop = false, paused = false, done = false;
    };
    std::shared_ptr<const Pcm> Load(const AudioClip& clip);

    int rate_;
    std::mutex mutex_;
    std::vector<Voice> voices_;
    std::map<std::string, std::shared_ptr<const Pcm>> cache_;  // main thread
};

}  // namespace eng
