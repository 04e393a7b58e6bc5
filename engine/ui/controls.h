#pragma once
// Value controls: the slider (progress bar) and the text input.
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class UILabel;

// A value from 0 to 1 shown by a foreground widget: a filled sprite gets the
// value as its fill amount, any other widget is drawn over that fraction of
// its width (or height). Without a foreground the slider draws itself as a
// bar. A slider with a collider can be set by pressing and dragging on it.
class UISlider : public Component, public UIEventHandler {
    QORV_COMPONENT(UISlider)
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    UISlider() = default;
    UISlider(const UISlider& o)  // without the original's callbacks
        : Component(o),
          UIEventHandler(o),
          numberOfSteps(o.numberOfSteps),
          direction(o.direction),
          foregroundWidget(o.foregroundWidget),
          thumb(o.thumb),
          interactive(o.interactive),
          value_(o.value_) {}

    float value() const { return value_; }
    void SetValue(float v);  // clamped to 0..1, snapped to steps
    int numberOfSteps = 0;   // 0: continuous
    Direction direction = Direction::LeftToRight;
    PathRef<UIWidget> foregroundWidget;
    PathRef<UIWidget> thumb;
    bool interactive = false;  // the player may set it with the pointer

    std::vector<Callback<void()>> onChange;

    // Applies the value to the foreground and thumb.
    void ForceUpdate();

    void OnEnable() override;
    void OnPress(bool pressed) override;
    void OnDrag(Vector2 delta) override;

  private:
    void SetFromScreen();
    float value_ = 1;
};

// A text field. Selecting it (a tap) gives it the keyboard; the backend's text
// events and the script's `type` go to the selected field.
class UIInput : public Component, public UIEventHandler {
    QORV_COMPONENT(UIInput)
  public:
    UIInput() = default;
    UIInput(const UIInput& o)  // without the original's callbacks
        : Component(o),
          UIEventHandler(o),
          label(o.label),
          defaultText(o.defaultText),
          characterLimit(o.characterLimit),
          value_(o.value_) {}

    const std::string& value() const { return value_; }
    void SetValue(std::string v);  // trimmed to characterLimit; fires onChange when it differs
    PathRef<UILabel> label;        // shows the value (or the default text)
    std::string defaultText;
    int characterLimit = 0;  // 0: unlimited (code points)

    std::vector<Callback<void()>> onChange;
    std::vector<Callback<void()>> onSubmit;

    bool isSelected() const;
    void SetSelected(bool on);
    // Typing: appends text / removes the last character / submits.
    void Insert(const std::string& text);
    void Backspace();
    void Submit();

    // The field that has the keyboard (null: none).
    static UIInput* selection();

    void OnEnable() override;
    void OnDisable() override;
    void OnClick() override;
    void OnSelect(bool selected) override;

  private:
    void UpdateLabel();
    std::string value_;
    // Typed text is shown as typed (its brackets are no colour tags); the
    // label's own setting applies to the default text.
    bool labelEncoding_ = true;
    bool labelEncodingKnown_ = false;
};

}  // namespace eng::ui
