// The control library's Qt Quick hybrid item: shows a form manager in a Qt Quick item. A content change
// is a tick of the forms followed by the pull of their dirty area; the item's events go to the manager;
// the dirty part of the back buffer is painted by the manager (forms and overlay). Main thread.
#pragma once

#include "framework/QuickHybridItem_UIA.h"

#include <cstdint>

namespace OV::ZGL {

class FormManager;

class QuickHybridItem : public UIA::QuickHybridItem {
public:
    explicit QuickHybridItem(QQuickItem* parent = nullptr) : UIA::QuickHybridItem(parent) {}

    // One tick for the forms, then their dirty area is scheduled for painting.
    void contentChanged() override;
    bool deliverEvent(uint32_t id, UIA::EventData* data) override;
    void contentDirtyRegion(GP::Region& region) override;
    void renderDirty() override;

    // The back buffer takes the size first (a new size is repainted whole), then the item.
    void resize(int32_t width, int32_t height);

    // The form manager shown; null shows nothing.
    FormManager* content = nullptr;
};

} // namespace OV::ZGL
