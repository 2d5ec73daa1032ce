// Application activation and system sleep as application events.
#include "framework/SystemEvents_UIA.h"

#include "framework/Application_UIA.h"
#include "framework/EventTarget_UIA.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include <memory>

namespace OV::UIA::DETAIL {

namespace {

// One record for the whole process. The context object scopes the state-change connection:
// destroying it disconnects the lambda. The sleep receiver stays null without a system bus, and
// active is the last activation reported.
struct Watch {
    std::unique_ptr<QObject> context;
    std::unique_ptr<SleepWatch> sleep;
    bool active = false;
};

Watch& watch() {
    static Watch w;
    return w;
}

} // namespace

void SleepWatch::prepareForSleep(bool sleeping) {
    sleepStateChanged(sleeping);
}

void applicationStateChanged(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    // Inactive, hidden and suspended all count as not active, so going from one of them to another
    // sends nothing.
    if (active == watch().active) return;
    // Stored before the event goes out: a handler that gets back here with the same state finds no
    // change.
    watch().active = active;
    if (Application* application = Application::instance()) {
        EventData none;
        application->handleEvent(active ? EventId::appActivated : EventId::appDeactivated, &none, 0);
    }
}

void sleepStateChanged(bool sleeping) {
    Application* application = Application::instance();
    if (application == nullptr) return;
    if (sleeping)
        application->onSuspend();
    else
        application->onResume();
}

void startSystemWatch() {
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    Watch& w = watch();
    // A second start while the watch runs does nothing, and without a GUI application there is no
    // state to watch.
    if (gui == nullptr || w.context != nullptr) return;
    w.context = std::make_unique<QObject>();
    // Taking the present state as the start keeps the first report for a real change.
    w.active = QGuiApplication::applicationState() == Qt::ApplicationActive;
    QObject::connect(gui, &QGuiApplication::applicationStateChanged, w.context.get(),
                     [](Qt::ApplicationState state) { applicationStateChanged(state); });
    // Containers and build machines often have no system bus: then there is simply no sleep to hear of.
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        w.sleep = std::make_unique<SleepWatch>();
        bus.connect("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                    "PrepareForSleep", w.sleep.get(), SLOT(prepareForSleep(bool)));
    }
}

void stopSystemWatch() {
    Watch& w = watch();
    if (w.sleep != nullptr && QDBusConnection::systemBus().isConnected())
        QDBusConnection::systemBus().disconnect("org.freedesktop.login1", "/org/freedesktop/login1",
                                                "org.freedesktop.login1.Manager", "PrepareForSleep",
                                                w.sleep.get(), SLOT(prepareForSleep(bool)));
    w.sleep.reset();
    // With the context gone, startSystemWatch can begin anew.
    w.context.reset();
}

} // namespace OV::UIA::DETAIL
