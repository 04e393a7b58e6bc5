/*
 * Turns the active scene into a flat list of draw items, back to front. BuildDrawList first
 * gathers widgets and sliders, then makes an item for each visible one, sorts them by draw order
 * and appends the canvas items on top. Positions and sizes are resolved here, so each item carries
 * its final rectangle, colour and clip. The SceneIndex supplies the order and is fetched again if
 * creating a panel makes it stale.
 */
#include "engine/ui/draw.h"

#include <algorithm>
#include <cmath>

#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/scene_walk.h"

namespace eng::ui {

// The colour depends only on the two names, so a given sprite looks the same on every run and
// machine.
Color SpriteColor(const std::string& atlas, const std::string& sprite) {
    // FNV-1a over "atlas/sprite", then a soft colour from its bits.
    uint32_t h = 2166136261u;
    auto mix = [&](const std::string& s) {
        // The bytes are read as unsigned; a signed char would extend its sign into the hash for
        // non-ASCII names.
        for (unsigned char c : s) {
            h ^= c;
            h *= 16777619u;
        }
    };
    mix(atlas);
    // The separator keeps pairs such as "ab" with "c" and "a" with "bc" from hashing alike.
    mix("/");
    mix(sprite);
    float hue = static_cast<float>(h % 360u);
    // Each component takes different bits of the hash. Saturation stays within 0.35 to 0.54 and
    // value within 0.55 to 0.79, which rules out very dark or garish colours.
    float sat = 0.35f + static_cast<float>((h >> 9) % 20u) / 100.f;
    float val = 0.55f + static_cast<float>((h >> 17) % 25u) / 100.f;
    float c = val * sat;
    // Standard HSV to RGB conversion: c is the strongest channel and x the second, before m lifts
    // all three. At hue 90, x is half of c, so red gets x and green gets c.
    float x = c * (1 - std::fabs(std::fmod(hue / 60.f, 2.f) - 1));
    float m = val - c;
    float r = 0, g = 0, b = 0;
    if (hue < 60)
        r = c, g = x;
    else if (hue < 120)
        r = x, g = c;
    else if (hue < 180)
        g = c, b = x;
    else if (hue < 240)
        g = x, b = c;
    else if (hue < 300)
        r = x, b = c;
    else
        r = c, b = x;
    return {r + m, g + m, b + m, 1};
}

namespace {

// The alpha of c is not read; a caller has to fold it into the alpha argument, as AddText does for
// a run's own colour.
Color Tinted(Color c, Color tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, alpha * tint.a};
}

// Here f holds edges, with width and height as the right and top fractions. A rectangle at x 100,
// 200 wide, with f from 0.75 to 1 gives x 250 and width 50.
Rect Region(Rect r, Rect f) {
    return {r.x + r.width * f.x, r.y + r.height * f.y, r.width * (f.width - f.x),
            r.height * (f.height - f.y)};
}

void AddText(UILabel* l, DrawItem& item, float alpha) {
    UILabel::Layout lay = l->ProcessText();
    Rect r = l->worldRect();
    item.rect = r;
    const Transform* t = l->gameObject()->transform();
    Vector3 ws = t->lossyScale();
    // The layout is in the label's own units while its rectangle is in world units, so each layout
    // measure below is scaled. The absolute value keeps sizes positive under a mirrored scale.
    float sx = std::fabs(ws.x), sy = std::fabs(ws.y);
    item.fontSize = static_cast<float>(lay.fontSize) * sy;
    item.effect = l->effectStyle;
    item.effectColor = l->effectColor;
    item.effectColor.a *= alpha;
    item.effectDistance = {l->effectDistance.x * sx, l->effectDistance.y * sy};
    float sp = static_cast<float>(l->spacingY);
    // Spacing after the last line is taken off, so that centring sees only the text: three lines
    // of height 30 with spacing 4 make 86 before scaling.
    float blockH = lay.lines.empty() ? 0 : (static_cast<float>(lay.lines.size()) * lay.lineHeight - sp) * sy;
    Vector2 po = PivotOffset(l->pivot);
    // Vertical placement follows the pivot's row; horizontal the alignment.
    float top = r.y + r.height;
    // With y pointing up, a rectangle from 0 to 100 and a block 40 high start the text at 100 for
    // a top pivot, 70 for a middle one and 40 for a bottom one.
    if (po.y == 0.5f) top = r.y + r.height / 2 + blockH / 2;
    if (po.y == 0.f) top = r.y + blockH;
    UILabel::Alignment al = l->alignment;
    // Automatic alignment follows the pivot's column: left, right, or centre for anything between.
    if (al == UILabel::Alignment::Automatic)
        al = po.x == 0.f ? UILabel::Alignment::Left
                         : (po.x == 1.f ? UILabel::Alignment::Right : UILabel::Alignment::Center);
    for (size_t i = 0; i < lay.lines.size(); ++i) {
        const auto& line = lay.lines[i];
        float lw = line.width * sx;
        float x0 = r.x;
        if (al == UILabel::Alignment::Center) x0 = r.x + (r.width - lw) / 2;
        if (al == UILabel::Alignment::Right) x0 = r.x + r.width - lw;
        float lineTop = top - static_cast<float>(i) * lay.lineHeight * sy;
        for (const auto& p : line.pieces) {
            DrawItem::TextPiece tp;
            tp.text = p.run.text;
            // A piece's rectangle starts at its bottom edge, hence the font size taken off the
            // line's top. Its height is the font size, not the line height, so spacing stays
            // outside it.
            tp.rect = {x0 + p.x * sx, lineTop - static_cast<float>(lay.fontSize) * sy, p.width * sx,
                       static_cast<float>(lay.fontSize) * sy};
            // A run's colour replaces the label's, and its alpha multiplies the inherited one, so
            // coloured text still fades with the widget.
            Color base = p.run.color ? *p.run.color : l->color;
            float a = alpha * (p.run.color ? p.run.color->a : 1.f);
            tp.color = Tinted(base, l->stateTint, a);
            tp.underline = p.run.underline;
            tp.bold = p.run.bold || l->bold;
            tp.italic = p.run.italic;
            tp.strike = p.run.strike;
            item.pieces.push_back(std::move(tp));
        }
    }
}

}  // namespace

