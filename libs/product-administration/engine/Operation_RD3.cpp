// Completion of thread-based operations.
#include "product-administration/engine/Operation_RD3.h"

#include "product-administration/client/OperationRef_PA.h"
#include "product-administration/engine/EngineBase_RD3.h"

#include <fmt/format.h>

namespace OV::RD3 {

namespace {
std::atomic<int> nextOperationId{10000};
} // namespace

Operation::Operation(EngineBase* engine, int kind)
    : id(nextOperationId.fetch_add(1)), engine(engine), kind(kind) {}

Operation::~Operation() = default;

void Operation::abort() {
    int32_t running = Running;
    state.compare_exchange_strong(running, AbortRequested);
}

void Operation::complete(int code, const PA::OperationData& resultData) {
    // Two completions racing (the work and an abort path) must report once.
    if (state.load() == Completed || completing.exchange(true)) return;
    if (code != 0)
        log(fmt::format("Operation {} failed: {}", kind, resultData.getMessage()), LogError);
    else
        log(fmt::format("Operation {} succeeded", kind), LogResult);
    result = code;
    data = resultData;
    if (engine) engine->onOperationMessage(this, PA::MessageCompleted, static_cast<PA::eError>(code), &data);
    state.store(Completed);
    event.set();
}

void Operation::wait() {
    event.wait();
}

bool Operation::hasCompleted() {
    return event.isSet();
}

} // namespace OV::RD3
