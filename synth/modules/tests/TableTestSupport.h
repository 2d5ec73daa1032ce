// Shared helpers of the table tests: a temporary folder of each test's own and small byte builders.
#pragma once

#include "gp/MessageBox_GP.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace TableTest {

using OV::TESTING::TempFolder;

// A file that can't be opened gives an empty vector, the same result as an empty file, so a caller
// that cares must check for the file itself.
inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in place, low byte first: 0x01020304 at 8 leaves 04 03 02 01 in bytes 8 to
// 11. The vector must already reach at + 4, because the index is not checked.
inline void putUInt32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Writes the low bytes of the value and drops the rest. The count may be at most 8, since a shift
// by 64 or more is undefined.
inline void appendLE(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RIFF/WAVE file of 32-bit float (tag 3) or 16-bit PCM samples, interleaved by channel.
inline std::vector<uint8_t> waveBytes(const std::vector<float>& interleaved, int channels = 1,
                                      bool pcm16 = false, uint16_t formatTag = 0) {
    const uint16_t bits = pcm16 ? 16 : 32;
    // A given tag replaces the number in the header alone; the samples stay float or PCM as pcm16
    // says. That is how a test gets a well-formed file with a tag the reader refuses.
    const uint16_t tag = formatTag != 0 ? formatTag : pcm16 ? 1 : 3;
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> data;
    for (float v : interleaved) {
        if (pcm16) {
            // Clamping comes before scaling so that the result fits 16 bits: 1.0 gives 32767, -1.0
            // gives -32767, and 0.25 gives 8191.75, rounded to 8192.
            const long q = std::lround(std::max(-1.0f, std::min(1.0f, v)) * 32767.0f);
            appendLE(data, static_cast<uint16_t>(static_cast<int16_t>(q)), 2);
        } else {
            uint32_t bitsOf;
            std::memcpy(&bitsOf, &v, 4);
            appendLE(data, bitsOf, 4);
        }
    }
    std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows it: 4 for the WAVE tag, 8 + 16 for the format chunk, 8 for
    // the data header, then the samples. Twelve bytes of samples give 48.
    appendLE(out, 4 + 8 + 16 + 8 + data.size(), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    appendLE(out, 16, 4);
    appendLE(out, tag, 2);
    appendLE(out, static_cast<uint64_t>(channels), 2);
    appendLE(out, 44100, 4);
    appendLE(out, 44100u * align, 4);
    appendLE(out, align, 2);
    appendLE(out, bits, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    appendLE(out, data.size(), 4);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Collects the texts of the message boxes shown while it lives.
class MessageCapture {
public:
    // The hook is a plain function without an object, so the texts are static and shared by all
    // captures. Starting a capture clears them, which means a nested one would empty the outer
    // one's list.
    MessageCapture() {
        std::lock_guard<std::mutex> lock(mutex());
        texts().clear();
        previous = OV::GP::setMessageBoxHook(&record);
    }
    ~MessageCapture() { OV::GP::setMessageBoxHook(previous); }

    // Hands out a copy made under the lock, so the caller can walk it while another box is being
    // recorded.
    std::vector<std::string> messages() const {
        std::lock_guard<std::mutex> lock(mutex());
        return texts();
    }
    std::string last() const {
        const auto all = messages();
        return all.empty() ? std::string() : all.back();
    }
    // Holds -1 until a first box is recorded. The constructor clears just the texts, so the value
    // carries over from one capture to the next.
    static int32_t lastIcon() { return icon(); }
    static int32_t lastButtonCount() { return buttonCount(); }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& texts() {
        static std::vector<std::string> t;
        return t;
    }
    static int32_t& icon() {
        static int32_t i = -1;
        return i;
    }
    static int32_t& buttonCount() {
        static int32_t c = -1;
        return c;
    }
    static int32_t record(const OV::GP::MessageBoxRequest& request) {
        std::lock_guard<std::mutex> lock(mutex());
        texts().emplace_back(request.text);
        icon() = request.icon;
        buttonCount() = request.buttonCount;
        // Answers with the default button, so the code that showed the box carries on without a
        // user. The request's defaultIndex must lie within its buttons.
        return request.buttons[static_cast<size_t>(request.defaultIndex)];
    }

    OV::GP::MessageBoxHook previous = nullptr;
};

} // namespace TableTest