namespace {
// The engine's own canvas (canvas.h) lies above every widget, in tree order.
void AddCanvasItems(const detail::SceneIndex& idx, std::vector<DrawItem>& out) {
    idx.ForEach([&](GameObject* go) {
        auto* rect = go->GetComponent<CanvasRect>();
        if (!rect) return;
        float alpha = CanvasGroup::AlphaOf(go);
        if (alpha <= 0.002f) return;
        Rect r = rect->WorldRect();
        // The image is added before the text, so on an object with both the text lies over its
        // background.
        if (auto* img = go->GetComponent<CanvasImage>();
            img && img->enabled() && r.width > 0 && r.height > 0) {
            DrawItem item;
            item.kind = DrawItem::Kind::Fill;
            item.source = go;
            item.rect = r;
            item.color = {img->color.r, img->color.g, img->color.b, img->color.a * alpha};
            out.push_back(std::move(item));
        }
        if (auto* t = go->GetComponent<CanvasText>(); t && t->enabled() && !t->text.empty()) {
            DrawItem item;
            item.kind = DrawItem::Kind::Text;
            item.source = go;
            item.fontSize = static_cast<float>(t->fontSize);
            item.color = {t->color.r, t->color.g, t->color.b, t->color.a * alpha};
            Vector2 size = MeasureText(t->text, t->fontSize);
            Rect piece{r.x, r.y, size.x, r.height};
            // Text wider than its rectangle gives a negative offset here and sticks out equally on
            // both sides.
            if (t->alignment == CanvasText::Align::MiddleCenter) piece.x = r.x + (r.width - size.x) / 2;
            item.rect = r;
            item.pieces.push_back({t->text, piece, item.color});
            out.push_back(std::move(item));
        }
    });
}
}  // namespace

