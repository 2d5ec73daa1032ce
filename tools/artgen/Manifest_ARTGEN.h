// The art generator's sources: the manifest (one picture per line) and the style sheet (named
// colours and measures). Read once at start; a malformed line stops the generator.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::ARTGEN {

struct PictureEntry {
    std::string set;
    uint32_t id = 0;
    std::string name;
    std::string family;
    int width = 0;                // of one frame
    int height = 0;               // of one frame
    int frames = 1;               // stacked vertically
    int insets[4] = {0, 0, 0, 0}; // left, top, right, bottom
    bool alpha = true;

    std::string fileName() const { return std::to_string(id) + "-" + name + ".png"; }
};

// The view sizes above 100 % that the editor shows, each drawn as its own picture set in the folder
// named after its percent (beside the 100 % pictures). Smaller view sizes take the 100 % pictures.
inline constexpr int drawnPercents[] = {150, 200};

// A side of a picture drawn at a percent: the nearest whole pixel, so every frame of a strip and every
// inset stays on the grid of the larger picture.
inline int scaledSide(int side, int percent) {
    return (side * percent + 50) / 100;
}

// False with a message naming the line when the file cannot be read or a line is malformed.
bool readManifest(const std::string& path, std::vector<PictureEntry>& out, std::string& error);

class Style {
public:
    bool read(const std::string& path, std::string& error);
    // Components 0..1; a missing key is an error reported by `missing`. A value that names another
    // key (no '#') takes that key's colour.
    void colour(const std::string& key, double rgb[3]) const;
    double number(const std::string& key) const;
    std::string text(const std::string& key) const;
    const std::vector<std::string>& missing() const { return missingKeys; }

private:
    std::map<std::string, std::string> values;
    mutable std::vector<std::string> missingKeys;
};

// What a few pictures show beyond their family's drawing (looks.txt of the art folder):
//   caption NAME WORDS   the words a switch's picture carries (only where its form gives them)
//   bipolar NAME         a knob whose value arc starts at the centre of its sweep
//   used NAME            a macro knob in use: a ring in the macro colour round its whole sweep
//   recipe NAME FILE     a panel background drawn from a layout file of the art folder
struct Looks {
    std::map<std::string, std::string> captions, recipes;
    std::set<std::string> bipolar, used;
    bool read(const std::string& path, std::string& error);
    std::string caption(const std::string& name) const {
        const auto it = captions.find(name);
        return it == captions.end() ? std::string() : it->second;
    }
};

} // namespace OV::ARTGEN
