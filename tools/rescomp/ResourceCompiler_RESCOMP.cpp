// ov_rescomp: the embedded resource sets. Reads the sets manifest (resources/gui/sets), writes each set's
// picture table (with the properties of the art manifest and the glyph strips of the font recipes) and font
// table with the library's own table writers, one assembler file per set that embeds every entry's bytes
// with .incbin (big array literals would slow the build), and the registrars that hand the spans to the
// resource registry. Each picture of the art and each glyph strip is embedded with its drawings at the
// larger view sizes too. Every
// fault (duplicate name or type and id, a missing source, a picture the art manifest does not describe, a
// drawn size missing) stops the build with the file and line.
//
// Usage: ov_rescomp <sets manifest> <art manifest> <font recipes> <art folder> <fonts folder> <forms folder>
//                   <output folder>
//        ov_rescomp --truetype <output .S> <file>...
// The second form embeds whole files, the n-th (from 1) between the symbols ov_truetype_n and
// ov_truetype_n_end, for the program that registers them itself (its TrueType files).
#include "gp/MemoryStream_GP.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Failure {
    std::string text;
};

struct Properties {
    bool alpha = false;
    uint32_t frames = 1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Entry {
    std::string type, name;
    int32_t id = 0;
    fs::path file;
    // A picture of the art generator or a glyph strip of the font generator: both draw it again at each
    // larger view size.
    bool drawn = false;
};

struct Set {
    std::string name, registrar, pictureTable, fontTable;
    int32_t managerId = 0;
    // "apart": a set its user registers itself, left out of registerAllResourceSets.
    bool apart = false;
    std::vector<Entry> entries;
};

std::string where(const fs::path& file, int line) {
    return file.string() + ":" + std::to_string(line);
}

// set id name family width height frames left top right bottom alpha
std::map<std::pair<std::string, int32_t>, Properties> readArt(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw Failure{"cannot read " + path.string()};
    std::map<std::pair<std::string, int32_t>, Properties> art;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream row(text);
        std::string set, name, family;
        int32_t id = 0, width = 0, height = 0, alpha = 0;
        Properties p;
        if (!(row >> set) || set[0] == '#') continue;
        if (!(row >> id >> name >> family >> width >> height >> p.frames >> p.left >> p.top >> p.right >>
              p.bottom >> alpha))
            throw Failure{where(path, line) + ": malformed art line"};
        p.alpha = alpha != 0;
        art[{set, id}] = p;
    }
    return art;
}

// Glyph strips: RGBA, one frame, no insets.
std::set<std::pair<std::string, int32_t>> readStrips(const fs::path& path) {
    std::ifstream in(path);
    if (!in) throw Failure{"cannot read " + path.string()};
    std::set<std::pair<std::string, int32_t>> strips;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream row(text);
        std::string kind, set;
        int32_t id = 0;
        if (row >> kind >> set >> id && kind == "strip") strips.insert({set, id});
    }
    return strips;
}

