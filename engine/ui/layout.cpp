/*
 * Turns a JSON layout into a tree of game objects with their components, refusing fields that no
 * reader asked for. LoadLayoutFile parses the text and hands it to LoadLayout, which checks the
 * format version, records sprite sizes and calls ReadObject; that recurses through the children
 * and makes components through factories kept in a registry by type name. LayoutReader wraps one
 * JSON object and notes which fields were read, so its Finish must come after the last read.
 * Problems these checks find leave as a LayoutError carrying the file and the path of the field.
 */
#include "engine/ui/layout.h"

#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/controls.h"
#include "engine/ui/grid.h"
#include "engine/ui/head_text.h"
#include "engine/ui/label.h"
#include "engine/ui/root.h"
#include "engine/ui/sprite.h"
#include "engine/ui/tween.h"

namespace eng::ui {

using nlohmann::json;

// The message joins the parts with colons, as in "menu.json: Root/Title.fontSize: goes from 1 to
// 400". With an empty field, as for a file that cannot be opened, the middle part and its colon
// are dropped. File and field are also kept apart from the message.
LayoutError::LayoutError(const std::string& file, const std::string& field, const std::string& problem)
    : std::runtime_error(file + ": " + (field.empty() ? std::string() : field + ": ") + problem),
      file_(file),
      field_(field) {}

// --- reader ---------------------------------------------------------------------------

LayoutReader::LayoutReader(const json& j, std::string file, std::string path)
    : j_(j), file_(std::move(file)), path_(std::move(path)) {
    // Refused here so that the lookups by key in Has, Raw and Finish can count on an object.
    if (!j_.is_object()) throw LayoutError(file_, path_, "expected an object");
}

// Asking does not mark the field as read. A caller that finds a field with Has must still fetch it
// through Raw or a typed getter, or Finish will report it as unknown.
bool LayoutReader::Has(const std::string& key) const {
    return j_.contains(key);
}

// Every typed getter fetches its value through here, which is how Finish learns what was used. The
// key must exist: at() throws the JSON library's own exception otherwise, not a LayoutError, so
// callers check Has first.
const json& LayoutReader::Raw(const std::string& key) {
    read_.insert(key);
    return j_.at(key);
}

// Builds the full field path: path "Root/Title" and key "pos" give "Root/Title.pos". At the top of
// the file the path is empty and the key stands alone; with an empty key the object itself is
// named. It always throws, and the getters rely on that: the code after a failed check assumes the
// value is good.
void LayoutReader::Fail(const std::string& key, const std::string& problem) const {
    std::string field = key.empty() ? path_ : (path_.empty() ? key : path_ + "." + key);
    throw LayoutError(file_, field, problem);
}

// The getters share one contract: an absent field gives nullopt, so the caller keeps its default,
// while a present field of the wrong kind fails. An explicit null counts as present and is
// therefore an error, not a way to ask for the default.
std::optional<double> LayoutReader::Number(const std::string& key) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (!v.is_number()) Fail(key, "expected a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) Fail(key, "expected a finite number");
    return d;
}

std::optional<int> LayoutReader::Int(const std::string& key) {
    auto d = Number(key);
    if (!d) return std::nullopt;
    // Reading through Number lets 3.0 pass as 3 while 3.5 is refused. The bound of 1e9 keeps the
    // cast below within the range of a 32-bit int.
    if (*d != std::floor(*d) || std::fabs(*d) > 1e9) Fail(key, "expected a whole number");
    return static_cast<int>(*d);
}

std::optional<bool> LayoutReader::Bool(const std::string& key) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (!v.is_boolean()) Fail(key, "expected true or false");
    return v.get<bool>();
}

std::optional<std::string> LayoutReader::String(const std::string& key) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (!v.is_string()) Fail(key, "expected a text");
    return v.get<std::string>();
}

// With two elements z keeps defZ, so a caller can choose what a missing z means: ReadScale passes
// 1, which makes [2, 3] into (2, 3, 1) instead of flattening the object.
std::optional<Vector3> LayoutReader::Vec3(const std::string& key, float defZ) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(key, "expected [x, y] or [x, y, z]");
    float c[3] = {0, 0, defZ};
    for (size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) Fail(key, "expected numbers");
        c[i] = v[i].get<float>();
        // Tested after the conversion to float, because a number such as 1e39 is finite as a
        // double but beyond a float's range.
        if (!std::isfinite(c[i])) Fail(key, "expected finite numbers");
    }
    return Vector3{c[0], c[1], c[2]};
}

