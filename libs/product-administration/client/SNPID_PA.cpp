// Product numbers from and to their three-character texts, and their stream form.
#include "product-administration/client/SNPID_PA.h"

#include "gp/IStorage_GP.h"
#include "gp/Stream_GP.h"

#include <fmt/format.h>

namespace OV::PA {

namespace {

// Base-36 numbers start after the hexadecimal ones: "00G" follows "fff".
constexpr uint32_t base36Offset = 4080;

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isAsciiLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

uint32_t digitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 10);
    return static_cast<uint32_t>(c - 'A' + 10);
}

bool usableFor(const GP::Stream& stream, int32_t modeBit) {
    const GP::IStorage* storage = stream.storage;
    return storage != nullptr && storage->isOpen() && storage->isUsable() && (storage->mode & modeBit) != 0;
}

} // namespace

SNPID::SNPID(const std::string& text) {
    const std::string digits = text.substr(0, 3);
    if (digits.empty()) return;
    bool allHex = true;
    for (char c : digits) {
        // I and O are left out of product numbers: they read too much like 1 and 0.
        if (!isAsciiLetterOrDigit(c) || c == 'I' || c == 'O' || c == 'i' || c == 'o') return;
        allHex = allHex && isHexDigit(c);
    }
    uint32_t number = 0;
    for (char c : digits)
        number = number * (allHex ? 16 : 36) + digitValue(c);
    value = allHex ? number : number + base36Offset;
}

std::string SNPID::toString() const {
    if (value <= 0xfff) return fmt::format("{:03x}", value);
    std::string text;
    for (uint32_t rest = value - base36Offset; rest != 0; rest /= 36) {
        const uint32_t digit = rest % 36;
        text.insert(text.begin(), static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10));
    }
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

bool SNPID::read(GP::Stream& stream) {
    if (!usableFor(stream, GP::IStorage::ModeRead)) return false;
    const std::string text = stream.readWideString();
    if (stream.hasFailed()) return false;
    value = SNPID(text).value;
    return true;
}

bool SNPID::write(GP::Stream& stream) const {
    if (!usableFor(stream, GP::IStorage::ModeWrite)) return false;
    stream.writeWideString(toString());
    return !stream.hasFailed();
}

} // namespace OV::PA
