/*
 * Keeps a table of native sprite sizes, sizes image widgets from it or from their texture, and
 * steps sprite animations over time. SetSpriteSize has to fill the table before MakePixelPerfect
 * can have an effect on a sprite. An animation's Update turns elapsed time into a frame index, and
 * Show writes that frame's name to the UISprite on the same object.
 */
#include "engine/ui/sprite.h"

#include <cmath>
#include <map>

#include "engine/render.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace eng::ui {

namespace {
std::map<std::pair<std::string, std::string>, Vector2>& AtlasTable() {
    static std::map<std::pair<std::string, std::string>, Vector2> t;
    return t;
}
}  // namespace

void UIAtlas::SetSpriteSize(const std::string& atlas, const std::string& sprite, int w, int h) {
    AtlasTable()[{atlas, sprite}] = Vector2{static_cast<float>(w), static_cast<float>(h)};
}

// An entry for the exact pair wins over a size given for any atlas.
std::optional<Vector2> UIAtlas::GetSpriteSize(const std::string& atlas, const std::string& sprite) {
    auto& t = AtlasTable();
    auto it = t.find({atlas, sprite});
    if (it == t.end()) it = t.find({"", sprite});  // sizes given for any atlas
    if (it == t.end()) return std::nullopt;
    return it->second;
}

void UIAtlas::Clear() {
    AtlasTable().clear();
}

// A sprite missing from the table keeps its present dimensions.
void UISprite::MakePixelPerfect() {
    if (auto sz = UIAtlas::GetSpriteSize(atlas, spriteName_))
        SetDimensions(static_cast<int>(std::lround(sz->x)), static_cast<int>(std::lround(sz->y)));
}

std::string UITexture::mainTextureName() const {
    if (auto* t = dynamic_cast<const Texture2D*>(mainTexture_.get())) return t->name();
    if (auto* r = dynamic_cast<const RenderTexture*>(mainTexture_.get())) return r->name;
    return {};
}

// Tries each known texture kind in turn; no texture, or an object of another kind, gives 0 x 0,
// which MakePixelPerfect ignores.
Vector2 UITexture::mainTextureSize() const {
    if (auto* t = dynamic_cast<const Texture2D*>(mainTexture_.get()))
        return {static_cast<float>(t->width()), static_cast<float>(t->height())};
    if (auto* r = dynamic_cast<const RenderTexture*>(mainTexture_.get()))
        return {static_cast<float>(r->width), static_cast<float>(r->height)};
    return {0, 0};
}

void UITexture::MakePixelPerfect() {
    Vector2 sz = mainTextureSize();
    if (sz.x > 0 && sz.y > 0) SetDimensions(static_cast<int>(sz.x), static_cast<int>(sz.y));
}

// --- sprite animation -----------------------------------------------------------

std::vector<std::string> UISpriteAnimation::FrameNames() const {
    // An explicit list wins over the prefix. Otherwise prefix "walk" with frameCount 3 gives
    // walk0, walk1 and walk2.
    if (!frames.empty()) return frames;
    std::vector<std::string> out;
    for (int i = 0; i < frameCount; ++i) out.push_back(namePrefix + std::to_string(i));
    return out;
}

void UISpriteAnimation::Show() {
    auto names = FrameNames();
    if (names.empty()) return;
    // The frame list is public and may have shrunk since the last step, so the index is pulled
    // back to the last frame.
    if (index_ >= static_cast<int>(names.size())) index_ = static_cast<int>(names.size()) - 1;
    if (auto* s = GetComponent<UISprite>()) {
        s->SetSpriteName(names[static_cast<size_t>(index_)]);
        if (snap) s->MakePixelPerfect();
    }
}

void UISpriteAnimation::ResetToBeginning() {
    index_ = 0;
    elapsed_ = 0;
    playing_ = true;
    Show();
}

void UISpriteAnimation::OnEnable() {
    Show();
}

void UISpriteAnimation::Update() {
    // A rate of zero or less holds the frame and keeps the division below from dividing by zero.
    if (!playing_ || framesPerSecond <= 0) return;
    auto names = FrameNames();
    if (names.empty()) return;
    double step = 1.0 / framesPerSecond;
    elapsed_ += Time::deltaTime();
    bool changed = false;
    // One long update can pass several frames: at 30 per second, 0.1 s advances three and shows
    // only the last. The small tolerance keeps rounding from delaying a frame that is due.
    while (elapsed_ >= step - 1e-9) {
        elapsed_ -= step;
        ++index_;
        changed = true;
        if (index_ >= static_cast<int>(names.size())) {
            if (loop) {
                index_ = 0;
            } else {
                // Without looping, the last frame stays up. Play alone would stop here again at
                // the next step; ResetToBeginning restarts the sequence.
                index_ = static_cast<int>(names.size()) - 1;
                playing_ = false;
                break;
            }
        }
    }
    if (changed) Show();
}

}  // namespace eng::ui
