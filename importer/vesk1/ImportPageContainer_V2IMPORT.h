// Controller pages of the first document version: assignments with their destinations, pages of
// 19 assignment slots, the page container, and the page value blocks a page owner keeps for its
// 129 presets. Owner thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::V2IMPORT::VESK1 {

struct ImportAssignmentDestination {
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::uint32_t c = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
};

class ImportControllerAssignment {
public:
    // Slots 8..15 are the page's buttons.
    static constexpr std::int32_t firstButtonSlot = 8;
    static constexpr std::int32_t lastButtonSlot = 15;

    // Throws one of the reading texts on a damaged stream.
    void read(GP::Stream& stream);

    std::int32_t slot = -1;
    bool isButton = false;
    std::string name = "---";
    std::string secondText;
    float valueA = -1.0f;
    float valueB = -1.0f;
    std::int32_t s1 = 0;
    std::int32_t s2 = 0;
    std::string onText = "On";
    std::string offText = "Off";
    std::int32_t w = 360;
    std::int32_t g1 = 0;
    std::int32_t g2 = 1;
    std::uint8_t e1 = 0, e2 = 0, e3 = 0, e4 = 0, e5 = 0, e6 = 0;
    std::int32_t further = 63;
    std::vector<ImportAssignmentDestination> destinations;
};

class ImportControllerPage {
public:
    static constexpr std::size_t slotCount = 19;

    ImportControllerPage();

    std::array<ImportControllerAssignment, slotCount> assignments;
    std::int32_t i1 = 0;
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;
    std::uint32_t u1 = 0;
    std::int32_t i2 = 0;
    std::uint32_t u2 = 0;
    std::int32_t i3 = 0;
    std::int32_t i4 = 0;
    std::string name;
};

class ImportPageContainer {
public:
    // Appends the stored pages; throws streamIsBadMessage on a bad stream (to the caller) and
    // streamFalseMessage for a page count the stream cannot hold.
    void read(GP::Stream& stream);

    std::vector<std::unique_ptr<ImportControllerPage>> pages;
};

struct PageValueEntry {
    float value = 0.0f;
    std::array<std::int32_t, 5> extra{};
};
// One controller page's values: 129 presets (the 128 and the current state) of 16 entries.
using PageValueBlock = std::array<std::array<PageValueEntry, 16>, 129>;

class ImportPageContainerOwner {
public:
    static constexpr std::size_t presetCount = 129;
    // Page value blocks one owner keeps at most (each holds about 49 KB).
    static constexpr std::uint32_t maximumPageValueBlocks = 64;

    virtual ~ImportPageContainerOwner() = default;

    ImportPageContainer& pageContainer() { return pages_; }
    const std::vector<std::unique_ptr<PageValueBlock>>& pageValues() const { return values_; }
    // Grows the value blocks to `count` (zero-filled); never shrinks them. A count above the cap
    // throws streamFalseMessage.
    void growPageValues(std::uint32_t count);
    // 16 entries of preset `preset` for each of the first `count` blocks, each a float and, when
    // `withExtra`, five int32. Checks the count against the cap and the bytes left first.
    void readPresetPageValues(GP::Stream& stream, std::size_t preset, std::int32_t count, bool withExtra);
    // The page values of a main slot's plug-in pages (versions below 290 hold none).
    void readPageValues(GP::Stream& stream);

private:
    ImportPageContainer pages_;
    std::vector<std::unique_ptr<PageValueBlock>> values_;
};

} // namespace OV::V2IMPORT::VESK1
