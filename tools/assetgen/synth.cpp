/*
 * Turns an asset's name, kind, tone and length into 16-bit samples, and samples into the bytes of
 * a WAV file. Synthesize seeds one random generator from the name and hands it to the sound or
 * music builder, which allocates a silent buffer of doubles, mixes notes and noise into it by
 * addition, and scales the sum to a fixed peak as its last step. The order of random draws is part
 * of the result: adding, removing or moving a draw shifts the later choices for the same name. The
 * default tone comes from a separate generator, so choosing it leaves that sequence alone.
 */
#include "tools/assetgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

constexpr double kTau = 2.0 * std::numbers::pi;

// Equal temperament around note 69 at 440 Hz: 12 more doubles the pitch, so 81 gives 880 Hz and 57
// gives 220 Hz.
double MidiHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// The builders fill these fields by position. The last three are all doubles, so reordering them
// would still compile and change the sounds.
struct Voice {
    // Relative strengths of the first harmonics: the colour of the note.
    std::vector<double> harmonics = {1.0, 0.25, 0.08};
    double attack = 0.005;  // seconds
    double decay = 6.0;     // exponential decay rate, 1/s
    double glide = 1.0;     // frequency factor reached at the end of the note
};

// Adds one note to the buffer. The note fades to nothing over its last few
// milliseconds, so no note ever ends in a click, and nothing reaches past
// the buffer (loops stay seamless).
void AddNote(std::vector<double>& buf, double start, double length, double hz, double amp, const Voice& v) {
    const size_t from = static_cast<size_t>(std::max(0.0, start) * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    // The fade takes at most a third of the note: a 0.03 s note fades over 0.01 s instead of 0.015
    // s.
    const double release = std::min(0.015, length / 3);
    double phase = 0;
    // A zero length gives a zero count, so the division by length below is not reached.
    for (size_t i = 0; i < count && from + i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double left = length - t;
        const double f = hz * (1.0 + (v.glide - 1.0) * (t / length));
        // Phase is summed step by step because the frequency moves during a glide. Using sin(kTau
        // * f * t) with the current f would bend the pitch about twice as far as asked.
        phase += kTau * f / kSampleRate;
        double s = 0;
        // Entry h sounds at h + 1 times the pitch, so a zero entry silences that harmonic but
        // keeps the place of those after it.
        for (size_t h = 0; h < v.harmonics.size(); ++h)
            s += v.harmonics[h] * std::sin(phase * static_cast<double>(h + 1));
        double env = std::exp(-v.decay * t);
        if (t < v.attack) env *= t / v.attack;
        if (left < release) env *= std::max(0.0, left / release);
        buf[from + i] += amp * env * s;
    }
}

// A noise burst through a one-pole low-pass filter (hits, coins, steps).
void AddNoise(std::vector<double>& buf, double start, double length, double cutoffHz, double amp,
              double decay, Rng& rng) {
    const size_t from = static_cast<size_t>(start * kSampleRate);
    const size_t count = static_cast<size_t>(length * kSampleRate);
    // The filter's step towards each new input, between 0 and 1: a cutoff of 800 Hz gives about
    // 0.20, and higher cutoffs come closer to 1 and let more of the hiss through.
    const double a = 1.0 - std::exp(-kTau * cutoffHz / kSampleRate);
    double y = 0;
    for (size_t i = 0; i < count && from + i < buf.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double left = length - t;
        // One draw per sample, so the burst's length decides how far the shared generator
        // advances.
        y += a * ((rng.Unit() * 2.0 - 1.0) - y);
        double env = std::exp(-decay * t);
        if (t < 0.002) env *= t / 0.002;
        if (left < 0.01) env *= std::max(0.0, left / 0.01);
        buf[from + i] += amp * env * y;
    }
}

// Scales the loudest sample to kPeak of full scale, about 11468. Amplitudes given to AddNote and
// AddNoise therefore matter only relative to each other within a clip. A silent or empty buffer
// gets gain 0 instead of a division by zero.
std::vector<int16_t> Finish(const std::vector<double>& buf) {
    double peak = 0;
    for (double s : buf) peak = std::max(peak, std::abs(s));
    const double gain = peak > 0 ? kPeak * 32767.0 / peak : 0;
    std::vector<int16_t> out(buf.size());
    for (size_t i = 0; i < buf.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(buf[i] * gain, -32767.0, 32767.0)));
    return out;
}

// Rounds up, so a partial last sample still gets a slot: 5.01 s is 110470.5 samples and becomes
// 110471.
std::vector<double> Buffer(double seconds) {
    return std::vector<double>(static_cast<size_t>(std::ceil(seconds * kSampleRate)), 0.0);
}

