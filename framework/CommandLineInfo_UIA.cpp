// Parsing the command line into the start-up's action and file name.
#include "framework/CommandLineInfo_UIA.h"

#include <filesystem>
#include <system_error>

namespace OV::UIA::CLI {

namespace {
// A relative path is taken from the current folder; when that cannot be made, the text stays as given.
std::string longPath(const std::string& text) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(text), error);
    return error ? text : path.string();
}
} // namespace

// With only the program name given, parseParam never runs and action keeps kInitial.
void CommandLineInfo::parse(int argc, const char* const* argv) {
    if (argv == nullptr) return;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        std::string text = argv[i];
        const bool isSwitch = !text.empty() && text.front() == '-';
        if (isSwitch) text.erase(0, 1);
        parseParam(text, isSwitch, i == argc - 1);
    }
}

// lastSwitch carries over between calls and decides what the plain parameters after a switch mean.
// An unknown switch resets it to 0, so the next parameter is taken as the file.
bool CommandLineInfo::parseParam(const std::string& text, bool isSwitch, bool isLast) {
    if (isSwitch) {
        lastSwitch = 0;
        if (text == "register" || text == "regserver")
            lastSwitch = kRegister;
        else if (text == "unregister" || text == "unregserver")
            lastSwitch = kUnregister;
        else if (text == "p")
            lastSwitch = kPrint;
        else if (text == "pt")
            lastSwitch = kPrintTo;
        // kInitial stays set beside the new bit: -p gives 4 | 16 = 20, which the test at the end
        // no longer takes for the initial state.
        action |= lastSwitch;
    } else {
        switch (lastSwitch) {
        case kPrintTo: {
            bool stored = false;
            // Takes the first empty slot; a fourth parameter finds all three filled and is
            // dropped.
            for (std::string& name : printTo) {
                if (name.empty()) {
                    name = longPath(text);
                    stored = true;
                    break;
                }
            }
            if (!stored) return false;
            break;
        }
        case kRegister:
        case kUnregister:
            return false;
        default:
            fileName = longPath(text);
            break;
        }
    }
    // Holds only when no known switch came: a.txt alone ends as kOpenFile, -x alone as
    // kNewDocument.
    if (isLast && action == kInitial) action = fileName.empty() ? kNewDocument : kOpenFile;
    return true;
}

} // namespace OV::UIA::CLI
