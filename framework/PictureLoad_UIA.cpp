// Picture loading: PNG through libpng, JPEG through libjpeg with Little CMS for embedded ICC
// profiles, and uncompressed or run-length true-colour TGA. Main thread.
//
// libpng and libjpeg report errors by longjmp. Each decoder keeps everything the jump may skip in a
// plain struct owned by its caller, and the function that sets the jump target holds no object with
// a destructor, so no jump ever crosses a C++ destructor. Cleanup happens once, after the decode
// function has returned by either path.
#include "framework/PictureLoad_UIA.h"
#include "framework/Picture_UIA.h"

#include <csetjmp>
#include <cstring>

#include <jerror.h>
#include <lcms2.h>
#include <png.h>

namespace OV::UIA {

namespace {

using GP::IStorage;

// Testing the sides first bounds w * h * 4 before it is computed. A zero side passes. All three
// decoders ask this before they resize the picture.
bool sizeAccepted(uint64_t w, uint64_t h) {
    return w <= Picture::maxLoadSide && h <= Picture::maxLoadSide &&
           Picture::headerSize + w * h * 4 <= Picture::maxAllocation;
}

// ---- PNG ----

struct PngDecode {
    png_structp png = nullptr;
    png_infop info = nullptr;
    IStorage* storage = nullptr;
    // Kept here rather than in decodePng so that loadPng can free the table after a jump.
    png_bytep* rows = nullptr;
    // The file's own colour type, before any conversion; set only when the decode succeeds, for
    // loadPng's alpha scan.
    int colourType = 0;
};

// libpng requires that its error handler never returns; this one lands in decodePng's setjmp,
// which then yields 1.
[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* storage = static_cast<IStorage*>(png_get_io_ptr(png));
    // A short read would leave libpng decoding bytes that never arrived.
    if (storage == nullptr || storage->read(data, length) != length) png_error(png, "short read");
}

// Sets the jump target; holds nothing with a destructor (see the top of the file).
bool decodePng(PngDecode& d, Picture& picture) {
    // Returns 0 on the direct call and 1 after pngError. What loadPng must release lives in d, in
    // the caller's frame, so it is still valid after the jump.
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, d.storage, pngRead);
    // With the limits set before the header is read, a larger picture already fails inside
    // png_read_info.
    png_set_user_limits(d.png, Picture::maxLoadSide, Picture::maxLoadSide);
    png_read_info(d.png, d.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    if (png_get_IHDR(d.png, d.info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr) == 0)
        return false;
    // The conversions from here to png_set_interlace_handling are only requests; they must come
    // before png_read_update_info, which works out the resulting row layout.
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
    if (depth == 16) png_set_strip_16(d.png);
    // Every accepted type has to end as four bytes per pixel in the order blue, green, red, alpha.
    // Grey needs no channel swap because its three colour bytes are equal: 0x80 becomes 80 80 80
    // ff.
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        png_set_filler(d.png, 0xff, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(d.png);
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(d.png);
        break;
    case PNG_COLOR_TYPE_RGB:
        png_set_filler(d.png, 0xff, PNG_FILLER_AFTER);
        png_set_bgr(d.png);
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        png_set_bgr(d.png);
        break;
    case PNG_COLOR_TYPE_PALETTE:
        png_set_filler(d.png, 0xff, PNG_FILLER_AFTER);
        png_set_palette_to_rgb(d.png);
        png_set_bgr(d.png);
        break;
    default:
        return false;
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    // The row pointers below lie w * 4 bytes apart, so any other row size must be refused before
    // libpng writes through them.
    if (!sizeAccepted(w, h) || png_get_rowbytes(d.png, d.info) != png_size_t{w} * 4) return false;
    if (!picture.resize(int32_t(w), int32_t(h), true)) return false;
    // png_malloc reports failure through pngError, so there is no null test; d.rows then stays
    // null and loadPng frees nothing.
    d.rows = static_cast<png_bytep*>(png_malloc(d.png, sizeof(png_bytep) * (h == 0 ? 1 : h)));
    for (png_uint_32 i = 0; i < h; ++i)
        d.rows[i] = picture.pixels + size_t(i) * w * 4;
    png_read_image(d.png, d.rows);
    // Reads the chunks after the pixels too, so a file cut off before its end chunk fails even
    // though its rows are complete.
    png_read_end(d.png, nullptr);
    d.colourType = colourType;
    return true;
}

// ---- JPEG ----

struct JpegErrors {
    // Must stay the first member: libjpeg only knows the address of manager, and jpegErrorExit
    // casts it back to JpegErrors.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

struct JpegSource {
    // Must stay first for the same reason: the source callbacks cast info->src to JpegSource.
    jpeg_source_mgr manager;
    IStorage* storage = nullptr;
    // Set once a read came back short: the storage's end (a memory storage then reports an error).
    bool reachedEnd = false;
    JOCTET buffer[512];
};

struct JpegDecode {
    jpeg_decompress_struct info;
    JpegErrors errors;
    JpegSource source;
    // Tells loadJpeg whether info was set up and so has to be destroyed.
    bool created = false;
    cmsHPROFILE inputProfile = nullptr;
    cmsHPROFILE outputProfile = nullptr;
    cmsHTRANSFORM transform = nullptr;
    JSAMPLE* row = nullptr;
};

// Replaces libjpeg's default handler, which would end the process. libjpeg counts on this call not
// returning.
[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

void jpegSilent(j_common_ptr) {}

void jpegInitSource(j_decompress_ptr info) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    source->manager.next_input_byte = source->buffer;
    // An empty buffer makes libjpeg call jpegFill for the first byte.
    source->manager.bytes_in_buffer = 0;
}

// Always returns TRUE or leaves through ERREXIT, so libjpeg never goes into its suspended mode.
boolean jpegFill(j_decompress_ptr info) {
    // Static because libjpeg goes on reading these two bytes after the function has returned.
    static const JOCTET endOfImage[2] = {0xff, JPEG_EOI};
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    IStorage* storage = source->storage;
    const bool usable = storage != nullptr && storage->isUsable();
    const uint64_t got = usable ? storage->read(source->buffer, sizeof source->buffer) : 0;
    if (got > 0) {
        // Remembers the end for the next call, when the storage may no longer be usable. A
        // 700-byte file gives 512 bytes, then 188 and this flag, then the made-up end marker
        // instead of an error.
        if (got < sizeof source->buffer) source->reachedEnd = true;
        source->manager.next_input_byte = source->buffer;
        source->manager.bytes_in_buffer = got;
        return TRUE;
    }
    // A closed or failed storage ends the load; a storage at its end ends the data, so that
    // libjpeg finishes (or rejects) what it has instead of reading an empty buffer.
    if (!usable && !source->reachedEnd) ERREXIT(info, JERR_INPUT_EMPTY);
    source->reachedEnd = true;
    WARNMS(info, JWRN_JPEG_EOF);
    // The marker is handed out again on every later call, so a truncated file can't leave the
    // decoder waiting for data.
    source->manager.next_input_byte = endOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void jpegSkip(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<JpegSource*>(info->src);
    if (count <= 0) return;
    const auto inBuffer = static_cast<long>(source->manager.bytes_in_buffer);
    // A skip inside the buffer only moves the pointer. A longer one empties the buffer and seeks
    // over the rest: skipping 1000 with 200 buffered seeks 800 forward, since the storage already
    // stands behind the buffered bytes.
    if (count <= inBuffer) {
        source->manager.next_input_byte += count;
        source->manager.bytes_in_buffer -= size_t(count);
        return;
    }
    source->manager.bytes_in_buffer = 0;
    if (source->storage != nullptr) source->storage->seek64(count - inBuffer, IStorage::FromCurrent);
}

void jpegTerminate(j_decompress_ptr) {}

// Sets the jump target; holds nothing with a destructor (see the top of the file).
bool decodeJpeg(JpegDecode& d, Picture& picture, std::vector<uint8_t>& profile) {
    // Set before jpeg_create_decompress, which can itself fail through jpegErrorExit.
    if (setjmp(d.errors.jump)) return false;
    jpeg_create_decompress(&d.info);
    d.created = true;
    // Assigned after the creation call, because that call clears the structure apart from its
    // error manager and client data.
    d.info.src = &d.source.manager;
    // Has to be asked for before the header is read; otherwise libjpeg discards the APP2 markers
    // that readJpegIccProfile walks.
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xffff);
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) return false;

    cmsUInt32Number inputType = 0;
    // True for the RGB, CMYK and YCCK cases, the ones that look for an embedded profile; the
    // others go straight to the null transform.
    bool managed = false;
    cmsColorSpaceSignature space = cmsSigRgbData;
    const auto channels = cmsUInt32Number(d.info.num_components);
    switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        d.info.out_color_space = JCS_GRAYSCALE;
        inputType = COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(channels) | BYTES_SH(1);
        break;
    case JCS_RGB:
        d.info.out_color_space = JCS_RGB;
        inputType = COLORSPACE_SH(PT_RGB) | CHANNELS_SH(channels) | BYTES_SH(1);
        managed = true;
        break;
    case JCS_YCbCr:
        d.info.out_color_space = JCS_RGB;
        inputType = COLORSPACE_SH(PT_RGB) | CHANNELS_SH(channels) | BYTES_SH(1);
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        d.info.out_color_space = JCS_CMYK;
        // Files with the Adobe marker hold inverted ink values; the flavour bit tells Little CMS
        // to turn them round.
        inputType = COLORSPACE_SH(PT_CMYK) | CHANNELS_SH(channels) | BYTES_SH(1) |
                    FLAVOR_SH(d.info.saw_Adobe_marker ? 1 : 0);
        space = cmsSigCmykData;
        managed = true;
        break;
    default:
        return false;
    }
    if (managed && readJpegIccProfile(&d.info, profile)) {
        d.inputProfile = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()));
        // The profile must describe the samples libjpeg delivers: an RGB profile in a CMYK file
        // fails the whole load rather than being ignored.
        if (d.inputProfile == nullptr || cmsGetColorSpace(d.inputProfile) != space) return false;
        d.outputProfile = cmsCreate_sRGBProfile();
        if (d.outputProfile == nullptr) return false;
        d.transform =
            cmsCreateTransform(d.inputProfile, inputType, d.outputProfile, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    } else {
        // Without a profile the transform does no colour management and only repacks samples into
        // the picture's layout.
        d.transform = cmsCreateTransform(nullptr, inputType, nullptr, TYPE_BGRA_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_NULLTRANSFORM);
    }
    if (d.transform == nullptr) return false;

