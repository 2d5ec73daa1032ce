// The control library's hybrid item: ticks, events and painting of its form manager.
#include "zgl/Core/src/Forms/QuickHybridItem_ZGL.h"

#include "framework/EventTimerManager_UIA.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"

namespace OV::ZGL {

void QuickHybridItem::contentChanged() {
    if (content == nullptr) return;
    UIA::TimerEventData tick;
    content->onTimerTick(&tick);
    updateFromContent();
}

bool QuickHybridItem::deliverEvent(uint32_t id, UIA::EventData* data) {
    return content != nullptr && content->handleEvent(id, data);
}

void QuickHybridItem::contentDirtyRegion(GP::Region& region) {
    if (content != nullptr) content->collectDirtyRegion(region);
}

void QuickHybridItem::renderDirty() {
    if (content != nullptr)
        content->paint(backBuffer(), dirtyRegion(), FormManager::paintForms | FormManager::paintOverlay);
}

void QuickHybridItem::resize(int32_t width, int32_t height) {
    UIA::Picture& buffer = backBuffer();
    if (buffer.width != width || buffer.height != height || buffer.pixels == nullptr) {
        buffer.resize(width, height, false);
        buffer.setOpaque(true);
        // A new buffer holds nothing yet: it is painted whole (black outside the forms), also when Qt's
        // texture keeps its size.
        if (buffer.pixels != nullptr) buffer.fill(0xFF000000u);
        invalidateAll();
    }
    setItemSize(width, height);
}

} // namespace OV::ZGL
