// A polymorphic holder of a 32-bit flag word whose bits the enumeration E names. The meaning of the
// bits belongs to the class owning the set; the holder only sets, clears and tests them. Not
// synchronised: the owning object's thread uses it.
#pragma once

#include <cstdint>

namespace OV::V2IMPORT::TOOLS {

template <class E> class FlagOwner {
public:
    FlagOwner() = default;
    explicit FlagOwner(std::uint32_t flags) : flags_(flags) {}
    FlagOwner(const FlagOwner&) = default;
    FlagOwner& operator=(const FlagOwner&) = default;
    virtual ~FlagOwner() = default;

    std::uint32_t flags() const { return flags_; }
    void setFlags(std::uint32_t flags) { flags_ = flags; }
    bool hasFlag(E flag) const { return (flags_ & static_cast<std::uint32_t>(flag)) != 0; }
    void setFlag(E flag) { flags_ |= static_cast<std::uint32_t>(flag); }
    void clearFlag(E flag) { flags_ &= ~static_cast<std::uint32_t>(flag); }
    void setFlag(E flag, bool on) { on ? setFlag(flag) : clearFlag(flag); }

private:
    std::uint32_t flags_ = 0;
};

} // namespace OV::V2IMPORT::TOOLS
