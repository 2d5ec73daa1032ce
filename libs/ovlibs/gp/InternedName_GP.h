// Process-wide interned names: a handle per distinct text that compares by identity and carries the
// text's CityHash64. Interning is thread-safe; reading a handle's text or hash needs no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace OV::GP {

namespace DETAIL {
struct NameEntry;
}

// CityHash64 (version 1.1, without seed) of the bytes.
uint64_t hashName64(const char* text, size_t length);

class InternedName {
public:
    InternedName() = default;

    bool isNull() const { return entry_ == nullptr; }
    explicit operator bool() const { return entry_ != nullptr; }

    // The empty text for a null handle. The text is followed by a zero byte.
    std::string_view text() const;
    const char* c_str() const;
    size_t length() const { return text().size(); }
    // The cached CityHash64 of the text; 0 for a null handle.
    uint64_t hash() const;

    friend bool operator==(InternedName a, InternedName b) { return a.entry_ == b.entry_; }

private:
    friend InternedName internName(const char* text, size_t length);
    explicit InternedName(const DETAIL::NameEntry* entry) : entry_(entry) {}

    const DETAIL::NameEntry* entry_ = nullptr;
};

// Finds or adds the name for the bytes [text, text + length); the length counts, zero bytes included.
InternedName internName(const char* text, size_t length);
inline InternedName internName(std::string_view text) {
    return internName(text.data(), text.size());
}

} // namespace OV::GP

template <> struct std::hash<OV::GP::InternedName> {
    size_t operator()(OV::GP::InternedName name) const noexcept { return static_cast<size_t>(name.hash()); }
};
