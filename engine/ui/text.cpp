/*
 * Splits text with bracket tags into styled runs, cuts UTF-8 strings at character boundaries and
 * measures text. ParseTags scans the string, lets ApplyTag change a Style and emits a run at each
 * recognised tag; StripTags joins the same runs without their styles. Measuring goes to an
 * installed measurer, or to a rough estimate when none is set.
 */
#include "engine/ui/text.h"

#include <cctype>

namespace eng::ui {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs exactly 6 or 8 hex digits; with 6, alpha stays 1. "FF8000" gives 1, 128 / 255 = 0.502 and
// 0.
std::optional<Color> ParseHexColor(std::string_view s) {
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    float v[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < s.size(); i += 2) {
        int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return Color{v[0], v[1], v[2], v[3]};
}

// Judges by the lead byte alone, so the length may run past the end of a truncated string; callers
// that cut text must clamp it.
size_t Utf8CharLen(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c >> 5) == 0x6) return 2;
    if ((c >> 4) == 0xE) return 3;
    if ((c >> 3) == 0x1E) return 4;
    return 1;  // stray continuation byte: step over it alone
}

// Colours form a stack, so closing one returns to the one before. The flags don't nest: one [/b]
// ends bold however many [b] came earlier.
struct Style {
    std::vector<Color> colors;
    bool underline = false, bold = false, italic = false, strike = false;
};

// Applies a tag's content to the style; false when it is no tag.
bool ApplyTag(std::string_view tag, Style& st) {
    if (tag == "-") {
        // Closing with no colour open is still a tag, so it vanishes from the text.
        if (!st.colors.empty()) st.colors.pop_back();
        return true;
    }
    // Any word of six or eight hex letters counts as a colour: [facade] is swallowed and tints
    // what follows.
    if (auto c = ParseHexColor(tag)) {
        st.colors.push_back(*c);
        return true;
    }
    // The assignment doubles as the result; the closing forms negate it, so they return true as
    // well.
    if (tag == "u") return st.underline = true;
    if (tag == "/u") return !(st.underline = false);
    if (tag == "b") return st.bold = true;
    if (tag == "/b") return !(st.bold = false);
    if (tag == "i") return st.italic = true;
    if (tag == "/i") return !(st.italic = false);
    if (tag == "s") return st.strike = true;
    if (tag == "/s") return !(st.strike = false);
    // Recognised so that they don't show as text, but they leave the style unchanged.
    if (tag == "c" || tag == "/c" || tag == "sub" || tag == "/sub" || tag == "sup" || tag == "/sup" ||
        tag == "/url")
        return true;
    if (tag.substr(0, 4) == "url=") return true;
    return false;
}

TextMeasurer& Measurer() {
    static TextMeasurer m;
    return m;
}
// Raised with each new measurer, so a caller can tell that sizes it stored earlier are out of
// date.
uint64_t measurerVersion = 1;

}  // namespace

std::vector<TextRun> ParseTags(std::string_view text) {
    std::vector<TextRun> runs;
    Style st;
    std::string cur;
    auto styleRun = [&] {
        TextRun r;
        if (!st.colors.empty()) r.color = st.colors.back();
        r.underline = st.underline;
        r.bold = st.bold;
        r.italic = st.italic;
        r.strike = st.strike;
        return r;
    };
    TextRun pending = styleRun();
    auto flush = [&] {
        if (!cur.empty()) {
            pending.text = std::move(cur);
            runs.push_back(std::move(pending));
            cur.clear();
        }
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            size_t close = text.find(']', i + 1);
            // The closing bracket must come within 40 bytes, so a longer url tag stays as plain
            // text.
            if (close != std::string_view::npos && close - i <= 40) {
                Style next = st;
                if (ApplyTag(text.substr(i + 1, close - i - 1), next)) {
                    // The collected text must go out before pending takes the new style, or it
                    // would be drawn with the wrong one.
                    flush();
                    st = std::move(next);
                    pending = styleRun();
                    i = close + 1;
                    continue;
                }
            }
        }
        // A bracket that opens no tag is kept and the scan moves on one byte, so in "[[b]" the
        // second bracket still starts a tag.
        cur += text[i];
        ++i;
    }
    flush();
    // Neighbouring runs of one style are one run.
    std::vector<TextRun> merged;
    // Tags that cancel out leave split runs: "a[b][/b]b" arrives as "a" and "b" and leaves as
    // "ab".
    for (auto& r : runs) {
        if (!merged.empty()) {
            TextRun& b = merged.back();
            if (b.color == r.color && b.underline == r.underline && b.bold == r.bold &&
                b.italic == r.italic && b.strike == r.strike) {
                b.text += r.text;
                continue;
            }
        }
        merged.push_back(std::move(r));
    }
    return merged;
}

std::string StripTags(std::string_view text) {
    std::string out;
    for (auto& r : ParseTags(text)) out += r.text;
    return out;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += Utf8CharLen(static_cast<unsigned char>(s[i]))) ++n;
    return n;
}

std::string Utf8Prefix(std::string_view s, size_t count) {
    size_t i = 0;
    for (size_t n = 0; i < s.size() && n < count; ++n) i += Utf8CharLen(static_cast<unsigned char>(s[i]));
    // A truncated last character can push i past the end, hence the clamp.
    return std::string(s.substr(0, std::min(i, s.size())));
}

std::vector<std::string> Utf8Chars(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = std::min(Utf8CharLen(static_cast<unsigned char>(s[i])), s.size() - i);
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

void SetTextMeasurer(TextMeasurer m) {
    Measurer() = std::move(m);
    ++measurerVersion;
}

uint64_t TextMeasurerVersion() {
    return measurerVersion;
}

// ASCII counts as half the font size and other characters as the full size: "Aé" at size 20 is 10
// + 20 = 30 wide. Tags and line breaks are counted like other characters.
Vector2 EstimateText(std::string_view text, int fontSize) {
    float w = 0;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t n = Utf8CharLen(c);
        w += c < 0x80 ? fontSize * 0.5f : static_cast<float>(fontSize);
        i += n;
    }
    return {w, static_cast<float>(fontSize)};
}

Vector2 MeasureText(std::string_view text, int fontSize, bool bold) {
    if (auto& m = Measurer()) return m(text, fontSize, bold);
    return EstimateText(text, fontSize);
}

}  // namespace eng::ui
