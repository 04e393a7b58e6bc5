/*
 * Gives the layout loader one factory for each widget type name. The public entry point runs
 * RegisterAll once, and each Register call there stores a closure that creates a component and
 * then lets a reader lambda fill its fields from the LayoutReader. The one-letter helpers read a
 * single key each and keep the field's present value as the fallback, so the defaults stay in the
 * widget classes.
 */
#include "ui/ui_component_types.h"

#include <functional>
#include <mutex>

#include "engine/ui/layout.h"
#include "ui/effect_widgets.h"
#include "ui/label_widgets.h"
#include "ui/motion_widgets.h"
#include "ui/render_state.h"

using eng::ui::LayoutReader;

namespace {

// T must be written at each call, since it cannot be deduced from a lambda passed as a
// std::function. The factory captures `read` by value because it outlives this call. Every use
// makes a fresh component, which is filled before the loader receives it, so a reader can rely on
// the fields holding only their constructed defaults.
template <class T>
void Register(const char* name, std::function<void(LayoutReader&, T&)> read) {
    eng::ui::RegisterComponentType(name, [read](LayoutReader& r) -> std::shared_ptr<eng::Component> {
        auto c = std::make_shared<T>();
        read(r, *c);
        return c;
    });
}

// For components with nothing to set from a layout. They still need a factory, or their name would
// not be registered here.
template <class T>
void RegisterPlain(const char* name) {
    Register<T>(name, [](LayoutReader&, T&) {});
}

// Passes the current value in as the fallback. The number is narrowed to float on the way back.
void F(LayoutReader& r, const char* key, float& v) {
    v = static_cast<float>(r.Number(key, v));
}
void I(LayoutReader& r, const char* key, int& v) {
    v = r.Int(key, v);
}
void B(LayoutReader& r, const char* key, bool& v) {
    v = r.Bool(key, v);
}
void S(LayoutReader& r, const char* key, std::string& v) {
    v = r.String(key, v);
}
// Writes only when the reader yields a vector, so a missing key leaves the default in place.
void V(LayoutReader& r, const char* key, eng::Vector3& v) {
    if (auto p = r.Vec3(key)) v = *p;
}
// Replaces the link with one built from the path text; without the key an existing link stays as
// it is.
void L(LayoutReader& r, const char* key, ObjectLink& link) {
    if (auto p = r.String(key)) link = ObjectLink(*p);
}

// The quoted strings are the names that layouts use, and they often differ from the members:
// "first" fills SpriteAniMin and "isme" fills mIsme. Renaming a member is free, but changing a key
// makes layouts that use the old one fall back to the default.
void RegisterAll() {
    Register<UIScaleSizeForPad>("UIScaleSizeForPad", [](LayoutReader& r, UIScaleSizeForPad& c) {
        F(r, "padScaleSize", c.PadScaleSize);
    });
    // Label widgets.
    Register<ELabel>("ELabel", [](LayoutReader& r, ELabel& c) {
        // SetPath is called only for a key that is present, so a layout without it leaves the link
        // untouched.
        if (auto p = r.String("label")) c.mLabel.SetPath(*p);
        if (auto p = r.String("sprite")) c.mSprite.SetPath(*p);
        I(r, "lineWidth", c.mNextline);
        B(r, "isme", c.mIsme);
    });
    Register<UILabelCount>("UILabelCount", [](LayoutReader& r, UILabelCount& c) {
        I(r, "value", c.currentNum);
        // Start and target are set to the same number, so a layout value of 50 gives 50 for both
        // and leaves no difference to count through. This has to follow the read above, or the
        // target would get the default instead.
        c.AimNum = c.currentNum;
    });
    RegisterPlain<UILabelTimeCount>("UILabelTimeCount");
    Register<UILabelTimeUpDownCount>("UILabelTimeUpDownCount",
                                     [](LayoutReader& r, UILabelTimeUpDownCount& c) {
                                         S(r, "tip", c.tipStr);
                                         B(r, "onlySecond", c.bOnlySecond);
                                         B(r, "onlyMinute", c.bOnlyMinute);
                                         I(r, "max", c.maxNum);
                                     });
    RegisterPlain<UILabelLoadingEffect>("UILabelLoadingEffect");
    Register<LabelWaveEffectHost>("LabelWaveEffectHost", [](LayoutReader& r, LabelWaveEffectHost& c) {
        if (auto p = r.String("label")) c.label.SetPath(*p);
        F(r, "freq", c.freq);
        F(r, "phase", c.phase);
        F(r, "amplitude", c.amplitude);
        F(r, "basey", c.basey);
        F(r, "speed", c.speed);
    });
    Register<ShadowLabelEffect>("ShadowLabelEffect", [](LayoutReader& r, ShadowLabelEffect& c) {
        F(r, "offsetY", c.offsetY);
        // The colour is optional on its own: a layout may give offsetY alone and keep the default
        // shadowColor.
        if (auto col = r.ColorValue("color")) c.shadowColor = *col;
    });
    RegisterPlain<SkillCDLabelHost>("SkillCDLabelHost");
    Register<UIBroadcastHost>("UIBroadcastHost", [](LayoutReader& r, UIBroadcastHost& c) {
        F(r, "speed", c.speed);
        F(r, "startx", c.startx);
    });
    Register<UIBulletScreenHost>("UIBulletScreenHost", [](LayoutReader& r, UIBulletScreenHost& c) {
        V(r, "from", c.from);
        V(r, "to", c.to);
        F(r, "speed", c.speed);
    });
    // Motion, timing and sprite widgets.
    Register<DelayShowhost>("DelayShowhost", [](LayoutReader& r, DelayShowhost& c) {
        F(r, "waitTime", c.WaitTime);
        L(r, "obj", c.obj);
    });
    Register<ShowWaitTime>("ShowWaitTime",
                           [](LayoutReader& r, ShowWaitTime& c) { F(r, "waitTime", c.WaitTime); });
    Register<HideWaitTime>("HideWaitTime",
                           [](LayoutReader& r, HideWaitTime& c) { F(r, "waitTime", c.WaitTime); });
    Register<FollowTarget>("FollowTarget",
                           [](LayoutReader& r, FollowTarget& c) { L(r, "target", c.Target); });
    Register<GlodFlyHost>("GlodFlyHost", [](LayoutReader& r, GlodFlyHost& c) {
        F(r, "speed", c.speed);
        F(r, "stateTime", c.stateTime);
        V(r, "end", c.End2pos);
    });
    Register<UIBlinkHost>("UIBlinkHost", [](LayoutReader& r, UIBlinkHost& c) {
        // Each path in the list becomes one more entry of objList, in the order written. Without
        // the key nothing is added.
        if (auto list = r.Strings("objects"))
            for (auto& p : *list) c.objList.emplace_back(p);
        F(r, "changeTime", c.changeTime);
    });
    Register<UIShakeHost>("UIShakeHost", [](LayoutReader& r, UIShakeHost& c) {
        I(r, "shakex", c.shakex);
        I(r, "shakey", c.shakey);
    });
    Register<UIButtonPosition>("UIButtonPosition", [](LayoutReader& r, UIButtonPosition& c) {
        // The target is a link made from a path, while hover and pressed are plain vectors that
        // keep their defaults when left out.
        L(r, "target", c.tweenTarget);
        V(r, "hover", c.hover);
        V(r, "pressed", c.pressed);
        F(r, "duration", c.duration);
        B(r, "hoverMoves", c.bhover);
    });
    Register<UICurrencyCollect>("UICurrencyCollect", [](LayoutReader& r, UICurrencyCollect& c) {
        I(r, "maxIcon", c.maxIcon);
        I(r, "minIcon", c.minIcon);
        F(r, "range", c.range);
        F(r, "timeToBoom", c.timeToBoom);
        F(r, "timeToStop", c.timeToStop);
        F(r, "timeToCollect", c.timeToCollect);
        L(r, "coin", c.coinTemplate);
    });
    RegisterPlain<RandomFaceHost>("RandomFaceHost");
    Register<NormallSpriteAni>("NormallSpriteAni", [](LayoutReader& r, NormallSpriteAni& c) {
        I(r, "first", c.SpriteAniMin);
        I(r, "last", c.SpriteAniMax);
        F(r, "frameTime", c.SpriteAniTime);
        I(r, "loopType", c.looptype);
        B(r, "auto", c.bEffAuto);
        B(r, "move", c.bmove);
        F(r, "moveSpeed", c.movespeed);
    });
    Register<UIFixSceneSprite>("UIFixSceneSprite", [](LayoutReader& r, UIFixSceneSprite& c) {
        // The matched name is turned into a number and cast straight to ScalcType, so the order of
        // this list must agree with the enumerators. In order the names mean: scale in proportion
        // by height, scale in proportion by width, stretch height only, stretch to full screen,
        // stretch width only. The strings are matched against layout data, so translating them
        // here would break those layouts.
        if (auto k = r.Enum(
                "kind", {"等比例放大按照高度", "等比例放大按照宽度", "只高度拉伸", "全屏拉伸", "只宽度拉伸"}))
            c.m_scalcType = static_cast<UIFixSceneSprite::ScalcType>(*k);
    });
    Register<LineRender_Circle>("LineRender_Circle", [](LayoutReader& r, LineRender_Circle& c) {
        I(r, "points", c.pointNum);
        F(r, "radius", c.radius);
    });
    Register<UnitHost>("UnitHost", [](LayoutReader& r, UnitHost& c) { I(r, "owner", c.OwnerUID); });
    RegisterPlain<BattleGoldFlyManager>("BattleGoldFlyManager");
    // Effects.
    Register<DralmUIBlurHelper>("DralmUIBlurHelper", [](LayoutReader& r, DralmUIBlurHelper& c) {
        I(r, "width", c.width);
        I(r, "height", c.height);
        I(r, "blurTimes", c.blurTimes);
        if (auto p = r.String("ownerCamera")) c.OwnerCamera.SetPath(*p);
        B(r, "allCameras", c.UseAllCamerasCapture);
    });
    RegisterPlain<MeshOverlay>("MeshOverlay");
    RegisterPlain<ChangeMatColor>("ChangeMatColor");
    Register<MapSetting>("MapSetting", [](LayoutReader& r, MapSetting& c) {
        // The fog colour and density are read whether or not fog is on, so a layout can carry them
        // with the flag off.
        B(r, "fog", c.Fog);
        if (auto col = r.ColorValue("fogColor")) c.FogColor = *col;
        F(r, "fogDensity", c.FogDensity);
        if (auto col = r.ColorValue("ambient")) c.AmbientLight = *col;
    });
    // These two types live in the render namespace, but layouts name them without it.
    Register<render::SortingGroup>(
        "SortingGroup", [](LayoutReader& r, render::SortingGroup& c) { I(r, "order", c.sortingOrder); });
    Register<render::MeshFilter>("MeshFilter",
                                 [](LayoutReader& r, render::MeshFilter& c) { S(r, "mesh", c.mesh); });
}

}  // namespace

void RegisterGameUIComponentTypes() {
    static std::once_flag once;
    // Later calls return without registering again. A call made from another thread during the
    // first one waits until RegisterAll has finished.
    std::call_once(once, RegisterAll);
}
