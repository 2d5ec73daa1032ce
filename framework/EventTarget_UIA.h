// Event targets and the framework's events: the receiver interface, every event id with its payload record,
// the modifier bits and the fixed command ids. Delivery is a synchronous call on the main thread; a payload
// lives only for the duration of that call.
//
// Sending rules every sender follows:
// - A window offers an event to itself first (its handleEvent); when it does not handle it and the id is
//   one of those marked "window, then the application" below, the application's handleEvent gets the
//   same id and payload.
// - The application hands every event it receives to its dispatchEvent with an EventSource naming the
//   window the event came from; the default dispatchEvent calls onEvent.
// - Queries (10002, 1000010, 1000011, 1000012, 1000014) are answered in the payload; the boolean answer
//   tells whether the payload is to be used. A query whose receivers leave it untouched keeps the preset.
// - An id the framework does not know is passed on unchanged.
#pragma once

#include <cstdint>
#include <string>

namespace OV::UIA {

class DeviceContext;
class HMenu;

// The empty base of every payload; events without payload fields point at one of these.
struct EventData {};

// Event ids. The comments name the receiver (and the payload) and what a true answer means.
namespace EventId {
// The timer's target (TimerEventData); answer ignored.
inline constexpr uint32_t timer = 2;
// Window (MouseEventData); press, release, double-click.
inline constexpr uint32_t mouseButton = 1000;
// Window; moved while a button holds the capture.
inline constexpr uint32_t mouseCaptureMove = 1001;
// Window.
inline constexpr uint32_t mouseMove = 1002;
// Window.
inline constexpr uint32_t mouseWheel = 1003;
// Window; answer ignored.
inline constexpr uint32_t mouseEnter = 1004;
// Window.
inline constexpr uint32_t mouseLeave = 1005;
// Window (RawMouseEventData).
inline constexpr uint32_t rawMouseMove = 1006;
// Window, then the application (KeyEventData); true: no accelerator.
inline constexpr uint32_t keyDown = 1100;
// Window, then the application (KeyEventData).
inline constexpr uint32_t keyUp = 1101;
// Window, then the application (TextEventData); true: no accelerator.
inline constexpr uint32_t text = 1102;
// Window, then the application (ModifierEventData); ignored.
inline constexpr uint32_t modifiersChanged = 1103;
// Window, then the application (TextEventData); ignored.
inline constexpr uint32_t deadKey = 1104;
// Window, then the application (CommandEventData).
inline constexpr uint32_t command = 1200;
// Window, then the application (MenuEventData); true: state set.
inline constexpr uint32_t menuItemPrepare = 1201;
// Window, then the application (MenuEventData); true: no item events.
inline constexpr uint32_t menuOpen = 1202;
// Drop target; true: accepts.
inline constexpr uint32_t dragOver = 1300;
// Drop target.
inline constexpr uint32_t drop = 1301;
// Drop target.
inline constexpr uint32_t dragLeave = 1303;
// Drag source.
inline constexpr uint32_t dragFinished = 1304;
// Application.
inline constexpr uint32_t appActivated = 10000;
// Application.
inline constexpr uint32_t appDeactivated = 10001;
// Application (ConfirmEventData); allow false vetoes.
inline constexpr uint32_t mayQuit = 10002;
// Application.
inline constexpr uint32_t displayChanged = 10005;
inline constexpr uint32_t windowCreated = 1000000;
inline constexpr uint32_t windowDestroyed = 1000001;
// Window (PaintEventData); true: no default painting.
inline constexpr uint32_t paint = 1000002;
// Window (SizeStateEventData).
inline constexpr uint32_t sizeState = 1000003;
inline constexpr uint32_t broughtToTop = 1000004;
inline constexpr uint32_t windowActivated = 1000005;
inline constexpr uint32_t windowDeactivated = 1000006;
inline constexpr uint32_t captureLost = 1000007;
inline constexpr uint32_t focusGained = 1000008;
inline constexpr uint32_t focusLost = 1000009;
// Window (SizeLimitsEventData); true: use the limits.
inline constexpr uint32_t sizeLimits = 1000010;
// Window (SizeEventData); true: use the size.
inline constexpr uint32_t preferredSize = 1000011;
// Window (ConfirmEventData); allow false keeps it open.
inline constexpr uint32_t mayClose = 1000012;
// The window itself.
inline constexpr uint32_t aboutToShow = 1000013;
// Dialog (ConfirmEventData); allow false keeps it open.
inline constexpr uint32_t mayCancel = 1000014;
// Window (ScaleEventData).
inline constexpr uint32_t scaleChanged = 1000015;

// The GUI control library's own events start here.
inline constexpr uint32_t firstControlEvent = 100000;
// Private ids that the audio host, its devices and the instrument post to themselves.
inline constexpr uint32_t firstPrivateAsync = 10100;
inline constexpr uint32_t lastPrivateAsync = 15999;
} // namespace EventId

// Command ids with a fixed meaning, carried by event 1200.
namespace CommandId {
inline constexpr int32_t quit = 30002;
inline constexpr int32_t zoomWindow = 30301;  // "&Zoom Window": fit the window to its preferred size
inline constexpr int32_t showToolbar = 30311; // "Show &Toolbar": passed to the window only
} // namespace CommandId

// Modifier bits, in `modifiers` fields and ORed into key codes.
namespace Modifier {
inline constexpr uint32_t shift = 0x10000000;
inline constexpr uint32_t ctrl = 0x20000000;
inline constexpr uint32_t alt = 0x40000000;
inline constexpr uint32_t windowsKey = 0x01000000; // only together with another modifier or Caps Lock
inline constexpr uint32_t capsLock = 0x02000000;   // Caps Lock is on
inline constexpr uint32_t keypad = 0x00800000;     // key codes only
} // namespace Modifier

// Events 1000 to 1005.
struct MouseEventData : EventData {
    int32_t x = 0; // logical units relative to the client area; 0, 0 for 1005
    int32_t y = 0;
    uint32_t modifiers = 0;
    int32_t buttonOrDelta = 0;    // 1000: 1 left, 2 right, 4 middle; 1003: wheel delta, 120 a notch
    int32_t actionOrVertical = 0; // 1000: 1 press, 2 release, 3 double-click; 1003: 1 vertical, 0 with Shift
};

// Event 1006.
struct RawMouseEventData : EventData {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t modifiers = 0;
    double dx = 0.0;
    double dy = 0.0;
};

// Events 1100 and 1101.
struct KeyEventData : EventData {
    uint32_t keyCode = 0;      // key part in the low 17 bits, keypad bit, ORed with the modifier bits
    int32_t positionCode = -1; // layout-independent code of the key's position; -1 when it has none
    bool firstPress = false;   // 1100 only: false for auto-repeat
};

// Event 1103.
struct ModifierEventData : EventData {
    uint32_t modifiers = 0;
    int32_t code = 0; // 0 from native windows; the native scan code from Qt Quick items
};

// Events 1102 and 1104: the typed character or characters, UTF-8.
struct TextEventData : EventData {
    std::string text;
};

// Event 1200.
struct CommandEventData : EventData {
    int32_t commandId = 0;
};

// Events 1201 and 1202.
struct MenuEventData : EventData {
    int32_t commandId = -1; // 1201: the item being prepared; 1202: -1
    HMenu* menu = nullptr;  // the menu about to open

