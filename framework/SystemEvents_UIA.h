// The application's events from the system: activation of the program (10000, 10001) from Qt's
// application state, and suspend and resume from logind's PrepareForSleep signal on the system bus (when
// there is one). Main thread; started by Init_UIA, stopped by Exit_UIA.
#pragma once

#include <QObject>

namespace OV::UIA::DETAIL {

// Receives logind's signal; a Qt D-Bus connection needs a slot to call.
class SleepWatch : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void prepareForSleep(bool sleeping);
};

void startSystemWatch();
void stopSystemWatch();
// What the watch does on a change of Qt's application state: 10000 when the program becomes active,
// 10001 when it stops being active.
void applicationStateChanged(Qt::ApplicationState state);
// Before sleep the application's onSuspend, after it its onResume.
void sleepStateChanged(bool sleeping);

} // namespace OV::UIA::DETAIL
