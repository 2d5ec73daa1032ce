// Reading the art manifest and the style sheet.
#include "tools/artgen/Manifest_ARTGEN.h"

#include <fstream>
#include <sstream>

namespace OV::ARTGEN {

// Parses the art folder's line-based text files into memory and answers style lookups from the
// result. The three readers share one shape: an unreadable file returns false with a message, and
// empty lines or lines starting with # are skipped. Picture and look lines are checked, and the
// first malformed one ends the read with its line number, leaving what was already stored in
// place. Style lines are not checked; lookups of absent keys are recorded instead.
bool readManifest(const std::string& path, std::vector<PictureEntry>& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        PictureEntry e;
        int alpha = 0;
        fields >> e.set >> e.id >> e.name >> e.family >> e.width >> e.height >> e.frames >> e.insets[0] >>
            e.insets[1] >> e.insets[2] >> e.insets[3] >> alpha;
        // All twelve fields must parse. The frames are stacked, so height times frames is the
        // strip's height, multiplied in 64 bits so a huge frame count cannot overflow: 4096 x 7 =
        // 28672 passes, 4096 x 8 = 32768 is refused.
        if (!fields || e.width <= 0 || e.height <= 0 || e.frames <= 0 || e.width > 4096 || e.height > 4096 ||
            int64_t{e.height} * e.frames > 32767) {
            error = path + ":" + std::to_string(number) + ": malformed picture line";
            return false;
        }
        e.alpha = alpha != 0;
        out.push_back(e);
    }
    return true;
}

bool Style::read(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto space = line.find_first_of(" \t");
        if (space == std::string::npos) continue;
        const auto start = line.find_first_not_of(" \t", space);
        // A repeated key takes the later line's value, so appending a line overrides an earlier
        // one.
        values[line.substr(0, space)] = start == std::string::npos ? "" : line.substr(start);
    }
    return true;
}

void Style::colour(const std::string& key, double rgb[3]) const {
    std::string v = text(key);
    // Follows one level of naming only; an absent target is recorded as missing too.
    if (!v.empty() && v[0] != '#') v = text(v);
    unsigned value = 0;
    // Any other form leaves 0, which is black. "#ff8000" gives 1.0, about 0.502 and 0.
    if (v.size() == 7 && v[0] == '#') value = unsigned(std::stoul(v.substr(1), nullptr, 16));
    rgb[0] = (value >> 16 & 0xff) / 255.0;
    rgb[1] = (value >> 8 & 0xff) / 255.0;
    rgb[2] = (value & 0xff) / 255.0;
}

double Style::number(const std::string& key) const {
    const std::string v = text(key);
    // std::stod throws on an empty string, so that case yields 0.
    return v.empty() ? 0.0 : std::stod(v);
}

std::string Style::text(const std::string& key) const {
    const auto it = values.find(key);
    if (it == values.end()) {
        missingKeys.push_back(key);
        return {};
    }
    return it->second;
}

bool Looks::read(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, name, words;
        fields >> kind >> name;
        // Takes the rest of the line, inner spaces included, and stays empty when nothing follows
        // the name.
        std::getline(fields >> std::ws, words);
        if (kind == "caption" && !name.empty() && !words.empty()) {
            captions[name] = words;
        } else if (kind == "recipe" && !name.empty() && !words.empty() &&
                   words.find_first_of(" /") == std::string::npos) {
            recipes[name] = words;
        } else if (kind == "bipolar" && !name.empty() && words.empty()) {
            bipolar.insert(name);
        } else if (kind == "used" && !name.empty() && words.empty()) {
            used.insert(name);
        } else {
            error = path + ":" + std::to_string(number) + ": malformed look line";
            return false;
        }
    }
    return true;
}

} // namespace OV::ARTGEN
