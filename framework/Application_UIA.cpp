// The application object: its event handling, the quit command and the main loop over Qt's loop.
#include "framework/Application_UIA.h"

#include "framework/AppModule_UIA.h"
#include "framework/ImplApplication_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "framework/Window_UIA.h"
#include "gp/DebugTrace_GP.h"

#include <QCoreApplication>

#include <vector>

namespace OV::UIA {

namespace {
// The application whose `run` is inside Qt's loop (main thread).
const Application* runningApplication = nullptr;
} // namespace

Application::Application() {
    impl_ = std::make_unique<DETAIL::ImplApplication>(this);
}

Application::~Application() {
    if (runningApplication == this) runningApplication = nullptr;
    impl_.reset();
}

Application* Application::instance() {
    AppModule* module = AppModule::instance();
    return module != nullptr ? dynamic_cast<Application*>(module->application()) : nullptr;
}

bool Application::handleEvent(uint32_t id, EventData* data, int64_t extra) {
    (void)extra;
    EventSource source{mainWindow_};
    return dispatchEvent(id, data, &source);
}

bool Application::dispatchEvent(uint32_t id, EventData* data, EventSource* source) {
    (void)source;
    return onEvent(id, data);
}

bool Application::onEvent(uint32_t id, EventData* data) {
    if (id == EventId::command && data != nullptr &&
        static_cast<CommandEventData*>(data)->commandId == CommandId::quit) {
        runQuitCommand();
        return true;
    }
    return false;
}

void Application::runQuitCommand() {
    ConfirmEventData confirm;
    // Virtual: the product's override answers first.
    onEvent(EventId::mayQuit, &confirm);
    if (!confirm.allow) return;
    MainWindow* window = mainWindow_;
    mainWindow_ = nullptr;
    // Quitting before the window goes, so that its end does not ask a second time.
    requestQuit();
    if (window != nullptr && window->implementation() != nullptr) window->implementation()->destroyWindow();
}

void Application::mainWindowDestroyed(MainWindow* window) {
    if (mainWindow_ == window) mainWindow_ = nullptr;
    if (!quitRequested_) requestQuit();
}

void Application::requestQuit() {
    quitRequested_ = true;
    // Ends every loop that runs; a loop that has not started yet sees the flag in `run`. Without a running
    // main loop Qt's exit would stay pending and end the next modal dialog's loop at once instead.
    if (QCoreApplication::instance() != nullptr && runningApplication == this) QCoreApplication::exit(0);
}

int Application::run() {
    if (quitRequested_) return 0;
    if (QCoreApplication::instance() == nullptr) {
        GP::debugTrace("+uia", "the main loop cannot run: no Qt application object");
        return -1;
    }
    const Application* outer = runningApplication;
    runningApplication = this;
    const int result = QCoreApplication::exec();
    runningApplication = outer;
    return result;
}

void Application::setMenuBar(const HMenuBar& bar) {
    menuBar_ = HMenuBar(bar.handle());
    accelerators_.clear();
    std::vector<HMenu> menus{HMenu(bar.handle())};
    for (size_t i = 0; i < menus.size(); ++i) {
        const HMenu menu = menus[i];
        const int32_t count = menu.itemCount();
        for (int32_t position = 0; position < count; ++position) {
            const int32_t kind = menu.itemKind(position);
            if (kind == 1) {
                menus.emplace_back(menu.itemSubmenu(position));
                continue;
            }
            if (kind != 0 || (menu.itemFlags(position) & HMenu::menuBreak) != 0) continue;
            const uint32_t accelerator = menu.itemAccelerator(position);
            if (accelerator != 0) accelerators_.add(accelerator, menu.itemId(position));
        }
    }
}

bool Application::init() {
    enumerateScreens();
    return true;
}

void Application::exit(bool initSucceeded) {
    (void)initSucceeded;
    if (screensBuilt()) forgetScreens();
}

void Application::quit() {
    // Like the quit command from a menu: asked through the loop, so the handler that calls this returns
    // first, and the application (or the product's override) may still refuse.
    executeAsync([this] {
        CommandEventData command;
        command.commandId = CommandId::quit;
        handleEvent(EventId::command, &command, 0);
    });
}

void Application::executeAsync(std::function<void()> callable) {
    if (impl_ == nullptr) {
        GP::debugTrace("+uia", "queued call dropped: the application is being destroyed");
        return;
    }
    impl_->executeAsync(std::move(callable));
}

void Application::setTimerResolution(int milliseconds) {
    timers_.setBasePeriod(milliseconds);
}

TimerHandle Application::executeAfter(int64_t delayMicroseconds, std::function<void()> callable) {
    if (impl_ == nullptr) {
        GP::debugTrace("+uia", "delayed call dropped: the application is being destroyed");
        return TimerHandle{};
    }
    return TimerHandle{impl_->executeAfter(delayMicroseconds, std::move(callable))};
}

void Application::cancel(TimerHandle handle) {
    if (impl_ != nullptr) impl_->cancel(handle.id);
}

} // namespace OV::UIA
