// A small writer of PE images for tests: DOS header, PE signature, COFF header, a PE32 or PE32+ optional
// header with the resource directory, one ".rsrc" section with the three directory levels and a
// VS_VERSIONINFO block. The layout offsets are exposed so that tests can break single fields.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace PeFileWriter {

struct Options {
    bool pe32Plus = true;
    // major.minor.patch.build of the file version, and the product version beside it.
    uint16_t file[4] = {5, 4, 3, 2};
    uint16_t product[4] = {9, 8, 7, 6};
    uint32_t resourceType = 16; // 16: version
    bool withResourceDirectory = true;
};

// Offsets of fields in the written image.
constexpr size_t kPeHeader = 0x80;
constexpr size_t kSectionRaw = 0x200;
constexpr uint32_t kSectionRva = 0x1000;
constexpr size_t kVersionInfo = kSectionRaw + 0x58; // VS_VERSIONINFO
constexpr size_t kFixedInfo = kVersionInfo + 40;    // VS_FIXEDFILEINFO
constexpr size_t kDataEntry = kSectionRaw + 0x48;   // the language level's data entry

inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline std::vector<uint8_t> build(const Options& o = {}) {
    const size_t optionalSize = o.pe32Plus ? 240 : 224;
    const size_t versionSize = 92;
    const size_t resourceSize = 0x58 + versionSize;
    const size_t rawSize = 0x200;
    std::vector<uint8_t> b(kSectionRaw + rawSize, 0);

    put16(b, 0, 0x5A4D); // "MZ"
    put32(b, 0x3C, kPeHeader);
    put32(b, kPeHeader, 0x00004550); // "PE\0\0"
    const size_t coff = kPeHeader + 4;
    put16(b, coff, o.pe32Plus ? 0x8664 : 0x14C);
    put16(b, coff + 2, 1);
    put16(b, coff + 16, static_cast<uint32_t>(optionalSize));
    put16(b, coff + 18, o.pe32Plus ? 0x2022 : 0x2102);

    const size_t opt = coff + 20;
    put16(b, opt, o.pe32Plus ? 0x20B : 0x10B);
    if (o.pe32Plus) {
        put32(b, opt + 24, 0x80000000u); // image base, low half
        put32(b, opt + 28, 0x1);
    } else {
        put32(b, opt + 28, 0x10000000u);
    }
    put32(b, opt + 32, 0x1000); // section alignment
    put32(b, opt + 36, 0x200);  // file alignment
    put16(b, opt + 40, 6);      // operating system version
    put16(b, opt + 48, 6);      // subsystem version
    put32(b, opt + 56, 0x2000); // size of image
    put32(b, opt + 60, 0x200);  // size of headers
    put16(b, opt + 68, 2);      // subsystem: GUI
    const size_t countField = o.pe32Plus ? 108 : 92;
    const size_t directories = o.pe32Plus ? 112 : 96;
    put32(b, opt + countField, 16);
    if (o.withResourceDirectory) {
        put32(b, opt + directories + 16, kSectionRva);
        put32(b, opt + directories + 20, static_cast<uint32_t>(resourceSize));
    }

    const size_t section = opt + optionalSize;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (size_t i = 0; i < 8; ++i)
        b[section + i] = static_cast<uint8_t>(name[i]);
    put32(b, section + 8, static_cast<uint32_t>(resourceSize));
    put32(b, section + 12, kSectionRva);
    put32(b, section + 16, static_cast<uint32_t>(rawSize));
    put32(b, section + 20, static_cast<uint32_t>(kSectionRaw));
    put32(b, section + 36, 0x40000040u); // initialised data, readable

    // Three directory levels, one id entry each: type, name 1, language 0x409.
    const size_t r = kSectionRaw;
    put16(b, r + 14, 1);
    put32(b, r + 16, o.resourceType);
    put32(b, r + 20, 0x80000000u | 0x18);
    put16(b, r + 0x18 + 14, 1);
    put32(b, r + 0x18 + 16, 1);
    put32(b, r + 0x18 + 20, 0x80000000u | 0x30);
    put16(b, r + 0x30 + 14, 1);
    put32(b, r + 0x30 + 16, 0x409);
    put32(b, r + 0x30 + 20, 0x48);
    put32(b, kDataEntry, kSectionRva + 0x58);
    put32(b, kDataEntry + 4, static_cast<uint32_t>(versionSize));

    put16(b, kVersionInfo, static_cast<uint32_t>(versionSize));
    put16(b, kVersionInfo + 2, 52);
    const std::string key = "VS_VERSION_INFO";
    for (size_t i = 0; i < key.size(); ++i)
        put16(b, kVersionInfo + 6 + 2 * i, static_cast<uint8_t>(key[i]));
    put32(b, kFixedInfo, 0xFEEF04BDu);
    put32(b, kFixedInfo + 4, 0x00010000u);
    put32(b, kFixedInfo + 8, (static_cast<uint32_t>(o.file[0]) << 16) | o.file[1]);
    put32(b, kFixedInfo + 12, (static_cast<uint32_t>(o.file[2]) << 16) | o.file[3]);
    put32(b, kFixedInfo + 16, (static_cast<uint32_t>(o.product[0]) << 16) | o.product[1]);
    put32(b, kFixedInfo + 20, (static_cast<uint32_t>(o.product[2]) << 16) | o.product[3]);
    put32(b, kFixedInfo + 24, 0x3F);    // flags mask
    put32(b, kFixedInfo + 32, 0x40004); // NT, 32-bit Windows
    put32(b, kFixedInfo + 36, 2);       // a DLL
    return b;
}

inline void write(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace PeFileWriter
