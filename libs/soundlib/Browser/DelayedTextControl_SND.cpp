// The search field's pause: each timer tick while editing that sees another text starts the countdown
// again; the text is told when it runs out.
#include "soundlib/Browser/DelayedTextControl_SND.h"

#include <algorithm>

namespace OV::SND {

namespace {

// Short texts match too much to search at once: one byte waits 3 ticks, two 2, longer (and empty) texts 1.
int32_t ticksToWait(const std::string& text) {
    return text.empty() ? 1 : 2 / static_cast<int32_t>(std::min<size_t>(text.size(), 3)) + 1;
}

} // namespace

bool DelayedTextControl::notifyListeners(uint32_t eventId, ZGL::ControlEventData* record, bool stopAtFirst) {
    if (eventId == ZGL::ControlEvent::changed) {
        rememberedText = text();
        countdown = 0;
    } else if (eventId == ZGL::ControlEvent::focus) {
        rememberedText = text();
    }
    return TextEditControl::notifyListeners(eventId, record, stopAtFirst);
}

bool DelayedTextControl::handleEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::timer && state != Idle) {
        if (text() != rememberedText) {
            rememberedText = text();
            countdown = ticksToWait(rememberedText);
        }
        // The tick that ends the countdown is the text's alone; the others still blink the caret.
        if (countdown > 0 && --countdown == 0) {
            ZGL::TextCommitData note;
            note.text = text().c_str();
            return notifyListeners(ZGL::ControlEvent::changed, &note, false);
        }
    }
    return TextEditControl::handleEvent(id, data);
}

} // namespace OV::SND
