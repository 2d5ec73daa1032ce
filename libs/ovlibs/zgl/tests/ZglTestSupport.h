// Fixture builders of the GUI control library's tests: little-endian records, embedded resources
// registered under fresh ids, TGA pictures, picture-font strips and the DejaVu TrueType file.
#pragma once

#include "framework/Picture_UIA.h"
#include "gp/EmbeddedResource_GP.h"
#include "gp/InternedName_GP.h"

#include <QImage>

#include <bit>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV::ZGL::TESTS {

// A record as its fields are written, each little-endian.
struct Bytes {
    std::string data;
    Bytes& u8(uint8_t v) {
        data.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    Bytes& f32(float v) { return u32(std::bit_cast<uint32_t>(v)); }
    Bytes& f64(double v) {
        const auto bits = std::bit_cast<uint64_t>(v);
        return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    Bytes& text(const std::string& s) {
        u32(static_cast<uint32_t>(s.size()));
        data += s;
        return *this;
    }
    Bytes& ref(uint32_t id) { return u32(1).u32(id); }
    Bytes& raw(const std::string& s) {
        data += s;
        return *this;
    }
};

// Registers bytes as the resource (type, id) for the rest of the test program; answers the id.
inline uint32_t registerBytesAt(const char* type, uint32_t id, std::string bytes) {
    static std::deque<std::string> kept;
    kept.push_back(std::move(bytes));
    const std::string name = std::string("test-") + type + "-" + std::to_string(id);
    GP::registerResource(
        GP::internName(type), GP::internName(name), static_cast<int32_t>(id),
        {reinterpret_cast<const uint8_t*>(kept.back().data()), static_cast<uint32_t>(kept.back().size())});
    return id;
}

// Registers the bytes as an embedded resource of the type under an id no other test uses; the id.
inline uint32_t registerBytes(const char* type, std::string bytes) {
    static uint32_t nextId = 40000;
    return registerBytesAt(type, nextId++, std::move(bytes));
}

// An uncompressed 32-bit TGA, rows top to bottom; pixels are 0xAARRGGBB.
inline std::string tga(int32_t w, int32_t h, const std::vector<uint32_t>& pixels) {
    Bytes b;
    b.u8(0).u8(0).u8(2);
    b.u8(0).u8(0).u8(0).u8(0).u8(0);
    b.u8(0).u8(0).u8(0).u8(0);
    b.u8(w & 0xFF).u8(w >> 8).u8(h & 0xFF).u8(h >> 8);
    b.u8(32).u8(0x28);
    for (uint32_t p : pixels)
        b.u32(p);
    return b.data;
}

inline std::string solidTga(int32_t w, int32_t h, uint32_t colour) {
    return tga(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

// A proportional glyph strip: a marker row (one marker where each of the 256 cells starts) over `rows`
// rows where cell k is filled with `cellColour(k)`.
template <typename Colour>
std::string proportionalStrip(const std::vector<int32_t>& widths, int32_t rows, Colour cellColour) {
    int32_t w = 0;
    for (int32_t cw : widths)
        w += cw;
    std::vector<uint32_t> px(static_cast<size_t>(w) * (rows + 1), 0);
    int32_t x = 0;
    for (size_t k = 0; k < widths.size(); ++k) {
        px[x] = 0xFFFF00FF;
        for (int32_t r = 1; r <= rows; ++r)
            for (int32_t c = 0; c < widths[k]; ++c)
                px[static_cast<size_t>(r) * w + x + c] = cellColour(k);
        x += widths[k];
    }
    return tga(w, rows + 1, px);
}

// An FNT record of version 3 (kind 0) naming a glyph picture.
inline std::string pictureFontRecord(uint32_t glyphPicture, uint32_t highlightPicture = 0,
                                     uint32_t caret = 0) {
    return Bytes{}
        .u32(3)
        .u32(0)
        .ref(glyphPicture)
        .ref(highlightPicture)
        .ref(caret)
        .u32(0xFFFFFFFF)
        .u32(0xFF000000)
        .u32(3)
        .u32(3)
        .data;
}

// An FNT record of version 3 (kind 2) over TrueType data.
inline std::string trueTypeFontRecord(uint32_t dataId, int32_t pixelSize, uint32_t textColour = 0xFF000000,
                                      uint32_t highlightTextColour = 0xFFFFFFFF,
                                      uint32_t highlightBackground = 0xFF3050A0) {
    return Bytes{}
        .u32(3)
        .u32(2)
        .ref(0)
        .ref(0)
        .ref(0)
        .u32(highlightBackground)
        .u32(0xFF000000)
        .u32(dataId)
        .i32(pixelSize)
        .u32(textColour)
        .u32(highlightTextColour)
        .u32(3)
        .u32(3)
        .data;
}

inline const char* dejaVuSansPath() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The DejaVu Sans file as "TTFd", registered once.
inline uint32_t dejaVuData() {
    static const uint32_t id = registerBytes("TTFd", fileBytes(dejaVuSansPath()));
    return id;
}

inline uint32_t pixel(const UIA::Picture& p, int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(p.pixels)[static_cast<size_t>(y) * p.width + x];
}

inline void makePicture(UIA::Picture& p, int32_t w, int32_t h, uint32_t colour, bool opaque) {
    p.resize(w, h, true);
    p.fill(colour);
    p.setOpaque(opaque);
}

// The pixels of a rectangle, row by row.
inline std::vector<uint32_t> pixels(const UIA::Picture& p, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint32_t> out;
    for (int32_t r = y; r < y + h; ++r)
        for (int32_t c = x; c < x + w; ++c)
            out.push_back(pixel(p, c, r));
    return out;
}

// Opaque pictures keep coverage in their alpha bytes after glyph blends; they are saved without alpha, as the
// screen shows them.
inline bool savePng(const UIA::Picture& p, const std::filesystem::path& file) {
    QImage image(p.pixels, p.width, p.height, p.width * 4,
                 p.isOpaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    return image.convertToFormat(p.isOpaque() ? QImage::Format_RGB888 : QImage::Format_ARGB32)
        .save(QString::fromStdString(file.string()), "PNG");
}

} // namespace OV::ZGL::TESTS