std::vector<int16_t> MakeSound(const Asset& a, const std::string& tone, Rng& rng) {
    // A length from the manifest skips the draw, so setting one also changes the pitches drawn
    // afterwards for that name.
    auto len = [&](double lo, double hi) { return a.seconds > 0 ? a.seconds : lo + (hi - lo) * rng.Unit(); };
    if (tone == "blip") {
        const double L = len(0.08, 0.14);
        auto buf = Buffer(L);
        Voice v{{1.0, 0.15}, 0.002, 28.0, 1.25};
        AddNote(buf, 0, L, MidiHz(rng.Range(76, 88)), 1.0, v);
        return Finish(buf);
    }
    if (tone == "tone") {
        const double L = len(0.25, 0.40);
        auto buf = Buffer(L);
        Voice v{{1.0, 0.3, 0.1}, 0.008, 8.0, 1.0};
        AddNote(buf, 0, L, MidiHz(rng.Range(64, 76)), 1.0, v);
        return Finish(buf);
    }
    if (tone == "chord") {
        const double L = len(0.5, 0.75);
        auto buf = Buffer(L);
        const int root = rng.Range(57, 67);
        const int third = rng.Range(0, 1) ? 4 : 3;
        Voice v{{1.0, 0.2, 0.05}, 0.01, 5.0, 1.0};
        // Semitones above the root: a third of 4 makes the chord major, 3 makes it minor.
        const int notes[] = {0, third, 7, 12};
        // Each note enters 15 ms after the one before and is shortened by the same amount, so all
        // four end together at L.
        for (int i = 0; i < 4; ++i) AddNote(buf, 0.015 * i, L - 0.015 * i, MidiHz(root + notes[i]), 0.6, v);
        return Finish(buf);
    }
    if (tone == "arp") {
        const int steps = rng.Range(3, 4);
        const double gap = 0.07 + 0.02 * rng.Unit();
        const double ring = 0.25;
        // Leaves the last note its full ring: 4 steps with a gap of 0.08 s give 0.24 + 0.25 = 0.49
        // s.
        const double L = a.seconds > 0 ? a.seconds : gap * (steps - 1) + ring;
        auto buf = Buffer(L);
        const int root = rng.Range(67, 74);
        const int up[] = {0, 4, 7, 12};
        Voice v{{1.0, 0.2}, 0.004, 9.0, 1.0};
        for (int i = 0; i < steps; ++i) {
            // A short length from the manifest could put late notes past the end. With L = 0.2 and
            // a gap of 0.08, the fourth note would start at 0.24 s; the cap starts it at 0.16 s.
            const double at = std::min(gap * i, L * 0.8);
            AddNote(buf, at, L - at, MidiHz(root + up[i]), 0.8, v);
        }
        return Finish(buf);
    }
    if (tone == "fall") {
        const double L = len(0.30, 0.40);
        auto buf = Buffer(L);
        const int first = rng.Range(62, 70);
        const int second = first - (rng.Range(0, 1) ? 3 : 5);
        // Odd harmonics: a dull, hollow sound for refusals and losses.
        Voice v{{1.0, 0.0, 0.3, 0.0, 0.12}, 0.005, 6.0, 0.97};
        AddNote(buf, 0, L * 0.45, MidiHz(first), 0.8, v);
        AddNote(buf, L * 0.45, L * 0.55, MidiHz(second), 0.8, v);
        return Finish(buf);
    }
    if (tone == "noise") {
        const double L = len(0.12, 0.25);
        auto buf = Buffer(L);
        AddNoise(buf, 0, L, 800.0 + 2400.0 * rng.Unit(), 1.0, 22.0, rng);
        Voice ping{{1.0, 0.1}, 0.002, 18.0, 1.0};
        // This pitch is drawn after the noise has used one draw per sample, so it depends on the
        // clip's length as well as on the name.
        AddNote(buf, 0.005, L - 0.005, MidiHz(rng.Range(84, 96)), 0.35, ping);
        return Finish(buf);
    }
    // "pulse": a heartbeat, two low thumps; the clip loops as it is.
    const double L = a.seconds > 0 ? a.seconds : 0.9;
    auto buf = Buffer(L);
    const double hz = MidiHz(rng.Range(33, 38));
    Voice thump{{1.0, 0.35}, 0.004, 14.0, 0.7};
    AddNote(buf, 0, std::min(0.2, L / 2), hz, 1.0, thump);
    // The second thump ends at 0.42 s, so it is added only when the clip has room for it and a
    // short silence before the loop restarts.
    if (L > 0.45) AddNote(buf, 0.22, 0.2, hz * 0.9, 0.7, thump);
    return Finish(buf);
}

