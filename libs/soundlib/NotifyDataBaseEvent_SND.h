// The listener interface of the sound database: the instrument and the browser learn about scans and
// changed rows. Notifications of scans arrive on the scan thread; a listener only records the event.
#pragma once

#include <cstdint>

namespace OV::SND {

class NotifyDataBaseEvent {
public:
    // Kinds: 1 scan step, 2 update scan started, 3 full scan started, 4 rows changed, 5 current sound
    // changed, 6 scan finished.
    enum Kind : int32_t {
        ScanStep = 1,
        UpdateScanStarted = 2,
        FullScanStarted = 3,
        RowsChanged = 4,
        SoundChanged = 5,
        ScanFinished = 6,
    };
    virtual ~NotifyDataBaseEvent() = default;
    // False asks a running full scan to stop.
    virtual bool onDatabaseEvent(int32_t kind) = 0;
};

} // namespace OV::SND
