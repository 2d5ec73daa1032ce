// The process's command line as the start-up reads it: which action it asks for and the file it names.
// Only "-" starts a switch; an argument starting with "/" is a path. Main thread, at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace OV::UIA::CLI {

class CommandLineInfo {
public:
    // Action bits.
    static constexpr int32_t kNewDocument = 0;
    static constexpr int32_t kRegister = 1;
    static constexpr int32_t kUnregister = 2;
    static constexpr int32_t kInitial = 4;
    static constexpr int32_t kOpenFile = 8;
    static constexpr int32_t kPrint = 16;
    static constexpr int32_t kPrintTo = 32;

    CommandLineInfo() = default;
    virtual ~CommandLineInfo() = default;

    // Every argument after the program name, in order; a leading "-" marks a switch and is dropped.
    void parse(int argc, const char* const* argv);
    // One argument; false when a plain parameter was dropped.
    virtual bool parseParam(const std::string& text, bool isSwitch, bool isLast);

    int32_t action = kInitial;
    int32_t lastSwitch = 0;
    // Absolute path of the file parameter.
    std::string fileName;
    std::array<std::string, 3> printTo;
};

} // namespace OV::UIA::CLI
