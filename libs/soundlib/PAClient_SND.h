// The process's one client of product administration's product scan: instruments that want their content
// to start once the installed products are known register a waiter here; the first one starts the
// product-information load, whose end starts the product scan. Messages arrive on the main thread (the
// instruments' UI tick dispatches them), and the waiters run on their instrument's next tick. Main thread.
#pragma once

#include "product-administration/client/ClientBase_PA.h"

#include <cstdint>
#include <functional>
#include <map>

namespace OV::SND {

class Instrument;

class PAClient : public OV::PA::ClientBase {
public:
    enum State : int32_t { Idle = 0, Loading = 1, Done = 2 };

    // Made on first use, destroyed at process exit.
    static PAClient& instance();
    // The product scan has ended (or failed, which ends the wait all the same); never reset in a process.
    static bool isProductScanDone();

    PAClient() = default;
    // Cancels the client's operations, then drops the waiters.
    ~PAClient() override;
    PAClient(const PAClient&) = delete;
    PAClient& operator=(const PAClient&) = delete;

    void onNotification(uint32_t kind, OV::PA::NotificationData* data) override;
    void onOperationMessage(const OV::PA::OperationRef& reference, OV::PA::eError code,
                            OV::PA::OperationData* data) override;

    // Starts the product-information load unless one runs; a refused start ends the wait.
    void startLoad();
    // Inserts the instrument's callback, or replaces the one it has.
    void addWaiter(Instrument* instrument, std::function<void()> callback);
    void removeWaiter(Instrument* instrument);
    bool hasWaiter(Instrument* instrument) const { return waiters.count(instrument) != 0; }
    // Runs and removes the instrument's callback once the wait is over; false when nothing ran.
    bool runWaiter(Instrument* instrument);

    int32_t getState() const { return state; }
    // Forgets the scan and the waiters, as at the start of a process (tests start over with it).
    void restart();

private:
    void finish();

    int32_t state = Idle;
    std::map<Instrument*, std::function<void()>> waiters;
};

} // namespace OV::SND
