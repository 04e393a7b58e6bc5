/*
 * Turns label text into positioned, styled pieces and reveals text over time. Layout parses the
 * text into runs, cuts them to the visible character count, splits them into tokens and places
 * those on lines; the overflow mode then decides whether the label, the font size or the line
 * count gives way. Results are cached by their inputs, and resizing modes write the label's size
 * as a side effect. The typewriter only advances the visible count, which leads to a new layout.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/time.h"

namespace eng::ui {

UILabel::UILabel(const UILabel& o)
    : UIWidget(o),
      fontSize(o.fontSize),
      bold(o.bold),
      overflow(o.overflow),
      alignment(o.alignment),
      spacingY(o.spacingY),
      maxLineCount(o.maxLineCount),
      supportEncoding(o.supportEncoding),
      effectStyle(o.effectStyle),
      effectColor(o.effectColor),
      effectDistance(o.effectDistance),
      // The hook belongs to whoever set it on the original (it captures that label).
      onTextChanged(nullptr),
      visibleChars(o.visibleChars),
      text_(o.text_) {}

void UILabel::SetText(std::string t) {
    // Setting the same text again neither lays out nor calls the hook.
    if (t == text_) return;
    text_ = std::move(t);
    // Self-sizing labels take their new size at once, for code that reads it.
    if (overflow == Overflow::ResizeFreely || overflow == Overflow::ResizeHeight) ProcessText();
    // Runs after the resize so that the hook sees the new size; clearing the text does not call
    // it.
    if (!text_.empty() && onTextChanged) onTextChanged(this);
}

std::string UILabel::printedText() const {
    return supportEncoding ? StripTags(text_) : text_;
}

namespace {

struct Token {
    // Index into the run list, through which a token finds its style.
    size_t run;
    std::string text;
    bool space = false;
    bool newline = false;
};

TextRun PlainRun(const std::string& s) {
    TextRun r;
    r.text = s;
    return r;
}

bool SameStyle(const TextRun& a, const TextRun& b) {
    return a.color == b.color && a.underline == b.underline && a.bold == b.bold && a.italic == b.italic &&
           a.strike == b.strike;
}

// Bytes of multi-byte UTF-8 characters are 0x80 or above and fail this test, so such characters
// become tokens of their own and a line may break between them.
bool IsWordByte(unsigned char c) {
    return c > 0x20 && c < 0x80;
}

// Splits runs into the units that wrapping may separate: "ab 中c" gives "ab", a space, "中" and "c".
// A word also splits where its run changes, because the new style can measure differently.
std::vector<Token> Tokenize(const std::vector<TextRun>& runs) {
    std::vector<Token> out;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (auto& ch : Utf8Chars(runs[r].text)) {
            unsigned char c = static_cast<unsigned char>(ch[0]);
            // Dropped so that a CR LF pair makes one line break.
            if (ch == "\r") continue;
            if (ch == "\n") {
                out.push_back({r, "", false, true});
            } else if (ch == " " || ch == "\t") {
                out.push_back({r, " ", true, false});
            } else if (IsWordByte(c) && !out.empty() && out.back().run == r && !out.back().space &&
                       !out.back().newline &&
                       IsWordByte(static_cast<unsigned char>(out.back().text.back()))) {
                out.back().text += ch;  // ASCII words stay whole when wrapping
            } else {
                out.push_back({r, ch, false, false});
            }
        }
    }
    return out;
}

UILabel::Layout LayoutRuns(const std::vector<TextRun>& runs, int size, float spacingY, bool wrap,
                           float maxWidth) {
    UILabel::Layout lay;
    lay.fontSize = size;
    lay.lineHeight = static_cast<float>(size) + spacingY;
    lay.lines.emplace_back();
    float x = 0;
    // Blanks at the start of a wrapped line are dropped, while those after an explicit newline are
    // kept as indentation.
    bool wrapped = false;  // the current line began by wrapping
    auto newLine = [&](bool byWrap) {
        lay.lines.back().width = x;
        lay.lines.emplace_back();
        x = 0;
        wrapped = byWrap;
    };
    auto place = [&](size_t run, const std::string& text, float w) {
        auto& pieces = lay.lines.back().pieces;
        // Neighbours of equal style merge into one piece, so a line holds a piece per style
        // change, not per token.
        if (!pieces.empty() && SameStyle(pieces.back().run, runs[run])) {
            pieces.back().run.text += text;
            pieces.back().width += w;
        } else {
            TextRun tr = runs[run];
            tr.text = text;
            pieces.push_back({std::move(tr), x, w});
        }
        x += w;
    };
    for (auto& t : Tokenize(runs)) {
        if (t.newline) {
            newLine(false);
            continue;
        }
        bool b = runs[t.run].bold;
        float w = MeasureText(t.text, size, b).x;
        // Requiring x > 0 keeps an overlong token from leaving an empty line before it; the 0.01
        // absorbs float rounding.
        if (wrap && x > 0 && x + w > maxWidth + 0.01f) {
            newLine(true);
            if (t.space) continue;
        }
        if (t.space && x == 0 && wrapped) continue;
        if (wrap && w > maxWidth + 0.01f && !t.space) {
            // A word longer than the line breaks anywhere.
            for (auto& ch : Utf8Chars(t.text)) {
                float cw = MeasureText(ch, size, b).x;
                if (x > 0 && x + cw > maxWidth + 0.01f) newLine(true);
                place(t.run, ch, cw);
            }
            continue;
        }
        place(t.run, t.text, w);
    }
    lay.lines.back().width = x;
    // Trailing blanks do not count toward a line's width.
    for (auto& line : lay.lines) {
        // Loops because trailing blanks can span several pieces of different styles.
        while (!line.pieces.empty()) {
            auto& p = line.pieces.back();
            size_t end = p.run.text.find_last_not_of(' ');
            if (end == std::string::npos) {
                line.pieces.pop_back();
                continue;
            }
            if (end + 1 < p.run.text.size()) {
                p.run.text.resize(end + 1);
                p.width = MeasureText(p.run.text, size, p.run.bold).x;
            }
            break;
        }
        line.width = line.pieces.empty() ? 0 : line.pieces.back().x + line.pieces.back().width;
    }
    return lay;
}

float BlockHeight(const UILabel::Layout& l, float spacingY) {
    if (l.lines.empty()) return 0;
    // The last line has no spacing below it: three lines of size 20 with spacing 4 give 3 * 24 - 4
    // = 68.
    return static_cast<float>(l.lines.size()) * l.lineHeight - spacingY;
}

float MaxWidth(const UILabel::Layout& l) {
    float w = 0;
    for (auto& line : l.lines) w = std::max(w, line.width);
    return w;
}

}  // namespace

// Holds what the layout depends on. A new setting read by Lay must be added here, or ProcessText
// will return a stale layout after it changes.
UILabel::LayoutInputs UILabel::LayoutKey() const {
    return {text_,        width_,       height_,  fontSize,        spacingY,
            maxLineCount, visibleChars, overflow, supportEncoding, TextMeasurerVersion()};
}

UILabel::Layout UILabel::ProcessText() {
    // The same inputs give the same layout, and a layout that resized the
    // label was keyed with its new size, so a hit has nothing left to do.
    if (lastLayout_ && lastLayout_->first == LayoutKey()) return lastLayout_->second;
    Layout lay = Lay();
    lastLayout_.emplace(LayoutKey(), lay);
    return lay;
}

UILabel::Layout UILabel::Lay() {
    std::vector<TextRun> runs;
    if (supportEncoding)
        runs = ParseTags(text_);
    else if (!text_.empty())
        runs.push_back(PlainRun(text_));
    // A negative count shows everything. Runs "abc" and "def" with a count of 4 become "abc" and
    // "d". The cut comes before the layout, so self-sizing labels measure only the visible part.
    if (visibleChars >= 0) {
        size_t left = static_cast<size_t>(visibleChars);
        std::vector<TextRun> cut;
        for (auto& r : runs) {
            if (left == 0) break;
            size_t n = Utf8Length(r.text);
            if (n > left) r.text = Utf8Prefix(r.text, left);
            left -= std::min(n, left);
            cut.push_back(std::move(r));
        }
        runs = std::move(cut);
    }
    float sy = static_cast<float>(spacingY);
    float w = static_cast<float>(width_), h = static_cast<float>(height_);
    size_t maxLines = maxLineCount > 0 ? static_cast<size_t>(maxLineCount) : SIZE_MAX;
    Layout lay;
    switch (overflow) {
        case Overflow::ResizeFreely: {
            lay = LayoutRuns(runs, fontSize, sy, false, 0);
            if (lay.lines.size() > maxLines) lay.lines.resize(maxLines);
            // Without runs the label keeps its old size instead of collapsing to zero width.
            if (!runs.empty()) {
                width_ = static_cast<int>(std::ceil(MaxWidth(lay)));
                height_ = static_cast<int>(std::ceil(BlockHeight(lay, sy)));
            }
            break;
        }
        case Overflow::ResizeHeight: {
            lay = LayoutRuns(runs, fontSize, sy, true, w);
            if (lay.lines.size() > maxLines) lay.lines.resize(maxLines);
            if (!runs.empty()) height_ = static_cast<int>(std::ceil(BlockHeight(lay, sy)));
            break;
        }
        case Overflow::ShrinkContent: {
            // Tries sizes downward one by one until width, height and line count fit, or 6 is
            // reached. The fontSize setting stays as it was; the size used is in the layout. Text
            // that still does not fit at the floor can exceed the box, with only the line limit
            // applied.
            int size = fontSize;
            for (;;) {
                lay = LayoutRuns(runs, size, sy, true, w);
                bool fits = BlockHeight(lay, sy) <= h + 0.01f && MaxWidth(lay) <= w + 0.01f &&
                            lay.lines.size() <= maxLines;
                if (fits || size <= 6) break;
                --size;
            }
            if (lay.lines.size() > maxLines) lay.lines.resize(maxLines);
            break;
        }
        case Overflow::ClampContent: {
            lay = LayoutRuns(runs, fontSize, sy, true, w);
            // Counts the lines that fit whole. At size 20, spacing 4 and height 50, two lines need
            // 44 and three need 68, so two stay; a box lower than one line shows none.
            size_t fit = 0;
            while (fit < lay.lines.size() && fit < maxLines &&
                   static_cast<float>(fit + 1) * lay.lineHeight - sy <= h + 0.01f)
                ++fit;
            lay.lines.resize(fit);
            break;
        }
    }
    return lay;
}

// Measures the full text unwrapped, whatever the overflow mode, ignoring visibleChars and
// maxLineCount. The minimum of 1 keeps an empty label from getting a zero size.
void UILabel::MakePixelPerfect() {
    std::vector<TextRun> runs = supportEncoding ? ParseTags(text_) : std::vector<TextRun>{PlainRun(text_)};
    Layout lay = LayoutRuns(runs, fontSize, static_cast<float>(spacingY), false, 0);
    width_ = std::max(1, static_cast<int>(std::ceil(MaxWidth(lay))));
    height_ = std::max(1, static_cast<int>(std::ceil(BlockHeight(lay, static_cast<float>(spacingY)))));
}

// --- typewriter -----------------------------------------------------------------

void TypewriterEffect::SetFullText(const std::string& text) {
    if (auto* l = GetComponent<UILabel>()) l->SetText(text);
    // Restarts the reveal even when the text is unchanged and SetText returned early.
    ResetToBeginning();
}

void TypewriterEffect::ResetToBeginning() {
    shown_ = 0;
    // Due at once, so the first character appears on the next Update.
    next_ = Time::time();
    active_ = true;
    // Keeps OnEnable from restarting, so a label disabled midway resumes where it stopped.
    started_ = true;
    if (auto* l = GetComponent<UILabel>()) l->visibleChars = 0;
}

void TypewriterEffect::Finish() {
    if (auto* l = GetComponent<UILabel>()) l->visibleChars = -1;
    // The callbacks run only when a reveal was in progress, so finishing twice notifies once. The
    // flag drops before they run, which lets a callback start a new reveal.
    bool was = active_;
    active_ = false;
    if (!was) return;
    // Iterates over a copy because a callback may change onFinished.
    auto callbacks = onFinished;
    for (auto& cb : callbacks)
        if (cb) cb();
}

void TypewriterEffect::OnEnable() {
    if (!started_) ResetToBeginning();
}

void TypewriterEffect::Update() {
    if (!active_) return;
    auto* l = GetComponent<UILabel>();
    if (!l) return;
    // Counted without tags, the same way Lay counts visibleChars when it cuts the parsed runs.
    auto chars = Utf8Chars(l->printedText());
    double step = charsPerSecond > 0 ? 1.0 / charsPerSecond : 0;
    // next_ advances from its own value, not from the current time, so a slow frame catches up. At
    // 20 characters per second, an update 0.12 s after the start shows three, due at 0, 0.05 and
    // 0.10 s. Pauses push back the character after the mark.
    while (shown_ < chars.size() && Time::time() >= next_) {
        const std::string& c = chars[shown_++];
        next_ += step;
        if (c == "." || c == "!" || c == "?" || c == "。" || c == "！" || c == "？") next_ += delayOnPeriod;
        if (c == "\n") next_ += delayOnNewLine;
    }
    l->visibleChars = static_cast<int>(shown_);
    // Empty text finishes on the first Update; a pause after the last character does not delay the
    // end.
    if (shown_ >= chars.size()) Finish();
}

}  // namespace eng::ui
