/*
 * Gathers helpers for asset folders, text parsing, scene-tree walks and screen geometry, followed
 * by GlobalScripts, which finds shared scene objects and caches screen measurements. The folder
 * getters read one table indexed by asset kind. Helpers that need the game camera get it from
 * GlobalScripts and act on it through CameraHooks, a set of functions filled in by the camera's
 * own code, so they must cope with an absent camera or hook. Measurements are taken on first use
 * and kept only once the UI root exists.
 */
#include "core/global_function.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/global_variable.h"
#include "core/singleton.h"
#include "engine/application.h"
#include "engine/input.h"
#include "engine/prefs.h"
#include "engine/render.h"
#include "engine/ui/root.h"
#include "engine/ui/tween.h"
#include "engine/ui/widget.h"

namespace {

struct FolderRow {
    const char* resourcePath;
    const char* documentPath;
    const char* suffix;
};
// Row n belongs to the EAssetType of value n, so the order matters: Model is 6 and reads the
// seventh row. A new kind needs its row at the matching place.
constexpr std::array<FolderRow, 17> kFolders = {{
    {"ResTxt", "ResTxt/", ".bytes"},
    {"", "ResLua/", ".assetBundle"},
    {"ResUI/UIPKG", "ResBundle/", ".assetBundle"},
    {"ResMusic", "", ""},
    {"ResSound", "ResBundle/", ".assetBundle"},
    {"ResEffect/EffectPKG", "ResBundle/", ".assetBundle"},
    {"ResModel/ModelPKG", "ResBundle/", ".assetBundle"},
    {"ResAni", "ResBundle/", ".assetBundle"},
    {"ResMap/MapPKG", "ResBundle/", GlobalFunction::kSceneBundleExtension},
    {"ResIcon", "ResBundle/", ".assetBundle"},
    {"", "", ""},
    {"Version", "", ""},
    {"ResUI/Texture", "ResBundle/", ".assetBundle"},
    {"ResMovie", "", ""},
    {"Resfont", "ResBundle/", ".assetBundle"},
    {"", "", ".assetBundle"},
    {"ResUI/Atlas", "ResBundle/", ".assetBundle"},
}};

const FolderRow* Row(EAssetType kind) {
    const int k = static_cast<int>(kind);
    // Max is 17 and there are 17 rows, so it falls outside and gives null, as does a negative
    // value; the getters then answer with an empty text.
    return k >= 0 && k < static_cast<int>(kFolders.size()) ? &kFolders[static_cast<size_t>(k)] : nullptr;
}

// A decimal number with optional surrounding blanks, sign and exponent.
bool ParseNumber(std::string_view s, float& out) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // from_chars accepts a minus but no plus, so a plus is taken off here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The number must use up the whole text: "1.5x" stops at the x and fails. Infinity and NaN can
    // parse but are refused.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The parts are views into s and last only as long as its text. Empty parts are kept, so "1,,2"
// gives three and an empty text gives one.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return parts;
}

// Turns a negative width or height, as a mirrored scale yields, into the same area with positive
// sizes: x 10 with w -4 becomes x 6 with w 4.
eng::Rect Normalised(float x, float y, float w, float h) {
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
    return {x, y, w, h};
}

}  // namespace

std::string GlobalFunction::GetResourcePath(EAssetType kind) {
    const FolderRow* r = Row(kind);
    return r ? r->resourcePath : "";
}
std::string GlobalFunction::GetAssetDocumentPath(EAssetType kind) {
    const FolderRow* r = Row(kind);
    return r ? r->documentPath : "";
}
std::string GlobalFunction::GetResourceSuffix(EAssetType kind) {
    const FolderRow* r = Row(kind);
    return r ? r->suffix : "";
}

void GlobalFunction::SetLayerRecurrence(eng::GameObject* go, int layer) {
    if (go) go->SetLayerRecursively(layer);
}
void GlobalFunction::SetLayerRecurrence(eng::GameObject* go, eng::Transform* parent) {
    if (!go || !parent || !parent->gameObject()) return;
    go->SetLayerRecursively(parent->gameObject()->layer);
}

