// The errors of a failed operation, oldest first: the last entry is the most recent error. A plain value
// that travels as an operation payload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OV::PA {

class ErrorStack {
public:
    struct Entry {
        int32_t code = 0;
        std::string message;
        bool operator==(const Entry&) const = default;
    };

    ErrorStack() = default;
    ErrorStack(const ErrorStack&) = default;
    ErrorStack& operator=(const ErrorStack&) = default;
    virtual ~ErrorStack();

    void add(int32_t code, std::string message) { entries.push_back({code, std::move(message)}); }

    std::vector<Entry> entries;
};

} // namespace OV::PA