std::vector<DrawItem> BuildDrawList() {
    const detail::SceneIndex* index = &detail::SceneIndex::Current();
    // Gather first: giving a panel to a widget that has none changes components.
    std::vector<Ref<Component>> found;
    index->ForEach([&](GameObject* go) {
        for (auto& c : go->components()) {
            // Disabled components are left out at gathering, before any panel is created for them.
            if (c->IsDestroyed() || !c->enabled()) continue;
            if (c->As<UIWidget>() || c->As<UISlider>()) found.emplace_back(c.get());
        }
    });
    std::vector<std::pair<DrawOrder, DrawItem>> items;
    for (auto& ref : found) {
        Component* c = ref.get();
        // Creating a panel for an earlier widget may have changed the scene, so each reference is
        // checked again before use.
        if (!c) continue;
        if (auto* w = c->As<UIWidget>()) {
            if (!w->panel()) w->CreatePanel();
            // A negative position means the index does not know the panel's object. OrderOf below
            // needs it, so the current index is fetched again.
            if (w->panel() && index->Of(w->panel()->gameObject()) < 0) index = &detail::SceneIndex::Current();
            const detail::SceneIndex& idx = *index;
            float alpha = w->finalAlpha() * w->stateTint.a;
            if (alpha <= 0.002f) continue;
            DrawItem item;
            item.source = w->gameObject();
            item.clip = w->panel() ? w->panel()->worldClip() : std::nullopt;
            if (auto* l = w->As<UILabel>()) {
                item.kind = DrawItem::Kind::Text;
                item.color = Tinted(l->color, l->stateTint, alpha);
                AddText(l, item, alpha);
                // A label with no text pieces adds no item.
                if (item.pieces.empty()) continue;
            } else if (auto* s = w->As<UISprite>()) {
                if (s->spriteName().empty()) continue;
                item.kind = DrawItem::Kind::Sprite;
                item.atlas = s->atlas;
                item.name = s->spriteName();
            } else if (auto* t = w->As<UITexture>()) {
                if (!t->mainTexture()) continue;
                item.kind = DrawItem::Kind::Texture;
                item.name = t->mainTextureName();
                if (auto* tex = dynamic_cast<const Texture2D*>(t->mainTexture().get()))
                    item.file = tex->file();
            } else {
                continue;  // a bare widget draws nothing
            }
            if (auto* b = w->As<UIBasicSprite>()) {
                // The draw region cuts the rectangle, which is how a slider shows its value on an
                // unfilled widget. At value 0 the rectangle is empty and the item is skipped
                // below.
                item.rect = Region(w->worldRect(), w->drawRegion);
                item.color = Tinted(w->color, w->stateTint, alpha);
                item.type = b->type;
                item.fillDirection = b->fillDirection;
                // Types other than Filled get 1, so that a leftover fillAmount of 0 cannot make
                // the check below drop them.
                item.fillAmount =
                    b->type == UIBasicSprite::Type::Filled ? std::clamp(b->fillAmount, 0.f, 1.f) : 1.f;
                item.invert = b->invert;
                if (item.rect.width <= 0 || item.rect.height <= 0 || item.fillAmount <= 0) continue;
            }
            items.emplace_back(detail::OrderOf(w, idx), std::move(item));
        } else if (auto* sl = c->As<UISlider>()) {
            // A slider without a foreground draws itself as a bar over its widget.
            if (!sl->foregroundWidget.empty()) continue;
            // The bar borrows rectangle, colour, alpha and clip from the object's widget, so
            // without one there is nothing to draw.
            UIWidget* w = WidgetOf(sl->gameObject());
            if (!w) continue;
            float alpha = w->finalAlpha();
            if (alpha <= 0.002f) continue;
            DrawItem item;
            item.kind = DrawItem::Kind::Bar;
            item.source = sl->gameObject();
            item.rect = w->worldRect();
            item.color = {w->color.r, w->color.g, w->color.b, alpha};
            item.value = sl->value();
            item.clip = w->panel() ? w->panel()->worldClip() : std::nullopt;
            const detail::SceneIndex& idx = *index;
            // Same place as its widget; the stable sort keeps it after the widget.
            items.emplace_back(detail::OrderOf(w, idx), std::move(item));
        }
    }
    // Only the draw order is compared, so items with equal order keep the sequence in which they
    // were gathered.
    std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<DrawItem> out;
    out.reserve(items.size());
    for (auto& [o, item] : items) out.push_back(std::move(item));
    // Appended after the sort, because canvas items have no draw order of their own and must end
    // up above all widgets.
    AddCanvasItems(*index, out);
    return out;
}

}  // namespace eng::ui