std::vector<Set> readSets(const fs::path& path, const std::map<std::string, fs::path>& roots) {
    std::ifstream in(path);
    if (!in) throw Failure{"cannot read " + path.string()};
    std::vector<Set> sets;
    std::map<std::string, int> names;
    std::map<std::pair<std::string, int32_t>, int> keys;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream row(text);
        std::string type;
        if (!(row >> type) || type[0] == '#') continue;
        const std::string at = where(path, line);
        if (type == "set") {
            Set s;
            if (!(row >> s.name >> s.managerId >> s.registrar >> s.pictureTable >> s.fontTable))
                throw Failure{at + ": set NAME MANAGERID REGISTRAR PICTURETABLE FONTTABLE [apart]"};
            std::string option;
            if (row >> option) {
                if (option != "apart") throw Failure{at + ": unknown set option " + option};
                s.apart = true;
            }
            sets.push_back(s);
            continue;
        }
        if (sets.empty()) throw Failure{at + ": an entry before the first set line"};
        Entry e;
        std::string source;
        e.type = type;
        if (!(row >> e.id >> e.name >> source)) throw Failure{at + ": TYPE ID NAME SOURCE"};
        static const std::set<std::string> types{"PM", "PICTURE", "FM", "FNT", "FRM"};
        if (!types.count(type)) throw Failure{at + ": unknown type " + type};
        if (auto [it, fresh] = names.emplace(e.name, line); !fresh)
            throw Failure{at + ": name " + e.name + " already used at line " + std::to_string(it->second)};
        if (auto [it, fresh] = keys.emplace(std::pair{type, e.id}, line); !fresh)
            throw Failure{at + ": " + type + " " + std::to_string(e.id) + " already used at line " +
                          std::to_string(it->second)};
        if (source == "table") {
            if (type != "PM" && type != "FM") throw Failure{at + ": only PM and FM entries are tables"};
            if (e.id != sets.back().managerId) throw Failure{at + ": a table's id is its set's manager id"};
        } else {
            const auto colon = source.find(':');
            const auto root = colon == std::string::npos ? roots.end() : roots.find(source.substr(0, colon));
            if (root == roots.end())
                throw Failure{at + ": source " + source + " is not table, art:, fonts: or forms:"};
            e.file = root->second / source.substr(colon + 1);
            e.drawn = type == "PICTURE" && (root->first == "art" || root->first == "fonts");
            if (!fs::is_regular_file(e.file)) throw Failure{at + ": missing source " + e.file.string()};
        }
        // A set registers its picture table, its pictures by ascending id, its font table, its fonts by
        // ascending id, then its forms in the manifest's order.
        static const std::map<std::string, int> rank{
            {"PM", 0}, {"PICTURE", 1}, {"FM", 2}, {"FNT", 3}, {"FRM", 4}};
        const auto& before = sets.back().entries;
        if (!before.empty()) {
            const Entry& last = before.back();
            if (rank.at(type) < rank.at(last.type) ||
                (type == last.type && (type == "PICTURE" || type == "FNT") && e.id <= last.id) ||
                (type == last.type && (type == "PM" || type == "FM")))
                throw Failure{at + ": " + type + " " + std::to_string(e.id) +
                              " out of order (PM, PICTUREs by id, FM, FNTs by id, FRMs)"};
        }
        if (before.empty() && type != "PM") throw Failure{at + ": a set starts with its PM table"};
        sets.back().entries.push_back(e);
    }
    return sets;
}

// Each drawn picture also as drawn at the larger view sizes (the generator's folder of each percent), under
// its own id with the type of that size and its name with the percent, registered right after the set's
// pictures. A drawn size that is missing means the generated pictures are out of date: a fault.
void addDrawnSizes(Set& set) {
    std::vector<Entry> drawn;
    for (const Entry& e : set.entries) {
        if (!e.drawn) continue;
        for (const int32_t percent : OV::ZGL::PictureManager::drawnPercents) {
            Entry d;
            d.type = OV::ZGL::PictureManager::pictureType(percent);
            d.name = e.name + "@" + std::to_string(percent);
            d.id = e.id;
            d.file = e.file.parent_path() / std::to_string(percent) / e.file.filename();
            if (!fs::is_regular_file(d.file)) throw Failure{"missing drawn picture " + d.file.string()};
            drawn.push_back(d);
        }
    }
    auto after = set.entries.begin();
    for (auto it = set.entries.begin(); it != set.entries.end(); ++it)
        if (it->type == "PICTURE") after = it + 1;
    set.entries.insert(after, drawn.begin(), drawn.end());
}

void writeBytes(const fs::path& path, OV::GP::MemoryStream& stream) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(stream.memoryStorage.data()),
               static_cast<std::streamsize>(stream.memoryStorage.getPosition()));
    if (!file) throw Failure{"cannot write " + path.string()};
}

