#pragma once
// Components that drive what a label shows over time: a rich label with
// inline emoticons, a counting number, clocks, a loading animation, a letter
// wave, a drop shadow, a cooldown number and two scrolling lines. Settings are
// fields the panel templates set; the defaults are the constructor values.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/callback.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/widget.h"

namespace eng::ui {
class UILabel;
class UISprite;
}  // namespace eng::ui

// A label that mixes text with emoticon sprites ("::01" to "::21") and wraps
// itself at a fixed line width, measuring characters with its own width table.
class ELabel : public eng::Component {
    QORV_COMPONENT(ELabel)
  public:
    ELabel();
    ELabel(const ELabel&) = default;

    std::string muppercase, mlowcase, mnumber, mspeicalstr;
    std::vector<int> muppersize, mlowsize, mnumbersize, mspecialsize;
    std::vector<std::string> mETextCode;
    std::string mSpecialStr = "::";
    int mFontSize_w = 24;
    int mFontSize_h = 24;
    int mSpriteSize = 36;
    int mOffset = 0;
    int mOffsetx = 0;
    int mOffsety = 0;
    int mPadding = 36;
    int mNextline = 550;
    bool mNeedNewLine = false;
    bool mIsme = true;
    bool mIsEquipment = false;
    std::string mEquipmentStr;
    int mEquipmentQuality = 0;
    std::vector<std::string> mStrList;
    eng::ui::PathRef<eng::ui::UILabel> mLabel;
    eng::ui::PathRef<eng::ui::UISprite> mSprite;
    std::string displayStr;

    // Properties.
    void SetEstring(const std::string& text) { CreateELabel(text); }
    int offsetX() const { return mOffsetx; }
    int offsety() const { return mOffsety; }
    int wight() const { return mNeedNewLine ? mNextline : mOffsetx; }
    void SetWight(int w) { mNextline = w; }
    int padding() const { return mPadding; }
    void SetIsme(bool v) { mIsme = v; }
    void SetIsEquipment(bool v) { mIsEquipment = v; }
    void SetEquipmentStr(std::string s) { mEquipmentStr = std::move(s); }
    void SetEquipmentQuality(int q) { mEquipmentQuality = q; }

    void CreateELabel(std::string text);
    void Split(std::string text);
    bool isETextCode(std::string_view code) const;
    void AddSprite(const std::string& code);
    void AddLabel(const std::string& piece);
    // The text with "[u]", "[/u]" and leading colour tags removed.
    static std::string DisplayStr(std::string_view text);
    int CalcStringLength(std::string_view text) const;
    void isNeedNewLine(const std::string& run);
    // Bytes of `run` that fit before the running width, from `mOffset`, reaches the line width.
    size_t GetSplitPos(std::string_view run) const;
    int GetPerCharLength(std::string_view ch) const;

    static eng::Color EquipmentColor(int quality);

  private:
    void AfterPiece();
};

// The counting money label: each frame it steps toward its target.
class UILabelCount : public eng::Component {
    QORV_COMPONENT(UILabelCount)
  public:
    UILabelCount() = default;
    UILabelCount(const UILabelCount&) = default;

    int AimNum = 0;
    eng::Ref<eng::ui::UILabel> label;
    int Speed = 1;
    int currentNum = 0;

    // Sets the target; with `force` the shown number jumps there at once.
    void SetLabel(int target, bool force);
    void Awake() override;
    void Update() override;

  private:
    void Show();
};

// A minutes:seconds clock counting up, or down with a red blink near zero.
class UILabelTimeCount : public eng::Component {
    QORV_COMPONENT(UILabelTimeCount)
  public:
    UILabelTimeCount() = default;
    UILabelTimeCount(const UILabelTimeCount&) = default;

    eng::Ref<eng::ui::UILabel> label;
    float startTime = 0;
    bool bstart = false;
    std::string info;
    int index = 0;
    float updateTime = 5;
    bool bUp = true;
    float downTime = 0;

    void CountDownStart(int seconds);
    void CountStart();
    void CountStop() { bstart = false; }
    void CountResume() { bstart = true; }
    static std::string Format(int seconds);

    void Awake() override;
    void Update() override;
};

// A clock on whole seconds of the game clock, up or down, with a prefix.
class UILabelTimeUpDownCount : public eng::Component {
    QORV_COMPONENT(UILabelTimeUpDownCount)
  public:
    UILabelTimeUpDownCount() = default;
    UILabelTimeUpDownCount(const UILabelTimeUpDownCount&) = default;

