// One word of a shell command, whatever the text holds: the tests' paths may lie below a folder whose
// name has a blank or a quote.
#pragma once

#include <string>

namespace OV::TESTING {

inline std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

} // namespace OV::TESTING