std::vector<int16_t> MakeMusic(const Asset& a, const std::string& tone, Rng& rng) {
    const int bpm = rng.Range(88, 120);
    const double beat = 60.0 / bpm;
    const double want = a.seconds > 0 ? a.seconds : 5.0;
    // Whole bars, so the loop point falls on a downbeat.
    const int bars = std::max(1, static_cast<int>(std::lround(want / (4 * beat))));
    const int beats = bars * 4;
    auto buf = Buffer(beats * beat);

    const bool major = tone == "major";
    const std::vector<int> scale = major ? std::vector<int>{0, 2, 4, 7, 9} : std::vector<int>{0, 3, 5, 7, 10};
    const int tonic = rng.Range(57, 64);
    auto degree = [&](int index) {
        const int n = static_cast<int>(scale.size());
        // Rounds down for negative indices too, which keeps the scale subscript in 0..n-1. With n
        // = 5, index -1 gives octave -1 and entry 4; plain division would give octave 0 and read
        // entry -1.
        const int octave = (index >= 0 ? index / n : -((-index + n - 1) / n));
        return tonic + 12 + 12 * octave + scale[static_cast<size_t>(index - octave * n)];
    };

    // Bass: one chord root a bar (and its fifth on beat three).
    static const int kMajor[][4] = {{0, 7, 9, 5}, {0, 5, 7, 0}, {0, 9, 5, 7}};
    static const int kMinor[][4] = {{0, 8, 3, 10}, {0, 5, 8, 7}, {0, 10, 8, 7}};
    const int pick = rng.Range(0, 2);
    const int* roots = major ? kMajor[pick] : kMinor[pick];
    Voice bass{{1.0, 0.0, 0.25, 0.0, 0.1}, 0.01, 2.5, 1.0};
    for (int bar = 0; bar < bars; ++bar) {
        // The roots are semitones above the tonic, moved an octave down to stay below the melody.
        // A row starts over after four bars.
        const int r = tonic - 12 + roots[bar % 4];
        AddNote(buf, bar * 4 * beat, 2 * beat, MidiHz(r), 0.35, bass);
        AddNote(buf, (bar * 4 + 2) * beat, 2 * beat, MidiHz(r + 7), 0.3, bass);
    }

    // Melody: a gentle walk over the pentatonic scale, resolving home.
    Voice lead{{1.0, 0.3, 0.12, 0.05}, 0.01, 3.0, 1.0};
    int index = rng.Range(0, 4);
    for (int b = 0; b < beats; ++b) {
        const bool last = b == beats - 1;
        // The last beat is not split and takes no draw here, so the tune ends on one full-beat
        // tonic before the loop.
        const int parts = !last && rng.Unit() < 0.3 ? 2 : 1;
        for (int p = 0; p < parts; ++p) {
            if (last) {
                index = 0;
            } else {
                // The walk moves even when the note is then rested, so the tune resumes from the
                // new place.
                index += rng.Range(-2, 2);
                index = std::clamp(index, -2, 7);
            }
            const double len = beat / parts;
            // A rest now and then keeps it from droning.
            if (!last && b % 4 == 3 && p == 0 && rng.Unit() < 0.35) continue;
            AddNote(buf, b * beat + p * len, len, MidiHz(degree(index)), 0.5, lead);
        }
    }
    return Finish(buf);
}

void Le16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
// Low half first, each half low byte first: 0x12345678 is written as 78 56 34 12.
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

}  // namespace

// A tone from the manifest is returned unchecked. In the builders, any music tone other than
// "major" plays as minor, and an unknown sound tone plays as the pulse.
std::string ToneOf(const Asset& asset) {
    if (!asset.tone.empty()) return asset.tone;
    Rng rng(NameHash(asset.name) ^ 0x70E5ull);
    if (asset.kind == Kind::Music) return rng.Range(0, 1) ? "major" : "minor";
    static const char* kDefault[] = {"blip", "tone", "chord"};
    return kDefault[rng.Range(0, 2)];
}

std::vector<int16_t> Synthesize(const Asset& asset) {
    Rng rng(NameHash(asset.name));
    const std::string tone = ToneOf(asset);
    return asset.kind == Kind::Music ? MakeMusic(asset, tone, rng) : MakeSound(asset, tone, rng);
}

std::vector<uint8_t> EncodeWav(const std::vector<int16_t>& samples) {
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + data);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8-byte chunk header, so it is 44 - 8 + data: 100 samples
    // give 200 data bytes, 236 here and a 244-byte file.
    Le32(out, 36 + data);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Le32(out, 16);
    Le16(out, 1);  // PCM
    Le16(out, 1);  // mono
    Le32(out, kSampleRate);
    // Bytes per second, then bytes per sample frame and bits per sample. All three must change
    // together if the sample format or channel count does.
    Le32(out, kSampleRate * 2);
    Le16(out, 2);
    Le16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Le32(out, data);
    // The cast keeps the two's complement bits, so -1 is written as FF FF.
    for (int16_t s : samples) Le16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace assetgen