std::vector<std::shared_ptr<eng::Material>> GlobalFunction::GatherMaterials(eng::GameObject* go,
                                                                            std::string_view name) {
    std::vector<std::shared_ptr<eng::Material>> out;
    if (!go) return out;
    if (auto* r = go->GetComponent<eng::Renderer>(); r && r->sharedMaterial) {
        // The filter matches any part of the material's name, and an empty one accepts all. A
        // material shared by two renderers is listed twice.
        if (name.empty() || r->sharedMaterial->name.find(name) != std::string::npos)
            out.push_back(r->sharedMaterial);
    }
    // The engine has no trail renderers, so nothing joins without the filter.
    for (auto& child : go->children()) {
        if (child->IsDestroyed()) continue;
        auto below = GatherMaterials(child.get(), name);
        out.insert(out.end(), below.begin(), below.end());
    }
    return out;
}

// Searches depth first in child order, starting with t itself, and the first match wins: an X
// inside the first child is found before an X that is the second child.
eng::Transform* GlobalFunction::FindChild(eng::Transform* t, std::string_view name) {
    if (!t) return nullptr;
    if (t->gameObject()->name() == name) return t;
    for (int i = 0; i < t->childCount(); ++i) {
        eng::Transform* child = t->GetChild(i);
        if (child->gameObject()->name() == name) return child;
        if (child->childCount() > 0)
            if (eng::Transform* found = FindChild(child, name)) return found;
    }
    return nullptr;
}

// After a failure color is white, since it is set before the checks and overwritten only when all
// four numbers have parsed. "RGBA(1, 0.5, 0, 1)" loses its first four characters, then the
// brackets, and is split at the commas; ParseNumber drops the blanks.
bool GlobalFunction::TryParse(std::string_view text, eng::Color& color) {
    color = eng::Color::white();
    if (text.size() < 5) return false;
    std::string_view rest = text.substr(4);  // "RGBA"
    if (rest.size() < 2 || rest.front() != '(' || rest.back() != ')') return false;
    auto parts = Split(rest.substr(1, rest.size() - 2), ',');
    if (parts.size() != 4) return false;
    float v[4];
    for (size_t i = 0; i < 4; ++i)
        if (!ParseNumber(parts[i], v[i])) return false;
    color = {v[0], v[1], v[2], v[3]};
    return true;
}

// Works like the colour form without a prefix: "(1, 2, 3)" gives 1, 2 and 3, and a failure leaves
// zeros, not the caller's earlier value.
bool GlobalFunction::TryParse(std::string_view text, eng::Vector3& vector) {
    vector = {0, 0, 0};
    if (text.size() <= 1 || text.front() != '(' || text.back() != ')') return false;
    auto parts = Split(text.substr(1, text.size() - 2), ',');
    if (parts.size() != 3) return false;
    float v[3];
    for (size_t i = 0; i < 3; ++i)
        if (!ParseNumber(parts[i], v[i])) return false;
    vector = {v[0], v[1], v[2]};
    return true;
}

eng::ui::TweenScale* GlobalFunction::GetTweenScaleGroup(eng::GameObject* go, int group) {
    return go ? eng::ui::FindTween<eng::ui::TweenScale>(go, group) : nullptr;
}

