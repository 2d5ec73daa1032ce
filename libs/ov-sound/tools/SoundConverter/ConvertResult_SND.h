// The result of the sound-information conversions and file readers.
#pragma once

#include <cstdint>

namespace OV::SND {

struct ConvertResult {
    enum Code : int32_t {
        Success = 0,
        UnsupportedFile = 3,
        FileNotOpened = 4,
        SoundInfoUnreadable = 5,
        PropertySetsMissing = 7,
    };

    int32_t code = Success;

    bool isOk() const { return code == Success; }
};

} // namespace OV::SND
