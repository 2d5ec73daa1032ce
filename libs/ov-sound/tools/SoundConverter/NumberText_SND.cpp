// Number texts of the sound information records.
#include "ov-sound/tools/SoundConverter/NumberText_SND.h"

#include <locale>
#include <sstream>

namespace OV::SND {

void uintToText(const std::uint32_t* value, std::string& text, bool* ok) {
    text.clear();
    std::ostringstream stream;
    // Stored and shown texts must not follow the user's locale (no digit grouping).
    stream.imbue(std::locale::classic());
    stream << *value;
    const bool good = !stream.fail();
    if (good) text = stream.str();
    if (ok) *ok = good;
}

void textToUint(const std::string& text, std::uint32_t& value, bool* wholeText) {
    value = 0;
    bool ascii = !text.empty();
    for (unsigned char c : text)
        ascii = ascii && c >= 1 && c <= 127;
    if (!ascii) {
        if (wholeText) *wholeText = false;
        return;
    }
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    stream >> value;
    bool whole = !stream.fail();
    if (whole) {
        stream >> std::ws;
        whole = stream.eof();
    }
    if (wholeText) *wholeText = whole;
}

} // namespace OV::SND
