// The small popup menu control the second button menu embeds: a popup menu control that remembers its
// current entry, forgets it when attached, and closes its cascade on a left press that no level takes.
// Its levels fit their frame margins. Main thread.
#pragma once

#include "zgl/Core/src/Controls/PopupMenuControl_ZGL.h"

namespace OV::ZGL {

class EasyPopupMenuControl : public PopupMenuControl {
public:
    EasyPopupMenuControl() = default;
    ~EasyPopupMenuControl() override = default;

    bool handleEvent(uint32_t eventId, UIA::EventData* data) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    DETAIL::MenuList* createLevel(const DETAIL::IndexPath& path, int32_t rowOffset) override;

    DETAIL::MenuEntry* currentEntry = nullptr;
    bool attached = false;
};

} // namespace OV::ZGL
