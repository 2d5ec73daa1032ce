// ov_formc: compiles the readable form files of resources/gui/forms into form resources, written by the
// library's own form writer. Each FRM entry of the sets manifest names its compiled file; its source is
// forms/<NAME>.txt. Pictures and fonts go by name and resolve within the form's set. Every fault (unknown
// picture, font or record field, id or name that differs from the manifest) stops the build with the file
// and line.
//
// Usage: ov_formc <sets manifest> <forms folder> <output folder>
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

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

// The record layouts: "record NAME VERSION", then "field TYPE NAME" lines.
std::map<std::string, std::vector<std::string>> readRecords(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw Failure{"cannot read " + path.string()};
    std::map<std::string, std::vector<std::string>> records;
    std::string text, current;
    for (int line = 1; std::getline(in, text); ++line) {
        std::istringstream row(text);
        std::string word;
        if (!(row >> word) || word[0] == '#') continue;
        const std::string where = path.string() + ":" + std::to_string(line);
        if (word == "record") {
            uint32_t version = 0;
            if (!(row >> current >> version)) throw Failure{where + ": record NAME VERSION"};
            if (!records.emplace(current, std::vector<std::string>{}).second)
                throw Failure{where + ": record " + current + " twice"};
        } else if (word == "field") {
            std::string type, name;
            if (current.empty() || !(row >> type >> name))
                throw Failure{where + ": field TYPE NAME inside a record"};
            records[current].push_back(name);
        } else {
            throw Failure{where + ": unknown line \"" + word + "\""};
        }
    }
    return records;
}

uint32_t parseColour(const std::string& text, const std::string& where) {
    if (text.size() != 7 || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw Failure{where + ": colour \"" + text + "\" is not #rrggbb"};
    return 0xFF000000u | static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
}

void compile(const FormEntry& entry, const SetNames& names,
             const std::map<std::string, std::vector<std::string>>& records,
             const std::filesystem::path& source, const std::filesystem::path& output) {
    std::ifstream in(source);
    if (!in) throw Failure{source.string() + ": missing (the manifest lists form " + entry.name + ")"};
    OV::ZGL::Form form;
    bool haveForm = false, haveSize = false;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string where = source.string() + ":" + std::to_string(line);
        std::istringstream row(text);
        std::string word;
        if (!(row >> word) || word[0] == '#') continue;
        if (word == "form") {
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
            std::string type;
            row >> type;
            // A control is written by the layout of its type's record; the types arrive with their classes.
            if (!records.count(type))
                throw Failure{where + ": control type " + type + " has no record in records.txt"};
            throw Failure{where + ": control type " + type + " has no control class to compile it with yet"};
        } else {
            throw Failure{where + ": unknown line \"" + word + "\""};
        }
    }
    if (!haveForm || !haveSize) throw Failure{source.string() + ": needs a form and a size line"};
    if (!form.resizable) form.minimumSize = form.size;
    OV::GP::MemoryStream stream;
    stream.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 0, 256);
    if (!form.writeToResource(stream)) throw Failure{source.string() + ": the form could not be written"};
    std::ofstream file(output, std::ios::binary);
    file.write(reinterpret_cast<const char*>(stream.memoryStorage.data()),
               static_cast<std::streamsize>(stream.memoryStorage.getPosition()));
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
