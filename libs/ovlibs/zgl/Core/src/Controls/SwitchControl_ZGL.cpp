// Switches: presses in their six modes, the frame a state shows, links, and the switch record.
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

#include "framework/AppModule_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "gp/FatalError_GP.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/MessageBox_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>
#include <cctype>

namespace OV::ZGL {

namespace {

// Zero becomes 1 and any other value becomes 0, so toggling a switch that program code has set to
// 3 gives 0, not 2.
uint32_t flipped(uint32_t v) {
    return v == 0 ? 1 : 0;
}

// Only the text is lowered before the comparison, so the prefix has to be passed in lower case.
// The cast to unsigned char is needed because std::tolower is undefined for the negative values a
// plain char can hold.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool isPanelTransparent(const DETAIL::PanelItem& item) {
    switch (item.kind) {
    case DETAIL::PanelItem::NoPanel:
        return true;
    case DETAIL::PanelItem::SolidPanel:
        // The top byte of the colour is its alpha: 0xFFB0B0B0 counts as opaque, 0x80B0B0B0 as
        // transparent.
        return (item.colour >> 24) != 0xFF;
    case DETAIL::PanelItem::PicturePanel:
    case DETAIL::PanelItem::StretchedPanel: {
        const UIA::Picture* p = item.picture.get();
        return p == nullptr || p->hasAlpha;
    }
    default:
        return true;
    }
}

// A new switch has an opaque grey panel, so isTransparent answers false until its settings change.
// With no picture held, recompute leaves one state.
SwitchControl::SwitchControl() {
    item.kind = DETAIL::PanelItem::SolidPanel;
    item.colour = 0xFFB0B0B0;
    recompute();
}

// The picture and font are given back through the owner's managers, so this must happen while the
// owner is still known. The qualified call names this class's version explicitly, since overrides
// in derived classes are already out of reach in a destructor.
SwitchControl::~SwitchControl() {
    if (owner != nullptr) SwitchControl::clearOwner();
}

// ---- settings -------------------------------------------------------------------------------------------

void SwitchControl::setValue(uint32_t newValue) {
    // An unchanged value causes no redraw. The value is not limited to stateCount here; draw
    // limits the frame it picks instead.
    if (newValue == value) return;
    value = newValue;
    invalidate(0);
}

// The flag changes how the strip is divided, so the states are counted again: a strip of 6 frames
// holds 6 states without push frames and 3 with them.
void SwitchControl::setPushFrames(bool v) {
    pushFrames = v;
    recompute();
}

void SwitchControl::setDisabledFrame(bool v) {
    disabledFrame = v;
    recompute();
}

// Calls are counted, so two presses need two releases before the pressed look goes. A release too
// many is ignored and cannot take the count below zero.
void SwitchControl::setPressed(bool pressed) {
    if (pressed)
        ++pressedCount;
    else if (pressedCount != 0)
        --pressedCount;
    invalidate(0);
}

void SwitchControl::setBackgroundKind(uint32_t kind) {
    if (!item.setKind(kind)) return;
    recompute();
    invalidate(0);
}

// The picture manager belongs to the owner form, so without an owner null is passed on; setOwner
// later runs loadItemResources for the item.
void SwitchControl::setPictureId(uint32_t pictureId) {
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    if (!item.picture.setResourceId(pictureId, pictures, 0)) return;
    recompute();
    invalidate(0);
}

void SwitchControl::setFontId(uint32_t fontId) {
    if (!Control::setFontId(item.fontRef(), static_cast<int32_t>(fontId))) return;
    recompute();
    invalidate(0);
}

void SwitchControl::setText(std::string_view v) {
    if (!item.setText(v)) return;
    recompute();
    invalidate(0);
}

void SwitchControl::setTextCString(const char* v) {
    setText(v != nullptr ? std::string_view(v) : std::string_view());
}

void SwitchControl::copyItemSettings(DETAIL::TextPanelItem& other) {
    item.copySettings(other);
    recompute();
    invalidate(0);
}

// A held picture first gets to fit the control's rectangle, then its strip is divided into equal
// sets of states: one normal set, plus one each for push and hover frames, with a single disabled
// frame at the end. With both sets and the disabled frame, 10 frames give (10 - 1) / 3 = 3 states.
// Frames left over by the division belong to no state.
void SwitchControl::recompute() {
    const UIA::Picture* p = item.picture.get();
    if (p != nullptr) {
        GP::Rect fitted = rect;
        item.fitRectToPicture(fitted);
        setRect(fitted);
    }
    if (p == nullptr || p->frameCount < 2) {
        stateCount = 1;
        return;
    }
    const uint32_t sets = 1 + (pushFrames ? 1 : 0) + (hoverFrames ? 1 : 0);
    stateCount = (p->frameCount - (disabledFrame ? 1 : 0)) / sets;
}

// ---- events -----------------------------------------------------------------------------------------------

bool SwitchControl::notifyValue(int32_t code, UIA::EventData* record) {
    // The row carries the value at the moment of the call, so callers change the value first. The
    // answer matters to endPress, where a listener that handled the event keeps a link from
    // opening.
    ControlEventData note(code, record);
    note.row = static_cast<int32_t>(value);
    return notifyListeners(ControlEvent::changed, &note, false);
}

bool SwitchControl::handleEvent(uint32_t eventId, UIA::EventData* data) {
    if (eventId == ControlEvent::changed) {
        // The form ended this switch's capture: a link press still opens its link (no record, no listener).
        endPress(0, nullptr);
        // The gesture that press opened is closed with a single editEnded, whatever the depth. The
        // depth is cleared before listeners run, so an event they cause finds no open gesture.
        if (editDepth != 0) {
            editDepth = 0;
            ControlEventData note(static_cast<int32_t>(ControlEvent::changed), data);
            notifyListeners(ControlEvent::editEnded, &note, false);
        }
        return true;
    }
    // The base class sees the event first in every case, but its answer is returned only for
    // events that are neither mouse events nor the timer.
    const bool base = Control::handleEvent(eventId, data);
    if (eventId >= 1000 && eventId <= 1099) {
        auto* mouse = static_cast<UIA::MouseEventData*>(data);
        switch (eventId) {
        case UIA::EventId::mouseEnter:
            if (hoverFrames) {
                ++hoverCount;
                invalidate(0);
            }
            return true;
        case UIA::EventId::mouseLeave:
            if (hoverFrames) {
                // A leave can arrive after dropPressState has cleared the count, for example when
                // the switch was disabled under the pointer, so zero is not decremented.
                if (hoverCount != 0) --hoverCount;
                invalidate(0);
            }
            return true;
        case UIA::EventId::mouseButton:
            if (mouse == nullptr) return false;
            if (doubleClickAsPress && mouse->actionOrVertical == 3) {
                // Qt sends a double click after the second press it belongs to, which has already pressed
                // the switch: handled again it would toggle twice and leave a momentary switch on.
                if (mode != NotifyOnly && mousePressed) return true;
                // The press is replayed from a copy, so the caller's record keeps its double-click
                // action. Action 1 does not enter this branch again, which ends the recursion
                // after one step.
                UIA::MouseEventData asPress = *mouse;
                asPress.actionOrVertical = 1;
                return handleEvent(eventId, &asPress);
            }
            // This mode keeps no press state, takes no capture and leaves the value alone; presses
            // and releases alike are simply reported.
            if (mode == NotifyOnly) {
                if (silent) return false;
                notifyValue(static_cast<int32_t>(UIA::EventId::mouseButton), mouse);
                return true;
            }
            return press(*mouse);
        default:
            return false;
        }
    }
    if (eventId == UIA::EventId::timer) {
        if (mode != AutoRepeat) return true;
        // The countdown uses up ticks before repeats begin. With a repeatDelay of 1, the press
        // itself notifies, the first tick only lowers 1 to 0, and the second tick is the first
        // repeat.
        if (repeatCountdown != 0)
            --repeatCountdown;
        else if (!silent)
            notifyValue(static_cast<int32_t>(UIA::EventId::timer), data);
        return true;
    }
    return base;
}

// Action 1 starts a press and action 2 ends it. A tracked press opens an edit gesture and captures
// the mouse, so that the release reaches the switch even outside its rectangle; the matching end
// is made by endPress together with the editEnded notification.
bool SwitchControl::press(UIA::MouseEventData& mouse) {
    bool result = false, endNow = false;
    const int32_t code = static_cast<int32_t>(UIA::EventId::mouseButton);
    if (mouse.actionOrVertical == 1 && (!leftButtonOnly || mouse.buttonOrDelta == 1)) {
        mousePressed = true;
        result = true;
        bool tracked = mode == Latch || mode == Momentary || mode == AutoRepeat || mode == ClickOnRelease;
        if (mode == AutoRepeat) {
            repeatCountdown = static_cast<int32_t>(repeatDelay);
            // One entry however many presses overlap: the end of the press removes one.
            unsubscribeTimer(0);
            subscribeTimer(0, static_cast<int32_t>(repeatPeriod));
        }
        if (pushFrames) tracked = true;
        // With toggle set, the value flips on the press, except in ClickOnRelease with push
        // frames, where the flip waits for the release. In Momentary with push frames endPress
        // flips it back, so 0 becomes 1 while held and 0 afterwards; Latch keeps the 1.
        if (toggle && (!pushFrames || mode != ClickOnRelease)) value = flipped(value);
        // While this switch already holds the capture, a second press opens no further gesture and
        // adds nothing to pressedCount, because the one release will remove only one.
        if (tracked && (owner == nullptr || owner->captureControl != this)) {
            if (++editDepth == 1) {
                ControlEventData note(code, &mouse);
                notifyListeners(ControlEvent::focusMoved, &note, false);
            }
            if (pushFrames) ++pressedCount;
            if (owner != nullptr) owner->setMouseCapture(this);
        }
        // Listeners are told after the flip, so the row they receive is the new value.
        // ClickOnRelease reports from endPress instead.
        if (mode != ClickOnRelease && !silent) notifyValue(code, &mouse);
        // The capture is tested again after it was asked for: if the switch does not hold it, no
        // release can be relied on, so the press record is also run through the release path
        // below.
        if (tracked && (owner == nullptr || owner->captureControl != this))
            endNow = endsPressWithoutCapture();
        invalidate(0);
    }
    if (mouse.actionOrVertical == 2 || endNow) {
        result = endPress(UIA::EventId::mouseButton, &mouse);
        if (editDepth != 0) {
            editDepth = 0;
            ControlEventData note(code, &mouse);
            notifyListeners(ControlEvent::editEnded, &note, false);
        }
    }
    return result;
}

// Shared end of a press for the release and for the loss of capture. It undoes what press set up,
// flips the value where the mode asks for it, then notifies or opens the link.
bool SwitchControl::endPress(uint32_t eventId, UIA::EventData* record) {
    if (!mousePressed) return false;
    // Cleared before the capture is released, so that a changed event arriving during the release
    // finds no press and does not end it a second time.
    mousePressed = false;
    if (owner != nullptr && owner->captureControl == this) owner->releaseMouseCapture();
    bool inside = true;
    if (mode == ClickOnRelease && eventId == UIA::EventId::mouseButton) {
        const auto* mouse = static_cast<const UIA::MouseEventData*>(record);
        // Left and top edges are inside, right and bottom edges outside: with left 10 and right
        // 50, x = 49 still clicks and x = 50 cancels. An empty rectangle or a missing record
        // counts as outside.
        inside = !rect.isEmpty() && mouse != nullptr && mouse->x >= rect.left && mouse->x < rect.right &&
                 mouse->y >= rect.top && mouse->y < rect.bottom;
    }
    if (pushFrames) {
        if (toggle && inside && mode != Latch) value = flipped(value);
        if (pressedCount != 0) --pressedCount;
    }
    // The end of an auto-repeat press stops the timer and sends no value; its listeners heard from
    // the press and the ticks.
    if (mode == AutoRepeat) {
        unsubscribeTimer(0);
    } else if (inside && mode != Latch) {
        bool handled = false;
        // Without a record, as on loss of capture, nobody is asked and handled stays false. A
        // silent link switch likewise opens its link directly.
        if (!silent && record != nullptr) handled = notifyValue(static_cast<int32_t>(eventId), record);
        if (mode == Link && !handled) openLink();
    }
    invalidate(0);
    return true;
}

void SwitchControl::openLink() {
    // Only web pages: an address from a form resource must not start other handlers or open local files.
    const bool web = startsWithNoCase(link, "http://") || startsWithNoCase(link, "https://");
    // An address with another scheme, or an empty one, is not tried at all and ends in the same
    // message as a browser that failed to start.
    if (web && UIA::shellOpen(link.c_str())) return;
    GP::showMessageBox(GP::applicationStrings().translate("Problems while starting the Internet browser!"), 0,
                       GP::kAnswerOk, 0, nullptr);
}

void SwitchControl::dropPressState() {
    pressedCount = 0;
    hoverCount = 0;
    mousePressed = false;
    // A repeat must not outlive its press, and the form no longer sends this switch the release that
    // would end the gesture: both end here.
    if (mode == AutoRepeat) unsubscribeTimer(0);
    // While the switch still holds the capture the gesture is left open here, because the changed
    // event or the release will close it. Otherwise neither is coming, and listeners would wait
    // for an editEnded.
    if (editDepth != 0 && owner != nullptr && owner->captureControl != this) {
        editDepth = 0;
        ControlEventData note(static_cast<int32_t>(ControlEvent::changed), nullptr);
        notifyListeners(ControlEvent::editEnded, &note, false);
    }
}

void SwitchControl::setEnabled(bool v) {
    if (v == enabled) return;
    Control::setEnabled(v);
    if (!v) {
        dropPressState();
    } else {
        // Enabling starts from the neutral look: presses that program code counted through
        // setPressed while the switch was disabled are dropped too.
        pressedCount = hoverCount = 0;
        mousePressed = false;
    }
    invalidate(0);
}

void SwitchControl::setVisible(bool v) {
    // Read before the base call, which changes visible. Only a real change from shown to hidden
    // drops the press.
    const bool hiding = visible && !v;
    Control::setVisible(v);
    if (hiding) dropPressState();
}

// The order matters: the item's resources are loaded with the form known, and the states can be
// counted only once the picture is there.
void SwitchControl::setOwner(Form* form) {
    Control::setOwner(form);
    loadItemResources(item);
    recompute();
}

// Both managers are reached through the owner, so the releases come before it is set to null. A
// second call finds no owner and does nothing, which is why the destructor may follow an earlier
// call.
void SwitchControl::clearOwner() {
    if (owner == nullptr) return;
    item.releasePicture(owner->pictureManager());
    item.releaseFont(owner->fontManager());
    stateCount = 1;
    owner = nullptr;
}

// ---- drawing ----------------------------------------------------------------------------------------------

void SwitchControl::draw(UIA::Picture& picture) {
    // The pressed offset is applied to the item's own margins for the length of this call, so they
    // are kept here and put back at the end; otherwise the text would creep further with each
    // redraw.
    const int32_t keptLeft = item.marginLeft, keptTop = item.marginTop, keptRight = item.marginRight,
                  keptBottom = item.marginBottom;
    // Left grows by what right loses, and top by what bottom loses, so the text moves without its
    // area changing size. This happens without push frames too.
    if (pressedCount > 0) {
        item.marginLeft += pressedTextOffsetX;
        item.marginTop += pressedTextOffsetY;
        item.marginRight -= pressedTextOffsetX;
        item.marginBottom -= pressedTextOffsetY;
    }
    const UIA::Picture* p = item.picture.get();
    const uint32_t s = stateCount;
    // The strip holds the normal states, then the pressed, then the hover, then the disabled
    // frame. With 10 frames and 3 states these are 0-2, 3-5, 6-8 and 9: value 1 under the pointer
    // shows frame 7. Disabled wins over pressed, pressed over hover. A value beyond the last state
    // shows its set's last frame, so value 5 shows 2, 5 or 8.
    uint32_t n = 0;
    if (p == nullptr || p->frameCount < 2)
        n = 0;
    else if (!enabled && disabledFrame)
        n = p->frameCount - 1;
    else if (pressedCount > 0 && pushFrames)
        n = std::min(value + s, 2 * s - 1);
    else if (hoverCount > 0 && hoverFrames)
        n = pushFrames ? std::min(value + 2 * s, 3 * s - 1) : std::min(value + s, 2 * s - 1);
    else
        n = std::min(value, s - 1);
    item.PanelItem::draw(picture, rect, n, rect);
    item.drawText(picture, rect, rect, std::nullopt, false, 0);
    item.marginLeft = keptLeft;
    item.marginTop = keptTop;
    item.marginRight = keptRight;
    item.marginBottom = keptBottom;
}

// ---- record -----------------------------------------------------------------------------------------------

bool SwitchControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > switchRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid Switch control resource version!");
    if (version < 5) return false;
    // Versions 7 and up store flags as single bytes, versions 5 and 6 as 32-bit words; reading the
    // wrong width would shift everything after it.
    auto flag8 = [&] { return stream.readUInt8() != 0; };
    auto flag32 = [&] { return stream.readUInt32() != 0; };
    uint32_t pictureId = 0;
    if (version >= 9) {
        // Older records carry no offsets, so the switch keeps the ones it has, which are 1 and 1
        // on a new switch.
        if (version == 11) {
            pressedTextOffsetX = stream.readInt32();
            pressedTextOffsetY = stream.readInt32();
        }
        item.readFromResource(stream);
        value = stream.readUInt32();
        toggle = flag8();
        hoverFrames = flag8();
        pushFrames = flag8();
        disabledFrame = flag8();
        leftButtonOnly = flag8();
        mode = stream.readUInt32();
        repeatPeriod = stream.readUInt32();
        repeatDelay = stream.readUInt32();
        doubleClickAsPress = flag8();
        if (version >= 10) link = stream.readString();
    } else if (version == 8) {
        value = stream.readUInt32();
        pictureId = stream.readUInt32();
        toggle = flag8();
        hoverFrames = flag8();
        pushFrames = flag8();
        disabledFrame = flag8();
        leftButtonOnly = flag8();
        mode = stream.readUInt32();
        repeatPeriod = stream.readUInt32();
        repeatDelay = stream.readUInt32();
        doubleClickAsPress = flag8();
    } else if (version == 7) {
        value = stream.readUInt32();
        pictureId = stream.readUInt32();
        // Fields the switch no longer uses are still read and thrown away, here and in the branch
        // below, to keep the following fields in place.
        for (int i = 0; i < 3; ++i)
            stream.readUInt32();
        stream.readUInt8();
        toggle = flag8();
        hoverFrames = flag8();
        pushFrames = flag8();
        disabledFrame = flag8();
        stream.readUInt8();
        leftButtonOnly = flag8();
        mode = stream.readUInt32();
        repeatPeriod = stream.readUInt32();
        repeatDelay = stream.readUInt32();
        doubleClickAsPress = flag8();
    } else {
        // Version 5 differs from 6 by this one leading word. Neither stores doubleClickAsPress,
        // which keeps its present value.
        if (version == 5) stream.readUInt32();
        value = stream.readUInt32();
        pictureId = stream.readUInt32();
        for (int i = 0; i < 4; ++i)
            stream.readUInt32();
        toggle = flag32();
        hoverFrames = flag32();
        pushFrames = flag32();
        disabledFrame = flag32();
        stream.readUInt32();
        leftButtonOnly = flag32();
        mode = stream.readUInt32();
        repeatPeriod = stream.readUInt32();
        repeatDelay = stream.readUInt32();
    }
    // Up to version 8 the record holds just a picture id in place of a whole item. The setters
    // recount the states from the frame flags, so they run after those were read.
    if (version <= 8) {
        setBackgroundKind(DETAIL::PanelItem::PicturePanel);
        setPictureId(pictureId);
    }
    return !stream.hasFailed();
}

// The newest version is the one written, whatever version was read. The fields and their widths
// must match the version 11 path of readFromResource; a change here needs a new version number and
// a branch there.
bool SwitchControl::writeToResource(GP::Stream& stream) {
    if (!Control::writeToResource(stream)) return false;
    stream.writeUInt32(switchRecordVersion);
    stream.writeInt32(pressedTextOffsetX);
    stream.writeInt32(pressedTextOffsetY);
    item.writeToResource(stream);
    stream.writeUInt32(value);
    stream.writeUInt8(toggle ? 1 : 0);
    stream.writeUInt8(hoverFrames ? 1 : 0);
    stream.writeUInt8(pushFrames ? 1 : 0);
    stream.writeUInt8(disabledFrame ? 1 : 0);
    stream.writeUInt8(leftButtonOnly ? 1 : 0);
    stream.writeUInt32(mode);
    stream.writeUInt32(repeatPeriod);
    stream.writeUInt32(repeatDelay);
    stream.writeUInt8(doubleClickAsPress ? 1 : 0);
    stream.writeString(link);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
