// Shared by the window tests: an application module with a recording application, a window that
// records its events and may paint a picture, and a solid test picture.
#pragma once

#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/DeviceContext_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/Window_UIA.h"

#include <functional>
#include <vector>

namespace UiaTest {

// Records what reaches it, answers the quit query with the vetoes it has left.
class RecordingApplication : public OV::UIA::Application {
public:
    bool onEvent(uint32_t id, OV::UIA::EventData* data) override {
        events.push_back(id);
        if (id == OV::UIA::EventId::mayQuit) {
            ++quitQueries;
            if (vetoes > 0) {
                --vetoes;
                static_cast<OV::UIA::ConfirmEventData*>(data)->allow = false;
            }
            return true;
        }
        return Application::onEvent(id, data);
    }
    bool dispatchEvent(uint32_t id, OV::UIA::EventData* data, OV::UIA::EventSource* source) override {
        lastSource = source != nullptr ? source->window : nullptr;
        return Application::dispatchEvent(id, data, source);
    }
    std::vector<uint32_t> events;
    OV::UIA::WindowBase* lastSource = nullptr;
    int vetoes = 0;
    int quitQueries = 0;
};

// The module singleton with a recording application attached for the life of the object.
struct ApplicationScope {
    struct Module : OV::UIA::AppModule {
        bool init() override { return true; }
        void exit(bool) override {}
    } module;
    RecordingApplication* app = new RecordingApplication;
    ApplicationScope() { module.setApplication(app); }
    ~ApplicationScope() { module.releaseApplication(); }
};

// Records its events; paints `picture` when one is set; `onEventHook` runs first and may answer.
template <class Base> class RecordingWindow : public Base {
public:
    ~RecordingWindow() override {
        if (deleted != nullptr) *deleted = true;
    }
    bool onEvent(uint32_t id, OV::UIA::EventData* data) override {
        events.push_back(id);
        if (onEventHook) {
            int answer = onEventHook(id, data);
            if (answer >= 0) return answer != 0;
        }
        if (id == OV::UIA::EventId::paint && picture != nullptr) {
            ++paints;
            static_cast<OV::UIA::PaintEventData*>(data)->deviceContext->drawPicture(*picture);
            return true;
        }
        return Base::onEvent(id, data);
    }
    int count(uint32_t id) const {
        int n = 0;
        for (uint32_t e : events)
            n += e == id;
        return n;
    }
    std::vector<uint32_t> events;
    // -1: not answered here.
    std::function<int(uint32_t, OV::UIA::EventData*)> onEventHook;
    const OV::UIA::Picture* picture = nullptr;
    int paints = 0;
    bool* deleted = nullptr;
};

// An opaque picture whose pixel (x, y) is a colour made from x and y, so that any shift or scaling shows.
inline void makeTestPicture(OV::UIA::Picture& picture, int32_t width, int32_t height) {
    picture.resize(width, height, false);
    picture.setHasAlpha(false);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *picture.pixelAt(x, y) = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 |
                                     uint32_t((y * 5) & 0xFF) << 8 | uint32_t(((x + y) * 3) & 0xFF);
}

inline OV::UIA::WindowCreationInfo clientWindow(int32_t x, int32_t y, int32_t width, int32_t height,
                                                uint32_t style = OV::UIA::StyleFlag::resizable) {
    OV::UIA::WindowCreationInfo info;
    info.contentFlags =
        OV::UIA::ContentFlag::size | OV::UIA::ContentFlag::position | OV::UIA::ContentFlag::clientSize;
    info.styleFlags = style;
    info.rect = {x, y, x + width, y + height};
    return info;
}

} // namespace UiaTest
