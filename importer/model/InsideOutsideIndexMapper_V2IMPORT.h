// The order in which presets and pages are stored (inside) against the order shown to the user
// (outside): two maps of N entries, identity until something reorders them. Owner thread.
#pragma once

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OV::V2IMPORT::DESC {

template <std::size_t N, class T> class InsideOutsideIndexMapper : public virtual TOOLS::StreamableObject {
public:
    InsideOutsideIndexMapper() {
        for (std::size_t i = 0; i < N; ++i) {
            insideToOutside_[i] = static_cast<T>(i);
            outsideToInside_[i] = static_cast<T>(i);
        }
    }

    // An index outside 0..N-1 maps to itself.
    T outsideOf(T inside) const {
        return inRange(inside) ? insideToOutside_[static_cast<std::size_t>(inside)] : inside;
    }
    T insideOf(T outside) const {
        return inRange(outside) ? outsideToInside_[static_cast<std::size_t>(outside)] : outside;
    }
    std::uint64_t word() const { return word_; }
    // 'IOim' version 1: per map N and the entries, as 32-bit words.
    void write(GP::Stream& stream, std::uint32_t flags) override {
        (void)flags;
        stream.writeUInt32(chunkTag);
        stream.writeUInt32(1);
        for (const auto* map : {&insideToOutside_, &outsideToInside_}) {
            stream.writeUInt32(static_cast<std::uint32_t>(N));
            for (const T entry : *map)
                stream.writeUInt32(static_cast<std::uint32_t>(entry));
        }
    }
    // Reads what write wrote; a shorter map leaves the rest of its entries. A count above N or an
    // entry outside 0..N-1 is damage: false, and the maps stay as they were.
    bool read(GP::Stream& stream, std::uint32_t flags) override {
        (void)flags;
        const std::uint32_t tag = stream.readUInt32();
        const std::uint32_t version = stream.readUInt32();
        if (stream.hasFailed() || tag != chunkTag || version != 1) return false;
        std::array<T, N> maps[2] = {insideToOutside_, outsideToInside_};
        for (std::array<T, N>& map : maps) {
            const std::uint32_t count = stream.readUInt32();
            if (stream.hasFailed() || count > N) return false;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t entry = stream.readUInt32();
                if (stream.hasFailed() || entry >= N) return false;
                map[i] = static_cast<T>(entry);
            }
        }
        insideToOutside_ = maps[0];
        outsideToInside_ = maps[1];
        return true;
    }

private:
    static constexpr std::uint32_t chunkTag = GP::fourCC("IOim");

    static bool inRange(T index) {
        return static_cast<std::int64_t>(index) >= 0 && static_cast<std::uint64_t>(index) < N;
    }

    std::array<T, N> insideToOutside_{};
    std::array<T, N> outsideToInside_{};
    std::uint64_t word_ = 0;
};

} // namespace OV::V2IMPORT::DESC
