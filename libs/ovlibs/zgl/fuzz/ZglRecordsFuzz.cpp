// Fuzz entry: arbitrary bytes as the GUI control library's embedded records (picture and font manager
// tables, FNT records, text panel items) and as lines shortened in every mode. The first byte picks the
// reader; record versions are folded into the range a reader accepts, since a newer version ends the
// process by design. Any crash, read past the data or unbounded loop is a finding. Seeds come from the
// library's own writers.
#include "gp/InvalidUtf8_GP.h"
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Detail/TextPanelItem_ZGL.h"
#include "zgl/Core/src/Detail/TextShortening_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::FUZZ::ZglRecordsFuzz {

using Bytes = std::vector<uint8_t>;

namespace {

// Each input is one selector byte followed by a payload: fuzzOne reduces the byte to a case,
// copies the payload, folds version fields in that copy where the case needs it, and only then
// opens a stream over it. Four cases hand the stream to a record reader; the last cuts its
// parameters straight from the payload. Results larger than the payload can account for trap.
// seeds builds inputs in the same format, so the order of these values binds both functions and
// any stored input.
enum Target : uint8_t { PictureTable, FontTable, FontRecord, TextPanelRecord, Shortening, TargetCount };

// Reads four little-endian bytes, reduces them modulo limit + 1 and writes them back, leaving 0 to
// limit. With limit 2, the bytes 07 00 00 00 give 7 % 3 = 1 and become 01 00 00 00. A limit of
// 0xFFFFFFFF would wrap the divisor to zero. A payload too short for the field stays as it is.
void foldVersion(Bytes& bytes, size_t offset, uint32_t limit) {
    if (bytes.size() < offset + 4) return;
    const uint32_t v =
        bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | uint32_t(bytes[offset + 3]) << 24;
    const uint32_t folded = v % (limit + 1);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(folded >> (8 * i));
}

struct Stream : GP::MemoryStream {
    explicit Stream(const Bytes& bytes) {
        memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    }
};

// A monospaced picture font of 256 cells, 3 pixels each.
ZGL::DETAIL::PictureFont& cellFont() {
    // The font is given a pointer to the picture, so both are static, and the picture comes first
    // in order to be destroyed last.
    static UIA::Picture glyphs;
    static ZGL::DETAIL::PictureFont font;
    static const bool made = [] {
        glyphs.resize(256 * 3, 4, true);
        glyphs.fill(0xFF000000);
        font.init(&glyphs);
        return true;
    }();
    (void)made;
    return font;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Five targets: a byte of 7 picks 7 % 5 = 2, FontRecord.
    const auto target = static_cast<Target>(data[0] % TargetCount);
    Bytes bytes(data + 1, data + size);
    switch (target) {
    case PictureTable: {
        Stream stream(bytes);
        ZGL::PictureManager pictures;
        pictures.readTable(stream);
        // The bound takes each entry to cost at least one byte of input; more entries than bytes
        // means that a count was believed without data behind it.
        if (pictures.entries.size() > bytes.size()) __builtin_trap();
        break;
    }
    case FontTable: {
        Stream stream(bytes);
        ZGL::PictureManager pictures;
        ZGL::FontManager fonts(&pictures);
        fonts.readTable(stream);
        if (fonts.entries.size() > bytes.size()) __builtin_trap();
        break;
    }
    case FontRecord: {
        foldVersion(bytes, 0, ZGL::Font::recordVersion);
        Stream stream(bytes);
        ZGL::Font font;
        font.readFromResource(stream);
        break;
    }
    case TextPanelRecord: {
        // Text panel version, panel version, then the text item's version after the 20-byte panel record.
        foldVersion(bytes, 0, ZGL::DETAIL::TextPanelItem::recordVersion);
        foldVersion(bytes, 4, ZGL::DETAIL::PanelItem::recordVersion);
        // 24 is the 4-byte text panel version plus the 20-byte panel record. A 10-byte payload
        // gets the first two folds and skips this one.
        foldVersion(bytes, 24, ZGL::DETAIL::TextItem::recordVersion);
        Stream stream(bytes);
        ZGL::DETAIL::TextPanelItem item;
        item.readFromResource(stream);
        if (item.text.size() > bytes.size() * 3) __builtin_trap();
        break;
    }
    case Shortening: {
        if (bytes.size() < 3) break;
        const uint32_t mode = bytes[0] % 8;
        // The signed byte gives even widths from -256 to 254, so negative widths are tried too:
        // 0xFF becomes -2.
        const int32_t width = static_cast<int8_t>(bytes[1]) * 2;
        const std::string ellipsis(bytes[2] % 4, '.');
        const std::string line(bytes.begin() + 3, bytes.end());
        // The result is a view, so the storage is declared outside the try block and outlives it.
        std::string storage;
        try {
            const std::string_view result =
                ZGL::DETAIL::shortenText(cellFont(), line, width, ellipsis, mode, storage);
            if (result.size() > line.size() + ellipsis.size() + 64) __builtin_trap();
        } catch (const std::out_of_range&) {
            // Malformed UTF-8 raises the text library's conversion error.
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    auto written = [](uint8_t target, auto&& write) {
        GP::MemoryStream stream;
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
        write(stream);
        Bytes b{target};
        // Copies up to the write position, so a writer must leave the stream at the end of its
        // output.
        b.insert(b.end(), stream.memoryStorage.data(),
                 stream.memoryStorage.data() + stream.memoryStorage.getPosition());
        return b;
    };
    out.push_back(written(PictureTable, [](GP::Stream& s) {
        ZGL::PictureManager pictures;
        for (uint32_t id : {1u, 5u, 9u}) {
            auto entry = pictures.createEntry();
            entry->setFrameCount(id);
            entry->setStretchVertical(true);
            entry->setInsetTop(2);
            pictures.entries.emplace(id, std::move(entry));
        }
        pictures.writeTable(s);
    }));
    out.push_back(written(FontTable, [](GP::Stream& s) {
        ZGL::PictureManager pictures;
        ZGL::FontManager fonts(&pictures);
        fonts.entries.emplace(3, fonts.createEntry());
        fonts.entries.emplace(19, fonts.createEntry());
        fonts.writeTable(s);
    }));
    out.push_back(written(FontRecord, [](GP::Stream& s) {
        for (uint32_t v : {3u, 2u, 2u, 1u, 1u, 1u, 1u, 1u, 0xFFFFFFFFu, 0xFF000000u, 2u, 13u, 0xFF000000u,
                           0xFFFFFFFFu, 3u, 3u})
            s.writeUInt32(v);
    }));
    out.push_back(written(TextPanelRecord, [](GP::Stream& s) {
        ZGL::DETAIL::TextPanelItem item;
        item.kind = 3;
        item.setText("Cutoff\nResonance \xE2\x82\xAC");
        item.marginLeft = 4;
        item.writeToResource(s);
    }));
    for (uint8_t mode = 0; mode < 7; ++mode) {
        // 40 becomes a width of 80 and 3 an ellipsis of three dots. The 31-character name needs 93
        // pixels at 3 a cell, so it does not fit.
        Bytes b{Shortening, mode, 40, 3};
        const std::string path =
            mode < 2 || mode == 6 ? "Factory Library Basses Deep Sub" : "/a/bb/ccc/dddd/file.txt/";
        b.insert(b.end(), path.begin(), path.end());
        out.push_back(b);
    }
    return out;
}

} // namespace OV::FUZZ::ZglRecordsFuzz
