// Fuzz entry: arbitrary bytes as what another program drops on a window or puts on the clipboard. The
// first byte picks the MIME type the payload comes under (plain text, a URI list, the program's own
// object record under its MIME name, or one type after another), the rest is the payload; the text, file
// list and object formats then read it as a drop and a paste do, and the raw readers take the same bytes.
// Any crash, hang or exception is a finding; so is an empty path in a file list, or text that is not
// UTF-8 after the read. Seeds are payloads the formats' own writers make.
#include "framework/ClipBoardFormat_UIA.h"

#include <QByteArray>
#include <QMimeData>
#include <QString>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::FUZZ::DragPayloadFuzz {

namespace {

using Bytes = std::vector<uint8_t>;

const char* const kPlainTypes[] = {"text/plain", "text/uri-list", "text/plain;charset=utf-8",
                                   "application/x-qt-windows-mime;value=\"FileNameW\""};
constexpr int kTypeCount = 4 + 1 + 1; // the plain types, the object record's, all of them at once

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool isUtf8(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            code = code << 6 | (c & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % kTypeCount;
    const QByteArray payload(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const QString internalType = UIA::DETAIL::internalFormatHandle(true).name();
    QMimeData mime;
    if (kind < 4) {
        mime.setData(kPlainTypes[kind], payload);
    } else if (kind == 4) {
        mime.setData(internalType, payload);
    } else {
        for (const char* type : kPlainTypes)
            mime.setData(type, payload);
        mime.setData(internalType, payload);
    }

    UIA::TextClipBoardFormat text;
    text.fromMimeData(&mime);
    if (!isUtf8(text.text())) __builtin_trap();
    text.readRaw(data + 1, size - 1);
    if (!isUtf8(text.text())) __builtin_trap();

    UIA::FileListClipBoardFormat files;
    files.fromMimeData(&mime);
    for (const std::filesystem::path& path : files.paths())
        if (path.empty()) __builtin_trap();

    UIA::InternalClipBoardFormat object;
    object.fromMimeData(&mime);
    object.readRaw(data + 1, size - 1);
    return 0;
}

std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    const auto add = [&](uint8_t kind, const QByteArray& bytes) {
        Bytes seed{kind};
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        out.push_back(seed);
    };
    const UIA::FileListClipBoardFormat files(
        {"/home/user/Documents/Orvalis/Halvion/Sounds/Lead One.ohsv", "/tmp/Pad 2.0.ohsv", "/x/Liste.pls"});
    const std::unique_ptr<QMimeData> list(files.toMimeData());
    add(1, list->data("text/uri-list"));
    const UIA::TextClipBoardFormat text("Gr\xC3\xB6\xC3\x9F"
                                        "e \xF0\x9F\x8E\xB9 Lead");
    const std::unique_ptr<QMimeData> plain(text.toMimeData());
    add(0, plain->data("text/plain"));
    QByteArray raw(static_cast<qsizetype>(text.rawSize()), '\0');
    text.writeRaw(reinterpret_cast<uint8_t*>(raw.data()));
    add(5, raw);
    const UIA::InternalClipBoardFormat record;
    const std::unique_ptr<QMimeData> internal(record.toMimeData());
    add(4, internal->data(UIA::DETAIL::internalFormatHandle(true).name()));
    // Lists another program may send: a remote and a relative URL between local ones (the relative one
    // comes through as a relative path).
    add(1, "file:///a/b.ohsv\r\nhttp://example.invalid/c.ohsv\r\nfile:relative.ohsv\r\n# comment\r\n");
    return out;
}

} // namespace OV::FUZZ::DragPayloadFuzz
