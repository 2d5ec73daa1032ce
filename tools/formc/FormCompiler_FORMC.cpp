// ov_formc: compiles the readable form files of resources/gui/forms into form resources, written by the
// library's own form writer. Each FRM entry of the sets manifest names its compiled file; its source is
// forms/<NAME>.txt. Pictures and fonts go by name and resolve within the form's set. Every fault (unknown
// picture, font or record field, id or name that differs from the manifest) stops the build with the file
// and line.
//
// Usage: ov_formc <sets manifest> <forms folder> <output folder>
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Failure {
    std::string text;
};

struct SetNames {
    std::map<std::string, uint32_t> pictures, fonts;
};

struct FormEntry {
    std::string set, name, output;
    int32_t id = 0;
};

// A record layout of records.txt: its version, the record it follows (the base control record), and its
// fields in stored order with their defaults.
struct Field {
    std::string type, name, fallback;
    bool hasDefault = false;
};
struct Record {
    uint32_t version = 0;
    std::string after;
    std::vector<Field> fields;
};
using Records = std::map<std::string, Record>;

// A type name: one word, or a name in double quotes for the types whose names hold blanks ("Tree View").
// False when the stream has no name, or a quoted name has no closing quote or is empty.
bool readName(std::istream& in, std::string& out) {
    out.clear();
    if (!(in >> std::ws) || in.peek() != '"') return static_cast<bool>(in >> out);
    in.get();
    if (!std::getline(in, out, '"') || in.eof() || out.empty()) {
        in.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

// "record NAME VERSION [after BASE]", then "field TYPE NAME [DEFAULT]" lines, and "alias NAME RECORD"; a
// record name with blanks goes in double quotes. Types: u8, u32, i32, colour, str (the rest of the line),
// picture and font (by name, in the form's set, stored as a reference), and pictureid (a picture by name,
// stored as its bare id, 0 for none).
Records readRecords(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw Failure{"cannot read " + path.string()};
    Records records;
    std::string text, current;
    static const std::set<std::string> types{"u8",  "u32",  "i32",     "colour",
                                             "str", "font", "picture", "pictureid"};
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream row(text);
        std::string word;
        if (!(row >> word) || word[0] == '#') continue;
        const std::string where = path.string() + ":" + std::to_string(line);
        if (word == "record") {
            Record r;
            std::string after;
            if (!readName(row, current) || !(row >> r.version))
                throw Failure{where + ": record NAME VERSION [after BASE]"};
            if (row >> after) {
                if (after != "after" || !readName(row, r.after) || !records.count(r.after))
                    throw Failure{where + ": \"after\" names a record defined above"};
            }
            if (!records.emplace(current, r).second) throw Failure{where + ": record " + current + " twice"};
        } else if (word == "alias") {
            // A second type name of the same control class stores the same records.
            std::string name, of;
            if (!readName(row, name) || !readName(row, of) || !records.count(of))
                throw Failure{where + ": alias NAME RECORD, with the record defined above"};
            if (!records.emplace(name, records.at(of)).second)
                throw Failure{where + ": record " + name + " twice"};
            current.clear();
        } else if (word == "field") {
            Field f;
            if (current.empty() || !(row >> f.type >> f.name))
                throw Failure{where + ": field TYPE NAME inside a record"};
            if (!types.count(f.type)) throw Failure{where + ": unknown field type " + f.type};
            std::getline(row >> std::ws, f.fallback);
            f.hasDefault = !f.fallback.empty();
            for (const Field& other : records[current].fields)
                if (other.name == f.name) throw Failure{where + ": field " + f.name + " twice"};
            records[current].fields.push_back(f);
        } else {
            throw Failure{where + ": unknown line \"" + word + "\""};
        }
    }
    return records;
}

// A text's line break is written "\n" in a form file and stored as its byte, the form the library's text
// writer gives back.
std::string withLineBreaks(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

uint32_t parseColour(const std::string& text, const std::string& where) {
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw Failure{where + ": colour \"" + text + "\" is not #rrggbb"};
    return 0xFF000000u | static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

struct Control {
    std::string type, className, where;
    uint32_t id = 0;
    std::set<std::string> layout; // every field name of the type's record chain
    std::map<std::string, std::pair<std::string, std::string>> values; // name -> value, where it was given
};

// The chain of records a control type stores, base first.
std::vector<const Record*> chain(const Records& records, const std::string& type) {
    std::vector<const Record*> out;
    for (auto it = records.find(type); it != records.end(); it = records.find(it->second.after)) {
        out.insert(out.begin(), &it->second);
        if (it->second.after.empty()) break;
    }
    return out;
}

// control TYPE CLASS|- ID LEFT TOP RIGHT BOTTOM layer N sizing N; a TYPE with blanks goes in double quotes.
Control parseControl(std::istringstream& row, const std::string& where, const Records& records) {
    Control c;
    c.where = where;
    std::string left, top, right, bottom, layerWord, layer, sizingWord, sizing;
    if (!readName(row, c.type) ||
        !(row >> c.className >> c.id >> left >> top >> right >> bottom >> layerWord >> layer >> sizingWord >>
          sizing) ||
        layerWord != "layer" || sizingWord != "sizing")
        throw Failure{where + ": control TYPE CLASS|- ID LEFT TOP RIGHT BOTTOM layer N sizing N"};
    if (!records.count(c.type))
        throw Failure{where + ": control type " + c.type + " has no record in records.txt"};
    if (c.className == "-") c.className.clear();
    for (const Record* r : chain(records, c.type))
        for (const Field& f : r->fields)
            c.layout.insert(f.name);
    const std::pair<const char*, std::string> given[] = {{"left", left},   {"top", top},
                                                         {"right", right}, {"bottom", bottom},
                                                         {"layer", layer}, {"sizing", sizing}};
    for (const auto& [name, value] : given)
        c.values[name] = {value, where};
    return c;
}

int64_t parseNumber(const std::string& text, int64_t low, int64_t high, const std::string& where) {
    size_t used = 0;
    int64_t value = 0;
    try {
        value = std::stoll(text, &used, 0);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < low || value > high)
        throw Failure{where + ": \"" + text + "\" is not a number in " + std::to_string(low) + ".." +
                      std::to_string(high)};
    return value;
}

void writeControl(OV::GP::Stream& stream, const Control& c, const Records& records, const SetNames& names,
                  const std::string& set) {
    stream.writeUInt32(1);
    stream.writeUInt32(c.id);
    stream.writeString(c.type);
    stream.writeString(c.className);
    for (const Record* r : chain(records, c.type)) {
        stream.writeUInt32(r->version);
        for (const Field& f : r->fields) {
            auto it = c.values.find(f.name);
            if (it == c.values.end() && !f.hasDefault)
                throw Failure{c.where + ": control " + std::to_string(c.id) + " (" + c.type +
                              ") misses field " + f.name};
            const std::string value = it != c.values.end() ? it->second.first : f.fallback;
            const std::string where = it != c.values.end() ? it->second.second : c.where;
            if (f.type == "u8") {
                stream.writeUInt8(static_cast<uint8_t>(parseNumber(value, 0, 255, where)));
            } else if (f.type == "u32") {
                stream.writeUInt32(static_cast<uint32_t>(parseNumber(value, 0, UINT32_MAX, where)));
            } else if (f.type == "i32") {
                stream.writeInt32(static_cast<int32_t>(parseNumber(value, INT32_MIN, INT32_MAX, where)));
            } else if (f.type == "colour") {
                stream.writeUInt32(parseColour(value, where));
            } else if (f.type == "str") {
                stream.writeString(value == "\"\"" ? std::string() : withLineBreaks(value));
            } else if (f.type == "pictureid") {
                auto found = names.pictures.find(value);
                if (value != "none" && found == names.pictures.end())
                    throw Failure{where + ": picture " + value + " is not in set " + set};
                stream.writeUInt32(value == "none" ? 0 : found->second);
            } else {
                const auto& table = f.type == "picture" ? names.pictures : names.fonts;
                auto found = table.find(value);
                if (value != "none" && found == table.end())
                    throw Failure{where + ": " + f.type + " " + value + " is not in set " + set};
                stream.writeUInt32(1);
                stream.writeUInt32(value == "none" ? 0 : found->second);
            }
        }
    }
}

void compile(const FormEntry& entry, const SetNames& names, const Records& records,
             const std::filesystem::path& source, const std::filesystem::path& output) {
    std::ifstream in(source);
    if (!in) throw Failure{source.string() + ": missing (the manifest lists form " + entry.name + ")"};
    OV::ZGL::Form form;
    bool haveForm = false, haveSize = false;
    std::vector<Control> controls;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string where = source.string() + ":" + std::to_string(line);
        std::istringstream row(text);
        std::string word;
        if (!(row >> word) || word[0] == '#') continue;
        if (!controls.empty() && (text[0] == ' ' || text[0] == '\t')) {
            // An indented line gives a field of the control above.
            std::string value;
            std::getline(row >> std::ws, value);
            Control& c = controls.back();
            if (!c.layout.count(word))
                throw Failure{where + ": " + c.type + " has no field " + word + " in records.txt"};
            if (!c.values.emplace(word, std::pair{value, where}).second)
                throw Failure{where + ": field " + word + " twice"};
        } else if (word == "form") {
            int32_t id = 0;
            std::string name;
            if (!(row >> id >> name)) throw Failure{where + ": form ID NAME"};
            if (id != entry.id || name != entry.name)
                throw Failure{where + ": form " + std::to_string(id) + " " + name + ", the manifest says " +
                              std::to_string(entry.id) + " " + entry.name};
            form.formId = id;
            form.name = name;
            haveForm = true;
        } else if (word == "size") {
            if (!(row >> form.size.width >> form.size.height) || form.size.width <= 0 ||
                form.size.height <= 0)
                throw Failure{where + ": size WIDTH HEIGHT (positive)"};
            haveSize = true;
        } else if (word == "resizable") {
            std::string what;
            row >> what;
            if (what == "no") {
                form.resizable = false;
            } else {
                std::istringstream sizes(what + " " + std::string(std::istreambuf_iterator<char>(row), {}));
                if (!(sizes >> form.minimumSize.width >> form.minimumSize.height))
                    throw Failure{where + ": resizable no, or resizable MINWIDTH MINHEIGHT"};
                form.resizable = true;
            }
        } else if (word == "background") {
            std::string kind, value;
            row >> kind >> value;
            if (kind == "none") {
                form.background.kind = OV::ZGL::DETAIL::PanelItem::NoPanel;
            } else if (kind == "colour") {
                form.background.kind = OV::ZGL::DETAIL::PanelItem::SolidPanel;
                form.background.colour = parseColour(value, where);
            } else if (kind == "picture" || kind == "stretched") {
                auto it = names.pictures.find(value);
                if (it == names.pictures.end())
                    throw Failure{where + ": picture " + value + " is not in set " + entry.set};
                form.background.kind = kind == "picture" ? OV::ZGL::DETAIL::PanelItem::PicturePanel
                                                         : OV::ZGL::DETAIL::PanelItem::StretchedPanel;
                form.background.picture.id = it->second;
            } else {
                throw Failure{where + ": background none, colour #rrggbb, picture NAME or stretched NAME"};
            }
        } else if (word == "control") {
            controls.push_back(parseControl(row, where, records));
        } else {
            throw Failure{where + ": unknown line \"" + word + "\""};
        }
    }
    if (!haveForm || !haveSize) throw Failure{source.string() + ": needs a form and a size line"};
    std::set<uint32_t> ids;
    for (const Control& c : controls)
        if (!ids.insert(c.id).second)
            throw Failure{c.where + ": control id " + std::to_string(c.id) + " twice"};
    // The form keeps its controls by layer, in file order within a layer, and writes them in that order: the
    // compiled form is already in it, so it reads back and writes out to the same bytes.
    std::stable_sort(controls.begin(), controls.end(), [](const Control& a, const Control& b) {
        return parseNumber(a.values.at("layer").first, 0, UINT32_MAX, a.where) <
               parseNumber(b.values.at("layer").first, 0, UINT32_MAX, b.where);
    });
    if (!form.resizable) form.minimumSize = form.size;
    OV::GP::MemoryStream stream;
    stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    // The form's own writer gives the header; the controls follow in the layouts of records.txt. No control
    // class is linked here, so the form holds none: its count of 0 (the last four bytes) is replaced by the
    // compiled controls.
    if (!form.writeToResource(stream)) throw Failure{source.string() + ": the form could not be written"};
    std::string bytes(reinterpret_cast<const char*>(stream.memoryStorage.data()),
                      static_cast<size_t>(stream.memoryStorage.getPosition()) - 4);
    OV::GP::MemoryStream tail;
    tail.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    tail.writeInt32(static_cast<int32_t>(controls.size()));
    for (const Control& c : controls)
        writeControl(tail, c, records, names, entry.set);
    if (tail.hasFailed()) throw Failure{source.string() + ": the form could not be written"};
    bytes.append(reinterpret_cast<const char*>(tail.memoryStorage.data()),
                 static_cast<size_t>(tail.memoryStorage.getPosition()));
    std::ofstream file(output, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw Failure{"cannot write " + output.string()};
}

void run(const std::filesystem::path& manifest, const std::filesystem::path& forms,
         const std::filesystem::path& out) {
    std::ifstream in(manifest);
    if (!in) throw Failure{"cannot read " + manifest.string()};
    std::map<std::string, SetNames> sets;
    std::vector<FormEntry> entries;
    std::string text, set;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream row(text);
        std::string type, name, source;
        if (!(row >> type) || type[0] == '#') continue;
        if (type == "set") {
            row >> set;
            continue;
        }
        int32_t id = 0;
        if (!(row >> id >> name >> source)) continue; // rescomp reports malformed lines
        if (type == "PICTURE") sets[set].pictures[name] = static_cast<uint32_t>(id);
        if (type == "FNT") sets[set].fonts[name] = static_cast<uint32_t>(id);
        if (type == "FRM" && source.rfind("forms:", 0) == 0)
            entries.push_back({set, name, source.substr(6), id});
    }
    const auto records = readRecords(forms / "records.txt");
    std::filesystem::create_directories(out);
    for (const FormEntry& e : entries)
        compile(e, sets[e.set], records, forms / (e.name + ".txt"), out / e.output);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: ov_formc <sets manifest> <forms folder> <output folder>\n";
        return 2;
    }
    try {
        run(argv[1], argv[2], argv[3]);
    } catch (const Failure& f) {
        std::cerr << f.text << "\n";
        return 1;
    }
    return 0;
}