    int startTime = 0;
    int countTime = 0;
    bool isUp = false;
    bool isRun = false;
    bool bOnlySecond = false;
    bool bOnlyMinute = false;
    std::string tipStr;
    int maxNum = 0;
    eng::Ref<eng::ui::UILabel> label;
    float updateTime = 5;
    eng::Action timeFunc;

    void SetTimeUp(int seconds);
    void SetTimeDown(int seconds);
    void AddTime(int seconds) { countTime += seconds; }
    void SetTipString(std::string s) { tipStr = std::move(s); }
    void SetOnlySecond() { bOnlySecond = true; }
    void SetOnlyMinute() { bOnlyMinute = true; }
    void SetMax(int n) { maxNum = n; }
    void RegiserTimeFunc(eng::Action f) { timeFunc = std::move(f); }
    // The text for S seconds (with the prefix and the only-second/minute rules).
    std::string Text(long long seconds) const;

    void Awake() override;
    void Update() override;
};

// "Loading" followed by 0 to 6 dots, cycling every 100 frames.
class UILabelLoadingEffect : public eng::Component {
    QORV_COMPONENT(UILabelLoadingEffect)
  public:
    UILabelLoadingEffect() = default;
    UILabelLoadingEffect(const UILabelLoadingEffect&) = default;

    int index = 0;
    eng::Ref<eng::ui::UILabel> label;

    void Awake() override;
    void Update() override;
};

// Letters riding a sine wave, one cloned label per character.
class LabelWaveEffectHost : public eng::Component {
    QORV_COMPONENT(LabelWaveEffectHost)
  public:
    LabelWaveEffectHost() = default;
    LabelWaveEffectHost(const LabelWaveEffectHost&) = default;

    eng::ui::PathRef<eng::ui::UILabel> label;
    std::vector<eng::Ref<eng::GameObject>> childList;
    float freq = 1, phase = 1, amplitude = 1, basey = 1, speed = 1;

    void SetText(const std::string& text);
    void Awake() override;
    void Update() override;
};

// A shadow copy of the label one step below it, following its text.
class ShadowLabelEffect : public eng::Component {
    QORV_COMPONENT(ShadowLabelEffect)
  public:
    ShadowLabelEffect() = default;
    ShadowLabelEffect(const ShadowLabelEffect&) = default;

    eng::Ref<eng::ui::UILabel> ShadowLabel;
    eng::Ref<eng::ui::UILabel> parentLabel;
    float offsetY = -3;
    eng::Color shadowColor{0.5f, 0.5f, 0.5f, 1};

    void Start() override;
};

// Seconds of cooldown left, rounded up the way the battle shows them.
class SkillCDLabelHost : public eng::Component {
    QORV_COMPONENT(SkillCDLabelHost)
  public:
    SkillCDLabelHost() = default;
    SkillCDLabelHost(const SkillCDLabelHost&) = default;

    eng::Ref<eng::ui::UILabel> labelText;
    float CDTime = 0;

    bool IsInCD() const { return CDTime > 0; }
    void Start() override;
    void Update() override;
};

// A broadcast line that scrolls left (plain label) or up (rich label).
class UIBroadcastHost : public eng::Component {
    QORV_COMPONENT(UIBroadcastHost)
  public:
    UIBroadcastHost() = default;
    UIBroadcastHost(const UIBroadcastHost&) = default;

    eng::Ref<eng::ui::UILabel> label;
    int width = 0;
    float speed = 70;
    float startx = 340;
    float movex = 0;
    eng::Ref<ELabel> Elabel;
    bool bMove = false;
    float showTime = 0;

    void ReStart();
    void Awake() override;
    void Update() override;
};

// A comment line that crosses the screen from `from` to `to`, then goes.
class UIBulletScreenHost : public eng::Component {
    QORV_COMPONENT(UIBulletScreenHost)
  public:
    UIBulletScreenHost() = default;
    UIBulletScreenHost(const UIBulletScreenHost&) = default;

    eng::Vector3 from, to;
    float speed = 80;
    bool move = false;
    bool showAll = false;
    bool end = false;
    float moveX = 0;
    eng::Ref<ELabel> label;
    int labelWidth = 0;

    void Init();
    void Start() override;
    void Update() override;
};
