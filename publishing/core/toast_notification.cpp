/*
 * Shows one message at a time by copying an inactive template under a shared root, filling the
 * copy, and sizing and placing the root around it. Awake copies the component's settings into
 * class-wide state, which the static calls read; until a root has woken, they do nothing. On each
 * fixed step the message counts its own time and shrinks its bar, then either raises a hiding flag
 * or removes itself at once. The root's own fixed step does the fading and removes the message
 * when the fade ends.
 */
#include "publishing/core/toast_notification.h"

#include <algorithm>
#include <cctype>

#include "core/singleton.h"
#include "engine/time.h"
#include "engine/ui/canvas.h"

using eng::GameObject;
using eng::Vector2;
using eng::ui::CanvasButton;
using eng::ui::CanvasGroup;
using eng::ui::CanvasImage;
using eng::ui::CanvasRect;
using eng::ui::CanvasText;

namespace {
// A null parent gives null, so lookups can be chained: a missing "Icons" holder just means that no
// icon is found.
GameObject* Child(GameObject* go, const char* name) {
    if (!go) return nullptr;
    auto* t = go->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}
CanvasRect* RectOf(GameObject* go) {
    return go ? go->GetComponent<CanvasRect>() : nullptr;
}

struct ResetOnce {
    ResetOnce() {
        SingletonRegistry::AddResetHook([] { ToastNotification::ResetShared(); });
    }
};
}  // namespace

// The local static registers the reset hook on first use and only once, however often the state is
// reset afterwards.
ToastNotification::Shared& ToastNotification::shared() {
    static ResetOnce hook;
    static Shared s;
    return s;
}
// Also drops the root and template references, so Show returns early until another component
// wakes.
void ToastNotification::ResetShared() {
    shared() = Shared{};
}

// The settings are copied once, so changing them on the component later has no effect on Show. The
// exception is _stopOnOver, which the pointer handlers read from the component itself.
void ToastNotification::Awake() {
    Shared& s = shared();
    s.messageTemplate = _messageTemplate;
    s.showTimerRender = _showTimerRender;
    s.darkTheme = _darkTheme;
    s.minimumMessageTime = _minimumMessageTime;
    s.margin = _margin;
    s.hideOnClick = _hideOnClick;
    s.messageScreenPosition = _messageScreenPosition;
    s.timerDirection = _timerDirection;
    s.toastNotification = gameObject();
    // Looked up only here: a fading group added after waking is ignored, and messages then vanish
    // without a fade.
    s.isCanvasGroup = gameObject()->GetComponent<CanvasGroup>() != nullptr;
    auto* r = gameObject()->GetOrAddComponent<CanvasRect>();
    r->anchorMin = r->anchorMax = r->pivot = {0, 0};
    auto* button = gameObject()->GetOrAddComponent<CanvasButton>();
    // The handlers check the reference on each call, so they do nothing once it no longer yields
    // the component.
    eng::Ref<ToastNotification> self(this);
    button->onPointerEnter = [self] {
        if (auto* t = self.get()) t->OnPointerEnter();
    };
    button->onPointerExit = [self] {
        if (auto* t = self.get()) t->OnPointerExit();
    };
    button->onClick = [] { ToastNotificationMessage::HideOnClick(); };
}

void ToastNotification::OnPointerEnter() {
    if (_stopOnOver) shared().isStoped = true;
}
void ToastNotification::OnPointerExit() {
    if (_stopOnOver) shared().isStoped = false;
}

void ToastNotification::Show(const std::string& message) {
    Show(message, -1, "");
}
void ToastNotification::Show(const std::string& message, float seconds) {
    Show(message, seconds, "");
}
void ToastNotification::Show(const std::string& message, const std::string& iconName) {
    Show(message, -1, iconName);
}

// Removes the active children only. The template lives under the same root and survives because it
// is inactive, so it must stay that way or the next Show has nothing to copy. The children are
// gathered first, so that none is destroyed while the list is being walked.
void ToastNotification::Hide() {
    GameObject* root = shared().toastNotification.get();
    if (!root) return;
    std::vector<GameObject*> active;
    for (auto& c : root->children())
        if (c->activeSelf()) active.push_back(c.get());
    for (GameObject* go : active) GameObject::Destroy(go);
    // An empty root takes no taps.
    if (auto* r = root->GetComponent<CanvasRect>()) r->sizeDelta = {0, 0};
}

// Brings a caller's icon name to the spelling of the icon objects: "warn" and "WARN" both become
// "Warn".
std::string ToastNotification::Capitalize(const std::string& text) {
    if (text.empty()) return text;
    std::string out = text;
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    for (size_t i = 1; i < out.size(); ++i)
        out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    return out;
}