void writeTables(Set& set, const std::map<std::pair<std::string, int32_t>, Properties>& art,
                 const std::set<std::pair<std::string, int32_t>>& strips, const fs::path& manifest,
                 const fs::path& out) {
    OV::ZGL::PictureManager pictures;
    OV::ZGL::FontManager fonts(&pictures);
    for (const Entry& e : set.entries) {
        if (e.type == "PICTURE") {
            Properties p;
            if (strips.count({set.name, e.id})) {
                p.alpha = true;
            } else if (auto it = art.find({set.name, e.id}); it != art.end()) {
                p = it->second;
            } else {
                throw Failure{manifest.string() + ": picture " + std::to_string(e.id) + " " + e.name +
                              " is neither in the art manifest nor a glyph strip"};
            }
            auto entry = pictures.createEntry();
            entry->hasAlpha = p.alpha;
            entry->orientation = 1;
            entry->frameCount = p.frames;
            entry->stretchFlags = (p.top || p.bottom ? OV::UIA::PictureProperties::stretchVerticalBit : 0) |
                                  (p.left || p.right ? OV::UIA::PictureProperties::stretchHorizontalBit : 0);
            entry->insetTop = p.top;
            entry->insetBottom = p.bottom;
            entry->insetLeft = p.left;
            entry->insetRight = p.right;
            pictures.entries.emplace(static_cast<uint32_t>(e.id), std::move(entry));
        } else if (e.type == "FNT") {
            fonts.entries.emplace(static_cast<uint32_t>(e.id), fonts.createEntry());
        }
    }
    for (Entry& e : set.entries) {
        if (e.type != "PM" && e.type != "FM") continue;
        OV::GP::MemoryStream stream;
        stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 4096);
        const bool ok = e.type == "PM" ? pictures.writeTable(stream) : fonts.writeTable(stream);
        if (!ok) throw Failure{"cannot write the " + e.type + " table of set " + set.name};
        e.file = out / (set.name + (e.type == "PM" ? ".pm" : ".fm"));
        writeBytes(e.file, stream);
    }
}

std::string symbol(const Set& set, size_t index) {
    return "ov_res_" + set.name + "_" + std::to_string(index);
}

// .incbin takes a quoted path: a path with a quote or backslash in it cannot be written safely.
std::string quoted(const fs::path& path) {
    const std::string text = fs::absolute(path).lexically_normal().string();
    if (text.find_first_of("\"\\\n") != std::string::npos)
        throw Failure{"unusable path for .incbin: " + text};
    return "\"" + text + "\"";
}

void writeAssembler(const Set& set, const fs::path& out) {
    std::ofstream s(out / ("ResourceSet_" + set.name + ".S"));
    s << "// Generated by ov_rescomp: the bytes of the " << set.name << " resource set.\n";
    s << "\t.section .rodata.ov_res_" << set.name << ",\"a\"\n";
    for (size_t i = 0; i < set.entries.size(); ++i) {
        const std::string sym = symbol(set, i);
        s << "\t.balign 8\n\t.globl " << sym << "\n\t.hidden " << sym << "\n" << sym << ":\n";
        s << "\t.incbin " << quoted(set.entries[i].file) << "\n";
        s << "\t.globl " << sym << "_end\n\t.hidden " << sym << "_end\n" << sym << "_end:\n";
    }
    s << "\t.section .note.GNU-stack,\"\",@progbits\n";
    if (!s) throw Failure{"cannot write the assembler file of set " + set.name};
}

