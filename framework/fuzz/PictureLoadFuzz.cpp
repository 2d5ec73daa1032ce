// Fuzz entry: arbitrary bytes as picture data, loaded the way the picture manager does (all three
// decoders in turn) and as TGA in the reversed byte order. Any crash, read
// past the data or unbounded allocation is a finding. Seeds are pictures our own writers make: an
// RGBA and a palette PNG through libpng, an RGB JPEG with a two-chunk ICC profile through libjpeg,
// and run-length, 24- and 16-bit TGA.
#include "framework/Picture_UIA.h"
#include "gp/MemoryStream_GP.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>

namespace OV::FUZZ::PictureLoadFuzz {

using Bytes = std::vector<uint8_t>;

int fuzzOne(const uint8_t* data, size_t size) {
    // The whole chain as the picture manager calls it, then the TGA decoder (the one that reads
    // multi-byte values itself) in the other byte order.
    for (int pass = 0; pass < 2; ++pass) {
        OV::GP::MemoryStream stream;
        stream.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
        OV::UIA::Picture picture;
        bool ok = false;
        if (pass == 0) {
            ok = picture.loadFromStream(stream, true);
        } else {
            stream.setByteOrder(OV::GP::Stream::Reversed);
            ok = picture.loadTga(stream, true);
        }
        if (ok) {
            // Every pixel of a loaded picture is readable and the size is within the limits.
            if (picture.width > int32_t(OV::UIA::Picture::maxLoadSide) ||
                picture.height > int32_t(OV::UIA::Picture::maxLoadSide))
                __builtin_trap();
            volatile uint32_t sink = 0;
            for (int32_t y = 0; y < picture.height; ++y)
                for (int32_t x = 0; x < picture.width; ++x)
                    sink = sink + *picture.pixelAt(x, y);
        }
    }
    return 0;
}

namespace {

void appendPng(png_structp png, png_bytep bytes, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), bytes, bytes + length);
}

void flushPng(png_structp) {}

Bytes writePng(int colourType) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendPng, flushPng);
    constexpr int w = 6, h = 4;
    png_set_IHDR(png, info, w, h, 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int channels = colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 4;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        png_byte alpha[1] = {0};
        png_set_PLTE(png, info, palette, 3);
        png_set_tRNS(png, info, alpha, 1, nullptr);
    }
    png_write_info(png, info);
    png_byte row[w * 4];
    for (int y = 0; y < h; ++y) {
        for (int i = 0; i < w * channels; ++i)
            row[i] = png_byte(channels == 1 ? (i + y) % 3 : i * 40 + y * 9);
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes writeJpegWithProfile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number profileSize = 0;
    cmsSaveProfileToMem(srgb, nullptr, &profileSize);
    Bytes profile(profileSize);
    cmsSaveProfileToMem(srgb, profile.data(), &profileSize);
    cmsCloseProfile(srgb);

    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = 8;
    info.image_height = 8;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, JCS_RGB);
    jpeg_start_compress(&info, TRUE);
    const size_t half = profile.size() / 2;
    for (int chunk = 1; chunk <= 2; ++chunk) {
        Bytes m = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(chunk), 2};
        m.insert(m.end(), profile.begin() + long(chunk == 1 ? 0 : half),
                 chunk == 1 ? profile.begin() + long(half) : profile.end());
        jpeg_write_marker(&info, JPEG_APP0 + 2, m.data(), unsigned(m.size()));
    }
    JSAMPLE row[8 * 3];
    while (info.next_scanline < 8) {
        for (int i = 0; i < 24; ++i)
            row[i] = JSAMPLE(i * 10 + info.next_scanline * 20);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return out;
}

Bytes tga(uint8_t type, uint8_t bits, uint8_t descriptor, const Bytes& body) {
    // Four columns, two rows.
    Bytes out(18 + body.size(), 0);
    out[2] = type;
    out[12] = 4;
    out[14] = 2;
    out[16] = bits;
    out[17] = descriptor;
    std::copy(body.begin(), body.end(), out.begin() + 18);
    return out;
}

} // namespace

std::vector<std::vector<uint8_t>> seeds() {
    Bytes pixels24, pixels16;
    for (int i = 0; i < 8; ++i) {
        pixels24.insert(pixels24.end(), {uint8_t(i * 30), uint8_t(255 - i * 30), 7});
        const uint16_t v = uint16_t(i * 0x1111);
        pixels16.insert(pixels16.end(), {uint8_t(v), uint8_t(v >> 8)});
    }
    return {
        writePng(PNG_COLOR_TYPE_RGB_ALPHA),
        writePng(PNG_COLOR_TYPE_PALETTE),
        writeJpegWithProfile(),
        tga(10, 32, 0x20,
            {0x83, 1, 2, 3, 0x80, 0x02, 9, 9, 9, 255, 8, 8, 8, 0, 7, 7, 7, 255, 0x81, 4, 5, 6, 255}),
        tga(2, 24, 0, pixels24),
        tga(2, 16, 0x20, pixels16),
    };
}

} // namespace OV::FUZZ::PictureLoadFuzz
