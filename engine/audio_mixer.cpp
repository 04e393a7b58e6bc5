/*
 * Turns voice states into mono device samples, and reads and writes WAV files. Sync resolves each
 * clip to decoded samples through a cache keyed by file name, then rebuilds the voice list,
 * carrying over the position of plays already under way. Mix walks that list, resampling and
 * summing. The mutex guards the voices only; the cache has no lock, so it belongs to the thread
 * that calls Sync.
 */
#include "engine/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/log.h"

namespace eng {
namespace {
uint32_t Le32(const uint8_t* p) {
    // Only the top byte needs the cast: 128 or more shifted by 24 would not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
}  // namespace

AudioMixer::AudioMixer(int rate) : rate_(std::max(1000, rate)) {}

bool AudioMixer::ReadWav(const std::string& file, std::vector<float>& samples, int& rate) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return false;
    int channels = 0, bits = 0, format = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        std::string id(b.begin() + static_cast<ptrdiff_t>(pos), b.begin() + static_cast<ptrdiff_t>(pos) + 4);
        const uint32_t size = Le32(&b[pos + 4]);
        const size_t body = pos + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            format = Le16(&b[body]);
            channels = Le16(&b[body + 2]);
            rate = static_cast<int>(Le32(&b[body + 4]));
            bits = Le16(&b[body + 14]);
        } else if (id == "data") {
            // A data chunk ahead of the fmt chunk fails here too, as format is still 0. On failure
            // samples is untouched, but rate may already have changed.
            if (format != 1 || bits != 16 || channels < 1 || rate <= 0) return false;
            const size_t have = std::min<size_t>(size, b.size() - body);
            const size_t frames = have / (2 * static_cast<size_t>(channels));
            samples.assign(frames, 0.0f);
            for (size_t f = 0; f < frames; ++f) {
                float sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += static_cast<int16_t>(Le16(&b[body + (f * channels + c) * 2])) / 32768.0f;
                samples[f] = sum / static_cast<float>(channels);
            }
            return true;
        }
        // Chunks start at even offsets: a body of 5 bytes has a pad byte after it, so 6 are
        // skipped.
        pos = body + size + (size & 1);
    }
    return false;
}

bool AudioMixer::WriteWav(const std::string& file, const std::vector<int16_t>& samples, int rate) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto le32 = [&](uint32_t v) {
        const char c[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(c, 4);
    };
    auto le16 = [&](uint16_t v) {
        const char c[2] = {char(v), char(v >> 8)};
        out.write(c, 2);
    };
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // Counts all that follows this field: 4 bytes of WAVE, 24 of fmt chunk, 8 of data header, then
    // the samples. 100 samples give 200 + 36 = 236.
    le32(36 + data);
    out.write("WAVEfmt ", 8);
    le32(16);
    le16(1);
    le16(1);
    le32(static_cast<uint32_t>(rate));
    le32(static_cast<uint32_t>(rate) * 2);
    le16(2);
    le16(16);
    out.write("data", 4);
    le32(data);
    for (int16_t s : samples) le16(static_cast<uint16_t>(s));
    out.flush();
    return static_cast<bool>(out);
}

std::shared_ptr<const AudioMixer::Pcm> AudioMixer::Load(const AudioClip& clip) {
    const std::string& file = clip.file();
    if (file.empty()) return nullptr;
    auto it = cache_.find(file);
    if (it != cache_.end()) return it->second;
    auto pcm = std::make_shared<Pcm>();
    if (!ReadWav(file, pcm->samples, pcm->rate)) {
        Log::Warning("sound " + file + " cannot be played: not a 16-bit PCM WAV file");
        pcm.reset();
    }
    // A failed file is cached as null, so it is warned about once and not read again.
    cache_[file] = pcm;
    return pcm;
}

void AudioMixer::Sync(const std::vector<VoiceState>& states) {
    // Samples are read here, on the main thread, before the lock.
    std::vector<std::shared_ptr<const Pcm>> pcms;
    pcms.reserve(states.size());
    for (const auto& v : states) pcms.push_back(v.clip ? Load(*v.clip) : nullptr);
    std::lock_guard lock(mutex_);
    std::vector<Voice> next;
    for (size_t i = 0; i < states.size(); ++i) {
        const VoiceState& s = states[i];
        if (!pcms[i]) continue;
        auto old = std::find_if(voices_.begin(), voices_.end(),
                                [&](const Voice& v) { return v.source == s.source; });
        Voice v;
        // The same play of the same samples keeps its own position and done flag, so a finished
        // voice stays silent while its source is still listed. A new play number or another clip
        // starts afresh at `from`.
        if (old != voices_.end() && old->play == s.play && old->pcm == pcms[i]) {
            v = *old;
        } else {
            v.source = s.source;
            v.play = s.play;
            v.pcm = pcms[i];
            v.pos = std::max(0.0, s.from) * pcms[i]->rate;
        }
        v.gain = std::clamp(s.gain, 0.0f, 1.0f);
        v.loop = s.loop;
        v.paused = s.paused;
        // Clip samples to advance per output sample: a 22050 Hz clip at pitch 1 on a 44100 Hz
        // device steps by 0.5. Pitch 0 or below holds the position still.
        v.step = std::max(0.0f, s.pitch) * static_cast<double>(v.pcm->rate) / rate_;
        next.push_back(std::move(v));
    }
    voices_ = std::move(next);
}

void AudioMixer::Mix(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    for (int f = 0; f < frames; ++f) {
        float sum = 0;
        for (auto& v : voices_) {
            if (v.paused || v.done) continue;
            const auto& s = v.pcm->samples;
            const double n = static_cast<double>(s.size());
            if (n == 0) {
                v.done = true;
                continue;
            }
            if (v.pos >= n) {
                if (!v.loop) {
                    v.done = true;
                    continue;
                }
                v.pos = std::fmod(v.pos, n);
            }
            const size_t i = static_cast<size_t>(v.pos);
            const float t = static_cast<float>(v.pos - static_cast<double>(i));
            const float a = s[i];
            // The last sample blends into the first when looping, which avoids a jump at the seam;
            // otherwise it blends with itself.
            const float b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : a);
            sum += (a + (b - a) * t) * v.gain;
            v.pos += v.step;
        }
        // The upper bound is one step short of 1, since 1.0 * 32768 would not fit int16_t; -1.0
        // gives exactly -32768.
        out[f] = static_cast<int16_t>(std::lround(std::clamp(sum, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
    }
}

}  // namespace eng
