// Start and stop of the foundation library. The application calls Init_GP first among all libraries,
// with the product name, and Exit_GP last; both run on the main thread. Between them live the library's
// process-wide state: the application name, the file-type table, the device-notification dispatcher and
// the drive list.
#pragma once

namespace OV::GP {

// Set at the end of a successful start, cleared by the stop.
extern bool libraryInitialised;
// The start creates the device-notification dispatcher only while this is set; nothing clears it.
extern bool deviceNotificationsEnabled;

// True when the library is ready. False after a failure, in which case Exit_GP has already run. A second
// start while started is a fatal error. The name (null counts as empty) is kept in applicationName, cut
// to 255 bytes.
bool Init_GP(const char* applicationName);
// Safe after a failed or partial start, and without any start.
void Exit_GP();

} // namespace OV::GP
