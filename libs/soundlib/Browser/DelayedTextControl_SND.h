// The browser's search field: a text edit that tells its listeners the text (event 100001, a text-commit
// record) only once typing has paused for a few timer ticks, and after a commit as any text edit does.
// Main thread.
#pragma once

#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"

#include <cstdint>
#include <string>

namespace OV::SND {

class DelayedTextControl : public ZGL::TextEditControl {
public:
    static const char* typeName() { return "DelayedTextControl"; }
    static ZGL::Control* create() { return new DelayedTextControl; }

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    bool notifyListeners(uint32_t eventId, ZGL::ControlEventData* record, bool stopAtFirst) override;

    // The text last seen by a tick, a commit or the focus; a text differing from it starts the countdown.
    std::string rememberedText;
    // Ticks left before the text is told; 0 at rest.
    int32_t countdown = 0;
};

} // namespace OV::SND
