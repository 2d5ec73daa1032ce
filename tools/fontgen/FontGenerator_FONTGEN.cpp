// ov_fontgen: the picture fonts of the resource sets. Renders each glyph strip of the recipes in
// resources/gui/fonts with FreeType (hinted, grey) into a proportional RGBA strip: a marker row on top with
// one marker at the first column of each of the 256 Latin-1 cells, the glyphs below. Writes each font's
// record (a picture font over its strip) with the library's own font writer. Output is byte-identical from
// run to run: no time stamps, fixed font files. Each strip is drawn again at every larger view size the
// picture manager takes drawn pictures for, into a folder named after its percent.
//
// Usage: ov_fontgen <recipes.txt> <output folder>
#include "gp/MemoryStream_GP.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const fontFolder = "/usr/share/fonts/truetype/dejavu/";

struct Failure {
    std::string text;
};

struct Strip {
    std::string set, name, face, weight, effect;
    uint32_t id = 0;
    int pixelSize = 0;
    uint32_t colour = 0;
    int line = 0;
};

struct FontRecipe {
    std::string set, name;
    uint32_t id = 0, strip = 0, highlight = 0, caret = 0;
    // A TrueType font draws from the "TTFd" resource dataId at pixelSize in textColour; it has no strip.
    bool trueType = false;
    uint32_t dataId = 0, textColour = 0;
    int32_t pixelSize = 0;
    int line = 0;
};

uint32_t parseColour(const std::string& text, const std::string& where) {
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw Failure{where + ": colour \"" + text + "\" is not #rrggbb"};
    return 0xFF000000u | static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

// RGBA rows, top to bottom.
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    void over(int x, int y, uint32_t argb, double coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0) return;
        uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        const double sa = coverage * ((argb >> 24) & 0xFF) / 255.0;
        const double da = p[3] / 255.0;
        const double oa = sa + da * (1 - sa);
        if (oa <= 0) return;
        const double src[3] = {double((argb >> 16) & 0xFF), double((argb >> 8) & 0xFF), double(argb & 0xFF)};
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>((src[c] * sa + p[c] * da * (1 - sa)) / oa + 0.5);
        p[3] = static_cast<uint8_t>(oa * 255 + 0.5);
    }
};

void writePng(const Canvas& canvas, const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw Failure{"cannot write " + path.string()};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw Failure{"cannot write " + path.string()};
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, canvas.width, canvas.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < canvas.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&canvas.rgba[static_cast<size_t>(y) * canvas.width * 4]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// One glyph as FreeType renders it hinted, with its pen advance.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> coverage;
};

Glyph renderGlyph(FT_Face face, uint32_t code) {
    Glyph g;
    // Control codes have no glyph: a one-pixel empty cell keeps their marker apart from the next one.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        g.advance = 1;
        return g;
    }
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        throw Failure{"no glyph for U+" + std::to_string(code)};
    const FT_GlyphSlot slot = face->glyph;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.rows = static_cast<int>(slot->bitmap.rows);
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.width; ++x)
            g.coverage[static_cast<size_t>(y) * g.width + x] =
                slot->bitmap.buffer[y * slot->bitmap.pitch + x];
    return g;
}

// A side at a view size: the nearest whole pixel, halves up (the rule of the art's drawn sizes).
int scaledSide(int side, int percent) {
    return static_cast<int>((int64_t{side} * percent + 50) / 100);
}

// The cells of a strip as the 100 % glyphs need them; every larger view size takes the same cells with
// their edges at that size, so a glyph's cell there is its 100 % cell at the percent.
struct Cells {
    int ascender = 0, lineHeight = 0, width = 0;
    std::vector<int> x, shift;
};

FT_Face openFace(FT_Library library, const Strip& s, int percent) {
    const std::string file = fontFolder + s.face + (s.weight == "bold" ? "-Bold" : "") + ".ttf";
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.c_str(), 0, &face) != 0) throw Failure{"cannot open " + file};
    // A larger view size renders the outlines at that size (a fractional pixel size where the percent
    // makes one), not the 100 % bitmaps enlarged.
    if (percent == 100)
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(s.pixelSize));
    else
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>((int64_t{s.pixelSize} * 64 * percent + 50) / 100),
                         72, 72);
    return face;
}