std::optional<Vector2> LayoutReader::Vec2(const std::string& key) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(key, "expected [x, y]");
    Vector2 r{v[0].get<float>(), v[1].get<float>()};
    if (!std::isfinite(r.x) || !std::isfinite(r.y)) Fail(key, "expected finite numbers");
    return r;
}

// Accepts hexadecimal text, with or without the '#', or an array of three or four numbers. Alpha
// is 1 when it is left out of either form.
std::optional<Color> LayoutReader::ColorValue(const std::string& key) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() != 6 && s.size() != 8) Fail(key, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        float c[4] = {0, 0, 0, 1};
        // Takes two digits per component, the high one first. For "#FF8000", "FF" is 15 * 16 + 15
        // = 255 and gives 1, "80" is 8 * 16 + 0 = 128 and gives about 0.502, and "00" gives 0.
        for (size_t i = 0; i < s.size(); i += 2) {
            int val = 0;
            for (int k = 0; k < 2; ++k) {
                char ch = s[i + static_cast<size_t>(k)];
                int d = (ch >= '0' && ch <= '9')   ? ch - '0'
                        : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                        : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                                   : -1;
                if (d < 0) Fail(key, "expected hexadecimal digits");
                val = val * 16 + d;
            }
            c[i / 2] = static_cast<float>(val) / 255.f;
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number()) Fail(key, "expected numbers from 0 to 1");
            c[i] = v[i].get<float>();
            // Written as a negated range test so that NaN, which fails every comparison, is
            // refused too.
            if (!(c[i] >= 0 && c[i] <= 1)) Fail(key, "colour components go from 0 to 1");
        }
        return Color{c[0], c[1], c[2], c[3]};
    }
    Fail(key, "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
}

// Returns the position of the matching name, counted from 0, and callers cast that straight to an
// enum. The names must therefore stand in the order of the enum's values: in the label's alignment
// list "Center" is at 2, which is Alignment::Center. Matching is exact, including case.
std::optional<int> LayoutReader::Enum(const std::string& key, std::initializer_list<const char*> names) {
    auto s = String(key);
    if (!s) return std::nullopt;
    int i = 0;
    std::string all;
    for (const char* n : names) {
        if (*s == n) return i;
        // Collects the names passed over so far; when none matches, the list is complete and goes
        // into the error.
        all += (i ? ", " : "") + std::string(n);
        ++i;
    }
    Fail(key, "\"" + *s + "\" is not one of " + all);
}

std::optional<std::vector<std::string>> LayoutReader::Strings(const std::string& key) {
    if (!Has(key)) return std::nullopt;
    const json& v = Raw(key);
    if (!v.is_array()) Fail(key, "expected a list of texts");
    std::vector<std::string> out;
    for (auto& e : v) {
        if (!e.is_string()) Fail(key, "expected a list of texts");
        out.push_back(e.get<std::string>());
    }
    return out;
}

// The child starts with its own empty set of read fields, so Finish on the parent says nothing
// about fields inside the child, and the child needs a Finish of its own. It refers into the same
// JSON, which must outlive it.
LayoutReader LayoutReader::Child(const std::string& key) {
    const json& v = Raw(key);
    if (!v.is_object()) Fail(key, "expected an object");
    return LayoutReader(v, file_, path_ + "." + key);
}

// Catches misspelt fields: "fontsize" is never asked for by the label's reader, so it ends up here
// instead of being silently ignored. Calling this before the last read would refuse valid fields.
void LayoutReader::Finish() const {
    for (auto& [k, v] : j_.items())
        if (!read_.count(k)) Fail(k, "unknown field");
}

// --- registry --------------------------------------------------------------------------

namespace {
// A static inside a function is built on first use, so a type can be registered even while other
// globals are still being initialised.
std::map<std::string, ComponentFactory>& Registry() {
    static std::map<std::string, ComponentFactory> r;
    return r;
}
// Shared by LoadLayout and IsComponentTypeRegistered, so the toolkit's types are registered once
// through whichever runs first.
std::once_flag gToolkitTypes;
}  // namespace

// A later registration under the same name replaces the earlier one. A type meant to take over a
// toolkit name must be registered after the toolkit's own, or theirs will overwrite it. This must
// not go through gToolkitTypes itself: it runs inside that call_once, and entering the same flag
// again could deadlock.
void RegisterComponentType(const std::string& type, ComponentFactory f) {
    Registry()[type] = std::move(f);
}
bool IsComponentTypeRegistered(const std::string& type) {
    std::call_once(gToolkitTypes, [] { RegisterToolkitComponentTypes(); });
    return Registry().count(type) > 0;
}

