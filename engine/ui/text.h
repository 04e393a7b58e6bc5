#pragma once
// Inline label tags and text measurement.
//
// Tags: "[RRGGBB]" or "[RRGGBBAA]" (hex, any case) opens a colour, "[-]" closes
// the newest one, "[u]"/"[/u]" underline, "[b]"/"[/b]" bold, "[i]"/"[/i]"
// italic, "[s]"/"[/s]" strike-through, "[c]"/"[/c]" (ignore the colour tint).
// Anything else in brackets is ordinary text ("[Oruvane]" stays as written).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng::ui {

// A piece of text with one style.
struct TextRun {
    std::string text;            // UTF-8, tags removed
    std::optional<Color> color;  // colour opened by a tag; none: the label's colour
    bool underline = false;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool operator==(const TextRun&) const = default;
};

// Splits a tagged text into runs; line breaks stay inside the runs' text.
std::vector<TextRun> ParseTags(std::string_view text);
// The text as shown: tags removed.
std::string StripTags(std::string_view text);
// Number of UTF-8 code points.
size_t Utf8Length(std::string_view s);
// The first `count` code points of `s`.
std::string Utf8Prefix(std::string_view s, size_t count);
// Splits into code points (each a UTF-8 string).
std::vector<std::string> Utf8Chars(std::string_view s);

// Measures one line of plain text at a font size, in design units.
using TextMeasurer = std::function<Vector2(std::string_view text, int fontSize, bool bold)>;
// The backend installs a measurer backed by its font; without one the
// toolkit estimates (half the size for ASCII, the full size otherwise).
void SetTextMeasurer(TextMeasurer m);
// Changes whenever the measurer does (layouts measured by another are stale).
uint64_t TextMeasurerVersion();
Vector2 MeasureText(std::string_view text, int fontSize, bool bold = false);
Vector2 EstimateText(std::string_view text, int fontSize);

}  // namespace eng::ui