Cells layCells(FT_Library library, const Strip& s) {
    FT_Face face = openFace(library, s, 100);
    Cells cells;
    cells.ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    const bool shadow = s.effect == "shadow";
    cells.lineHeight = cells.ascender + descender + (shadow ? 1 : 0);
    try {
        for (uint32_t code = 0; code < 256; ++code) {
            const Glyph g = renderGlyph(face, code);
            // Ink left of the pen or past the advance widens the cell instead of being cut off.
            const int before = std::max(0, -g.left);
            int cell = std::max(g.advance, g.left + g.width) + before + (shadow && g.width > 0 ? 1 : 0);
            cell = std::max(cell, 1);
            cells.x.push_back(cells.width);
            cells.shift.push_back(before);
            cells.width += cell;
        }
    } catch (...) {
        FT_Done_Face(face);
        throw;
    }
    FT_Done_Face(face);
    return cells;
}

// The strip at a view size: every edge of the 100 % strip (cells, the marker row, the glyph rows) at the
// percent, the markers on the top row, and each glyph rendered at that size and kept inside its cell, so
// that a part of the 100 % strip and the same part at the percent show the same glyphs.
void drawStrip(FT_Library library, const Strip& s, const Cells& cells, int percent,
               const std::filesystem::path& out) {
    const auto side = [percent](int n) { return scaledSide(n, percent); };
    const bool shadow = s.effect == "shadow";
    uint32_t colour = s.colour;
    if (s.effect.rfind("alpha", 0) == 0) {
        const int alpha = std::stoi(s.effect.substr(5));
        colour = (colour & 0xFFFFFF) | static_cast<uint32_t>(alpha * 255 / 100) << 24;
    }
    const uint32_t luma =
        ((s.colour >> 16 & 0xFF) * 299 + (s.colour >> 8 & 0xFF) * 587 + (s.colour & 0xFF) * 114) / 1000;
    const uint32_t shadowColour = luma < 128 ? 0x73FFFFFFu : 0x73000000u;
    Canvas canvas;
    canvas.width = side(cells.width);
    canvas.height = side(cells.lineHeight + 1);
    canvas.rgba.assign(static_cast<size_t>(canvas.width) * canvas.height * 4, 0);
    FT_Face face = openFace(library, s, percent);
    try {
        for (uint32_t k = 0; k < 256; ++k) {
            const int left = side(cells.x[k]);
            const int right = k + 1 < 256 ? side(cells.x[k + 1]) : canvas.width;
            // The marker: any pixel that is not all zero; the text colour, opaque.
            canvas.over(left, 0, s.colour | 0xFF000000u, 1.0);
            const Glyph g = renderGlyph(face, k);
            const int x0 = left + side(cells.shift[k]) + g.left;
            const int y0 = side(1 + cells.ascender) - g.top, firstRow = side(1);
            for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
                const int d = pass == 0 ? side(1) : 0;
                // The style's shadow at 45 %: black under light text, white under dark text (an engraved
                // look).
                const uint32_t c = pass == 0 ? shadowColour : colour;
                for (int y = 0; y < g.rows; ++y)
                    for (int x = 0; x < g.width; ++x) {
                        const int px = x0 + x + d, py = y0 + y + d;
                        if (py < firstRow || px < left || px >= right) continue; // never onto the markers
                        canvas.over(px, py, c, g.coverage[static_cast<size_t>(y) * g.width + x] / 255.0);
                    }
            }
        }
    } catch (...) {
        FT_Done_Face(face);
        throw;
    }
    FT_Done_Face(face);
    const std::filesystem::path folder = percent == 100 ? out : out / std::to_string(percent);
    std::filesystem::create_directories(folder);
    writePng(canvas, folder / (std::to_string(s.id) + "-" + s.name + ".png"));
}

// The strip at 100 % in the output folder and at each larger view size the editor shows in a folder named
// after its percent, as the art generator writes its pictures.
void makeStrip(FT_Library library, const Strip& s, const std::filesystem::path& out) {
    const Cells cells = layCells(library, s);
    drawStrip(library, s, cells, 100, out);
    for (const int32_t percent : OV::ZGL::PictureManager::drawnPercents)
        drawStrip(library, s, cells, percent, out);
}

void writeFontRecord(const FontRecipe& f, const std::filesystem::path& out) {
    OV::ZGL::Font font;
    if (f.trueType) {
        font.kind = OV::ZGL::Font::TrueTypeKind;
        font.trueTypeDataId = f.dataId;
        font.pixelSize = f.pixelSize;
        font.textColour = f.textColour;
    } else {
        font.kind = OV::ZGL::Font::PictureKind;
        font.glyphPicture.id = f.strip;
    }
    font.highlightBackgroundColour = f.highlight;
    font.caretColour = f.caret;
    font.advanceRounding = 3;
    font.glyphMode = 3;
    OV::GP::MemoryStream stream;
    stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 64);
    if (!font.writeToResource(stream)) throw Failure{"cannot write the record of " + f.name};
    std::ofstream file(out / (std::to_string(f.id) + "-" + f.name + ".fnt"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(stream.memoryStorage.data()),
               static_cast<std::streamsize>(stream.memoryStorage.getPosition()));
    if (!file) throw Failure{"cannot write the record of " + f.name};
}

