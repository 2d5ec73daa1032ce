// The modal dialog object: its close and cancel answers and the start of its modal run.
#include "framework/Dialog_UIA.h"

#include "framework/DialogImplQt_UIA.h"

namespace OV::UIA {

bool Dialog::createImpl(const WindowCreationInfo& info) {
    if (!DETAIL::readyForCreation(*this)) return false;
    auto* impl = new DETAIL::DialogImplQt(this);
    // The dialog object may be gone (autoDelete) once this returns.
    return impl->run(info);
}

void Dialog::end() {
    if (auto* impl = dynamic_cast<DETAIL::DialogImplQt*>(implementation_)) impl->endDialog();
}

void Dialog::cancel() {
    if (auto* impl = dynamic_cast<DETAIL::DialogImplQt*>(implementation_)) impl->askToCancel();
}

bool Dialog::onEvent(uint32_t id, EventData* data) {
    if (id == EventId::mayClose) {
        static_cast<ConfirmEventData*>(data)->allow = (flags_ & closeEnds) != 0;
        return true;
    }
    if (id == EventId::mayCancel) {
        static_cast<ConfirmEventData*>(data)->allow = (flags_ & cancelEnds) != 0;
        return true;
    }
    return Window::onEvent(id, data);
}

} // namespace OV::UIA