    if (!jpeg_start_decompress(&d.info)) return false;
    // The output fields are valid only once decompression has started.
    const JDIMENSION w = d.info.output_width, h = d.info.output_height;
    // inputType was built from channels, so a different component count would make the transform
    // step wrongly through the row.
    if (!sizeAccepted(w, h) || d.info.output_components != int(channels)) return false;
    if (!picture.resize(int32_t(w), int32_t(h), true)) return false;
    // The extra byte keeps the request above zero, since malloc(0) may return null and would look
    // like a failure. The pointer sits in d so that loadJpeg frees it after a jump as well.
    d.row = static_cast<JSAMPLE*>(std::malloc(size_t(d.info.output_components) * w + 1));
    if (d.row == nullptr) return false;
    // The transform writes only the colour channels: every alpha byte stays 255.
    std::memset(picture.pixels, 0xff, size_t(w) * h * 4);
    for (JDIMENSION y = 0; y < h; ++y) {
        JSAMPROW rows[1] = {d.row};
        if (jpeg_read_scanlines(&d.info, rows, 1) != 1) return false;
        cmsDoTransform(d.transform, d.row, picture.pixels + size_t(y) * w * 4, w);
    }
    // Reads on to the end marker; an error found there still jumps and fails the load.
    jpeg_finish_decompress(&d.info);
    return true;
}

// ---- TGA ----

bool readExactly(IStorage* storage, void* bytes, uint64_t size) {
    // A size of 0 succeeds without touching the storage; a partial read counts as failure.
    return size == 0 || (storage != nullptr && storage->isUsable() && storage->read(bytes, size) == size);
}

// The bytes from the storage's position to its end; 0 when the storage cannot tell.
uint64_t bytesLeft(IStorage* storage) {
    if (storage == nullptr || !storage->isUsable()) return 0;
    const int64_t at = storage->tell64();
    // Measures by seeking to the end and back, so the caller's position is kept. In a 1018-byte
    // file, after the 18-byte header, the result is 1000.
    storage->seek64(0, IStorage::FromEnd);
    const int64_t end = storage->tell64();
    storage->seek64(at, IStorage::FromStart);
    if (at < 0 || end < at || !storage->isUsable()) return 0;
    return uint64_t(end - at);
}

uint32_t swapped32(uint32_t v) {
    return __builtin_bswap32(v);
}

} // namespace