void run(const std::string& recipes, const std::filesystem::path& out) {
    std::ifstream in(recipes);
    if (!in) throw Failure{"cannot read " + recipes};
    std::vector<Strip> strips;
    std::vector<FontRecipe> fonts;
    std::set<std::string> names;
    std::map<std::pair<std::string, uint32_t>, int> stripIds, fontIds;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string where = recipes + ":" + std::to_string(line);
        std::istringstream row(text);
        std::string kind;
        if (!(row >> kind) || kind[0] == '#') continue;
        auto unique = [&](const std::string& name, std::map<std::pair<std::string, uint32_t>, int>& ids,
                          const std::string& set, uint32_t id) {
            if (!names.insert(name).second) throw Failure{where + ": duplicate name " + name};
            if (!ids.emplace(std::pair{set, id}, line).second)
                throw Failure{where + ": duplicate id " + std::to_string(id) + " in set " + set};
        };
        if (kind == "strip") {
            Strip s;
            std::string colour;
            if (!(row >> s.set >> s.id >> s.name >> s.face >> s.pixelSize >> s.weight >> colour >> s.effect))
                throw Failure{where + ": a strip needs set, id, name, face, size, weight, colour, effect"};
            if (s.weight != "book" && s.weight != "bold") throw Failure{where + ": weight is book or bold"};
            if (s.effect != "none" && s.effect != "shadow" &&
                !(s.effect.rfind("alpha", 0) == 0 && s.effect.size() > 5 &&
                  s.effect.find_first_not_of("0123456789", 5) == std::string::npos &&
                  std::stoi(s.effect.substr(5)) <= 100))
                throw Failure{where + ": effect is none, shadow or alphaNN"};
            if (s.pixelSize < 4 || s.pixelSize > 96) throw Failure{where + ": pixel size out of 4..96"};
            s.colour = parseColour(colour, where);
            s.line = line;
            unique(s.name, stripIds, s.set, s.id);
            strips.push_back(s);
        } else if (kind == "font") {
            FontRecipe f;
            std::string highlight, caret;
            if (!(row >> f.set >> f.id >> f.name >> f.strip >> highlight >> caret))
                throw Failure{where + ": a font needs set, id, name, strip, highlight and caret colours"};
            f.highlight = parseColour(highlight, where);
            f.caret = parseColour(caret, where);
            f.line = line;
            unique(f.name, fontIds, f.set, f.id);
            fonts.push_back(f);
        } else if (kind == "truetype") {
            FontRecipe f;
            std::string colour, highlight, caret;
            f.trueType = true;
            if (!(row >> f.set >> f.id >> f.name >> f.dataId >> f.pixelSize >> colour >> highlight >> caret))
                throw Failure{where + ": a TrueType font needs set, id, name, data id, pixel size, text, "
                                      "highlight and caret colours"};
            if (f.dataId == 0) throw Failure{where + ": data id 0 names no TrueType file"};
            if (f.pixelSize < 4 || f.pixelSize > 96) throw Failure{where + ": pixel size out of 4..96"};
            f.textColour = parseColour(colour, where);
            f.highlight = parseColour(highlight, where);
            f.caret = parseColour(caret, where);
            f.line = line;
            unique(f.name, fontIds, f.set, f.id);
            fonts.push_back(f);
        } else {
            throw Failure{where + ": unknown line \"" + kind + "\""};
        }
    }
    for (const FontRecipe& f : fonts)
        if (!f.trueType && !stripIds.count({f.set, f.strip}))
            throw Failure{recipes + ":" + std::to_string(f.line) + ": font " + f.name + " names strip " +
                          std::to_string(f.strip) + ", which set " + f.set + " does not make"};

    std::filesystem::create_directories(out);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw Failure{"FreeType did not start"};
    try {
        for (const Strip& s : strips) {
            try {
                makeStrip(library, s, out);
            } catch (const Failure& f) {
                throw Failure{recipes + ":" + std::to_string(s.line) + ": " + f.text};
            }
        }
    } catch (...) {
        FT_Done_FreeType(library);
        throw;
    }
    FT_Done_FreeType(library);
    for (const FontRecipe& f : fonts)
        writeFontRecord(f, out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: ov_fontgen <recipes.txt> <output folder>\n";
        return 2;
    }
    try {
        run(argv[1], argv[2]);
    } catch (const Failure& f) {
        std::cerr << f.text << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
