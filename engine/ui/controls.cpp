/*
 * Implements the slider and the text field. Slider input goes through SetValue, which normalises
 * the number, redraws the foreground and thumb, and then notifies. Typing likewise ends in the
 * field's SetValue, which applies the limit, refreshes the label and notifies. One shared
 * reference records the selected field, so at most one has the keyboard.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/ui/label.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace eng::ui {

namespace {
// Runs a copy of the list, so a callback may change the original. An exception is logged and the
// remaining callbacks still run.
template <class List>
void Fire(const List& list) {
    auto copy = list;
    for (auto& cb : copy) {
        try {
            if (cb) cb();
        } catch (...) {
            Log::CurrentException();
        }
    }
}
}  // namespace

// --- slider ---------------------------------------------------------------------

void UISlider::SetValue(float v) {
    // The finite check comes first because clamp would let NaN through; NaN and both infinities
    // become 0.
    v = std::clamp(std::isfinite(v) ? v : 0.f, 0.f, 1.f);
    if (numberOfSteps > 1) {
        // Five steps make four intervals: 0.6 becomes 2.4, rounds to 2 and ends as 0.5.
        float n = static_cast<float>(numberOfSteps - 1);
        v = std::round(v * n) / n;
    }
    bool changed = v != value_;
    value_ = v;
    // Redraws even when the value is unchanged, while onChange fires only on a difference and
    // after value() returns the new number.
    ForceUpdate();
    if (changed) Fire(onChange);
}

void UISlider::ForceUpdate() {
    UIWidget* fg = foregroundWidget.Get(this);
    if (fg) {
        auto* sprite = dynamic_cast<UIBasicSprite*>(fg);
        if (sprite && sprite->type == UIBasicSprite::Type::Filled) {
            sprite->fillAmount = value_;
        } else {
            switch (direction) {
                case Direction::LeftToRight:
                    // The region holds the left, bottom, right and top edges as fractions, not a
                    // size: RightToLeft at 0.25 covers 0.75 to 1.
                    fg->drawRegion = {0, 0, value_, 1};
                    break;
                case Direction::RightToLeft:
                    fg->drawRegion = {1 - value_, 0, 1, 1};
                    break;
                case Direction::BottomToTop:
                    fg->drawRegion = {0, 0, 1, value_};
                    break;
                case Direction::TopToBottom:
                    fg->drawRegion = {0, 1 - value_, 1, 1};
                    break;
            }
        }
    }
    if (UIWidget* th = thumb.Get(this)) {
        UIWidget* track = fg ? fg : WidgetOf(gameObject());
        if (track && th->transform() && track->transform()) {
            // The thumb moves in world space along the slider's axis only. On a track starting at
            // 100 and 200 wide, the value 0.25 puts it at 150, or at 250 when reversed.
            Rect r = track->worldRect();
            Vector3 p = th->transform()->position();
            bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
            bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
            float f = reversed ? 1 - value_ : value_;
            if (horizontal)
                p.x = r.x + r.width * f;
            else
                p.y = r.y + r.height * f;
            th->transform()->SetPosition(p);
        }
    }
}

void UISlider::OnEnable() {
    ForceUpdate();
}

void UISlider::SetFromScreen() {
    if (!interactive) return;
    UIWidget* track = foregroundWidget.Get(this);
    if (!track) track = WidgetOf(gameObject());
    if (!track) return;
    Rect r = track->worldRect();
    Vector2 p = UIRoot::ScreenToUi(UICamera::lastPointerScreen());
    float f = 0;
    switch (direction) {
        case Direction::LeftToRight:
            // Inverts the thumb mapping: a pointer at 150 on that track gives 0.25. A drag past
            // either end leaves 0 to 1 and is clamped in SetValue.
            f = r.width > 0 ? (p.x - r.x) / r.width : 0;
            break;
        case Direction::RightToLeft:
            f = r.width > 0 ? 1 - (p.x - r.x) / r.width : 0;
            break;
        case Direction::BottomToTop:
            f = r.height > 0 ? (p.y - r.y) / r.height : 0;
            break;
        case Direction::TopToBottom:
            f = r.height > 0 ? 1 - (p.y - r.y) / r.height : 0;
            break;
    }
    SetValue(f);
}

void UISlider::OnPress(bool pressed) {
    if (pressed) SetFromScreen();
}
void UISlider::OnDrag(Vector2) {
    SetFromScreen();
}

// --- input ------------------------------------------------------------------------

namespace {
Ref<UIInput>& Selected() {
    static Ref<UIInput> s;
    return s;
}
}  // namespace

UIInput* UIInput::selection() {
    UIInput* s = Selected().get();
    // A selected field that is inactive is not returned here, although isSelected() still reports
    // it.
    return s && s->isActiveAndEnabled() ? s : nullptr;
}

bool UIInput::isSelected() const {
    return Selected().get() == this;
}

void UIInput::SetSelected(bool on) {
    UIInput* cur = Selected().get();
    if (on) {
        if (cur == this) return;
        if (cur) {
            // The reference is cleared before the old field refreshes and the new one takes over,
            // so two fields are never selected together.
            Selected().reset();
            cur->UpdateLabel();
        }
        Selected() = Ref<UIInput>(this);
    } else if (cur == this) {
        Selected().reset();
    }
    UpdateLabel();
}

void UIInput::SetValue(std::string v) {
    // Cutting before the comparison means that typing into a full field changes nothing and fires
    // no onChange.
    if (characterLimit > 0 && Utf8Length(v) > static_cast<size_t>(characterLimit))
        v = Utf8Prefix(v, static_cast<size_t>(characterLimit));
    if (v == value_) return;
    value_ = std::move(v);
    UpdateLabel();
    Fire(onChange);
}

void UIInput::Insert(const std::string& text) {
    std::string clean;
    // Filtering single bytes is fine in UTF-8, where these two values do not occur inside a longer
    // character.
    for (char c : text)
        if (c != '\r' && c != '\n') clean += c;  // one-line fields; Enter submits
    SetValue(value_ + clean);
}

void UIInput::Backspace() {
    if (value_.empty()) return;
    // Removes a whole character; dropping one byte could leave a broken sequence.
    auto chars = Utf8Chars(value_);
    chars.pop_back();
    std::string v;
    for (auto& c : chars) v += c;
    SetValue(std::move(v));
}

void UIInput::Submit() {
    Fire(onSubmit);
}

void UIInput::UpdateLabel() {
    UILabel* l = label.Get(this);
    if (!l) return;
    // The label's own setting is read once, before the first override below. Read later, it could
    // return the false written for typed text.
    if (!labelEncodingKnown_) {
        labelEncoding_ = l->supportEncoding;
        labelEncodingKnown_ = true;
    }
    l->supportEncoding = value_.empty() ? labelEncoding_ : false;
    l->SetText(value_.empty() ? defaultText : value_);
}

void UIInput::OnEnable() {
    UILabel* l = label.Get(this);
    // The label's initial text becomes the default only when neither a default nor a value exists.
    // This must precede UpdateLabel, which overwrites that text.
    if (l && defaultText.empty() && value_.empty()) defaultText = l->text();
    UpdateLabel();
}

void UIInput::OnDisable() {
    // A disabled field gives up the keyboard and does not regain it when enabled again.
    if (isSelected()) Selected().reset();
}

void UIInput::OnClick() {
    SetSelected(true);
}

void UIInput::OnSelect(bool selected) {
    SetSelected(selected);
}

}  // namespace eng::ui
