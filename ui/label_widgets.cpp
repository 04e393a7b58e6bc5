/*
 * Drives text widgets that change over time, and ELabel, which lays out mixed text and icons.
 * ELabel works in two passes: Split and isNeedNewLine cut the text into mStrList while tracking
 * mOffset, then AddSprite and AddLabel place a child for a piece while tracking mOffsetx. The
 * clocks and counters look up their label in Awake or Start, gather time in Update and write the
 * text when a label is there. UIBulletScreenHost takes its width from ELabel's cursor, so that
 * text has to be laid out before it starts.
 */
#include "ui/label_widgets.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "core/battle_funcion.h"
#include "core/global_variable.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "ui/text_format.h"

using eng::Color;
using eng::GameObject;
using eng::Vector3;
using eng::ui::UILabel;
using eng::ui::UISprite;

namespace {
float Dt() {
    return static_cast<float>(eng::Time::deltaTime());
}
float Clock() {
    return static_cast<float>(eng::Time::time());
}

// The cast matters because isxdigit is undefined for negative values, and the bytes of non-ASCII
// text are negative where char is signed.
bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

// --- ELabel -----------------------------------------------------------------------------

ELabel::ELabel()
    : muppercase("ABCDEFGHIKLMNOPQRSTUVWXYZ"),
      mlowcase("abcdefghijklmnopqrstuvwxyz"),
      mnumber("0123456789"),
      mspeicalstr(" ,./?:@+-*&]["),
      muppersize{22, 19, 20, 20, 19, 17, 22, 20, 8,  19, 16, 24, 20,
                 22, 19, 22, 20, 19, 17, 20, 20, 27, 20, 20, 18},
      mlowsize{18, 18, 16, 18, 16, 18, 18, 18, 7,  7,  18, 7,  25,
               18, 18, 18, 18, 17, 17, 15, 18, 17, 21, 17, 19, 16},
      mnumbersize{20, 10, 20, 20, 20, 20, 20, 20, 20, 20},
      mspecialsize{7, 8, 9, 8, 15, 8, 27, 16, 12, 8, 20, 8, 8} {
    // Fills in the codes "::01" to "::21". Their four-byte length is what Split cuts out and
    // compares, and AddSprite uses the last two characters as the sprite name.
    for (int i = 1; i <= 21; ++i) mETextCode.push_back("::" + uitext::TwoDigits(i));
}

int ELabel::GetPerCharLength(std::string_view ch) const {
    if (ch.size() == 1) {
        // Only single-byte characters have table widths. With the constructor's tables "Hi"
        // measures 20 + 7 = 27, while a multi-byte character, or one found in no table, counts as
        // the full mFontSize_w.
        char c = ch[0];
        auto look = [c](const std::string& chars, const std::vector<int>& sizes) -> int {
            auto p = chars.find(c);
            return p != std::string::npos && p < sizes.size() ? sizes[p] : -1;
        };
        for (auto [chars, sizes] :
             {std::pair{&muppercase, &muppersize}, std::pair{&mlowcase, &mlowsize},
              std::pair{&mnumber, &mnumbersize}, std::pair{&mspeicalstr, &mspecialsize}}) {
            int w = look(*chars, *sizes);
            if (w >= 0) return w;
        }
    }
    return mFontSize_w;
}

std::string ELabel::DisplayStr(std::string_view text) {
    std::string s(text);
    for (;;) {
        // The search starts over after each removal and stops at the first "[" that opens no known
        // tag. "[u]Hi[/u]" becomes "Hi", but "[x][u]Hi" stays whole, although a removable tag
        // follows.
        auto p = s.find('[');
        if (p == std::string::npos) break;
        std::string_view rest = std::string_view(s).substr(p);
        size_t len = 0;
        if (rest.substr(0, 3) == "[u]")
            len = 3;
        else if (rest.substr(0, 4) == "[/u]")
            len = 4;
        else if (rest.size() >= 8 && rest[7] == ']' && IsHex(rest[1]) && IsHex(rest[2]) && IsHex(rest[3]) &&
                 IsHex(rest[4]) && IsHex(rest[5]) && IsHex(rest[6]))
            len = 8;
        if (len == 0) break;  // the first "[" opens no removable tag: the rest stays
        s.erase(p, len);
    }
    return s;
}

int ELabel::CalcStringLength(std::string_view text) const {
    int w = 0;
    for (const auto& ch : eng::ui::Utf8Chars(DisplayStr(text))) w += GetPerCharLength(ch);
    return w;
}

size_t ELabel::GetSplitPos(std::string_view run) const {
    // The sum starts at the current cursor, and the result is in bytes so that the cut falls
    // between UTF-8 characters. On an empty line with mNextline at 50, "HHHH" adds up to 20, 40,
    // 60 and is cut after three characters.
    int sum = mOffset;
    size_t bytes = 0;
    for (const auto& ch : eng::ui::Utf8Chars(run)) {
        sum += GetPerCharLength(ch);
        bytes += ch.size();
        if (sum >= mNextline) break;  // the character that reaches the end closes the line
    }
    return bytes;
}

bool ELabel::isETextCode(std::string_view code) const {
    for (const auto& c : mETextCode)
        if (c == code) return true;
    return false;
}

void ELabel::isNeedNewLine(const std::string& run) {
    if (run.empty()) return;
    int w = CalcStringLength(run);
    // The test is strict to match AfterPiece, which wraps at mNextline or beyond. A run that ends
    // exactly there is stored whole by the code below, leaves an empty rest and puts the cursor
    // back to 0.
    if (mOffset + w < mNextline) {
        mStrList.push_back(run);
        mOffset += w;
        return;
    }
    size_t cut = GetSplitPos(run);
    if (cut > 0) mStrList.push_back(run.substr(0, cut));
    mOffset = 0;
    // At least one character has been taken off a non-empty run, so the rest gets shorter and the
    // recursion between Split and this method ends even when mNextline is very small.
    Split(run.substr(cut));
}

void ELabel::Split(std::string text) {
    while (!text.empty()) {
        auto p = text.find(mSpecialStr);
        // A marker with fewer than four bytes from its start to the end of the text cannot be a
        // full code, so it is kept as ordinary text.
        if (p == std::string::npos || text.size() - p < 4) {
            isNeedNewLine(text);
            return;
        }
        if (p > 0) isNeedNewLine(text.substr(0, p));
        std::string code = text.substr(p, 4);
        if (isETextCode(code)) {
            // The icon's width is added here so that the next run is measured from behind it.
            mOffset += mSpriteSize;
            mStrList.push_back(code);
        } else {
            // The marker was there but the code is not in the list, so its four bytes are laid out
            // as text instead of being lost.
            isNeedNewLine(code);
        }
        text = text.substr(p + 4);
    }
}

eng::Color ELabel::EquipmentColor(int quality) {
    auto rgb = [](int r, int g, int b) { return Color(r / 255.f, g / 255.f, b / 255.f, 1); };
    // Qualities outside 0 to 5 fall back to white.
    switch (quality) {
        case 0:
            return rgb(54, 67, 80);
        case 1:
            return rgb(6, 199, 0);
        case 2:
            return rgb(91, 166, 250);
        case 3:
            return rgb(211, 106, 255);
        case 4:
            return rgb(255, 0, 0);
        case 5:
            return rgb(252, 210, 34);
        default:
            return Color::white();
    }
}

void ELabel::AfterPiece() {
    if (mOffsetx >= mNextline) {
        // The flag stays set for the remaining pieces and tells CreateELabel that the text did not
        // stay on one line. New lines go down, hence the subtraction.
        mNeedNewLine = true;
        mOffsetx = 0;
        mOffsety -= mPadding;
    }
}

void ELabel::AddSprite(const std::string& code) {
    UISprite* tmpl = mSprite.Get(this);
    // Without a template the piece is dropped and the cursor does not move, so later pieces close
    // the gap.
    if (!tmpl) return;
    GameObject* go = GameObject::Instantiate(*tmpl->gameObject(), gameObject());
    auto* s = go->GetComponent<UISprite>();
    if (!s) {
        GameObject::Destroy(go);
        return;
    }
    // The code "::05" selects the sprite "05".
    s->SetSpriteName(code.substr(2, 2));
    // With the pivot on the left, the position set below is the icon's left edge, which is what
    // mOffsetx stands for.
    s->pivot = eng::ui::Pivot::Left;
    s->SetDimensions(mSpriteSize, mSpriteSize);
    go->transform()->localScale = Vector3::one();
    go->transform()->localPosition = Vector3(static_cast<float>(mOffsetx), static_cast<float>(mOffsety), 0);
    go->SetName("sprite");
    go->SetActive(true);
    mOffsetx += mSpriteSize;
    AfterPiece();
}

void ELabel::AddLabel(const std::string& piece) {
    UILabel* tmpl = mLabel.Get(this);
    if (!tmpl) return;
    GameObject* go = GameObject::Instantiate(*tmpl->gameObject(), gameObject());
    auto* l = go->GetComponent<UILabel>();
    if (!l) {
        GameObject::Destroy(go);
        return;
    }
    int chars = static_cast<int>(eng::ui::Utf8Length(DisplayStr(piece)));
    // The box allows the full mFontSize_w for each visible character, while the cursor below moves
    // by the measured width. The box can therefore be wider than the step to the next piece.
    l->SetDimensions(mFontSize_w * chars, mFontSize_h);
    l->pivot = eng::ui::Pivot::Left;
    // The name is recognised by comparing the whole piece, so it works only while CreateELabel
    // stores it uncut. The underline tags go into the label's text and not into piece, so they do
    // not affect the width.
    if (mIsEquipment && !mEquipmentStr.empty() && piece == mEquipmentStr) {
        l->SetText(uitext::FormatComposite("[u]{0}[/u]", piece));
        l->color = EquipmentColor(mEquipmentQuality);
    } else {
        l->SetText(piece);
    }
    go->transform()->localScale = Vector3::one();
    go->transform()->localPosition = Vector3(static_cast<float>(mOffsetx), static_cast<float>(mOffsety), 0);
    go->SetName("word");
    go->SetActive(true);
    mOffsetx += CalcStringLength(piece);
    AfterPiece();
}

void ELabel::CreateELabel(std::string text) {
    // Line breaks in the input are dropped because lines are broken by width alone.
    text = uitext::ReplaceAll(uitext::ReplaceAll(std::move(text), "\n", ""), "\r", "");
    displayStr = DisplayStr(text);
    mOffset = 0;
    mOffsetx = 0;
    mNeedNewLine = false;
    mStrList.clear();
    if (mIsEquipment && !mEquipmentStr.empty()) {
        auto p = text.find(mEquipmentStr);
        if (p != std::string::npos) {
            // The first occurrence of the name becomes a piece of its own at the front, which
            // keeps Split from cutting it. With "Sword" as the name, "got Sword" becomes "Sword"
            // followed by "got ".
            mStrList.push_back(mEquipmentStr);
            text.erase(p, mEquipmentStr.size());
        }
    }
    Split(text);
    for (const auto& piece : mStrList) {
        if (isETextCode(piece))
            AddSprite(piece);
        else
            AddLabel(piece);
    }
    // Own messages that fit on one line end at the right edge.
    if (!mNeedNewLine && mIsme) transform()->localPosition.x += static_cast<float>(mNextline - mOffsetx);
}

// --- counting label ------------------------------------------------------------------------

void UILabelCount::Awake() {
    label = eng::Ref<UILabel>(GetComponent<UILabel>());
}

void UILabelCount::SetLabel(int target, bool force) {
    // Without force only the aim changes, and Update walks currentNum towards it over the next
    // frames.
    AimNum = target;
    if (force) {
        currentNum = target;
        Show();
    }
}

void UILabelCount::Update() {
    if (currentNum == AimNum) return;
    // The difference is taken in 64 bits, because two ints of opposite sign can lie further apart
    // than an int can hold.
    long long d = std::llabs(static_cast<long long>(AimNum) - currentNum);
    long long step = d < 16 ? 2 : d / 8;
    // The step is an eighth of the distance, or 2 when fewer than 16 remain. From 0 to 100 it
    // starts with 12 and then 11; with 1 left the limit cuts it to 1, so the count lands on the
    // aim without passing it.
    if (step > d) step = d;
    Speed = static_cast<int>(step);
    currentNum += AimNum > currentNum ? Speed : -Speed;
    Show();
}

void UILabelCount::Show() {
    if (auto* l = label.get()) l->SetText(Function::GetNumShowStr(currentNum));
}

// --- seconds clock -------------------------------------------------------------------------

std::string UILabelTimeCount::Format(int s) {
    // Minutes do not roll over into hours: 75 gives "01:15", 600 gives "10:00" and 3600 gives
    // "60:00". The value must not be negative, which the clamp in Update ensures for the
    // countdown.
    std::string out = s < 600 ? "0" : "";
    out += std::to_string(s / 60);
    out += s % 60 < 10 ? ":0" : ":";
    out += std::to_string(s % 60);
    return out;
}

void UILabelTimeCount::Awake() {
    label = eng::Ref<UILabel>(GetComponent<UILabel>());
    if (auto* l = label.get()) l->SetText("00:00");
}

void UILabelTimeCount::CountDownStart(int seconds) {
    bstart = true;
    bUp = false;
    // The extra second makes up for the first refresh coming after half a second. For 10 seconds,
    // the refresh at 0.51 computes floor(11 - 0.51 + 0.5) = 10, so the count opens on its full
    // value.
    downTime = static_cast<float>(seconds + 1);
    startTime = 0;
    if (auto* l = label.get()) l->color = Color::white();
}

void UILabelTimeCount::CountStart() {
    bstart = true;
    bUp = true;
}

void UILabelTimeCount::Update() {
    if (!bstart) return;
    updateTime += Dt();
    startTime += Dt();
    if (!(updateTime > 0.5f)) return;
    updateTime = 0;
    int s;
    if (bUp) {
        s = static_cast<int>(startTime);
    } else {
        s = static_cast<int>(std::floor(downTime - startTime + 0.5f));
        if (s <= 9) {
            // index goes up once per refresh, so from 9 down the colour alternates between white
            // and red about every half second.
            ++index;
            if (auto* l = label.get()) l->color = index % 2 == 1 ? Color::white() : Color(1, 0, 0, 1);
        }
        if (s < 0) s = 0;
    }
    info = Format(s);
    if (auto* l = label.get()) l->SetText(info);
}

// --- up-or-down clock ----------------------------------------------------------------------

void UILabelTimeUpDownCount::Awake() {
    label = eng::Ref<UILabel>(GetComponent<UILabel>());
    if (auto* l = label.get()) l->SetText("");
}

void UILabelTimeUpDownCount::SetTimeUp(int seconds) {
    startTime = static_cast<int>(Clock());
    countTime = seconds;
    isUp = true;
    isRun = true;
}

void UILabelTimeUpDownCount::SetTimeDown(int seconds) {
    // Start and length are kept instead of a running remainder, so the time left follows the clock
    // and frame errors do not add up. Started with 10 at clock 100, it shows 7 at clock 103.
    startTime = static_cast<int>(Clock());
    countTime = seconds;
    isUp = false;
    isRun = true;
}

std::string UILabelTimeUpDownCount::Text(long long s) const {
    // A minute that has begun counts in full: 59 seconds give 1 and 60 give 2. The maxNum cap
    // applies to the single-number forms and is off when it is zero or less.
    if (bOnlyMinute) s = s / 60 + 1;
    if (bOnlyMinute || bOnlySecond) {
        if (maxNum > 0 && s > maxNum) s = maxNum;
        return tipStr + std::to_string(s);
    }
    if (s <= 0) return tipStr + "00:00:00";
    return tipStr + uitext::TwoDigits(s / 3600) + ":" + uitext::TwoDigits(s % 3600 / 60) + ":" +
           uitext::TwoDigits(s % 60);
}

void UILabelTimeUpDownCount::Update() {
    if (!isRun) return;
    updateTime += Dt();
    if (updateTime < 0.5f) return;
    updateTime = 0;
    long long now = static_cast<long long>(Clock());
    long long s;
    if (isUp) {
        // Counting up begins at the given seconds, not at zero: started with 30 at clock 100, it
        // shows 35 at clock 105.
        s = now + countTime - startTime;
    } else {
        long long left = static_cast<long long>(countTime) + startTime - now;
        s = left > 0 ? left : 0;
        if (left <= 0 && timeFunc) {
            // timeFunc is cleared before the call, so it fires once per countdown, and a callback
            // that sets a new one does not have it wiped afterwards.
            eng::Action f = timeFunc;
            timeFunc = nullptr;
            f();
        }
    }
    if (auto* l = label.get()) l->SetText(Text(s));
}

// --- loading dots --------------------------------------------------------------------------

void UILabelLoadingEffect::Awake() {
    label = eng::Ref<UILabel>(GetComponent<UILabel>());
}

void UILabelLoadingEffect::Update() {
    ++index;
    static const std::string kText = "Loading.......";
    // The text changes every ten frames, whatever the frame time. Frame 25 gives 2, so nine
    // characters and "Loading.."; from 6 to 9 the six-dot form holds, and the cycle repeats after
    // 100 frames.
    int tens = index / 10 % 10;
    size_t n = tens < 6 ? static_cast<size_t>(tens + 7) : 13;
    if (auto* l = label.get()) l->SetText(kText.substr(0, n));
}

// --- letter wave ---------------------------------------------------------------------------

void LabelWaveEffectHost::Awake() {
    SetText("hello world");
}

void LabelWaveEffectHost::SetText(const std::string& text) {
    UILabel* tmpl = label.Get(this);
    if (!tmpl) return;
    GameObject* templateObject = tmpl->gameObject();
    eng::Transform* t = transform();
    // Going backwards keeps the remaining indices valid if a destroyed child leaves the list at
    // once.
    for (int i = t->childCount() - 1; i >= 0; --i) {
        GameObject* c = t->GetChild(i)->gameObject();
        if (c != templateObject) GameObject::Destroy(c);  // never the template itself
    }
    childList.clear();
    float x = 0;
    for (const auto& ch : eng::ui::Utf8Chars(text)) {
        GameObject* go = GameObject::Instantiate(*templateObject, gameObject());
        go->SetActive(true);
        go->transform()->localScale = Vector3::one();
        auto* l = go->GetComponent<UILabel>();
        if (l) {
            l->SetText(ch);
            l->MakePixelPerfect();
        }
        go->transform()->localPosition = Vector3(x, 0, 0);
        // The next letter starts where this one ends, so the width is read after the text has been
        // set and sized.
        x += l ? static_cast<float>(l->width()) : 0;
        childList.emplace_back(go);
    }
}

void LabelWaveEffectHost::Update() {
    phase += Dt() * speed;
    for (auto& ref : childList) {
        GameObject* go = ref.get();
        if (!go) continue;
        auto& p = go->transform()->localPosition;
        // The height depends on the letter's own x as well as the phase, so neighbours are at
        // different points of the sine and the wave travels along the word.
        p.y = basey + amplitude * std::sin(p.x * freq + phase);
    }
}

// --- shadow ------------------------------------------------------------------------------------

void ShadowLabelEffect::Start() {
    UILabel* src = GetComponent<UILabel>();
    if (!src) return;
    parentLabel = eng::Ref<UILabel>(src);
    GameObject* go = GameObject::Create(gameObject()->name() + "_shadow", gameObject());
    go->transform()->localPosition = Vector3(0, offsetY, 0);
    go->transform()->localScale = Vector3::one();
    go->transform()->localEulerAngles = Vector3::zero();
    auto* l = go->AddComponent<UILabel>();
    l->fontSize = src->fontSize;
    l->bold = src->bold;
    l->overflow = src->overflow;
    l->alignment = src->alignment;
    l->spacingY = src->spacingY;
    l->maxLineCount = src->maxLineCount;
    l->supportEncoding = src->supportEncoding;
    l->effectStyle = src->effectStyle;
    l->effectColor = src->effectColor;
    l->effectDistance = src->effectDistance;
    l->SetText(src->text());
    l->SetDimensions(src->width(), src->height());
    l->pivot = src->pivot;
    // One depth lower than the source puts the shadow behind it.
    l->depth = src->depth - 1;
    l->color = shadowColor;
    ShadowLabel = eng::Ref<UILabel>(l);
    // The handler holds a reference it can test, so a text change after the shadow is gone does
    // nothing. Only the text follows the source later; size, style and depth are copied once here.
    eng::Ref<UILabel> shadow(l);
    src->onTextChanged = [shadow](UILabel* changed) {
        if (auto* s = shadow.get()) s->SetText(changed->text());
    };
}

// --- cooldown number -----------------------------------------------------------------------------

void SkillCDLabelHost::Start() {
    labelText = eng::Ref<UILabel>(GetComponent<UILabel>());
    if (!labelText) eng::Log::Error("SkillCDLabelHost   labelText=null ");
}

void SkillCDLabelHost::Update() {
    if (CDTime > 0) CDTime -= Dt();
    // Adding 0.9 before truncating rounds nearly up: 2.5 shows 3, while 0.05 gives 0 and blanks
    // the label slightly before the cooldown ends.
    int shown = static_cast<int>(CDTime + 0.9f);
    if (CDTime + 0.9f < 0) shown = 0;
    if (auto* l = labelText.get()) l->SetText(shown > 0 ? std::to_string(shown) : "");
}

// --- broadcast line ----------------------------------------------------------------------------

void UIBroadcastHost::Awake() {
    label = eng::Ref<UILabel>(GetComponent<UILabel>());
    // The ELabel is looked up only when there is no UILabel. Which of the two was found decides
    // whether the line scrolls sideways or slides up.
    if (!label) Elabel = eng::Ref<ELabel>(GetComponent<ELabel>());
}

void UIBroadcastHost::ReStart() {
    bMove = true;
    width = label ? label->width() : Elabel ? Elabel->wight() : 0;
    movex = 0;
    showTime = Clock();
    transform()->localPosition = Vector3(label ? 0.f : -350.f, 0, transform()->localPosition.z);
}

void UIBroadcastHost::Update() {
    if (!bMove) return;
    if (label) {
        movex += speed * Dt();
        float x = startx - movex;
        transform()->localPosition = Vector3(x, 0, 0);
        // The run ends when the whole text is left of -350: with a width of 200, once x drops
        // below -550.
        if (x < -350.f - static_cast<float>(width)) bMove = false;
    } else if (Elabel) {
        // An ELabel line stands still for three seconds after ReStart before it begins to move up.
        if (Clock() - showTime < 3.f) return;
        movex += speed * Dt();
        transform()->localPosition = Vector3(-350, movex, 0);
        if (movex > 50) bMove = false;
    }
}

// --- comment line ------------------------------------------------------------------------------

void UIBulletScreenHost::Start() {
    label = eng::Ref<ELabel>(GetComponent<ELabel>());
    // This is the cursor after the last piece, so CreateELabel must have run already, and it
    // equals the text's width only when the text did not wrap.
    labelWidth = label ? label->mOffsetx : 0;
    speed += static_cast<float>(labelWidth < 401 ? BattleFuncion::GetRandom(0, 9)
                                                 : BattleFuncion::GetRandom(10, 29));
}

void UIBulletScreenHost::Init() {
    transform()->localPosition = from;
    move = true;
    showAll = false;
    end = false;
    moveX = from.x;
}

void UIBulletScreenHost::Update() {
    if (!move || !label || end) return;
    moveX -= speed * Dt();
    float x = transform()->localPosition.x;
    // True once the line has moved left by more than its own width and is wholly past the start.
    // With from.x at 400 and a width of 100, that is below 300.
    if (static_cast<float>(labelWidth) < from.x - x) showAll = true;
    // The right edge, x plus the width, has reached to.x. Setting end stops further updates of
    // this object, which is being destroyed.
    if (static_cast<float>(labelWidth) <= to.x - x) {
        end = true;
        GameObject::Destroy(gameObject());
        return;
    }
    transform()->localPosition = Vector3(moveX, from.y, from.z);
}