// --- toolkit component types --------------------------------------------------------------

namespace {

// Used for widgets and grids alike. The position in this list is cast to Pivot, so the order must
// follow that enum.
constexpr std::initializer_list<const char*> kPivots = {
    "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom", "BottomRight"};

void ReadWidget(LayoutReader& r, UIWidget& w) {
    // "size" comes first so that a separate "width" or "height" is applied on top of it. It may
    // hold fractions, rounded to the nearest whole with halves away from zero (10.5 becomes 11),
    // while "width" and "height" must be whole.
    if (auto s = r.Vec2("size"))
        w.SetDimensions(static_cast<int>(std::lround(s->x)), static_cast<int>(std::lround(s->y)));
    if (auto v = r.Int("width")) w.SetWidth(*v);
    if (auto v = r.Int("height")) w.SetHeight(*v);
    w.depth = r.Int("depth", w.depth);
    if (auto c = r.ColorValue("color")) w.color = *c;
    // Read after "color" so that it wins over the alpha given there: "#FF000080" together with an
    // alpha of 1 ends up opaque.
    if (auto a = r.Number("alpha")) {
        if (*a < 0 || *a > 1) r.Fail("alpha", "goes from 0 to 1");
        w.color.a = static_cast<float>(*a);
    }
    if (auto p = r.Enum("pivot", kPivots)) w.pivot = static_cast<Pivot>(*p);
}

// Handles what sprites and textures share. As with the other enum fields, the name lists must keep
// the order of the enums they are cast to.
void ReadBasicSprite(LayoutReader& r, UIBasicSprite& s) {
    if (auto t = r.Enum("spriteType", {"Simple", "Sliced", "Tiled", "Filled", "Advanced"}))
        s.type = static_cast<UIBasicSprite::Type>(*t);
    if (auto d = r.Enum("fillDirection", {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"}))
        s.fillDirection = static_cast<UIBasicSprite::FillDirection>(*d);
    if (auto f = r.Number("fillAmount")) {
        if (*f < 0 || *f > 1) r.Fail("fillAmount", "goes from 0 to 1");
        s.fillAmount = static_cast<float>(*f);
    }
    s.invert = r.Bool("invert", s.invert);
    if (auto f = r.Enum("flip", {"Nothing", "Horizontally", "Vertically", "Both"}))
        s.flip = static_cast<UIBasicSprite::Flip>(*f);
}

// Reads the fields common to the tweens; the end values "from" and "to" differ in type and are
// left to each tween's own reader.
void ReadTweener(LayoutReader& r, UITweener& t) {
    if (auto d = r.Number("duration")) {
        if (*d < 0) r.Fail("duration", "must not be negative");
        t.duration = static_cast<float>(*d);
    }
    if (auto d = r.Number("delay")) {
        if (*d < 0) r.Fail("delay", "must not be negative");
        t.delay = static_cast<float>(*d);
    }
    if (auto m = r.Enum("method", {"Linear", "EaseIn", "EaseOut", "EaseInOut", "BounceIn", "BounceOut"}))
        t.method = static_cast<UITweener::Method>(*m);
    if (auto s = r.Enum("style", {"Once", "Loop", "PingPong"})) t.style = static_cast<UITweener::Style>(*s);
    t.tweenGroup = r.Int("group", t.tweenGroup);
    t.ignoreTimeScale = r.Bool("ignoreTimeScale", t.ignoreTimeScale);
    if (r.Has("curve")) {
        const json& c = r.Raw("curve");
        if (!c.is_array() || c.size() < 2) r.Fail("curve", "expected at least two [time, value] keys");
        std::vector<std::pair<float, float>> keys;
        for (auto& k : c) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
                r.Fail("curve", "expected [time, value] keys");
            float time = k[0].get<float>(), value = k[1].get<float>();
            if (!std::isfinite(time) || !std::isfinite(value)) r.Fail("curve", "expected finite numbers");
            // Equal times are allowed, which lets a curve jump: keys at 0, 0.5, 0.5 and 1 pass,
            // while 0.5 followed by 0.4 fails.
            if (!keys.empty() && time < keys.back().first) r.Fail("curve", "key times must not go down");
            keys.emplace_back(time, value);
        }
        // Assigned after the whole list has passed, replacing the tween's default curve rather
        // than adding to it.
        t.animationCurve = std::move(keys);
    }
}

// Takes a single number as a uniform scale, so 2 means (2, 2, 2), or an array whose missing z is
// 1. The dereferences below are valid because Has has already confirmed the field, and a value of
// the wrong kind throws before it returns.
Vector3 ReadScale(LayoutReader& r, const std::string& key, Vector3 def) {
    if (!r.Has(key)) return def;
    if (r.Raw(key).is_number()) {
        float s = static_cast<float>(*r.Number(key));
        return {s, s, s};
    }
    return *r.Vec3(key, 1);
}

// Wraps a typed reader as a factory. The component is built with its class defaults and the reader
// overrides what the layout gives. It runs before ReadObject attaches the component, so a reader
// cannot count on an owning game object. The factory leaves Finish to ReadObject.
template <class T>
void Register(const char* name, std::function<void(LayoutReader&, T&)> read) {
    RegisterComponentType(name, [read](LayoutReader& r) -> std::shared_ptr<Component> {
        auto c = std::make_shared<T>();
        read(r, *c);
        return c;
    });
}

// What draws pictures: widgets, panels, sprites, textures, frame animations.
void RegisterPictureTypes() {
    Register<UIWidget>("UIWidget", [](LayoutReader& r, UIWidget& w) { ReadWidget(r, w); });
    Register<UIPanel>("UIPanel", [](LayoutReader& r, UIPanel& p) {
        p.depth = r.Int("depth", p.depth);
        if (auto a = r.Number("alpha")) {
            if (*a < 0 || *a > 1) r.Fail("alpha", "goes from 0 to 1");
            p.panelAlpha = static_cast<float>(*a);
        }
        if (auto c = r.Enum("clipping", {"None", "SoftClip", "ConstrainButDontClip"}))
            p.clipping = static_cast<Clipping>(*c);
        // The four numbers are the centre and then the size, not two corners: [0, 0, 200, 100]
        // spans -100 to 100 across and -50 to 50 up and down, before any clipOffset.
        if (r.Has("clipRegion")) {
            const json& v = r.Raw("clipRegion");
            if (!v.is_array() || v.size() != 4)
                r.Fail("clipRegion", "expected [centreX, centreY, width, height]");
            for (auto& e : v)
                if (!e.is_number()) r.Fail("clipRegion", "expected numbers");
            p.clipCenter = {v[0].get<float>(), v[1].get<float>()};
            p.clipSize = {v[2].get<float>(), v[3].get<float>()};
            if (p.clipSize.x < 0 || p.clipSize.y < 0) r.Fail("clipRegion", "sizes must not be negative");
        }
        if (auto o = r.Vec2("clipOffset")) p.clipOffset = *o;
    });
    Register<UISprite>("UISprite", [](LayoutReader& r, UISprite& s) {
        ReadWidget(r, s);
        ReadBasicSprite(r, s);
        s.atlas = r.String("atlas", "");
        s.SetSpriteName(r.String("sprite", ""));
        // Comes last because the atlas and sprite name must be set before the widget can take the
        // picture's size; it also runs after any size read by ReadWidget.
        if (r.Bool("pixelPerfect", false)) s.MakePixelPerfect();
    });
    Register<UITexture>("UITexture", [](LayoutReader& r, UITexture& t) {
        ReadWidget(r, t);
        ReadBasicSprite(r, t);
        if (auto name = r.String("texture"); name && !name->empty()) {
            // The texture takes the widget's size unless "textureSize" is given, so ReadWidget has
            // to run first. "textureSize" is read only along with a non-empty "texture"; without
            // one it stays unread and Finish refuses it.
            int w = t.width(), h = t.height();
            if (auto px = r.Vec2("textureSize")) {
                w = static_cast<int>(px->x);
                h = static_cast<int>(px->y);
            }
            t.SetMainTexture(std::make_shared<Texture2D>(*name, w, h));
        }
    });
    Register<UISpriteAnimation>("UISpriteAnimation", [](LayoutReader& r, UISpriteAnimation& a) {
        if (auto f = r.Int("fps")) {
            if (*f < 0) r.Fail("fps", "must not be negative");
            a.framesPerSecond = *f;
        }
        if (auto f = r.Strings("frames")) a.frames = *f;
        a.namePrefix = r.String("prefix", "");
        if (auto n = r.Int("frameCount")) {
            if (*n < 0 || *n > 10000) r.Fail("frameCount", "goes from 0 to 10000");
            a.frameCount = *n;
        }
        a.loop = r.Bool("loop", a.loop);
        a.snap = r.Bool("snap", a.snap);
    });
}

// What draws text: labels, floating text, the typewriter.
void RegisterTextTypes() {
    Register<UILabel>("UILabel", [](LayoutReader& r, UILabel& l) {
        ReadWidget(r, l);
        l.SetText(r.String("text", ""));
        if (auto s = r.Int("fontSize")) {
            if (*s < 1 || *s > 400) r.Fail("fontSize", "goes from 1 to 400");
            l.fontSize = *s;
        }
        l.bold = r.Bool("bold", l.bold);
        if (auto o = r.Enum("overflow", {"ShrinkContent", "ClampContent", "ResizeFreely", "ResizeHeight"}))
            l.overflow = static_cast<UILabel::Overflow>(*o);
        if (auto a = r.Enum("alignment", {"Automatic", "Left", "Center", "Right"}))
            l.alignment = static_cast<UILabel::Alignment>(*a);
        l.spacingY = r.Int("spacingY", l.spacingY);
        if (auto m = r.Int("maxLines")) {
            if (*m < 0) r.Fail("maxLines", "must not be negative");
            l.maxLineCount = *m;
        }
        l.supportEncoding = r.Bool("encoding", l.supportEncoding);
        if (auto e = r.Enum("effect", {"None", "Shadow", "Outline"}))
            l.effectStyle = static_cast<UILabel::Effect>(*e);
        if (auto c = r.ColorValue("effectColor")) l.effectColor = *c;
        if (auto d = r.Vec2("effectDistance")) l.effectDistance = *d;
        // In these two modes the text decides the widget's size, so the label is laid out once
        // here to have that size as soon as it is loaded. It must stay last: the result depends on
        // the text, font size, spacing and line limit read above.
        if (l.overflow == UILabel::Overflow::ResizeFreely || l.overflow == UILabel::Overflow::ResizeHeight)
            l.ProcessText();
    });
    Register<UIHeadText>("UIHeadText", [](LayoutReader& r, UIHeadText& h) {
        if (auto s = r.Int("fontSize")) {
            if (*s < 1 || *s > 400) r.Fail("fontSize", "goes from 1 to 400");
            h.fontSize = *s;
        }
        h.depth = r.Int("depth", h.depth);
        h.riseDistance = static_cast<float>(r.Number("riseDistance", h.riseDistance));
        h.riseTime = static_cast<float>(r.Number("riseTime", h.riseTime));
        h.fadeTime = static_cast<float>(r.Number("fadeTime", h.fadeTime));
        h.criticalScale = static_cast<float>(r.Number("criticalScale", h.criticalScale));
        if (r.Has("palette")) {
            const json& p = r.Raw("palette");
            if (!p.is_array()) r.Fail("palette", "expected a list of colours");
            std::vector<Color> colors;
            for (size_t i = 0; i < p.size(); ++i) {
                // The reader keeps a reference: the wrapper must outlive it.
                const json wrapped{{"c", p[i]}};
                LayoutReader one(wrapped, r.file(), r.path() + ".palette[" + std::to_string(i) + "]");
                colors.push_back(*one.ColorValue("c"));
            }
            h.palette = std::move(colors);
        }
    });
    Register<TypewriterEffect>("TypewriterEffect", [](LayoutReader& r, TypewriterEffect& t) {
        if (auto c = r.Int("charsPerSecond")) {
            if (*c < 0) r.Fail("charsPerSecond", "must not be negative");
            t.charsPerSecond = *c;
        }
        t.delayOnPeriod = static_cast<float>(r.Number("delayOnPeriod", t.delayOnPeriod));
        t.delayOnNewLine = static_cast<float>(r.Number("delayOnNewLine", t.delayOnNewLine));
    });
}

// What takes input: colliders, buttons, listeners, drag items, sliders, text input.
void RegisterInputTypes() {
    Register<BoxCollider>("BoxCollider", [](LayoutReader& r, BoxCollider& c) {
        if (auto s = r.Vec2("size")) {
            if (s->x < 0 || s->y < 0) r.Fail("size", "sizes must not be negative");
            c.size = *s;
        }
        if (auto v = r.Vec2("center")) c.center = *v;
    });
    Register<UIButton>("UIButton", [](LayoutReader& r, UIButton& b) {
        b.dataId = r.Int("dataId", b.dataId);
        b.clickSound = r.String("clickSound", "");
        // This is the button's own state, apart from the "enabled" field that ReadObject reads for
        // any component.
        b.SetIsEnabled(r.Bool("isEnabled", true));
        if (auto p = r.String("tweenTarget")) b.tweenTarget.SetPath(*p);
        if (auto c = r.ColorValue("hoverTint")) b.hoverTint = *c;
        if (auto c = r.ColorValue("pressedTint")) b.pressedTint = *c;
        if (auto c = r.ColorValue("disabledTint")) b.disabledTint = *c;
    });
    // This type and the next have no fields of their own. They are registered so that layouts can
    // name them, and Finish then refuses anything beside "type" and "enabled".
    Register<UIEventListener>("UIEventListener", [](LayoutReader&, UIEventListener&) {});
    Register<UIDragDropItem>("UIDragDropItem", [](LayoutReader&, UIDragDropItem&) {});
    Register<UISlider>("UISlider", [](LayoutReader& r, UISlider& s) {
        if (auto v = r.Number("value")) {
            if (*v < 0 || *v > 1) r.Fail("value", "goes from 0 to 1");
            s.SetValue(static_cast<float>(*v));
        }
        if (auto n = r.Int("steps")) {
            if (*n < 0) r.Fail("steps", "must not be negative");
            s.numberOfSteps = *n;
        }
        if (auto d = r.Enum("direction", {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}))
            s.direction = static_cast<UISlider::Direction>(*d);
        if (auto p = r.String("foreground")) s.foregroundWidget.SetPath(*p);
        if (auto p = r.String("thumb")) s.thumb.SetPath(*p);
        s.interactive = r.Bool("interactive", s.interactive);
    });
    Register<UIInput>("UIInput", [](LayoutReader& r, UIInput& in) {
        if (auto p = r.String("label")) in.label.SetPath(*p);
        in.defaultText = r.String("defaultText", "");
        if (auto n = r.Int("characterLimit")) {
            if (*n < 0) r.Fail("characterLimit", "must not be negative");
            in.characterLimit = *n;
        }
        // Set last, so the label path, default text and character limit are in place when SetValue
        // runs.
        in.SetValue(r.String("value", ""));
    });
}

// What places children: grids, scroll views and the root.
void RegisterArrangementTypes() {
    Register<UIGrid>("UIGrid", [](LayoutReader& r, UIGrid& g) {
        if (auto a = r.Enum("arrangement", {"Horizontal", "Vertical"}))
            g.arrangement = static_cast<UIGrid::Arrangement>(*a);
        g.cellWidth = static_cast<float>(r.Number("cellWidth", g.cellWidth));
        g.cellHeight = static_cast<float>(r.Number("cellHeight", g.cellHeight));
        if (auto m = r.Int("maxPerLine")) {
            if (*m < 0) r.Fail("maxPerLine", "must not be negative");
            g.maxPerLine = *m;
        }
        g.hideInactive = r.Bool("hideInactive", g.hideInactive);
        if (auto p = r.Enum("pivot", kPivots)) g.pivot = static_cast<Pivot>(*p);
    });
    Register<UIScrollView>("UIScrollView", [](LayoutReader& r, UIScrollView& s) {
        if (auto m = r.Enum("movement", {"Horizontal", "Vertical", "Unrestricted"}))
            s.movement = static_cast<UIScrollView::Movement>(*m);
        s.restrictWithinPanel = r.Bool("restrictWithinPanel", s.restrictWithinPanel);
    });
    Register<UIRoot>("UIRoot", [](LayoutReader& r, UIRoot& u) {
        // The height cannot be changed from a layout: the field may be left out or must equal
        // kDesignHeight. The message spells the number out, so it has to change together with the
        // constant.
        if (auto h = r.Int("manualHeight"); h && *h != UIRoot::kDesignHeight)
            r.Fail("manualHeight", "the design height is fixed at 1334");
    });
}

// The tweens.
void RegisterTweenTypes() {
    Register<TweenAlpha>("TweenAlpha", [](LayoutReader& r, TweenAlpha& t) {
        ReadTweener(r, t);
        t.from = static_cast<float>(r.Number("from", t.from));
        t.to = static_cast<float>(r.Number("to", t.to));
    });
    Register<TweenPosition>("TweenPosition", [](LayoutReader& r, TweenPosition& t) {
        ReadTweener(r, t);
        if (auto v = r.Vec3("from")) t.from = *v;
        if (auto v = r.Vec3("to")) t.to = *v;
        t.worldSpace = r.Bool("worldSpace", t.worldSpace);
    });
    Register<TweenScale>("TweenScale", [](LayoutReader& r, TweenScale& t) {
        ReadTweener(r, t);
        // The current value is passed as the default, so a missing field leaves it unchanged. A
        // single number works here too, as in an object's "scale".
        t.from = ReadScale(r, "from", t.from);
        t.to = ReadScale(r, "to", t.to);
    });
    Register<TweenRotation>("TweenRotation", [](LayoutReader& r, TweenRotation& t) {
        ReadTweener(r, t);
        if (auto v = r.Vec3("from")) t.from = *v;
        if (auto v = r.Vec3("to")) t.to = *v;
    });
    Register<TweenColor>("TweenColor", [](LayoutReader& r, TweenColor& t) {
        ReadTweener(r, t);
        if (auto c = r.ColorValue("from")) t.from = *c;
        if (auto c = r.ColorValue("to")) t.to = *c;
    });
    Register<TweenWidth>("TweenWidth", [](LayoutReader& r, TweenWidth& t) {
        ReadTweener(r, t);
        // Widths and heights tween between whole units, so a fractional end value is refused
        // rather than rounded.
        t.from = r.Int("from", t.from);
        t.to = r.Int("to", t.to);
    });
    Register<TweenHeight>("TweenHeight", [](LayoutReader& r, TweenHeight& t) {
        ReadTweener(r, t);
        t.from = r.Int("from", t.from);
        t.to = r.Int("to", t.to);
    });
}

}  // namespace

// Calling this directly again would put the toolkit's factories back over any replacements
// registered since; the loaders go through gToolkitTypes to avoid that.
void RegisterToolkitComponentTypes() {
    RegisterPictureTypes();
    RegisterTextTypes();
    RegisterInputTypes();
    RegisterArrangementTypes();
    RegisterTweenTypes();
}

// --- objects ---------------------------------------------------------------------------

namespace {

// Fills in an object its caller has already created and named, then does the same for its
// children. "where" is the path used in errors: names joined by '/', then the field, as in
// "Root/Panel.components[0].type".
void ReadObject(const json& j, const std::string& file, const std::string& where, GameObject* go, int depth) {
    // Bounds the recursion so that a deeply nested file gives an error instead of exhausting the
    // stack. The root is at depth 0 and depth 64 still passes.
    if (depth > 64) throw LayoutError(file, where, "objects nest more than 64 deep");
    LayoutReader r(j, file, where);
    // Fetched for its side effect: it marks "name" as read, without which Finish below would
    // refuse it.
    r.Raw("name");  // read by the caller
    // Set before components are added, so an object marked inactive is already inactive when
    // AddComponent runs.
    go->SetActive(r.Bool("active", true));
    Transform* t = go->transform();
    if (auto p = r.Vec3("pos")) t->localPosition = *p;
    if (r.Has("rot")) {
        // A plain number is a turn about z, the usual case in a flat interface: 90 means (0, 0,
        // 90). An array sets the angles separately.
        if (r.Raw("rot").is_number())
            t->localEulerAngles = {0, 0, static_cast<float>(*r.Number("rot"))};
        else
            t->localEulerAngles = *r.Vec3("rot");
    }
    t->localScale = ReadScale(r, "scale", Vector3::one());
    go->layer = r.Int("layer", 0);
    go->tag = r.String("tag", "");
    if (r.Has("components")) {
        const json& list = r.Raw("components");
        if (!list.is_array()) r.Fail("components", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = where + ".components[" + std::to_string(i) + "]";
            LayoutReader cr(list[i], file, at);
            auto type = cr.String("type");
            if (!type) cr.Fail("type", "missing");
            // Must come before the lookup below: operator[] on an unknown name would insert an
            // empty factory, and calling it would throw std::bad_function_call instead of a
            // LayoutError.
            if (!IsComponentTypeRegistered(*type))
                cr.Fail("type", "unknown component type \"" + *type + "\"");
            // "type" and "enabled" are read here and the rest by the factory through the same
            // reader, so the one Finish below covers both. It runs before AddComponent, so a
            // component with an unknown field is not attached.
            bool enabled = cr.Bool("enabled", true);
            std::shared_ptr<Component> c = Registry()[*type](cr);
            // A factory registered from elsewhere may return null; the ones made by Register do
            // not.
            if (!c) cr.Fail("type", "the component could not be made");
            cr.Finish();
            go->AddComponent(c);
            c->SetEnabled(enabled);
        }
    }
    if (r.Has("children")) {
        const json& list = r.Raw("children");
        if (!list.is_array()) r.Fail("children", "expected a list");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& cj = list[i];
            std::string at = where + ".children[" + std::to_string(i) + "]";
            if (!cj.is_object()) throw LayoutError(file, at, "expected an object");
            // Checked before the recursion because the child is created with its name, ahead of
            // any reader for its fields.
            if (!cj.contains("name") || !cj["name"].is_string() || cj["name"].get<std::string>().empty())
                throw LayoutError(file, at + ".name", "every object needs a name");
            std::string name = cj["name"].get<std::string>();
            // '/' separates names in object paths. A child called "A/B" under Root would have the
            // same path as a child B inside A, "Root/A/B".
            if (name.find('/') != std::string::npos)
                throw LayoutError(file, at + ".name", "names cannot hold '/'");
            GameObject* child = GameObject::Create(name, go);
            ReadObject(cj, file, where + "/" + name, child, depth + 1);
        }
    }
    // Comes after the children, since "components" and "children" are themselves fields that must
    // have been read.
    r.Finish();
}

}  // namespace

std::shared_ptr<GameObject> LoadLayout(const json& layout, const std::string& file) {
    std::call_once(gToolkitTypes, [] { RegisterToolkitComponentTypes(); });
    LayoutReader top(layout, file, "");
    // Checked first, so a file in another format is reported by its version rather than by
    // whichever field happens to differ.
    auto version = top.Int("layout");
    if (!version) throw LayoutError(file, "layout", "missing (the format version, 1)");
    if (*version != 1)
        throw LayoutError(file, "layout", "unknown format version " + std::to_string(*version));
    // Sizes are recorded before the root is read, so they are in place when a sprite with
    // "pixelPerfect" is built further down.
    if (top.Has("sprites")) {
        const json& atlases = top.Raw("sprites");
        if (!atlases.is_object())
            throw LayoutError(file, "sprites", "expected { atlas: { sprite: [w, h] } }");
        for (auto& [atlas, sprites] : atlases.items()) {
            if (!sprites.is_object())
                throw LayoutError(file, "sprites." + atlas, "expected { sprite: [w, h] }");
            for (auto& [name, size] : sprites.items()) {
                // Stricter than LayoutReader::Int: the number must be written as an integer, so
                // 32.0 is refused here although Int would take it. Zero is allowed, negative sizes
                // are not.
                if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
                    !size[1].is_number_integer() || size[0].get<int>() < 0 || size[1].get<int>() < 0)
                    throw LayoutError(file, "sprites." + atlas + "." + name,
                                      "expected [width, height] in whole units");
                UIAtlas::SetSpriteSize(atlas, name, size[0].get<int>(), size[1].get<int>());
            }
        }
    }
    if (!top.Has("root")) throw LayoutError(file, "root", "missing (the root object)");
    const json& root = top.Raw("root");
    if (!root.is_object()) throw LayoutError(file, "root", "expected an object");
    if (!root.contains("name") || !root["name"].is_string() || root["name"].get<std::string>().empty())
        throw LayoutError(file, "root.name", "every object needs a name");
    // Unknown top-level fields are refused here, before any object has been created.
    top.Finish();
    std::string name = root["name"].get<std::string>();
    // The tree is held by this pointer while it is filled. If ReadObject throws, the pointer is
    // released on the way out and the caller never receives a half-built tree.
    auto go = GameObject::CreateDetached(name);
    ReadObject(root, file, name, go.get(), 0);
    return go;
}

std::shared_ptr<GameObject> LoadLayoutFile(const std::string& path) {
    // Binary mode keeps the bytes as they are, so the position in a parse error matches the file
    // even where text mode would translate line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw LayoutError(path, "", "cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    json j;
    try {
        // An empty file opens without trouble and fails here, as invalid JSON. Parse errors are
        // turned into a LayoutError so that callers get the file name along with the parser's
        // message.
        j = json::parse(ss.str());
    } catch (const json::parse_error& e) {
        throw LayoutError(path, "", std::string("not valid JSON: ") + e.what());
    }
    return LoadLayout(j, path);
}

}  // namespace eng::ui