    // Enables or grays the event's item in the event's menu (while answering 1201).
    void enableItem(bool enable);
};

// Event 1000002: the window's device context, valid for the duration of the event.
struct PaintEventData : EventData {
    DeviceContext* deviceContext = nullptr;
};

// Event 1000003: 0 normal, 1 maximised, 2 minimised.
struct SizeStateEventData : EventData {
    int32_t newState = 0;
    int32_t previousState = 0;
};

// Event 1000010.
struct SizeLimitsEventData : EventData {
    static constexpr uint32_t hasMinimum = 1;
    static constexpr uint32_t hasMaximum = 2;
    uint32_t flags = 0;
    int32_t minWidth = 0;
    int32_t minHeight = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
};

// Event 1000011: the preferred client size, logical.
struct SizeEventData : EventData {
    int32_t width = 0;
    int32_t height = 0;
};

// Events 10002, 1000012 and 1000014: a receiver that answers true and clears allow vetoes.
struct ConfirmEventData : EventData {
    bool allow = true;
};

// Event 1000015.
struct ScaleEventData : EventData {
    float scale = 1.0f;
};

// The base of every object that receives events. Only the application overrides handleEvent.
class EventTarget {
public:
    virtual ~EventTarget() = default;

    // The entry senders call. `extra` is a sender's word (a timer tick's elapsed milliseconds; a window's
    // "offer it to the application too"); onEvent never sees it.
    virtual bool handleEvent(uint32_t id, EventData* data, int64_t extra) {
        (void)extra;
        return onEvent(id, data);
    }
    // Tells an observer about an event addressed to another target.
    virtual void handleNotification(uint32_t id, EventData* data, int64_t extra) {
        onNotification(id, data, extra);
    }

    // The operation receivers override; ids a class does not know go to its base, so the last base
    // answers false.
    virtual bool onEvent(uint32_t id, EventData* data) {
        (void)id;
        (void)data;
        return false;
    }
    virtual void onNotification(uint32_t id, EventData* data, int64_t extra) {
        (void)id;
        (void)data;
        (void)extra;
    }
};

} // namespace OV::UIA
