#pragma once
// Text widgets: the label and its typewriter effect.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class UILabel : public UIWidget {
    QORV_COMPONENT(UILabel)
  public:
    enum class Overflow { ShrinkContent, ClampContent, ResizeFreely, ResizeHeight };
    enum class Alignment { Automatic, Left, Center, Right };
    enum class Effect { None, Shadow, Outline };

    UILabel() = default;
    UILabel(const UILabel& o);

    // The text with its tags, as set.
    const std::string& text() const { return text_; }
    void SetText(std::string t);
    // The text as shown: tags removed.
    std::string printedText() const;

    int fontSize = 30;
    bool bold = false;
    Overflow overflow = Overflow::ShrinkContent;
    Alignment alignment = Alignment::Automatic;
    int spacingY = 4;
    int maxLineCount = 0;         // 0: no limit
    bool supportEncoding = true;  // tags are read; off: shown literally
    Effect effectStyle = Effect::None;
    Color effectColor = Color::black();
    Vector2 effectDistance{2, 2};

    // Called whenever the label is given a different, non-empty text.
    std::function<void(UILabel*)> onTextChanged;

    // Shows only the first N characters (the typewriter); -1 shows all.
    int visibleChars = -1;

    void MakePixelPerfect() override;  // size to the text (one line)

    // --- layout, shared by drawing and tests ---
    struct Piece {
        TextRun run;
        float x = 0;  // from the line's left edge, design units
        float width = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0;
    };
    struct Layout {
        std::vector<Line> lines;
        int fontSize = 0;  // after shrinking
        float lineHeight = 0;
    };
    // Lays the text out in the widget's width (wrapping where the overflow
    // mode asks for it) and applies the overflow rule; ResizeFreely and
    // ResizeHeight resize the widget.
    Layout ProcessText();

  private:
    Layout Lay();

    std::string text_;
    // The last layout and what it was made from: drawing lays every label
    // out each frame, mostly unchanged.
    struct LayoutInputs {
        std::string text;
        int width = 0, height = 0, fontSize = 0, spacingY = 0, maxLineCount = 0, visibleChars = 0;
        Overflow overflow = Overflow::ShrinkContent;
        bool supportEncoding = true;
        uint64_t measurer = 0;
        bool operator==(const LayoutInputs&) const = default;
    };
    LayoutInputs LayoutKey() const;
    std::optional<std::pair<LayoutInputs, Layout>> lastLayout_;
};

// Reveals a label's text a character at a time (scaled game time).
class TypewriterEffect : public Component {
    QORV_COMPONENT(TypewriterEffect)
  public:
    TypewriterEffect() = default;
    TypewriterEffect(const TypewriterEffect& o)  // without the original's callbacks
        : Component(o),
          charsPerSecond(o.charsPerSecond),
          delayOnPeriod(o.delayOnPeriod),
          delayOnNewLine(o.delayOnNewLine) {}

    int charsPerSecond = 20;
    float delayOnPeriod = 0;  // extra pause after '.', '!', '?' and their CJK forms
    float delayOnNewLine = 0;
    std::vector<std::function<void()>> onFinished;

    // Sets the full text on the label and starts again from the first character.
    void SetFullText(const std::string& text);
    // Starts again from the first character of the label's text.
    void ResetToBeginning();
    // Shows everything at once.
    void Finish();
    bool isActive() const { return active_; }

    void OnEnable() override;
    void Update() override;

  private:
    size_t shown_ = 0;
    double next_ = 0;  // game time of the next character
    bool active_ = false;
    bool started_ = false;
};

}  // namespace eng::ui
