#pragma once
// Short on-screen messages of the publishing layer, one at a time, on the
// engine's own canvas (engine/ui/canvas.h), apart from the game's panels and
// toast: a message box with a text, an optional icon and a timer bar that
// shrinks while the message lasts, at one of seven screen positions, faded
// in and out when the toast root has a fading group, paused while the
// pointer rests on it and closed by a click. Timing and fading run on the
// engine's fixed-rate step.
//
// The message template is a child object of the root with the children
// "Text" (CanvasText), "Background" (CanvasImage), "Icons" (holder of icon
// images named by icon) and "Timer" (CanvasImage), and a
// ToastNotificationMessage on itself. MakeDefaultTemplate builds one.
#include <string>

#include "engine/math.h"
#include "engine/object.h"

enum class MessageScreenPosition {
    TopLeft = 0,
    TopCenter,
    TopRight,
    Center,
    BottomLeft,
    BottomCenter,
    BottomRight
};
enum class TimerDirection { LeftToRight = 0, RightToLeft };

class ToastNotification : public eng::Component {
    QORV_COMPONENT(ToastNotification)
  public:
    ToastNotification() = default;
    ToastNotification(const ToastNotification&) = default;

    // Settings (the scene's).
    eng::Ref<eng::GameObject> _messageTemplate;
    bool _showTimerRender = true;
    bool _darkTheme = true;
    float _minimumMessageTime = 3;
    eng::Vector2 _margin{20, 100};
    bool _stopOnOver = true;
    bool _hideOnClick = true;
    MessageScreenPosition _messageScreenPosition = MessageScreenPosition::TopCenter;
    TimerDirection _timerDirection = TimerDirection::LeftToRight;

    void Awake() override;
    void FixedUpdate() override;

    static void Show(const std::string& message);
    static void Show(const std::string& message, float seconds);
    static void Show(const std::string& message, const std::string& iconName);
    static void Show(const std::string& message, float seconds, const std::string& iconName);
    static void Hide();
    static std::string Capitalize(const std::string& text);

    void OnPointerEnter();
    void OnPointerExit();

    // The class-wide state (that of the component that woke last).
    struct Shared {
        eng::Ref<eng::GameObject> messageTemplate;
        bool showTimerRender = true;
        bool darkTheme = true;
        float minimumMessageTime = 3;
        eng::Vector2 margin{20, 100};
        bool hideOnClick = true;
        MessageScreenPosition messageScreenPosition = MessageScreenPosition::TopCenter;
        TimerDirection timerDirection = TimerDirection::LeftToRight;
        eng::Ref<eng::GameObject> toastNotification;
        bool isCanvasGroup = false;
        bool isHiding = false;
        bool isStoped = false;
    };
    static Shared& shared();
    static void ResetShared();

    // A root with a template like the publishing layer's scene gives it:
    // a dark box of 600 x 110 with a text, an "Info" and a "Warn" icon and a
    // timer bar; fading group on. Under `parent` (a surviving object).
    static ToastNotification* MakeDefault(eng::GameObject* parent = nullptr);
};

class ToastNotificationMessage : public eng::Component {
    QORV_COMPONENT(ToastNotificationMessage)
  public:
    ToastNotificationMessage() = default;
    ToastNotificationMessage(const ToastNotificationMessage&) = default;

    float messageTime = 0;
    eng::Ref<eng::GameObject> timerRectTransform;
    bool leftToRight = true;
    float initialWidth = 0;
    float timeElapsed = 0;

    void Start() override;
    void FixedUpdate() override;
    static void HideOnClick();
};