void ToastNotification::Show(const std::string& message, float seconds, const std::string& iconName) {
    Shared& s = shared();
    GameObject* root = s.toastNotification.get();
    GameObject* tmpl = s.messageTemplate.get();
    if (!root || !tmpl) return;  // no toast root has woken
    Hide();
    // The shorter overloads pass -1 for "no time given", which becomes the minimum time, 3 seconds
    // by default. Zero is kept and means no time limit: the bar is hidden and the message stays
    // until a click, Hide or the next Show.
    if (seconds <= -1) seconds = s.minimumMessageTime;
    GameObject* msg = GameObject::Instantiate(*tmpl, root);
    msg->SetActive(true);
    msg->SetName("Message");
    // Starts invisible; the root's FixedUpdate raises alpha from here.
    if (s.isCanvasGroup)
        if (auto* g = root->GetComponent<CanvasGroup>()) g->alpha = 0;

    GameObject* text = Child(msg, "Text");
    GameObject* background = Child(msg, "Background");
    GameObject* icons = Child(msg, "Icons");
    GameObject* timer = Child(msg, "Timer");
    // The background's size decides the size of the whole message. Text, Background and Timer are
    // used without a null check, so a custom template must have them with their components; only
    // Icons may be absent.
    Vector2 size = RectOf(background)->sizeDelta;
    float W = size.x, H = size.y;

    auto* label = text->GetComponent<CanvasText>();
    label->text = message;
    label->alignment = s.messageScreenPosition == MessageScreenPosition::Center
                           ? CanvasText::Align::MiddleCenter
                           : CanvasText::Align::MiddleLeft;
    CanvasImage* selectedIcon = nullptr;
    if (!iconName.empty()) {
        // A name without a matching icon shows none, yet the box keeps its full width, since only
        // an empty name takes the narrowing branch.
        if (GameObject* icon = Child(icons, Capitalize(iconName).c_str())) {
            icon->SetActive(true);
            selectedIcon = icon->GetComponent<CanvasImage>();
            if (selectedIcon) selectedIcon->SetEnabled(true);
        }
    } else {
        // Without an icon the box gives up one and a half icon widths. With the default template
        // that is 600 - 1.5 * 64 = 504; the text shrinks from 480 x 90 to 432 x 81 and moves from
        // its 40 offset to the centre.
        float I = 0;
        if (icons && !icons->children().empty()) I = RectOf(icons->children().front().get())->Size().x;
        W = W - 1.5f * I;
        RectOf(background)->sizeDelta = {W, H};
        CanvasRect* tr = RectOf(text);
        tr->sizeDelta = {tr->sizeDelta.x * 0.9f, tr->sizeDelta.y * 0.9f};
        tr->anchoredPosition = {0, 0};
    }
    // The template's own colours serve as the dark theme, so only the light one is set here.
    if (!s.darkTheme) {
        label->color = {0.26f, 0.26f, 0.26f, 1};
        background->GetComponent<CanvasImage>()->color = {1, 1, 1, 0.78f};
        timer->GetComponent<CanvasImage>()->color = {0.26f, 0.26f, 0.26f, 0.39f};
        if (selectedIcon) selectedIcon->color = {0.26f, 0.26f, 0.26f, 0.7f};
    }
    auto* m = msg->GetComponent<ToastNotificationMessage>();
    m->timerRectTransform = timer;
    m->messageTime = seconds;
    timer->SetActive(s.showTimerRender && seconds != 0);
    m->leftToRight = s.timerDirection == TimerDirection::LeftToRight;

    CanvasRect* rootRect = RectOf(root);
    rootRect->anchoredPosition = {0, 0};
    RectOf(msg)->sizeDelta = {W, H};
    // The root takes the message's size because the placement below moves the root, and the
    // message's Start reads the full bar width from it.
    rootRect->sizeDelta = {W, H};
    float mx = s.margin.x, my = s.margin.y;
    struct Place {
        Vector2 anchor, pos;
    };
    Place p{};
    // Each position anchors the root to a point of its parent and offsets its lower-left corner
    // from there. TopCenter with a 600 x 110 box and margin {20, 100} gives {-300, -210}: centred,
    // with its top edge 100 below the parent's top. The centred columns ignore the horizontal
    // margin, and Center ignores both.
    switch (s.messageScreenPosition) {
        case MessageScreenPosition::TopLeft:
            p = {{0, 1}, {mx, -H - my}};
            break;
        case MessageScreenPosition::TopCenter:
            p = {{0.5f, 1}, {-W / 2, -H - my}};
            break;
        case MessageScreenPosition::TopRight:
            p = {{1, 1}, {-W - mx, -H - my}};
            break;
        case MessageScreenPosition::Center:
            p = {{0.5f, 0.5f}, {-W / 2, -H / 2}};
            break;
        case MessageScreenPosition::BottomLeft:
            p = {{0, 0}, {mx, my}};
            break;
        case MessageScreenPosition::BottomCenter:
            p = {{0.5f, 0}, {-W / 2, my}};
            break;
        case MessageScreenPosition::BottomRight:
            p = {{1, 0}, {-W - mx, my}};
            break;
    }
    rootRect->anchorMin = rootRect->anchorMax = p.anchor;
    rootRect->pivot = {0, 0};
    rootRect->anchoredPosition = p.pos;
}