bool readJpegIccProfile(const jpeg_decompress_struct* info, std::vector<uint8_t>& profile) {
    static constexpr uint8_t tag[12] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    // The 12 tag bytes, the sequence number and the count.
    constexpr unsigned headerLength = 14;
    profile.clear();
    // Indexed by sequence number, a byte from 1 to 255, so slot 0 stays empty. The pointers refer
    // to libjpeg's marker list and are valid only while info is.
    const jpeg_marker_struct* chunks[256] = {};
    unsigned total = 0;
    bool any = false;
    for (auto* m = info->marker_list; m != nullptr; m = m->next) {
        // The length test comes first so that the comparison, and the reads of bytes 12 and 13,
        // stay inside the marker. A chunk without profile bytes is skipped and later shows up as a
        // missing number.
        if (m->marker != JPEG_APP0 + 2 || m->data_length <= headerLength ||
            std::memcmp(m->data, tag, sizeof tag) != 0)
            continue;
        const unsigned sequence = m->data[12], count = m->data[13];
        if (any && count != total) return false;
        any = true;
        total = count;
        // Number 3 of 2 fails here, as does a second chunk 1. The test also rules out a total of
        // 0.
        if (sequence == 0 || sequence > total || chunks[sequence] != nullptr) return false;
        chunks[sequence] = m;
    }
    if (!any) return false;
    // Joins by number, not by file order: chunk 2 of 2 stored ahead of 1 of 2 still ends up
    // second.
    for (unsigned i = 1; i <= total; ++i) {
        if (chunks[i] == nullptr) {
            // Drops the chunks already joined, so no partial profile gets out.
            profile.clear();
            return false;
        }
        profile.insert(profile.end(), chunks[i]->data + headerLength,
                       chunks[i]->data + chunks[i]->data_length);
    }
    return !profile.empty();
}

