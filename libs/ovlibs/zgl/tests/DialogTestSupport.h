// A dialog for the tests that run one modally: once its window is there it lets the test look at it (or
// fill it) and ends its modal run from its own loop, with the result set before the run. Needs the Qt
// application of a test program.
#pragma once

#include "zgl/Core/src/Forms/Dialog_ZGL.h"

#include <QTimer>

#include <functional>

namespace OV::ZGL::TESTS {

class EndingDialog : public ZGL::Dialog {
public:
    using ZGL::Dialog::Dialog;
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        const bool answer = ZGL::Dialog::onEvent(id, data);
        if (id == UIA::EventId::windowCreated)
            QTimer::singleShot(0, [this] {
                if (during) during();
                end();
            });
        return answer;
    }
    std::function<void()> during;
};

} // namespace OV::ZGL::TESTS
