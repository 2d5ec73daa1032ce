// The payload a task-based operation attaches to its messages: progress fields, or the errors it failed with.
// Shared between the operation's listeners, never changed once sent.
#pragma once

#include "product-administration/client/ErrorStack_PA.h"

#include <cstdint>
#include <optional>

namespace OV::PA {

class MessageData {
public:
    MessageData() = default;
    MessageData(uint64_t current, uint64_t total) : current(current), total(total) {}
    explicit MessageData(ErrorStack errors) : errors(std::move(errors)) {}
    virtual ~MessageData();

    uint64_t current = 0;
    uint64_t total = 0;
    const void* reference1 = nullptr;
    const void* reference2 = nullptr;
    std::optional<ErrorStack> errors;
};

} // namespace OV::PA