// The distance over x and y, with the root taken; z is not used. From (0, 0) to (3, 4) it is 5.
float GlobalFunction::XZSqrMagnitude(eng::Vector3 a, eng::Vector3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

void GlobalFunction::ClearChild(eng::Transform* t) {
    if (!t) return;
    // Runs from the last child to the first, so the indices still to come stay valid even if a
    // child leaves the list at once.
    for (int i = t->childCount() - 1; i >= 0; --i) eng::GameObject::Destroy(t->GetChild(i)->gameObject());
}

// Tries three sources in turn: the object's own widget, the clip area of the panel around it, then
// the bounds of the widgets below. rect is left untouched for a null object or a panel that does
// not clip.
void GlobalFunction::GetWidgetInfo(eng::GameObject* go, eng::Rect& rect, bool ignorePanel) {
    if (!go) return;
    if (auto* w = eng::ui::WidgetOf(go)) {
        const eng::Rect lr = w->localRect();
        const eng::Transform* t = go->transform();
        // The local rect is scaled and shifted into the parent's space: lr.x -50 and width 100 at
        // scale 2 and position 10 give x -90 and width 200.
        rect = Normalised(lr.x * t->localScale.x + t->localPosition.x,
                          lr.y * t->localScale.y + t->localPosition.y, lr.width * t->localScale.x,
                          lr.height * t->localScale.y);
        return;
    }
    if (!ignorePanel) {
        if (auto* panel = go->GetComponentInParent<eng::ui::UIPanel>()) {
            if (panel->clips()) {
                const eng::Vector2 c = panel->clipCenter + panel->clipOffset;
                rect = {c.x - panel->clipSize.x / 2, c.y - panel->clipSize.y / 2, panel->clipSize.x,
                        panel->clipSize.y};
            }
            return;
        }
    }
    // The bounds of every active widget below, in the object's own space.
    const eng::Vector3 origin = go->transform()->position();
    const eng::Vector3 scale = go->transform()->lossyScale();
    // A scale of 0 is replaced by 1 to avoid dividing by zero below.
    const float sx = scale.x != 0 ? scale.x : 1, sy = scale.y != 0 ? scale.y : 1;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    bool any = false;
    for (auto* widget : go->GetComponentsInChildren<eng::ui::UIWidget>(false)) {
        const eng::Rect wr = widget->worldRect();
        const float ax = (wr.x - origin.x) / sx, bx = (wr.x + wr.width - origin.x) / sx;
        const float ay = (wr.y - origin.y) / sy, by = (wr.y + wr.height - origin.y) / sy;
        // Both edges go into the minimum and the maximum because a negative scale swaps them.
        x0 = std::min({x0, ax, bx});
        x1 = std::max({x1, ax, bx});
        y0 = std::min({y0, ay, by});
        y1 = std::max({y1, ay, by});
        any = true;
    }
    rect = any ? eng::Rect{x0, y0, x1 - x0, y1 - y0} : eng::Rect{0, 0, 0, 0};
}

void GlobalFunction::InitSetting() {
    const std::string shake = eng::PlayerPrefs::GetString(GlobalVariable::key_shake);
    // An empty text leaves the current value; "0" switches off and anything else on.
    if (!shake.empty()) GlobalVariable::BShake = shake != "0";
    const std::string bloom = eng::PlayerPrefs::GetString(GlobalVariable::key_bloom);
    if (!bloom.empty()) {
        GlobalVariable::BBloom = bloom != "0";
        auto& hooks = GlobalScripts::cameraHooks();
        // BBloom is set before this point because GameCamera's bloom switch reads it too.
        if (GameCamera* cam = GlobalScripts::Instance().mGameCamera(); cam && hooks.setBloom)
            hooks.setBloom(cam, GlobalVariable::BBloom);
    }
}

std::string GlobalFunction::GetAppVersionName() {
    return eng::Application::version();
}

void GlobalFunction::WorldObjPositionToScreenObjPosition(eng::GameObject* worldObj,
                                                         eng::GameObject* screenObj) {
    if (!worldObj || !screenObj) return;
    auto& hooks = GlobalScripts::cameraHooks();
    GameCamera* cam = GlobalScripts::Instance().mGameCamera();
    if (!cam || !hooks.worldToViewport) return;  // no game camera: nothing to measure against
    const eng::Vector3 vp = hooks.worldToViewport(cam, worldObj->transform()->position());
    const float w = GlobalScripts::ScreenWidth(), h = GlobalScripts::ScreenHeight();
    // Fractions of the screen become offsets from its centre: with w 1280, a vp.x of 0.75 gives
    // 960 - 640 = 320, and 0.5 gives 0.
    screenObj->transform()->localPosition = {vp.x * w - w / 2, vp.y * h - h / 2, 0};
}

bool GlobalFunction::IsIphoneX() {
    return IsIphoneX(eng::Screen::width(), eng::Screen::height());
}
bool GlobalFunction::IsIphoneX(int widthPixels, int heightPixels) {
    if (widthPixels <= 0) return false;
    // Height over width: 1125 x 2436 gives about 2.17 and passes, 1080 x 1920 gives about 1.78 and
    // does not.
    return static_cast<float>(heightPixels) / static_cast<float>(widthPixels) > 1.8277777f;
}

// --- GlobalScripts -------------------------------------------------------------

float GlobalScripts::m_ScreenWidth = 0;
// As in the fields around it, 0 means not measured yet.
float GlobalScripts::m_ScreenHeight = 0;
float GlobalScripts::m_UIpixelAdjustment = 0;

namespace {
std::unique_ptr<GlobalScripts>& ScriptsHolder() {
    static std::unique_ptr<GlobalScripts> s;
    return s;
}
// A fresh process looks its scene objects up again and measures again.
const bool kScriptsReset = (SingletonRegistry::AddResetHook([] {
                                ScriptsHolder().reset();
                                GlobalScripts::ForgetMeasurements();
                            }),
                            true);

eng::ui::UIRoot* TheUiRoot() {
    eng::GameObject* go = eng::GameObject::Find("UIRoot_uipkg", true);
    return go ? go->GetComponent<eng::ui::UIRoot>() : nullptr;
}
}  // namespace

// The function-local static is built on first use, so the hooks can be filled in during static
// initialisation, whatever order the initialisers run in.
GlobalScripts::CameraHooks& GlobalScripts::cameraHooks() {
    static CameraHooks hooks;
    return hooks;
}

GlobalScripts& GlobalScripts::Instance() {
    auto& s = ScriptsHolder();
    // The holder is still empty while the constructor runs, so nothing called from there may use
    // Instance().
    if (!s) s.reset(new GlobalScripts());
    return *s;
}

GlobalScripts::GlobalScripts() {
    Reset();
}

// A lookup that finds nothing keeps the reference held before.
void GlobalScripts::Reset() {
    if (auto* go = eng::GameObject::FindPath("MainRoot/EffectRoot")) effectRoot_ = go;
    if (auto* go = eng::GameObject::FindPath("UIRoot_uipkg/Camera/EffectObject")) uiEffectRoot_ = go;
    if (auto* go = eng::GameObject::FindPath("MapRoot/Camera")) {
        cameraObject_ = go;
        auto& hooks = cameraHooks();
        // Adds a game camera only where the object has none, so repeated calls do not stack them.
        if (hooks.get && hooks.add && !hooks.get(go)) hooks.add(go);
    }
}

eng::Transform* GlobalScripts::mEffectRoot() const {
    return effectRoot_ ? effectRoot_->transform() : nullptr;
}
eng::Transform* GlobalScripts::mUIEffectRoot() const {
    return uiEffectRoot_ ? uiEffectRoot_->transform() : nullptr;
}
GameCamera* GlobalScripts::mGameCamera() const {
    auto& hooks = cameraHooks();
    return cameraObject_ && hooks.get ? hooks.get(cameraObject_.get()) : nullptr;
}

float GlobalScripts::UIpixelAdjustment() {
    if (m_UIpixelAdjustment == 0) {
        eng::ui::UIRoot* root = TheUiRoot();
        // Without the UI root yet, answer from the screen but measure again later.
        if (!root) return eng::ui::UIRoot::GetPixelSizeAdjustment(nullptr);
        m_UIpixelAdjustment = root->pixelSizeAdjustment();
    }
    return m_UIpixelAdjustment;
}

float GlobalScripts::ScreenWidth() {
    if (m_ScreenWidth == 0) {
        eng::ui::UIRoot* root = TheUiRoot();
        const float adj =
            root ? root->pixelSizeAdjustment() : eng::ui::UIRoot::GetPixelSizeAdjustment(nullptr);
        // Pixels times the adjustment: 2000 pixels at 0.5 give 1000. Without a UI root the value
        // is returned but not stored, so a later call measures again.
        const float w = adj * static_cast<float>(eng::ui::UIRoot::screenPixelWidth());
        if (!root) return w;
        m_ScreenWidth = w;
    }
    return m_ScreenWidth;
}

float GlobalScripts::ScreenHeight() {
    if (m_ScreenHeight == 0) {
        eng::ui::UIRoot* root = TheUiRoot();
        const float adj =
            root ? root->pixelSizeAdjustment() : eng::ui::UIRoot::GetPixelSizeAdjustment(nullptr);
        const float h = adj * static_cast<float>(eng::ui::UIRoot::screenPixelHeight());
        if (!root) return h;
        m_ScreenHeight = h;
    }
    return m_ScreenHeight;
}