void writeRegistrars(const std::vector<Set>& sets, const fs::path& out) {
    std::ofstream s(out / "ResourceSets_generated.cpp");
    s << "// Generated by ov_rescomp from resources/gui/sets: the registrars of the embedded resource sets.\n"
         "#include \"zgl/Resource/src/ResourceSets_ZGL.h\"\n\n"
         "#include \"gp/EmbeddedResource_GP.h\"\n\n#include <cstdint>\n#include <cstring>\n\n";
    s << "extern \"C\" {\n";
    for (const Set& set : sets)
        for (size_t i = 0; i < set.entries.size(); ++i)
            s << "extern const uint8_t " << symbol(set, i) << "[], " << symbol(set, i) << "_end[];\n";
    s << "}\n\nnamespace OV::ZGL {\n\nnamespace {\n\n"
         "void add(const char* type, const char* name, int32_t id, const uint8_t* begin, const uint8_t* end) "
         "{\n"
         "    GP::registerResource(GP::internName(type, std::strlen(type)), GP::internName(name, "
         "std::strlen(name)),\n"
         "                         id, GP::EmbeddedResource{begin, static_cast<uint32_t>(end - begin)});\n"
         "}\n\n} // namespace\n";
    for (const Set& set : sets) {
        s << "\nvoid " << set.registrar << "() {\n";
        for (size_t i = 0; i < set.entries.size(); ++i) {
            const Entry& e = set.entries[i];
            s << "    add(\"" << e.type << "\", \"" << e.name << "\", " << e.id << ", " << symbol(set, i)
              << ", " << symbol(set, i) << "_end);\n";
        }
        s << "}\n";
    }
    s << "\nbool registerAllResourceSets() {\n"
         "    // Set only once every registrar has returned: a throwing registrar leaves it unset.\n"
         "    static const bool registered = [] {\n";
    for (const Set& set : sets)
        if (!set.apart) s << "        " << set.registrar << "();\n";
    s << "        registerEnglishStringTables();\n";
    s << "        return true;\n    }();\n    return registered;\n}\n\n} // namespace OV::ZGL\n";
    if (!s) throw Failure{"cannot write the registrars"};
}

void writeTrueTypeAssembler(const fs::path& out, const std::vector<fs::path>& files) {
    if (files.empty()) throw Failure{"no TrueType file to embed"};
    fs::create_directories(out.parent_path());
    std::ofstream s(out);
    s << "// Generated by ov_rescomp: the bytes of the program's TrueType files.\n";
    s << "\t.section .rodata.ov_truetype,\"a\"\n";
    for (size_t i = 0; i < files.size(); ++i) {
        if (!fs::is_regular_file(files[i]) || fs::file_size(files[i]) == 0)
            throw Failure{"missing TrueType file " + files[i].string()};
        const std::string sym = "ov_truetype_" + std::to_string(i + 1);
        s << "\t.balign 8\n\t.globl " << sym << "\n\t.hidden " << sym << "\n" << sym << ":\n";
        s << "\t.incbin " << quoted(files[i]) << "\n";
        s << "\t.globl " << sym << "_end\n\t.hidden " << sym << "_end\n" << sym << "_end:\n";
    }
    s << "\t.section .note.GNU-stack,\"\",@progbits\n";
    if (!s) throw Failure{"cannot write " + out.string()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--truetype") {
        if (argc < 4) {
            std::cerr << "usage: ov_rescomp --truetype <output .S> <file>...\n";
            return 2;
        }
        try {
            writeTrueTypeAssembler(argv[2], std::vector<fs::path>(argv + 3, argv + argc));
        } catch (const Failure& f) {
            std::cerr << f.text << "\n";
            return 1;
        }
        return 0;
    }
    if (argc != 8) {
        std::cerr
            << "usage: ov_rescomp <sets manifest> <art manifest> <font recipes> <art folder> <fonts folder> "
               "<forms folder> <output folder>\n";
        return 2;
    }
    try {
        const fs::path out = argv[7];
        fs::create_directories(out);
        std::vector<Set> sets = readSets(argv[1], {{"art", argv[4]}, {"fonts", argv[5]}, {"forms", argv[6]}});
        const auto art = readArt(argv[2]);
        const auto strips = readStrips(argv[3]);
        for (Set& set : sets) {
            addDrawnSizes(set);
            writeTables(set, art, strips, argv[1], out);
            writeAssembler(set, out);
        }
        writeRegistrars(sets, out);
    } catch (const Failure& f) {
        std::cerr << f.text << "\n";
        return 1;
    }
    return 0;
}