// Only the object that is the current root fades. Fading in adds 0.05 a step, about 20 steps;
// fading out from 1 takes 13 steps of 0.08, and only then is the message destroyed.
void ToastNotification::FixedUpdate() {
    Shared& s = shared();
    if (!s.isCanvasGroup || s.toastNotification.get() != gameObject()) return;
    auto* g = gameObject()->GetComponent<CanvasGroup>();
    if (!g) return;
    if (s.isHiding) {
        g->alpha -= 0.08f;
        if (g->alpha < 0.01f) {
            Hide();
            s.isHiding = false;
        }
    } else if (g->alpha < 1) {
        g->alpha = std::min(1.f, g->alpha + 0.05f);
    }
}

void ToastNotificationMessage::Start() {
    if (messageTime <= -1) messageTime = ToastNotification::shared().minimumMessageTime;
    GameObject* timer = timerRectTransform.get();
    GameObject* root = gameObject()->parent();
    if (!timer || !root) return;
    Vector2 rootSize = RectOf(root)->Size();
    CanvasRect* r = RectOf(timer);
    // Pinned by its upper right corner, the bar keeps its right edge while its width shrinks,
    // which is the left-to-right look.
    r->anchorMin = r->anchorMax = r->pivot = {1, 1};
    r->sizeDelta = {rootSize.x, rootSize.y * 0.07f};
    r->anchoredPosition = {0, 0};
    initialWidth = rootSize.x;
}

void ToastNotificationMessage::FixedUpdate() {
    auto& s = ToastNotification::shared();
    // Pausing stops the countdown only; a fade that has already begun goes on in the root.
    if (s.isStoped) return;
    if (messageTime == 0) return;
    // With a fading group the message lives on while it fades, and the clamp below holds its bar
    // at zero. Without one, Hide destroys this very object, so the method must return at once.
    if (messageTime < timeElapsed) {
        if (s.isCanvasGroup)
            s.isHiding = true;
        else {
            ToastNotification::Hide();
            return;
        }
    }
    timeElapsed += static_cast<float>(eng::Time::fixedDeltaTime());
    CanvasRect* r = RectOf(timerRectTransform.get());
    if (!r) return;
    // A 600 wide bar with 3 seconds to run is 400 wide after 1 second. For right to left it is
    // also shifted by 400 - 600 = -200, which keeps its left edge in place instead.
    float w = std::clamp(initialWidth * (1 - timeElapsed / messageTime), 0.f, initialWidth);
    r->sizeDelta.x = w;
    if (!leftToRight) r->anchoredPosition.x = w - initialWidth;
}

// A click removes the message at once, without the fade.
void ToastNotificationMessage::HideOnClick() {
    if (ToastNotification::shared().hideOnClick) ToastNotification::Hide();
}

ToastNotification* ToastNotification::MakeDefault(GameObject* parent) {
    GameObject* root = GameObject::Create("ToastNotification", parent);
    // Without a parent the root must survive scene changes by itself.
    if (!parent) GameObject::DontDestroyOnLoad(root);
    // Asleep until its settings are in.
    root->SetActive(false);
    root->AddComponent<CanvasRect>()->sizeDelta = {0, 0};
    root->AddComponent<CanvasGroup>();

    GameObject* tmpl = GameObject::Create("MessageTemplate", root);
    auto* tr = tmpl->AddComponent<CanvasRect>();
    tr->anchorMin = tr->anchorMax = tr->pivot = {0, 0};
    tr->sizeDelta = {600, 110};
    tmpl->AddComponent<ToastNotificationMessage>();
    auto part = [](const char* name, GameObject* parent, Vector2 anchor, Vector2 pivot, Vector2 pos,
                   Vector2 size) {
        GameObject* go = GameObject::Create(name, parent);
        auto* r = go->AddComponent<CanvasRect>();
        r->anchorMin = r->anchorMax = anchor;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return go;
    };
    GameObject* bg = part("Background", tmpl, {0, 0}, {0, 0}, {0, 0}, {600, 110});
    bg->AddComponent<CanvasImage>()->color = {0.1f, 0.11f, 0.14f, 0.9f};
    GameObject* icons = part("Icons", tmpl, {0, 0.5f}, {0, 0.5f}, {20, 0}, {64, 64});
    for (auto [name, color] : {std::pair{"Info", eng::Color{0.35f, 0.65f, 1, 1}},
                               std::pair{"Warn", eng::Color{1, 0.7f, 0.2f, 1}}}) {
        GameObject* icon = part(name, icons, {0, 0}, {0, 0}, {0, 0}, {64, 64});
        auto* img = icon->AddComponent<CanvasImage>();
        img->color = color;
        // Icons start disabled; Show enables the chosen one on the copy.
        img->SetEnabled(false);
    }
    GameObject* text = part("Text", tmpl, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 0}, {480, 90});
    auto* t = text->AddComponent<CanvasText>();
    t->fontSize = 28;
    GameObject* timer = part("Timer", tmpl, {1, 1}, {1, 1}, {0, 0}, {600, 8});
    timer->AddComponent<CanvasImage>()->color = {1, 1, 1, 0.6f};
    tmpl->SetActive(false);

    auto* toast = root->AddComponent<ToastNotification>();
    toast->_messageTemplate = tmpl;
    // The fading group and the template reference must both be set before this, because Awake
    // reads them once.
    root->SetActive(true);
    return toast;
}