// TGA comes last because its header has no signature to recognise it by. A decoder may fail after
// resizing the picture, so false does not mean that the picture is unchanged.
bool Picture::loadFromStream(GP::Stream& stream, bool detectAlpha) {
    const int64_t position = stream.storage != nullptr ? stream.storage->tell64() : -1;
    if (loadPng(stream, detectAlpha)) return true;
    // The failed attempt has consumed bytes, and the next decoder must start at the same place.
    // Without a known position there is no rewind.
    if (position >= 0) stream.storage->seek64(position, IStorage::FromStart);
    if (loadJpeg(stream, detectAlpha)) return true;
    if (position >= 0) stream.storage->seek64(position, IStorage::FromStart);
    return loadTga(stream, detectAlpha);
}

bool Picture::loadPng(GP::Stream& stream, bool detectAlpha) {
    PngDecode d;
    d.storage = stream.storage;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (d.png == nullptr) return false;
    d.info = png_create_info_struct(d.png);
    // Cleanup below runs on both outcomes. The row table goes first, since png_free needs the png
    // structure that the next call destroys.
    const bool ok = d.info != nullptr && decodePng(d, *this);
    if (d.rows != nullptr) png_free(d.png, d.rows);
    png_destroy_read_struct(&d.png, d.info != nullptr ? &d.info : nullptr, nullptr);
    if (!ok) return false;

    bool alpha = false;
    if (detectAlpha && (d.colourType == PNG_COLOR_TYPE_PALETTE || d.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                        d.colourType == PNG_COLOR_TYPE_RGB_ALPHA)) {
        const size_t count = size_t(width) * size_t(height);
        // Stops at the first alpha byte other than 255, so an RGBA file that is opaque throughout
        // is not marked as having alpha.
        for (size_t i = 0; i < count && !alpha; ++i)
            alpha = pixels[i * 4 + 3] != 0xff;
    }
    setHasAlpha(alpha);
    return true;
}

