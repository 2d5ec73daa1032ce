// Reading the first version's controller pages and page values.
#include "importer/vesk1/ImportPageContainer_V2IMPORT.h"

#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"

namespace OV::V2IMPORT::VESK1 {

namespace {

// Smallest stored forms: an assignment is its version, name and destination count; a page its
// version, name and 19 assignments; a destination five words.
constexpr std::uint64_t smallestDestination = 20;
constexpr std::uint64_t smallestAssignment = 2 + 4 + 4;
// This comes to 2 + 4 + 19 * 10 = 196 bytes, so 1000 remaining bytes can hold at most 5 pages.
constexpr std::uint64_t smallestPage = 2 + 4 + ImportControllerPage::slotCount * smallestAssignment;

bool isButtonWord(std::uint32_t b) {
    return (b >= 22 && b <= 31) || b == 36 || b == 37;
}

} // namespace

// Each version adds fields in front of the name, and a field the version lacks keeps its default.
// Version 7, for example, stores s1, s2, g2 and g1, then goes straight to the name.
void ImportControllerAssignment::read(GP::Stream& stream) {
    const std::uint16_t v = readWord16(stream);
    if (v > 2) {
        s1 = readInteger(stream);
        s2 = readInteger(stream);
    }
    if (v > 6) {
        // The stored order is g2 before g1, and further down e4 and e5 before e3; it differs from
        // the order of declaration.
        g2 = readInteger(stream);
        g1 = readInteger(stream);
    }
    if (v > 7) secondText = readText(stream);
    if (v > 8) {
        e1 = readByte(stream);
        e2 = readByte(stream);
        w = readInteger(stream);
    }
    if (v > 9) {
        e4 = readByte(stream);
        e5 = readByte(stream);
        e3 = readByte(stream);
    }
    if (v > 10) e6 = readByte(stream);
    name = readText(stream);
    const std::uint32_t count = readWord(stream);
    // The count is checked before the reserve, so that a damaged count cannot request a huge
    // allocation.
    requireCount(stream, count, smallestDestination);
    destinations.reserve(destinations.size() + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        ImportAssignmentDestination d;
        d.a = readWord(stream);
        d.b = readWord(stream);
        d.c = readWord(stream);
        d.minimum = readReal(stream);
        d.maximum = readReal(stream);
        destinations.push_back(d);
        // One matching destination is enough to override the s1 and s2 read above, and later
        // destinations do not undo it.
        if (isButton && isButtonWord(d.b)) s1 = s2 = 1;
    }
}

// The button marks must be in place before an assignment is read, because its read consults
// isButton. Slots 8 to 15 get the mark; 0 to 7 and 16 to 18 do not.
ImportControllerPage::ImportControllerPage() {
    for (std::size_t j = 0; j < slotCount; ++j) {
        assignments[j].slot = static_cast<std::int32_t>(j);
        assignments[j].isButton = j >= ImportControllerAssignment::firstButtonSlot &&
                                  j <= ImportControllerAssignment::lastButtonSlot;
    }
}

// A page joins the container only once it is complete. If reading throws partway, the pages before
// it stay and the unfinished one is dropped.
void ImportPageContainer::read(GP::Stream& stream) {
    throwIfBad(stream);
    const std::uint32_t count = readWord(stream);
    requireCount(stream, count, smallestPage);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto page = std::make_unique<ImportControllerPage>();
        throwIfBad(stream);
        const std::uint16_t v = readWord16(stream);
        if (v > 2) {
            page->i1 = readInteger(stream);
            page->b1 = readByte(stream);
        }
        // A version 4 page holds i1, b1 and u1 before its name; b2 and i2 need version 5, and the
        // last three fields version 6.
        if (v > 3) page->u1 = readWord(stream);
        if (v > 4) {
            page->b2 = readByte(stream);
            page->i2 = readInteger(stream);
        }
        if (v > 5) {
            page->u2 = readWord(stream);
            page->i3 = readInteger(stream);
            page->i4 = readInteger(stream);
        }
        page->name = readText(stream);
        // No assignment count is stored: all 19 slots are present in each page.
        for (ImportControllerAssignment& assignment : page->assignments)
            assignment.read(stream);
        pages.push_back(std::move(page));
    }
}

// At the cap of 64 blocks an owner holds about 3 MB.
void ImportPageContainerOwner::growPageValues(std::uint32_t count) {
    if (count > maximumPageValueBlocks) throw streamFalseMessage;
    while (values_.size() < count)
        values_.push_back(std::make_unique<PageValueBlock>());
}

// The preset number indexes each block directly and must be below 129. A count of zero or less
// reads nothing and leaves the blocks as they are.
void ImportPageContainerOwner::readPresetPageValues(GP::Stream& stream, std::size_t preset,
                                                    std::int32_t count, bool withExtra) {
    if (count <= 0) return;
    const auto pages = static_cast<std::uint32_t>(count);
    // Checked before the blocks grow: a forged count must not allocate 49 KB a page.
    requireCount(stream, pages, 16 * (withExtra ? 24 : 4));
    growPageValues(pages);
    for (std::uint32_t i = 0; i < pages; ++i) {
        for (PageValueEntry& entry : (*values_[i])[preset]) {
            entry.value = readReal(stream);
            if (withExtra)
                for (std::int32_t& value : entry.extra)
                    value = readInteger(stream);
        }
    }
}

// A count precedes the values of each preset, so presets may cover different numbers of pages; the
// blocks grow to the largest. Unlike the mixer's own presets, version 290 already stores counts
// here.
void ImportPageContainerOwner::readPageValues(GP::Stream& stream) {
    const std::uint32_t r = readWord(stream);
    if (r < 290) return;
    for (std::size_t preset = 0; preset < presetCount; ++preset) {
        const std::int32_t count = readInteger(stream);
        readPresetPageValues(stream, preset, count, r > 292);
    }
}

} // namespace OV::V2IMPORT::VESK1
