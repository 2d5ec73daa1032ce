// Qt deletes objects given to deleteLater only from a running Qt event loop; while no loop runs (start-up,
// loops driven by processEvents) this start-up hook deletes them each time the thread is about to wait.
// Main thread.
#pragma once

namespace ov::qt {

// Once, at start-up, on the main thread; later calls do nothing.
void flushDeferredDeletesWhenIdle();

} // namespace ov::qt