bool Picture::loadJpeg(GP::Stream& stream, bool detectAlpha) {
    JpegDecode d;
    // jpeg_std_error fills in every handler, so the two replacements must follow it.
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = jpegErrorExit;
    d.errors.manager.output_message = jpegSilent;
    d.source.storage = stream.storage;
    d.source.manager.init_source = jpegInitSource;
    d.source.manager.fill_input_buffer = jpegFill;
    d.source.manager.skip_input_data = jpegSkip;
    d.source.manager.resync_to_restart = jpeg_resync_to_restart;
    d.source.manager.term_source = jpegTerminate;
    d.source.manager.bytes_in_buffer = 0;
    d.source.manager.next_input_byte = nullptr;
    // Lives here because it has a destructor, which a jump out of decodeJpeg must not skip.
    std::vector<uint8_t> profile;
    const bool ok = decodeJpeg(d, *this, profile);
    // Each null test stands for a step that was never reached. The transform is deleted before the
    // profiles it was made from.
    if (d.transform != nullptr) cmsDeleteTransform(d.transform);
    if (d.inputProfile != nullptr) cmsCloseProfile(d.inputProfile);
    if (d.outputProfile != nullptr) cmsCloseProfile(d.outputProfile);
    std::free(d.row);
    if (d.created) jpeg_destroy_decompress(&d.info);
    // JPEG carries no alpha; without detectAlpha the flag is not touched here.
    if (ok && detectAlpha) setHasAlpha(false);
    return ok;
}

bool Picture::loadTga(GP::Stream& stream, bool detectAlpha) {
    IStorage* storage = stream.storage;
    uint8_t header[18];
    if (!readExactly(storage, header, sizeof header)) return false;
    const uint8_t type = header[2];
    // Type 2 is uncompressed true colour, type 10 its run-length form.
    if (type != 2 && type != 10) return false;
    const bool reversed = stream.getByteOrder() != GP::Stream::AsStored;
    // The 16-bit fields are stored little-endian, read the way the stream's readers would.
    auto field = [&](int at) {
        // Bytes 40 01 give 0x0140, a width of 320; a stream with reversed byte order sees 0x4001.
        const uint16_t v = uint16_t(header[at] | header[at + 1] << 8);
        return reversed ? uint16_t(v >> 8 | v << 8) : v;
    };
    const uint32_t w = field(12), h = field(14);
    const uint8_t bits = header[16], descriptor = header[17];
    if (bits != 16 && bits != 24 && bits != 32) return false;
    if (!sizeAccepted(w, h)) return false;
    // The picture is made only when the file can fill it: a run-length packet gives at most 128 pixels
    // for its 5 bytes, every other layout stores each pixel whole.
    const uint64_t pixelCount = uint64_t(w) * h;
    // For 300 pixels, 32-bit run-length data needs at least 3 packets, 15 bytes, while plain
    // 24-bit data needs 900. A header alone therefore can't cause a large allocation.
    const uint64_t least = bits == 32 && type == 10 ? (pixelCount + 127) / 128 * 5 : pixelCount * (bits / 8u);
    if (bytesLeft(storage) < least || !resize(int32_t(w), int32_t(h), true)) return false;
    // Cleared first; the 16-bit and 32-bit branches set it again only when they find a transparent
    // pixel.
    if (detectAlpha) setHasAlpha(false);
    const size_t count = size_t(w) * h;
    auto* out = reinterpret_cast<uint32_t*>(pixels);

    if (bits == 16) {
        std::vector<uint16_t> values(count);
        if (!readExactly(storage, values.data(), count * 2)) return false;
        bool transparent = false;
        for (size_t i = 0; i < count; ++i) {
            uint16_t v = values[i];
            if (reversed) v = uint16_t(v >> 8 | v << 8);
            // Only the word 0 is transparent. 0x8000 is also black but stays opaque, as
            // 0xff000000.
            if (v == 0) {
                out[i] = 0;
                transparent = true;
                continue;
            }
            // Each 5-bit channel moves up by 3, so full intensity 31 becomes 248, not 255. The top
            // bit is ignored: 0x7c00 gives 0xfff80000.
            const uint32_t r = (v >> 10 & 31u) << 3, g = (v >> 5 & 31u) << 3, b = (v & 31u) << 3;
            out[i] = 0xff000000u | r << 16 | g << 8 | b;
        }
        if (detectAlpha && transparent) setHasAlpha(true);
    } else if (bits == 24) {
        // Read behind the first quarter and expanded in place, front to back: each pixel's
        // three bytes are consumed before its four are written.
        uint8_t* packed = pixels + count;
        if (!readExactly(storage, packed, count * 3)) return false;
        // The write for pixel i ends at byte 4i + 4 and the next unread pixel starts at count + 3i
        // + 3, which is never lower while i < count. With 4 pixels, the third write ends at 12 and
        // the fourth read starts at 13.
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* s = packed + i * 3;
            out[i] = 0xff000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
        }
    } else if (bits == 32) {
        if (type == 2) {
            if (!readExactly(storage, out, count * 4)) return false;
        } else {
            size_t filled = 0;
            while (filled < count) {
                uint8_t packet = 0;
                if (!readExactly(storage, &packet, 1)) return false;
                // The low seven bits hold the run length less one; the high bit chooses a repeat.
                // 0x83 repeats one stored pixel four times, 0x03 is followed by four separate
                // ones. A run is never empty, so the loop always advances.
                const size_t run = (packet & 0x7f) + 1u;
                // Cut to the space left, so neither the read nor the fill can pass the end of the
                // picture.
                const size_t n = std::min(run, count - filled);
                if (packet < 0x80) {
                    if (!readExactly(storage, out + filled, n * 4)) return false;
                } else {
                    uint32_t value = 0;
                    if (!readExactly(storage, &value, 4)) return false;
                    std::fill(out + filled, out + filled + n, value);
                }
                filled += n;
                // A packet running past the last pixel is cut there; such data is damaged.
                if (n < run) return false;
            }
        }
        bool transparent = false;
        for (size_t i = 0; i < count; ++i) {
            // Swapped before the alpha test, which looks at the top byte of the word in its final
            // order.
            if (reversed) out[i] = swapped32(out[i]);
            transparent = transparent || (out[i] >> 24) != 0xff;
        }
        if (detectAlpha && transparent) setHasAlpha(true);
    } else {
        return false;
    }
    // Bit 0x20 set means the top row comes first; otherwise the rows were stored bottom up and are
    // turned over.
    if ((descriptor & 0x20) == 0) flipVertical();
    return true;
}

} // namespace OV::UIA
