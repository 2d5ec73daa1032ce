// The GUI art generator: draws every picture of the manifest with cairo in the style sheet's
// palette, one PNG per picture (RGBA with alpha, RGB without), frames stacked top to bottom.
//   ov_artgen <art folder> <output folder>            the pictures at 100 %, and drawn again at each
//                                                     larger view size in a folder named after it
//   ov_artgen <art folder> <output folder> --scale 2  proof sheets, one per set, drawn at 200 %
//   ov_artgen <art folder> --check                    every frame inside its frame, every word readable
// The unique pieces (logo, splash and about backgrounds) come from SVG sources through librsvg.
// Text goes through a pinned fontconfig (fonts.conf of the art folder), so runs are byte-identical.
#include "tools/artgen/Manifest_ARTGEN.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace OV::ARTGEN;

constexpr double pi = 3.14159265358979323846;
// A knob sweeps 270 degrees, from the lower left (7:30) to the lower right (4:30), clockwise.
constexpr double sweepStart = 0.75 * pi, sweepRange = 1.5 * pi;

struct Painter {
    const Style& style;
    cairo_t* cr;

    void set(const std::string& key, double alpha = 1.0) const {
        double c[3];
        style.colour(key, c);
        cairo_set_source_rgba(cr, c[0], c[1], c[2], alpha);
    }
    void roundedRect(double x, double y, double w, double h, double r) const {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
        cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
        cairo_arc(cr, x + r, y + r, r, pi, 1.5 * pi);
        cairo_close_path(cr);
    }
    void shadow() const { set("shadow", style.number("shadow-alpha")); }
    // A raised (or pressed) face on whole pixels inside a dark outline: lit along its top row and
    // shaded along its bottom row when raised; a pressed face has its top row in shadow instead.
    // Only the two outer rows and columns change, so a nine-part middle repeats without seams.
    void bevelFace(double x, double y, double w, double h, double r, const std::string& face,
                   bool pressed) const {
        roundedRect(x, y, w, h, r);
        set("bevel-dark");
        cairo_fill(cr);
        const double ri = std::max(r - 1, 0.0);
        roundedRect(x + 1, y + 1, w - 2, h - 2, ri);
        set(face);
        cairo_fill(cr);
        cairo_save(cr);
        roundedRect(x + 1, y + 1, w - 2, h - 2, ri);
        cairo_clip(cr);
        cairo_rectangle(cr, x + 1, y + 1, w - 2, 1);
        if (pressed)
            set("shadow", style.number("shadow-alpha") * 0.6);
        else
            set("pointer", 0.22);
        cairo_fill(cr);
        if (!pressed) {
            cairo_rectangle(cr, x + 1, y + h - 2, w - 2, 1);
            set("shadow", style.number("shadow-alpha") * 0.5);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
    // The lit face under a form's own light text: the deep accent, pressed, with an accent edge
    // inside the outline so it still reads as switched on.
    void litTextFace(double w, double h, double r) const {
        bevelFace(0, 0, w, h, r, "accent-face", true);
        roundedRect(1.5, 1.5, w - 3, h - 3, std::max(r - 1, 0.0));
        set("accent");
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
};

bool has(const PictureEntry& e, const char* word) {
    return e.name.find(word) != std::string::npos;
}

// Per-picture looks: captions, bipolar knobs, used macro knobs and panel recipes.
Looks looks;

// A ring or peak named ..._1 to ..._4 shows a source of that kind; one without the suffix a muted sub-slot.
std::string sourceKey(const std::string& name) {
    const char last = name.back();
    if (name.size() > 2 && name[name.size() - 2] == '_' && last >= '1' && last <= '4')
        return std::string("source-") + last;
    return "source-muted";
}

// A knob: a sunk track ring over the whole sweep, the value arc in the accent from the knob's origin
// (the start of the sweep, or its top for a bipolar knob) to the value, and a shaded cap lit from the
// top left with its pointer. An unassigned knob shows the track and a dim pointer only. A used macro
// knob rings its whole track in the macro colour, so that it reads as in use at every value, 0 too.
void drawKnob(const Painter& p, const PictureEntry& e, int frame) {
    cairo_t* cr = p.cr;
    const double s = e.width, c = s / 2.0;
    const double t = e.frames > 1 ? double(frame) / (e.frames - 1) : 0.0;
    const double track = std::max(2.0, std::round(s / 10.0));
    const double ring = c - 1 - track / 2;
    const double cap = ring - track / 2 - std::max(1.5, s / 16.0);
    const bool unassigned = has(e, "UNASSIGNED");
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, track);
    cairo_arc(cr, c, c, ring, sweepStart, sweepStart + sweepRange);
    p.set("slot");
    cairo_stroke(cr);
    if (looks.used.count(e.name) != 0) {
        // The outer pixel of the track, over the whole sweep.
        cairo_set_line_width(cr, 1.0);
        cairo_arc(cr, c, c, ring + track / 2 - 0.5, sweepStart, sweepStart + sweepRange);
        p.set("source-3");
        cairo_stroke(cr);
        cairo_set_line_width(cr, track);
    }
    const double a = sweepStart + sweepRange * t;
    if (!unassigned) {
        const double origin = looks.bipolar.count(e.name) != 0 ? sweepStart + sweepRange / 2 : sweepStart;
        if (a > origin + 1e-6)
            cairo_arc(cr, c, c, ring, origin, a);
        else if (a < origin - 1e-6)
            cairo_arc_negative(cr, c, c, ring, origin, a);
        p.set("accent");
        cairo_stroke(cr);
        cairo_new_path(cr);
    }
    // The cap's shadow falls down and to the right.
    const double d = p.style.number("shadow-depth");
    cairo_arc(cr, c + d * 0.5, c + d, cap + 0.5, 0, 2 * pi);
    p.shadow();
    cairo_fill(cr);
    cairo_pattern_t* body = cairo_pattern_create_linear(c - cap, c - cap, c + cap, c + cap);
    double light[3], dark[3];
    p.style.colour("knob-light", light);
    p.style.colour("knob-dark", dark);
    cairo_pattern_add_color_stop_rgb(body, 0, light[0], light[1], light[2]);
    cairo_pattern_add_color_stop_rgb(body, 1, dark[0], dark[1], dark[2]);
    cairo_arc(cr, c, c, cap, 0, 2 * pi);
    cairo_set_source(cr, body);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
    // The cap's top: a flatter disc inside the lit rim.
    cairo_arc(cr, c, c, cap * 0.74, 0, 2 * pi);
    p.set("knob");
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.5, s / 14.0));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, c + std::cos(a) * cap * 0.2, c + std::sin(a) * cap * 0.2);
    cairo_line_to(cr, c + std::cos(a) * (cap - 1), c + std::sin(a) * (cap - 1));
    p.set(unassigned ? "text-dim" : "pointer");
    cairo_stroke(cr);
}

// A modulation ring: the lit arc from the sweep's start to the value in its source's colour, the rest
// see-through (the panel under the rings is the ring's track, in `slot`). Rings of one sub-slot lie
// on top of each other; a mask ring paints the track back from the start up to its value, so what
// stays lit is the modulation range between the base value and the modulated one. The mask is a
// pixel and a half wider than the ring (it covers every pixel the ring touches) and starts a little
// before the sweep, so no lit edge shows around it.
void drawRing(const Painter& p, const PictureEntry& e, int frame, bool mask) {
    cairo_t* cr = p.cr;
    const double c = e.width / 2.0, r = e.width / 2.0 - 2.5;
    const double t = e.frames > 1 ? double(frame) / (e.frames - 1) : 0.0;
    if (frame == 0) return;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, mask ? 4.6 : 3);
    cairo_arc(cr, c, c, r, mask ? sweepStart - 0.15 : sweepStart, sweepStart + sweepRange * t);
    p.set(mask ? "slot" : sourceKey(e.name));
    cairo_stroke(cr);
}

void fillRect(const Painter& p, double x, double y, double w, double h, const std::string& key,
              double alpha = 1.0);

// A sub-slot's mode switch: two short marks, as many lit as the mode (0 to 2); frames 3 to 5 repeat
// them in an accent edge while the last sub-slot's mode is on. Unlit marks stay a quiet groove so that
// a row of sub-slots without modes reads as nothing set, not as empty boxes.
void drawModeSwitch(const Painter& p, const PictureEntry& e, int frame) {
    const double w = e.width, h = e.height;
    const int mode = frame % 3;
    if (frame >= 3) {
        p.roundedRect(0.5, 0.5, w - 1, h - 1, p.style.number("radius-small"));
        cairo_set_line_width(p.cr, 1);
        p.set("accent");
        cairo_stroke(p.cr);
    }
    const double gap = 2, segment = std::floor((w - 4 - gap) / 2);
    const double x0 = 2 + (w - 4 - gap - 2 * segment) / 2, y = std::floor(h / 2) - 1;
    for (int i = 0; i < 2; ++i) {
        const bool lit = i < mode;
        fillRect(p, x0 + i * (segment + gap), lit ? y - 1 : y, segment, lit ? 3 : 2, lit ? "accent" : "slot");
        if (!lit) fillRect(p, x0 + i * (segment + gap), y + 2, segment, 1, "panel-light");
    }
}

// A source label's cell: the subforms' own panel-dark ground with faint corner ticks only, so a free
// sub-slot is a quiet mark and not an empty box; an assigned one shows its source's name in the
// source's colour on it (the form's text). Frames 1 to 4 ring the cell in the colour of the source
// kind being picked (envelope, motion, macro, key group) over the label under the pointer.
void drawSourceCell(const Painter& p, const PictureEntry& e, int frame) {
    const double w = e.width, h = e.height;
    fillRect(p, 0, 0, w, h, "panel-dark");
    // The ticks sit in the corners, clear of the centred name.
    for (const double x : {2.0, w - 4})
        for (const double y : {2.0, h - 3}) {
            fillRect(p, x, y, 2, 1, "panel");
            fillRect(p, x == 2.0 ? x : x + 1, y == 2.0 ? y + 1 : y - 1, 1, 1, "panel");
        }
    if (frame > 0) {
        cairo_set_line_width(p.cr, 1);
        p.roundedRect(0.5, 0.5, w - 1, h - 1, p.style.number("radius-small"));
        p.set("source-" + std::to_string(frame));
        cairo_stroke(p.cr);
    }
}

void drawText(const Painter& p, const std::string& text, double size, double x, double y, bool centred,
              double width, const std::string& colour = "text");

// Where the words of a picture went (device pixels, the ink's own box) and in which colour: the check
// mode measures each against the picture drawn without its words.
struct Words {
    std::string text, colour;
    double x0, y0, x1, y1;
};
std::vector<Words> wordsDrawn;
bool wordsShown = true;

bool drawHeaderGlyph(const Painter& p, const PictureEntry& e, bool on);

void drawButton(const Painter& p, const PictureEntry& e, int frame) {
    if (has(e, "STEPTABLEHEAD")) {
        // A step's number plate by the step's state: dim outside the play range, raised inside it, lit
        // while the step plays (a dark accent face under its bright number, with an accent line).
        p.bevelFace(0, 0, e.width, e.height, p.style.number("radius"),
                    frame == 0   ? "face-disabled"
                    : frame == 2 ? "accent-face"
                                 : "knob",
                    frame == 2);
        if (frame == 2) fillRect(p, 2, e.height - 2, e.width - 4, 1, "accent");
        return;
    }
    // The modulators' page tabs carry their kind's coloured type (blue envelopes, green motions): their
    // faces stay dark enough for it, and the shown page's tab is sunk darker still with an accent line.
    if (has(e, "TABLEHEAD_BUTTON")) {
        p.bevelFace(0, 0, e.width, e.height, p.style.number("radius"),
                    frame == 1 ? "panel-dark" : "knob-dark", frame == 1);
        if (frame == 1) fillRect(p, 2, e.height - 2, e.width - 4, 1, "accent");
        return;
    }
    // A section's on/off switch plays while it is up (position 0): that is its lit frame.
    if (has(e, "BTN_DSP_ONOFF") && frame < 2) frame = 1 - frame;
    // The attribute lists' row switches: off and on, then both again held pressed; the on face is the
    // bright accent that the lists' dark chosen-value font reads on.
    if (has(e, "SOUNDLISTBUTTON")) {
        const bool chosen = frame == 1 || frame == 3;
        p.bevelFace(0, 0, e.width, e.height, p.style.number("radius"),
                    chosen       ? "accent"
                    : frame == 2 ? "knob-light"
                                 : "knob",
                    chosen || frame == 2);
        return;
    }
    const bool on = frame == 1, hover = frame == 2;
    const char* face = on ? "accent" : hover ? "knob-light" : "knob";
    p.bevelFace(0, 0, e.width, e.height, p.style.number("radius"), face, on);
    // Words only where the form gives the switch its caption; the small square ones get a lamp.
    const std::string label = looks.caption(e.name);
    const double size = std::min(p.style.number("type-size") - 2, e.height - 7.0);
    // Only labels that fit at the full label size: a shrunken word would not be readable.
    const bool fits = !label.empty() && double(label.size()) * 0.7 * size <= e.width - 6;
    if (drawHeaderGlyph(p, e, on)) {
        // The glyph is the label.
    } else if (has(e, "BTN_DSP_PULLDOWN")) {
        // A menu button: a small downward triangle in its right border, which does not stretch, so the
        // form's text keeps to the stretched middle (the header's blank pull-down stays plain). Lit, it
        // takes the face that the form's light text reads on.
        if (on) p.litTextFace(e.width, e.height, p.style.number("radius"));
        const double x = std::floor(e.width - 11.0), y = std::floor(e.height / 2.0 - 1);
        cairo_move_to(p.cr, x, y);
        cairo_line_to(p.cr, x + 7, y);
        cairo_line_to(p.cr, x + 3.5, y + 4);
        cairo_close_path(p.cr);
        p.set("text");
        cairo_fill(p.cr);
    } else if (has(e, "SND_BUTTON_CLOSE")) {
        // A close button: a cross on whole pixels, inset a third of the button.
        const double inset = std::floor(std::min(e.width, e.height) / 3.0);
        cairo_move_to(p.cr, inset, inset);
        cairo_line_to(p.cr, e.width - inset, e.height - inset);
        cairo_move_to(p.cr, e.width - inset, inset);
        cairo_line_to(p.cr, inset, e.height - inset);
        cairo_set_line_width(p.cr, 2);
        cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_SQUARE);
        p.set(on ? "text-on" : "text");
        cairo_stroke(p.cr);
    } else if (has(e, "BROWSER_SOUNDS_LEFT")) {
        // The browse-mode switch's arrow part: a solid triangle pointing at its text part.
        const double half = std::floor(e.height / 4.0), cx = std::floor(e.width / 2.0) + 2;
        const double cy = std::floor(e.height / 2.0);
        cairo_move_to(p.cr, cx - half - 1, cy - half - 0.5);
        cairo_line_to(p.cr, cx, cy);
        cairo_line_to(p.cr, cx - half - 1, cy + half + 0.5);
        cairo_close_path(p.cr);
        p.set(on ? "text-on" : "text");
        cairo_fill(p.cr);
    } else if (has(e, "NEST_BUTTON_SEARCHICON")) {
        // A magnifier: a ring and its handle towards the lower right.
        const double r = std::floor(e.height / 4.0), cx = std::floor(e.width / 2.0) - 1.5,
                     cy = std::floor(e.height / 2.0) - 1.5;
        cairo_arc(p.cr, cx, cy, r, 0, 2 * pi);
        cairo_move_to(p.cr, cx + r * 0.7, cy + r * 0.7);
        cairo_line_to(p.cr, cx + r * 0.7 + 3, cy + r * 0.7 + 3);
        cairo_set_line_width(p.cr, 1.5);
        cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
        p.set(on ? "text-on" : "text");
        cairo_stroke(p.cr);
    } else if (has(e, "BTN_ARROW_L") || has(e, "BTN_ARROW_R")) {
        // A stepping arrow: a solid triangle pointing its way, centred on whole pixels.
        const bool left = has(e, "BTN_ARROW_L");
        const double h = std::max(3.0, std::floor(e.height / 2.0) - 1), half = std::floor(h / 2.0);
        const double cx = std::floor(e.width / 2.0), cy = std::floor(e.height / 2.0);
        const double tip = left ? cx - 2 : cx + 2, base = left ? tip + half + 1 : tip - half - 1;
        cairo_move_to(p.cr, base, cy - half - 0.5);
        cairo_line_to(p.cr, tip, cy);
        cairo_line_to(p.cr, base, cy + half + 0.5);
        cairo_close_path(p.cr);
        p.set(on ? "text-on" : "text");
        cairo_fill(p.cr);
    } else if (e.width >= 36 && e.height >= 14 && fits) {
        drawText(p, label, size, 0, std::floor(e.height / 2.0 + size * 0.36), true, e.width,
                 on ? "text-on" : "text");
    } else if (has(e, "BTN_CLOSE") && e.insets[0] == 0 && e.insets[1] == 0 && e.insets[2] == 0 &&
               e.insets[3] == 0) {
        // A close button of its own size: a cross on whole pixels, dark on the lit face.
        const double side = std::floor(std::min(e.width, e.height) / 2.0);
        const double x = std::floor((e.width - side) / 2.0), y = std::floor((e.height - side) / 2.0);
        cairo_move_to(p.cr, x, y);
        cairo_line_to(p.cr, x + side, y + side);
        cairo_move_to(p.cr, x + side, y);
        cairo_line_to(p.cr, x, y + side);
        cairo_set_line_width(p.cr, 1.5);
        cairo_set_line_cap(p.cr, CAIRO_LINE_CAP_ROUND);
        p.set(on ? "text-on" : "text");
        cairo_stroke(p.cr);
    } else if (e.insets[0] == 0 && e.insets[1] == 0 && e.insets[2] == 0 && e.insets[3] == 0) {
        // A lamp in the middle: dark in its well on the grey face when off, dark on the lit face when on.
        const double x = std::floor(e.width / 3.0), y = std::floor(e.height / 3.0);
        const double lw = std::ceil(e.width / 3.0), lh = std::ceil(e.height / 3.0);
        cairo_rectangle(p.cr, x, y, lw, lh);
        p.set(on ? "text-on" : "slot");
        cairo_fill(p.cr);
        if (!on) {
            cairo_rectangle(p.cr, x, y + lh, lw, 1);
            p.set("bevel-light");
            cairo_fill(p.cr);
        }
    }
    // A nine-part button's middle stretches with its control (text buttons of any width): a mark there
    // would be smeared into bars under the control's own text, so such a button stays plain, and lit
    // it takes the face that the form's light text reads on.
    else if (on) {
        p.litTextFace(e.width, e.height, p.style.number("radius"));
    }
    // A pick switch (a source taken up to drop on a modulation slot) has a grip in each fixed end: two
    // dotted rows that stay clear of a caption in the stretched middle.
    if (has(e, "ENV_DRAG")) {
        const int top = e.height / 2 - 3;
        for (const int x : {2, e.width - 4})
            for (int y = top; y < top + 6; y += 2)
                fillRect(p, x, y, 2, 1, on ? "text-on" : "text-dim");
    }
}

void drawText(const Painter& p, const std::string& text, double size, double x, double y, bool centred,
              double width, const std::string& colour) {
    cairo_t* cr = p.cr;
    cairo_select_font_face(cr, p.style.text("type-face").c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    if (centred && extents.x_advance > width - 4) {
        // Too wide for its picture: the largest whole size that fits.
        cairo_set_font_size(cr, std::floor(size * (width - 4) / extents.x_advance));
        cairo_text_extents(cr, text.c_str(), &extents);
    }
    const double left = centred ? std::round(x + (width - extents.x_advance) / 2) : x;
    double x0 = left + extents.x_bearing, y0 = std::round(y) + extents.y_bearing;
    double x1 = x0 + extents.width, y1 = y0 + extents.height;
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    wordsDrawn.push_back({text, colour, x0, y0, x1, y1});
    if (!wordsShown) return;
    cairo_move_to(cr, left, std::round(y));
    p.set(colour);
    cairo_show_text(cr, text.c_str());
}

// The art folder, for the SVG sources of the unique pieces.
std::string artFolder;

// An SVG source names its colours by the style sheet's keys ("@accent"); each becomes its #rrggbb.
std::string withPalette(const Style& style, const std::string& source) {
    std::string out;
    for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '@') {
            out += source[i];
            continue;
        }
        size_t end = i + 1;
        while (end < source.size() &&
               (std::islower(static_cast<unsigned char>(source[end])) ||
                std::isdigit(static_cast<unsigned char>(source[end])) || source[end] == '-'))
            ++end;
        double c[3];
        style.colour(source.substr(i + 1, end - i - 1), c);
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", unsigned(std::lround(c[0] * 255)),
                      unsigned(std::lround(c[1] * 255)), unsigned(std::lround(c[2] * 255)));
        out += hex;
        i = end - 1;
    }
    return out;
}

// Renders <art folder>/<name>.svg over the whole picture; false when it cannot.
bool drawSvg(const Painter& p, const std::string& name, double w, double h) {
    GError* error = nullptr;
    const std::string path = artFolder + "/" + name + ".svg";
    std::ifstream in(path, std::ios::binary);
    const std::string source =
        in ? withPalette(p.style, std::string(std::istreambuf_iterator<char>(in), {})) : std::string();
    RsvgHandle* svg = source.empty()
                          ? nullptr
                          : rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(source.data()),
                                                      source.size(), &error);
    if (svg == nullptr) {
        std::fprintf(stderr, "artgen: %s: %s\n", path.c_str(),
                     error != nullptr ? error->message : "unreadable");
        if (error != nullptr) g_error_free(error);
        return false;
    }
    const RsvgRectangle viewport{0, 0, w, h};
    const bool ok = rsvg_handle_render_document(svg, p.cr, &viewport, &error) != FALSE;
    if (!ok) {
        std::fprintf(stderr, "artgen: %s: %s\n", path.c_str(),
                     error != nullptr ? error->message : "not drawn");
        if (error != nullptr) g_error_free(error);
    }
    g_object_unref(svg);
    return ok;
}

// Set when a piece could not be drawn; the generator then fails.
bool drawingFailed = false;

void fillRect(const Painter& p, double x, double y, double w, double h, const std::string& key,
              double alpha) {
    cairo_rectangle(p.cr, x, y, w, h);
    p.set(key, alpha);
    cairo_fill(p.cr);
}

// The header strip's square buttons, used at their own size: a glyph of what each does, drawn on whole
// pixels in the middle 12 x 12 of the face.
bool drawHeaderGlyph(const Painter& p, const PictureEntry& e, bool on) {
    cairo_t* cr = p.cr;
    if (!has(e, "BTN_HEADER_") || e.width != 24 || e.height != 24) return false;
    const char* ink = on ? "text-on" : "text";
    auto box = [&](double x, double y, double w, double h) { fillRect(p, x, y, w, h, ink); };
    auto triangle = [&](double x0, double y0, double x1, double y1, double x2, double y2) {
        cairo_move_to(cr, x0, y0), cairo_line_to(cr, x1, y1), cairo_line_to(cr, x2, y2);
        cairo_close_path(cr);
        p.set(ink);
        cairo_fill(cr);
    };
    auto stroke = [&](std::initializer_list<std::pair<double, double>> points, double width) {
        bool first = true;
        for (const auto& [x, y] : points) {
            if (first)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
            first = false;
        }
        cairo_set_line_width(cr, width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        p.set(ink);
        cairo_stroke(cr);
    };
    if (has(e, "PREV")) {
        triangle(15, 7, 15, 17, 8, 12);
    } else if (has(e, "NEXT")) {
        triangle(9, 7, 9, 17, 16, 12);
    } else if (has(e, "SAVE")) {
        // A disk: the body, its shutter and its label.
        box(6, 6, 12, 12);
        fillRect(p, 9, 6, 6, 4, on ? "accent" : "knob");
        fillRect(p, 8, 13, 8, 4, on ? "accent" : "knob");
        if (has(e, "SAVE_AS")) {
            fillRect(p, 14, 13, 6, 6, on ? "accent" : "knob");
            box(16, 14, 2, 4), box(15, 15, 4, 2);
        }
    } else if (has(e, "VIEW_SYNTH")) {
        stroke({{6, 12}, {8, 8}, {10, 8}, {12, 12}, {14, 16}, {16, 16}, {18, 12}}, 1.6);
    } else if (has(e, "VIEW_BROWSER")) {
        for (int row = 0; row < 4; ++row)
            box(6, 7 + row * 3, 12, 1);
    } else if (has(e, "VIEW_ATTRIBUTES")) {
        // A tag with its hole.
        cairo_move_to(cr, 6, 6), cairo_line_to(cr, 12, 6), cairo_line_to(cr, 18, 12),
            cairo_line_to(cr, 12, 18);
        cairo_line_to(cr, 6, 12);
        cairo_close_path(cr);
        p.set(ink);
        cairo_fill(cr);
        fillRect(p, 8, 8, 2, 2, on ? "accent" : "knob");
    } else if (has(e, "LIST_SELECT")) {
        for (int row = 0; row < 3; ++row)
            box(10, 8 + row * 4, 8, 1), box(6, 7 + row * 4, 2, 2);
    } else if (has(e, "PANIC")) {
        box(11, 6, 2, 8), box(11, 16, 2, 2);
    } else if (has(e, "_OK_")) {
        stroke({{7, 12}, {10, 15}, {17, 8}}, 2);
    } else if (has(e, "CANCEL")) {
        stroke({{8, 8}, {16, 16}}, 2);
        stroke({{16, 8}, {8, 16}}, 2);
    } else {
        return false;
    }
    return true;
}

// A plate on whole pixels with the light from the top left: a dark outline, then a light edge on the
// top and left and a dark one on the bottom and right when raised (the other way round when sunk).
void plate(const Painter& p, double x, double y, double w, double h, double r, const std::string& face,
           bool sunk) {
    p.roundedRect(x, y, w, h, r);
    p.set("bevel-dark");
    cairo_fill(p.cr);
    const double ri = std::max(r - 1, 0.0);
    p.roundedRect(x + 1, y + 1, w - 2, h - 2, ri);
    p.set(sunk ? "bevel-light" : "panel-dark");
    cairo_fill(p.cr);
    p.roundedRect(x + 1, y + 1, w - 3, h - 3, ri);
    p.set(sunk ? "slot" : "bevel-light");
    cairo_fill(p.cr);
    p.roundedRect(x + 2, y + 2, w - 4, h - 4, std::max(r - 2, 0.0));
    p.set(face);
    cairo_fill(p.cr);
}

// A panel at its form's size: the light falls on it from above (gradient), a dark outline and a
// highlight along the top and left edges; module panels carry the title band their label sits on.
// The section a synthesizer module's panel belongs to, by its name ("" for none): its tint washes the
// panel below the title band and its accent marks the band's left end.
std::string sectionOf(const PictureEntry& e) {
    if (has(e, "_BG_OSC") || has(e, "MODOSC") || has(e, "NOISE")) return "osc";
    if (has(e, "FILTER")) return "filter";
    if (has(e, "_BG_AMP") || has(e, "_BG_MASTER")) return "amp";
    if (has(e, "_BG_FX") || has(e, "INSERT") || has(e, "FEEDBACK")) return "fx";
    return "";
}

void drawPanel(const Painter& p, double w, double h, bool titleBand, const std::string& section = "") {
    cairo_t* cr = p.cr;
    double top[3], bottom[3];
    p.style.colour("panel-light", top);
    p.style.colour("panel", bottom);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, top[0], top[1], top[2]);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom[0], bottom[1], bottom[2]);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - 1);
    p.set("bevel-dark");
    cairo_stroke(cr);
    fillRect(p, 1, 1, w - 2, 1, "bevel-light");
    fillRect(p, 1, 2, 1, h - 3, "bevel-light", 0.6);
    if (titleBand) {
        // The module's title band (its label is written by the form), closed by a groove.
        fillRect(p, 2, 2, w - 3, 14, "panel-dark", 0.6);
        fillRect(p, 1, 16, w - 2, 1, "bevel-dark");
        fillRect(p, 1, 17, w - 2, 1, "bevel-light");
        if (!section.empty()) {
            fillRect(p, 2, 18, w - 3, h - 19, "tint-" + section, 0.6);
            fillRect(p, 2, 2, 3, 14, "accent-" + section);
        }
    }
}

// What a nine-part or panel background shows, from its name.
enum class FrameKind { Panel, ModulePanel, Plate, Header, Well, Track, Thumb, Corner, Flat };

FrameKind frameKind(const PictureEntry& e) {
    if (has(e, "SCRBAR") || has(e, "SCROLL")) {
        if (has(e, "CORNER")) return FrameKind::Corner;
        if (has(e, "BG")) return FrameKind::Track;
        return FrameKind::Thumb;
    }
    // The step editors' grounds, their step cells and the curve palette are displays; the performer's
    // side area is a plate on the page.
    if (has(e, "BG_DSP_STEP") || e.name == "IDP_T4_BG_DSP_PERF" || has(e, "BG_DSP_PERF_CRVSEL"))
        return FrameKind::Well;
    if (has(e, "BG_DSP_PERF_AMPFADE")) return FrameKind::Plate;
    // Backgrounds drawn at their form's size; the synth's module panels carry a title band.
    if (e.width > 48 || e.height > 48)
        return e.name.rfind("IDP_T4_BG_", 0) == 0 && e.name != "IDP_T4_BG_DSP" ? FrameKind::ModulePanel
                                                                               : FrameKind::Panel;
    if (has(e, "DUMMY")) return FrameKind::Flat;
    // The key-tracking curve display sits in a well, as the other displays do.
    if (has(e, "BG_DSP_KTR")) return FrameKind::Well;
    if (has(e, "HEADER") || has(e, "TABLEHEAD")) return FrameKind::Header;
    if (has(e, "DISPLAY") || has(e, "TEXTEDIT") || has(e, "FIELD") || has(e, "SOFTLABEL") ||
        has(e, "VAL_PITCH") || has(e, "BROWSERLIST") || has(e, "MESSAGE") || has(e, "META_INFO"))
        return FrameKind::Well;
    return FrameKind::Plate;
}

// Nine-part frames keep every edge inside their insets, so the middle stretches without seams.
// The cut pieces (no insets) are the ends of a plate joined to a stretched middle: open on one side.
void drawFrame(const Painter& p, const PictureEntry& e) {
    cairo_t* cr = p.cr;
    const double w = e.width, h = e.height, r = p.style.number("radius");
    if (!e.alpha) fillRect(p, 0, 0, w, h, "panel");
    double x = 0, width = w;
    if (has(e, "CUTL")) width = w + 8;
    if (has(e, "CUTR") || has(e, "_END")) x = -8, width = w + 8;
    if (x != 0 || width != w) {
        // A cut piece is a plate wider than the picture, cut at the picture's edge on purpose.
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_clip(cr);
    }
    switch (frameKind(e)) {
    case FrameKind::Panel:
    case FrameKind::ModulePanel:
        drawPanel(p, w, h, frameKind(e) == FrameKind::ModulePanel, sectionOf(e));
        break;
    case FrameKind::Flat:
        break;
    case FrameKind::Plate:
        plate(p, x, 0, width, h, r, "panel-light", false);
        break;
    case FrameKind::Header: {
        plate(p, x, 0, width, h, r, "panel-dark", false);
        // The accent under a header marks it as the head of what follows.
        fillRect(p, std::max(x + 2, 0.0), h - 3, std::min(width - 4, w), 1, "accent", 0.8);
        break;
    }
    case FrameKind::Well:
        plate(p, x, 0, width, h, r, "panel-dark", true);
        break;
    case FrameKind::Track:
        // A scroll bar's groove: sunk, as wide as the picture.
        p.roundedRect(0, 0, w, h, 3);
        p.set("slot");
        cairo_fill(cr);
        fillRect(p, 2, 1, w - 4, 1, "bevel-dark");
        fillRect(p, 1, 2, 1, h - 4, "bevel-dark");
        break;
    case FrameKind::Thumb: {
        const bool white = has(e, "WHITE");
        plate(p, 1, 1, w - 2, h - 2, 2, white ? "text-dim" : "knob", false);
        break;
    }
    case FrameKind::Corner:
        p.roundedRect(0, 0, w, h, 2);
        p.set(has(e, "WHITE") ? "bevel-light" : "panel-dark");
        cairo_fill(cr);
        break;
    }
}

// A level meter lit from its low end (the bottom, or the left of a horizontal one) in segments of two
// pixels with a one-pixel gap: the safe range, the last stretch before full scale, the clip segment;
// unlit segments stay visible. The highest lit row is the peak, drawn bright across the gap.
// The horizontal meter of the compact view spans -80..0 dB: amber from -6 dB, red from -2.4 dB.
void drawLevelMeter(const Painter& p, const PictureEntry& e, int frame) {
    const double w = e.width, h = e.height;
    const bool across = w > h;
    const double t = e.frames > 1 ? double(frame) / (e.frames - 1) : 0.0;
    const int length = int(across ? w - 2 : h), inset = across ? 1 : 0;
    const double midFrom = across ? 0.925 : 0.75, highFrom = across ? 0.97 : 0.9;
    if (across) {
        // Rounded ends: the meter sits in the strip's well with its corners open.
        p.roundedRect(0, 0, w, h, p.style.number("radius-small"));
        p.set("slot");
        cairo_fill(p.cr);
    }
    const int lit = int(std::lround(t * length));
    for (int i = 0; i < length; ++i) {
        const double at = double(i) / length;
        const char* key = at >= highFrom ? "meter-high" : at >= midFrom ? "meter-mid" : "meter-low";
        const bool gap = i % 3 == 2, on = i < lit, peak = i == lit - 1;
        if (gap && !peak) continue;
        const double x = across ? inset + i : 0, y = across ? 1 : h - 1 - i;
        const double rw = across ? 1 : w, rh = across ? h - 2 : 1;
        fillRect(p, x, y, rw, rh, on ? key : "meter-off");
        if (peak) fillRect(p, x, y, rw, rh, "pointer", 0.45);
    }
}

// A lamp (the clip lamp): a round lens in a dark bezel, lit in the clip colour with a bright core
// and a spot where the light falls.
void drawLamp(const Painter& p, const PictureEntry& e) {
    cairo_t* cr = p.cr;
    const double c = e.width / 2.0, r = e.width / 2.0;
    cairo_arc(cr, c, c, r, 0, 2 * pi);
    p.set("bevel-dark");
    cairo_fill(cr);
    double lit[3];
    p.style.colour("meter-high", lit);
    cairo_pattern_t* lens = cairo_pattern_create_radial(c - r * 0.3, c - r * 0.3, 0, c, c, r - 1);
    cairo_pattern_add_color_stop_rgb(lens, 0, std::min(1.0, lit[0] + 0.2), std::min(1.0, lit[1] + 0.3),
                                     std::min(1.0, lit[2] + 0.3));
    cairo_pattern_add_color_stop_rgb(lens, 1, lit[0] * 0.75, lit[1] * 0.75, lit[2] * 0.75);
    cairo_arc(cr, c, c, r - 1, 0, 2 * pi);
    cairo_set_source(cr, lens);
    cairo_fill(cr);
    cairo_pattern_destroy(lens);
    fillRect(p, std::floor(c - r * 0.5), std::floor(c - r * 0.5), 2, 1, "pointer", 0.8);
}

// The key-tracking display's handles, BRIGHT on the first curve and DARK on the second: a point's
// handle is a small square cap centred on its point (frame 1 lit while the point is dragged); an end
// handle is a flat cap across the curve's end, with an index line on the end's row.
void drawCurveHandle(const Painter& p, const PictureEntry& e, int frame) {
    cairo_t* cr = p.cr;
    const double w = e.width, h = e.height;
    const bool dark = has(e, "DARK");
    if (has(e, "FADER")) {
        p.bevelFace(0, 0, w, h, 2, dark ? "knob-dark" : "knob-light", false);
        fillRect(p, 2, std::floor(h / 2), w - 4, 1, dark ? "text-dim" : "pointer");
        return;
    }
    p.roundedRect(0, 0, w, h, 2);
    p.set("bevel-dark");
    cairo_fill(cr);
    p.roundedRect(1, 1, w - 2, h - 2, 1);
    p.set(frame == 1 ? "accent" : dark ? "knob-light" : "text-dim");
    cairo_fill(cr);
    fillRect(p, 1, 1, w - 2, 1, "pointer", frame == 1 ? 0.35 : 0.5);
    // A cross on the point itself marks where the curve passes.
    const double cx = std::floor(w / 2), cy = std::floor(h / 2);
    const char* mark = frame == 1 ? "text-on" : "bevel-dark";
    fillRect(p, cx - 1, cy, 3, 1, mark);
    fillRect(p, cx, cy - 1, 1, 3, mark);
}

// A fader's slot: a sunk groove along the travel on the panel colour; the modulated one shows
// a faint line of the modulation colour along its floor.
void drawFaderSlot(const Painter& p, const PictureEntry& e) {
    const double w = e.width, h = e.height;
    const bool across = w > h;
    const double length = across ? w : h, thickness = across ? h : w;
    const double g0 = std::floor(thickness / 2) - 3; // the groove is 6 pixels wide, centred
    auto rect = [&](double along, double at, double l, double t, const char* key, double alpha = 1.0) {
        if (across)
            fillRect(p, along, at, l, t, key, alpha);
        else
            fillRect(p, at, along, t, l, key, alpha);
    };
    rect(3, g0, length - 6, 6, "bevel-light");
    rect(3, g0, length - 7, 5, "bevel-dark");
    rect(4, g0 + 1, length - 8, 4, "slot");
    if (has(e, "MOD")) rect(4, g0 + 2, length - 8, 2, "accent", 0.45);
}

void drawMeterWell(const Painter& p, const PictureEntry& e) {
    const double w = e.width, h = e.height;
    plate(p, 0, 0, w, h, 2, "slot", true);
    // Segment lines every 4 pixels, so the lit column reads as a row of lamps.
    for (int y = 5; y < h - 2; y += 4)
        fillRect(p, 2, y, w - 4, 1, "panel-dark", 0.8);
}

// Tick marks: long and brighter at the ends and the middle. A fader's scale lies on both sides of
// its 12-pixel slot, each tick level with the middle of the 12-pixel cap at that value.
void drawScale(const Painter& p, const PictureEntry& e) {
    cairo_t* cr = p.cr;
    const double w = e.width, h = e.height;
    if (has(e, "KNB")) {
        // Slanted ticks cannot sit on the pixel grid: they are drawn wider than one pixel so the
        // smoothing does not wash them out.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        const double c = w / 2, r = w / 2 - 1;
        for (int i = 0; i <= 10; ++i) {
            const bool major = i % 5 == 0;
            const double a = sweepStart + sweepRange * i / 10.0, inner = r - (major ? 5 : 3);
            cairo_set_line_width(cr, major ? 2 : 1.5);
            cairo_move_to(cr, c + std::cos(a) * inner, c + std::sin(a) * inner);
            cairo_line_to(cr, c + std::cos(a) * r, c + std::sin(a) * r);
            p.set("text-dim", major ? 1.0 : 0.75);
            cairo_stroke(cr);
        }
        return;
    }
    const double gap = 12, side = std::floor((w - gap) / 2);
    for (int i = 0; i <= 10; ++i) {
        const bool major = i % 5 == 0;
        const double y = std::round(6 + (h - 12) * i / 10.0) - (i == 10 ? 1 : 0);
        const double len = major ? side : std::floor(side / 2);
        const char* key = major ? "text-dim" : "bevel-light";
        fillRect(p, side - len, y, len, 1, key);
        fillRect(p, w - side, y, len, 1, key);
    }
}

// A solid triangle on whole pixels (columns of odd height), pointing right, left or down, with a
// shadow one pixel down and right: the light comes from the top left.
void pixelTriangle(const Painter& p, double x0, double y0, int size, char direction, const std::string& key,
                   bool shadow) {
    const int depth = (size + 1) / 2;
    for (int pass = shadow ? 0 : 1; pass < 2; ++pass) {
        const double d = pass == 0 ? 1 : 0;
        for (int i = 0; i < depth; ++i) {
            const int span = size - 2 * i;
            if (direction == 'R')
                cairo_rectangle(p.cr, x0 + i + d, y0 + i + d, 1, span);
            else if (direction == 'L')
                cairo_rectangle(p.cr, x0 + depth - 1 - i + d, y0 + i + d, 1, span);
            else
                cairo_rectangle(p.cr, x0 + i + d, y0 + i + d, span, 1);
        }
        if (pass == 0)
            p.shadow();
        else
            p.set(key);
        cairo_fill(p.cr);
    }
}

void drawArrow(const Painter& p, const PictureEntry& e) {
    const bool left = has(e, "_L") && !has(e, "_LBL");
    const bool down = has(e, "_V") || has(e, "LFO");
    const int size = e.width - 2 - (e.width % 2 == 0 ? 1 : 0); // odd, so the tip is one pixel
    const double depth = (size + 1) / 2;
    if (down)
        pixelTriangle(p, 1, std::floor((e.height - depth) / 2), size, 'D', "text", true);
    else
        pixelTriangle(p, std::floor((e.width - depth) / 2), 1, size, left ? 'L' : 'R', "text", true);
}

// A modulation peak: a notch on the knob's ring at the top (the control turns the picture's
// position, not the picture), or a small arrow beside a fader; filled for the maximum, open for the minimum.
void drawPeak(const Painter& p, const PictureEntry& e) {
    cairo_t* cr = p.cr;
    const std::string colour = sourceKey(e.name);
    if (e.height <= 2) {
        // A mark at the end of a one-pixel bar: a dash in the source's colour.
        fillRect(p, 0, 0, e.width, e.height, colour);
        return;
    }
    if (e.width > 8) {
        const double c = std::floor(e.width / 2.0);
        cairo_move_to(cr, c - 3.5, 0.5);
        cairo_line_to(cr, c + 4.5, 0.5);
        cairo_line_to(cr, c + 0.5, 5.5);
        cairo_close_path(cr);
        if (!has(e, "PEAKMIN")) {
            p.set(colour);
            cairo_fill_preserve(cr);
        }
        cairo_set_line_width(cr, 1);
        p.set(has(e, "PEAKMIN") ? colour : "bevel-dark");
        cairo_stroke(cr);
        return;
    }
    pixelTriangle(p, 1, 0, 7, 'R', colour, true);
}

void drawSeparator(const Painter& p, const PictureEntry& e) {
    const double h = e.height;
    if (has(e, "CABEL")) {
        // One cable passes over another: the line breaks where the crossing one runs through.
        const double gap = std::floor(h / 2) - 3;
        fillRect(p, 0, 0, 2, gap, "text-dim");
        fillRect(p, 0, gap + 6, 2, h - gap - 6, "text-dim");
        return;
    }
    // A groove (dark left, light right), fading out at the ends; a solid divider softens only its end pixels.
    const bool solid = has(e, "SOLID");
    for (int y = 0; y < int(h); ++y) {
        const int fromEnd = std::min(y, int(h) - 1 - y);
        const double alpha = solid ? (fromEnd == 0 ? 0.6 : 1.0) : std::min(1.0, 0.25 + fromEnd * 0.25);
        fillRect(p, 0, y, 1, 1, "bevel-dark", alpha);
        fillRect(p, 1, y, 1, 1, "bevel-light", alpha);
    }
}

void drawDottedLine(const Painter& p, const PictureEntry& e) {
    const bool across = e.width > e.height;
    const int length = std::max(e.width, e.height);
    const bool solid = has(e, "DISPLAYBORDER");
    for (int i = 0; i < length; i += solid ? 1 : 2) {
        // A solid border line fades at its ends so it meets the border's corners softly.
        const double alpha = solid ? std::min(1.0, 0.3 + std::min(i, length - 1 - i) * 0.2) : 1.0;
        fillRect(p, across ? i : 0, across ? 0 : i, 1, 1, solid ? "bevel-dark" : "text-dim", alpha);
    }
}

// The company mark: a ring broken by the accent, and the name beside it.
void drawCompanyLogo(const Painter& p, const PictureEntry& e) {
    cairo_t* cr = p.cr;
    const double h = e.height, r = std::floor(h / 2) - 3, c = std::floor(h / 2);
    cairo_set_line_width(cr, 2);
    cairo_arc(cr, c, c, r, 0, 2 * pi);
    p.set("text");
    cairo_stroke(cr);
    cairo_arc(cr, c, c, r, -0.5 * pi, 0.1 * pi);
    p.set("accent");
    cairo_stroke(cr);
    const double size = std::floor(h * 0.45);
    drawText(p, "ORVALIS", size, h, std::floor(h / 2 + size * 0.36), true, e.width - h);
}

// The small icons: a glyph of whole-pixel strokes in the text colour, with the common shadow.
void drawIcon(const Painter& p, const PictureEntry& e) {
    cairo_t* cr = p.cr;
    const double w = e.width, h = e.height;
    const std::string colour = has(e, "TRANSPWHITE") ? "pointer" : "text";
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    // Each glyph is a path; drawn once as shadow (one pixel lower) and once in its colour.
    auto glyph = [&](const std::function<void()>& path, bool fill) {
        for (int pass = 0; pass < 2; ++pass) {
            cairo_save(cr);
            if (pass == 0) {
                cairo_translate(cr, 0, 1);
                p.shadow();
            } else {
                p.set(colour);
            }
            cairo_new_path(cr);
            path();
            fill ? cairo_fill(cr) : cairo_stroke(cr);
            cairo_restore(cr);
        }
    };
    if (has(e, "KEYBOARD") || (has(e, "PIANO") && !has(e, "POINTLINE"))) {
        glyph([&] { cairo_rectangle(cr, 1.5, 3.5, 13, 9); }, false);
        glyph(
            [&] {
                for (double x : {4.0, 7.0, 10.0})
                    cairo_rectangle(cr, x, 4, 2, 5);
            },
            true);
    } else if (has(e, "POINTLINE")) {
        glyph(
            [&] {
                for (double y = 1; y < h - 1; y += 2)
                    cairo_rectangle(cr, 7, y, 2, 1);
            },
            true);
    } else if (has(e, "ROUTING")) {
        glyph(
            [&] {
                cairo_move_to(cr, 3.5, 4.5), cairo_line_to(cr, 8.5, 4.5), cairo_line_to(cr, 8.5, 11.5),
                    cairo_line_to(cr, 12.5, 11.5);
                cairo_move_to(cr, 8.5, 4.5), cairo_line_to(cr, 12.5, 4.5);
            },
            false);
        glyph(
            [&] {
                cairo_rectangle(cr, 1, 3, 3, 3);
                cairo_rectangle(cr, 12, 3, 3, 3);
                cairo_rectangle(cr, 12, 10, 3, 3);
            },
            true);
    } else if (has(e, "CURSOR")) {
        glyph(
            [&] {
                cairo_move_to(cr, 4, 1), cairo_line_to(cr, 4, 13), cairo_line_to(cr, 7, 10),
                    cairo_line_to(cr, 9, 14), cairo_line_to(cr, 11, 13), cairo_line_to(cr, 9, 9),
                    cairo_line_to(cr, 13, 9);
                cairo_close_path(cr);
            },
            true);
    } else if (has(e, "MACRO_NO1")) {
        glyph([&] { cairo_arc(cr, 8, 8, 6.5, 0, 2 * pi); }, false);
        drawText(p, "1", 9, 0, 11.5, true, w);
    } else if (has(e, "ENV")) {
        glyph(
            [&] {
                cairo_move_to(cr, 1.5, 13.5), cairo_line_to(cr, 4.5, 2.5), cairo_line_to(cr, 7.5, 7.5),
                    cairo_line_to(cr, 11.5, 7.5), cairo_line_to(cr, 14.5, 13.5);
            },
            false);
    } else if (has(e, "HEADER") || has(e, "ATTRIBUTES_MENU")) {
        glyph(
            [&] {
                for (double y : {4.0, 7.0, 10.0})
                    cairo_rectangle(cr, 3, y, 10, 2);
            },
            true);
    } else if (has(e, "PANERESIZE")) {
        glyph(
            [&] {
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j <= i; ++j)
                        cairo_rectangle(cr, 12 - 4 * j, 4 + 4 * i, 2, 2);
            },
            true);
    } else if (has(e, "REFRESH")) {
        glyph([&] { cairo_arc(cr, 8, 8.5, 5, -0.25 * pi, 1.5 * pi); }, false);
        glyph(
            [&] {
                cairo_move_to(cr, 8, 0.5), cairo_line_to(cr, 12, 3.5), cairo_line_to(cr, 8, 6.5);
                cairo_close_path(cr);
            },
            true);
    } else if (has(e, "SEARCH_CLEAR")) {
        glyph([&] { cairo_arc(cr, 8, 8, 6.5, 0, 2 * pi); }, false);
        glyph(
            [&] {
                cairo_move_to(cr, 5.5, 5.5), cairo_line_to(cr, 10.5, 10.5);
                cairo_move_to(cr, 10.5, 5.5), cairo_line_to(cr, 5.5, 10.5);
            },
            false);
    } else if (has(e, "PULLDOWN")) {
        pixelTriangle(p, 4, 6, 7, 'D', colour, true);
    } else { // a folder, the browser's own entries
        glyph(
            [&] {
                cairo_move_to(cr, 1.5, 3.5), cairo_line_to(cr, 6.5, 3.5), cairo_line_to(cr, 7.5, 5.5),
                    cairo_line_to(cr, 14.5, 5.5), cairo_line_to(cr, 14.5, 12.5), cairo_line_to(cr, 1.5, 12.5);
                cairo_close_path(cr);
            },
            false);
    }
}

// A five-pointed star centred at (x, y) with outer radius r.
void starPath(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + i * pi / 5, ri = i % 2 == 0 ? r : r * 0.45;
        cairo_line_to(cr, x + std::cos(a) * ri, y + std::sin(a) * ri);
    }
    cairo_close_path(cr);
}

// The rating strip: frame n shows n of five stars lit in the accent, the others as dim outlines. A lit
// star has a dark rim, so it stands out on the lists' amber rows as on their dark ones.
void drawRating(const Painter& p, const PictureEntry& e, int frame) {
    cairo_t* cr = p.cr;
    const double step = e.width / 5.0, r = std::min(step, double(e.height)) / 2 - 1;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int i = 0; i < 5; ++i) {
        starPath(cr, std::floor(step * i + step / 2) + 0.5, e.height / 2.0 + 0.5, r);
        if (i < frame) {
            p.set("accent");
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1);
            p.set("slot");
            cairo_stroke(cr);
        } else {
            cairo_set_line_width(cr, 1);
            p.set("text-dim", 0.7);
            cairo_stroke(cr);
        }
    }
}

// The vendor strip: the company's mark (a ring broken by the accent), another vendor's (a plain
// box), and an unknown vendor's (a dim ring with a dot) in the last frame.
void drawVendor(const Painter& p, const PictureEntry& e, int frame) {
    cairo_t* cr = p.cr;
    const double c = e.width / 2.0, r = e.width / 2.0 - 2.5;
    cairo_set_line_width(cr, 2);
    if (frame == 0) {
        cairo_arc(cr, c, c, r, 0, 2 * pi);
        p.set("text");
        cairo_stroke(cr);
        cairo_arc(cr, c, c, r, -0.5 * pi, 0.1 * pi);
        p.set("accent");
        cairo_stroke(cr);
    } else if (frame < e.frames - 1) {
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, 2.5, 3.5, e.width - 5, e.height - 6);
        cairo_move_to(cr, 2.5, 6.5), cairo_line_to(cr, e.width - 2.5, 6.5);
        p.set("text");
        cairo_stroke(cr);
    } else {
        cairo_set_line_width(cr, 1);
        cairo_arc(cr, c, c, r, 0, 2 * pi);
        p.set("text-dim");
        cairo_stroke(cr);
        cairo_arc(cr, c, c, 1.5, 0, 2 * pi);
        cairo_fill(cr);
    }
}

// The folder tree's icons, two frames (collapsed, expanded) per kind of node: home 0/1, folder 2/3,
// fixed drive 4/5, network drive 6/7, disc 8/9, removable drive 10/11, favourites 12/13; then a
// product 14 and a sound 15. An expanded drive's lamp is lit; an expanded folder is open.
void drawTreeIcon(const Painter& p, int frame) {
    cairo_t* cr = p.cr;
    const bool open = frame % 2 == 1 && frame < 14;
    cairo_set_line_width(cr, 1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    auto ink = [&](bool fill) {
        p.set("text");
        fill ? cairo_fill(cr) : cairo_stroke(cr);
    };
    auto folder = [&]() {
        cairo_move_to(cr, 1.5, 3.5), cairo_line_to(cr, 6.5, 3.5), cairo_line_to(cr, 7.5, 5.5),
            cairo_line_to(cr, 14.5, 5.5), cairo_line_to(cr, 14.5, 12.5), cairo_line_to(cr, 1.5, 12.5);
        cairo_close_path(cr);
        ink(false);
        if (open) {
            // The open flap, tipped forward over the folder's front.
            cairo_move_to(cr, 3.5, 8.5), cairo_line_to(cr, 15.5, 8.5), cairo_line_to(cr, 13.5, 12.5),
                cairo_line_to(cr, 1.5, 12.5);
            cairo_close_path(cr);
            p.set("accent");
            cairo_fill(cr);
        }
    };
    auto drive = [&](double top) {
        cairo_rectangle(cr, 1.5, top + 0.5, 13, 5);
        ink(false);
        fillRect(p, 11, top + 2, 2, 2, open ? "accent" : "text-dim");
    };
    switch (frame / 2) {
    case 0: // home
        cairo_move_to(cr, 8, 2), cairo_line_to(cr, 15, 8), cairo_line_to(cr, 13, 8),
            cairo_line_to(cr, 13, 14), cairo_line_to(cr, 3, 14), cairo_line_to(cr, 3, 8),
            cairo_line_to(cr, 1, 8);
        cairo_close_path(cr);
        ink(true);
        fillRect(p, 7, 10, 2, 4, open ? "accent" : "panel-dark");
        break;
    case 1:
        folder();
        break;
    case 2:
        drive(5);
        break;
    case 3: // network: a drive on a line to the net
        drive(2);
        fillRect(p, 7, 8, 2, 4, "text");
        fillRect(p, 2, 12, 12, 2, "text");
        break;
    case 4: // disc
        cairo_arc(cr, 8, 8, 6.5, 0, 2 * pi);
        ink(false);
        cairo_arc(cr, 8, 8, 2, 0, 2 * pi);
        p.set(open ? "accent" : "text");
        cairo_fill(cr);
        break;
    case 5: // removable: a stick with its plug
        cairo_rectangle(cr, 4.5, 5.5, 7, 9);
        ink(false);
        fillRect(p, 6, 2, 4, 3, "text");
        fillRect(p, 7, 10, 2, 2, open ? "accent" : "text-dim");
        break;
    case 6: // favourites: a folder with a star
        folder();
        starPath(cr, 8, 9, 3.5);
        p.set(open ? "text-on" : "accent");
        cairo_fill(cr);
        break;
    default:
        if (frame == 14) { // a product: a box with its lid
            cairo_move_to(cr, 8, 1.5), cairo_line_to(cr, 14.5, 4.5), cairo_line_to(cr, 14.5, 11.5),
                cairo_line_to(cr, 8, 14.5), cairo_line_to(cr, 1.5, 11.5), cairo_line_to(cr, 1.5, 4.5);
            cairo_close_path(cr);
            cairo_move_to(cr, 1.5, 4.5), cairo_line_to(cr, 8, 7.5), cairo_line_to(cr, 14.5, 4.5);
            cairo_move_to(cr, 8, 7.5), cairo_line_to(cr, 8, 14.5);
            ink(false);
        } else { // a sound: one wavetable cycle
            cairo_set_line_width(cr, 1.5);
            cairo_move_to(cr, 1.5, 8);
            cairo_curve_to(cr, 3.5, 1.5, 6, 1.5, 8, 8);
            cairo_curve_to(cr, 10, 14.5, 12.5, 14.5, 14.5, 8);
            p.set("accent");
            cairo_stroke(cr);
        }
        break;
    }
}

// A panel background from its recipe, one command a line, drawn in order (sizes in pixels, colours and
// type sizes by their style keys):
//   panel                          the panel: lit from above, outlined, its top and left edge lit
//   tint X Y W H COLOUR ALPHA      a wash of a section's tint
//   section X Y W H                a raised plate framing a section
//   well X Y W H                   a sunk well
//   separator X Y H                a vertical groove
//   rule X Y W H COLOUR ALPHA      a line in a colour
//   caption X BASELINE SIZE COLOUR WORDS
// A malformed line, or one of another command, fails the generator with the file and line.
void drawRecipe(const Painter& p, const PictureEntry& e, const std::string& file) {
    const std::string path = artFolder + "/" + file;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read %s\n", path.c_str());
        drawingFailed = true;
        return;
    }
    const double r = p.style.number("radius");
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string command, colour, size, words;
        double x = 0, y = 0, w = 0, h = 0, alpha = 1;
        fields >> command;
        bool ok = true;
        if (command == "panel") {
            drawPanel(p, e.width, e.height, false);
        } else if (command == "tint" || command == "rule") {
            ok = bool(fields >> x >> y >> w >> h >> colour >> alpha);
            if (ok) fillRect(p, x, y, w, h, colour, alpha);
        } else if (command == "section" || command == "well") {
            ok = bool(fields >> x >> y >> w >> h);
            if (ok) plate(p, x, y, w, h, r, command == "well" ? "slot" : "panel-light", command == "well");
        } else if (command == "separator") {
            ok = bool(fields >> x >> y >> h);
            if (ok) fillRect(p, x, y, 1, h, "bevel-dark"), fillRect(p, x + 1, y, 1, h, "bevel-light");
        } else if (command == "caption") {
            ok = bool(fields >> x >> y >> size >> colour) && bool(std::getline(fields >> std::ws, words));
            if (ok) drawText(p, words, p.style.number(size), x, y, false, e.width - x, colour);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "artgen: %s:%d: malformed recipe line\n", path.c_str(), number);
            drawingFailed = true;
        }
    }
}

void drawPicture(const Painter& p, const PictureEntry& e, int frame) {
    cairo_t* cr = p.cr;
    const std::string& f = e.family;
    const double w = e.width, h = e.height;
    if (const auto recipe = looks.recipes.find(e.name); recipe != looks.recipes.end()) {
        drawRecipe(p, e, recipe->second);
    } else if (f == "appicon") {
        // A 48-pixel knob in its ring, scaled: the window system scales this picture anyway.
        const double k = w / 48.0;
        cairo_scale(cr, k, k);
        // Its ring: the track over the whole sweep, three quarters of it lit in the accent.
        cairo_set_line_width(cr, 3);
        cairo_arc(cr, 24, 24, 21.5, sweepStart, sweepStart + sweepRange);
        p.set("slot");
        cairo_stroke(cr);
        cairo_arc(cr, 24, 24, 21.5, sweepStart, sweepStart + sweepRange * 96 / 127);
        p.set("accent");
        cairo_stroke(cr);
        cairo_translate(cr, 7, 7);
        const PictureEntry knob{e.set, e.id, "ICON", "knob", 34, 34, 128, {0, 0, 0, 0}, true};
        drawKnob(p, knob, 96);
    } else if (f == "knob") {
        drawKnob(p, e, frame);
    } else if (f == "ring") {
        drawRing(p, e, frame, false);
    } else if (f == "ringmask") {
        drawRing(p, e, frame, true);
    } else if (f == "modeswitch") {
        drawModeSwitch(p, e, frame);
    } else if (f == "sourcecell") {
        drawSourceCell(p, e, frame);
    } else if (f == "button") {
        drawButton(p, e, frame);
    } else if (f == "face") {
        // A button's face alone, for switches that draw their own text: raised, pressed in frame 1, and
        // flat and dark in a third frame for the disabled look.
        const bool on = frame == 1, disabled = frame == 2;
        // The check box's tick and the scroll bar's thumb carry no text, and the latency sum's name and
        // value are dark text on a lit display: these light in the accent.
        const bool accentLit =
            has(e, "CHECKBOX") || has(e, "SCROLLER") || has(e, "BG_OVERALL") || has(e, "ARROW_NEW2");
        if (on && !accentLit)
            p.litTextFace(w, h, p.style.number("radius"));
        else
            p.bevelFace(0, 0, w, h, p.style.number("radius"),
                        on         ? "accent"
                        : disabled ? "face-disabled"
                                   : "knob",
                        on);
        if (has(e, "CHECKBOX") && on) {
            // A tick in the middle of the lit box.
            cairo_move_to(cr, w * 0.25, h * 0.52);
            cairo_line_to(cr, w * 0.43, h * 0.7);
            cairo_line_to(cr, w * 0.76, h * 0.3);
            cairo_set_line_width(cr, std::max(1.5, w / 8));
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            p.set("text-on");
            cairo_stroke(cr);
        }
    } else if (f == "tab") {
        // Rounded at the top only; the active tab (frame 1) takes the panel colour and an accent edge,
        // so it joins the panel below it.
        const double r = p.style.number("radius") + 1;
        const bool active = frame == 1;
        auto outline = [&](double inset) {
            cairo_new_path(cr);
            cairo_move_to(cr, inset, h);
            cairo_arc(cr, inset + r, inset + r, r, pi, 1.5 * pi);
            cairo_arc(cr, w - inset - r, inset + r, r, 1.5 * pi, 2 * pi);
            cairo_line_to(cr, w - inset, h);
            cairo_close_path(cr);
        };
        outline(0);
        p.set("bevel-dark");
        cairo_fill(cr);
        outline(1);
        p.set(active ? "panel-light" : "panel-dark");
        cairo_fill(cr);
        if (active) {
            cairo_rectangle(cr, r, 1, w - 2 * r, 2);
            p.set("accent");
            cairo_fill(cr);
        }
        if (!looks.caption(e.name).empty()) {
            const double size = p.style.number("type-size") - 2;
            drawText(p, looks.caption(e.name), size, 0, std::floor(h / 2.0 + size * 0.42), true, w,
                     active ? "text" : "text-dim");
        }
    } else if (f == "frame") {
        drawFrame(p, e);
    } else if (f == "faderbg") {
        drawFaderSlot(p, e);
    } else if (f == "meterbg") {
        drawMeterWell(p, e);
    } else if (f == "panel") {
        drawPanel(p, w, h, true, sectionOf(e));
    } else if (f == "splash" || f == "about") {
        drawingFailed = !drawSvg(p, f, w, h) || drawingFailed;
    } else if (f == "logo" && e.name.find("HALVION") != std::string::npos) {
        drawingFailed = !drawSvg(p, "logo", w, h) || drawingFailed;
    } else if (f == "logo") {
        drawCompanyLogo(p, e);
    } else if (f == "fader") {
        // A bevelled cap with grip grooves across its travel and a bright index line in the middle.
        const bool across = w > h; // a vertical fader's cap is wider than tall
        const bool dark =
            e.name.find("DARK") != std::string::npos || e.name.find("GREY") != std::string::npos;
        p.bevelFace(0, 0, w, h, 2, dark ? "knob-dark" : "knob", false);
        const int length = int(across ? w : h), thickness = int(across ? h : w);
        for (int g = -2; g <= 2; ++g) {
            if (g == 0) continue;
            const double at = std::floor(thickness / 2.0) + g * 2;
            if (across)
                cairo_rectangle(cr, 3, at, length - 6, 1);
            else
                cairo_rectangle(cr, at, 3, 1, length - 6);
            p.set("bevel-dark");
            cairo_fill(cr);
        }
        if (across)
            cairo_rectangle(cr, 2, std::floor(thickness / 2.0), length - 4, 1);
        else
            cairo_rectangle(cr, std::floor(thickness / 2.0), 2, 1, length - 4);
        p.set("pointer");
        cairo_fill(cr);
    } else if (f == "meter") {
        drawLevelMeter(p, e, frame);
    } else if (f == "progress") {
        // A progress meter in a sunk slot, one frame per step (the first empty, the last full): the accent
        // fills it from the left on whole pixels, its top row lit where the light falls; the slot's top
        // row is in the shadow of its edge.
        const double t = e.frames > 1 ? double(frame) / (e.frames - 1) : 0.0;
        p.roundedRect(0, 0, w, h, std::min(2.0, h / 2));
        cairo_clip(cr);
        fillRect(p, 0, 0, w, h, "slot");
        fillRect(p, 0, 0, w, 1, "bevel-dark");
        const double lit = std::round(t * w);
        fillRect(p, 0, 0, lit, h, "accent");
        fillRect(p, 0, 0, lit, 1, "pointer", 0.35);
    } else if (f == "rating") {
        drawRating(p, e, frame);
    } else if (f == "vendor") {
        drawVendor(p, e, frame);
    } else if (f == "treeicons") {
        drawTreeIcon(p, frame);
    } else if (f == "handle") {
        drawCurveHandle(p, e, frame);
    } else if (f == "lamp") {
        drawLamp(p, e);
    } else if (f == "faderstrip") {
        // A level fader drawn over the meters below it: one frame per position, only the cap, which
        // travels from the meters' left end to their right end (3 to w - 3).
        const double t = e.frames > 1 ? double(frame) / (e.frames - 1) : 0.0;
        // At the ends the cap stops at the picture's edge.
        const double capWidth = 7,
                     x = std::clamp(std::round(3 + t * (w - 6) - capWidth / 2), 0.0, w - capWidth);
        p.bevelFace(x, 0, capWidth, h, 2, "knob", false);
        fillRect(p, x + 3, 2, 1, h - 4, "pointer");
    } else if (f == "anim") {
        for (int dot = 0; dot < 8; ++dot) {
            const double a = 2 * pi * (dot / 8.0 + double(frame) / e.frames);
            cairo_arc(cr, w / 2 + std::cos(a) * w * 0.35, h / 2 + std::sin(a) * h * 0.35, 1.5, 0, 2 * pi);
            p.set(e.name.find("WHITE") != std::string::npos ? "pointer" : "text-dim", 0.25 + dot / 10.0);
            cairo_fill(cr);
        }
    } else if (f == "arrow") {
        drawArrow(p, e);
    } else if (f == "line") {
        drawDottedLine(p, e);
    } else if (f == "separator") {
        drawSeparator(p, e);
    } else if (f == "scale") {
        drawScale(p, e);
    } else if (f == "peak") {
        drawPeak(p, e);
    } else if (f == "knobbg") {
        // A recessed well (dark edge up-left, light edge down-right: the light comes from the top left).
        const bool plate = e.name.find("LABEL") != std::string::npos;
        const double d = plate ? 0 : 6; // room below the well for the modulation slots
        auto well = [&](double inset) {
            if (plate)
                p.roundedRect(inset, inset, w - 2 * inset, h - 2 * inset, p.style.number("radius"));
            else
                cairo_arc(cr, w / 2, (h - d) / 2, (h - d) / 2 - inset, 0, 2 * pi);
        };
        well(0);
        p.set("bevel-light");
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, -0.5, -0.5);
        well(0.5);
        p.set("bevel-dark");
        cairo_fill(cr);
        cairo_restore(cr);
        well(1.5);
        p.set("panel-dark");
        cairo_fill(cr);
        const size_t mod = e.name.find("MOD");
        const int slots = mod != std::string::npos && mod > 0 ? e.name[mod - 1] - '0' : 0;
        for (int i = 0; i < slots && slots <= 4; ++i) {
            const double x = std::round(w / 2 + (i - (slots - 1) / 2.0) * 8);
            cairo_arc(cr, x, h - 3, 2, 0, 2 * pi);
            p.set("source-" + std::to_string(i + 1));
            cairo_fill(cr);
        }
    } else {
        drawIcon(p, e);
    }
}

// Every frame is drawn at the percent, as vector drawing onto a surface of that many pixels: a larger
// picture carries its own edges and its own hinted text, not the 100 % pixels made bigger. A frame fills
// its whole-pixel box exactly, so a side that does not scale to a whole number stretches by less than a
// pixel.
cairo_surface_t* render(const Style& style, const PictureEntry& e, int percent = 100) {
    const cairo_format_t format = e.alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    const int width = scaledSide(e.width, percent), height = scaledSide(e.height, percent);
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height * e.frames);
    cairo_t* cr = cairo_create(surface);
    if (!e.alpha) {
        // Start from the panel colour so no pixel is left undefined.
        double c[3];
        style.colour("panel", c);
        cairo_set_source_rgb(cr, c[0], c[1], c[2]);
        cairo_paint(cr);
    }
    for (int frame = 0; frame < e.frames; ++frame) {
        cairo_save(cr);
        cairo_translate(cr, 0, double(frame) * height);
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_clip(cr);
        cairo_scale(cr, double(width) / e.width, double(height) / e.height);
        drawPicture(Painter{style, cr}, e, frame);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Sets the type of the proof sheets' captions (plain, hinted) and answers a text's advance.
double captionWidth(cairo_t* cr, const Style& style, double size, const std::string& text) {
    cairo_select_font_face(cr, style.text("type-face").c_str(), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.x_advance;
}

// One sheet per set, grouped by family (a heading per family): every picture's first, middle and last
// frame drawn at the percent (as the program's pictures of that view size are), its name, size and
// frame count below it.
bool writeProofSheets(const Style& style, const std::vector<PictureEntry>& entries, const std::string& out,
                      int percent) {
    const double scale = percent / 100.0;
    std::map<std::string, std::map<std::string, std::vector<const PictureEntry*>>> sets;
    for (const PictureEntry& e : entries)
        sets[e.set][e.family].push_back(&e);
    const double captionSize = style.number("type-caption") * scale, line = std::ceil(captionSize * 1.3);
    const int gap = int(8 * scale);
    const auto side = [&](int n) { return scaledSide(n, percent); };
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    for (const auto& [set, families] : sets) {
        int sheetWidth = side(1200);
        struct Place {
            const PictureEntry* e; // null for a family's heading
            std::string heading;
            int x, y;
            std::vector<int> frames;
        };
        std::vector<Place> places;
        // Lay out first to know the height: a family starts a new row under its heading.
        for (const auto& [family, list] : families)
            for (const PictureEntry* e : list)
                sheetWidth = std::max(
                    sheetWidth, (side(e->width) + side(2)) * (e->frames <= 16 ? e->frames : 3) + 2 * gap);
        int y = gap;
        for (const auto& [family, list] : families) {
            places.push_back({nullptr, family, gap, int(y + captionSize), {}});
            y += int(line) + side(2);
            int x = gap, rowHeight = 0;
            for (const PictureEntry* e : list) {
                // Short strips whole (every state or icon), long ones by their first, middle and last frame.
                std::vector<int> frames;
                if (e->frames <= 16)
                    for (int f = 0; f < e->frames; ++f)
                        frames.push_back(f);
                else
                    frames = {0, e->frames / 2, e->frames - 1};
                const int picturesWidth = int(frames.size()) * (side(e->width) + side(2));
                const std::string size = std::to_string(e->width) + " x " + std::to_string(e->height) + ", " +
                                         std::to_string(e->frames) + (e->frames == 1 ? " frame" : " frames");
                const int w =
                    std::max({picturesWidth, int(captionWidth(measure, style, captionSize, e->name)),
                              int(captionWidth(measure, style, captionSize, size))});
                const int h = side(e->height) + int(2 * line) + side(2);
                if (x + w + gap > sheetWidth && x > gap) {
                    x = gap;
                    y += rowHeight + gap;
                    rowHeight = 0;
                }
                places.push_back({e, size, x, y, frames});
                x += w + gap;
                rowHeight = std::max(rowHeight, h);
            }
            y += rowHeight + gap * 2;
        }
        const int sheetHeight = y;
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, sheetHeight);
        cairo_t* cr = cairo_create(sheet);
        const Painter sheetPainter{style, cr};
        sheetPainter.set("sheet");
        cairo_paint(cr);
        auto caption = [&](const std::string& text, double x, double baseline, bool bold) {
            captionWidth(cr, style, captionSize, text);
            if (bold)
                cairo_select_font_face(cr, style.text("type-face").c_str(), CAIRO_FONT_SLANT_NORMAL,
                                       CAIRO_FONT_WEIGHT_BOLD);
            cairo_move_to(cr, x, std::round(baseline));
            sheetPainter.set("sheet-text");
            cairo_show_text(cr, text.c_str());
        };
        for (const Place& place : places) {
            if (place.e == nullptr) {
                caption(place.heading, place.x, place.y, true);
                cairo_rectangle(cr, place.x, place.y + side(3), sheetWidth - 2 * gap, std::max(side(1), 1));
                sheetPainter.set("sheet-text", 0.5);
                cairo_fill(cr);
                continue;
            }
            cairo_surface_t* picture = render(style, *place.e, percent);
            const int w = side(place.e->width), h = side(place.e->height);
            for (size_t i = 0; i < place.frames.size(); ++i) {
                const int frame = place.frames[i];
                cairo_save(cr);
                cairo_translate(cr, place.x + double(i) * (w + side(2)), place.y);
                cairo_rectangle(cr, 0, 0, w, h);
                cairo_clip(cr);
                cairo_set_source_surface(cr, picture, 0, -double(frame) * h);
                cairo_paint(cr);
                cairo_restore(cr);
            }
            cairo_surface_destroy(picture);
            const double below = place.y + h + side(2);
            caption(place.e->name, place.x, below + captionSize, false);
            caption(place.heading, place.x, below + line + captionSize, false);
        }
        cairo_destroy(cr);
        const std::string path = out + "/proof-" + set + "-" + std::to_string(percent) + ".png";
        const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(sheet);
        if (!ok) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            cairo_destroy(measure);
            cairo_surface_destroy(scratch);
            return false;
        }
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    return true;
}

double relativeLuminance(const double rgb[3]) {
    double l[3];
    for (int i = 0; i < 3; ++i)
        l[i] = rgb[i] <= 0.03928 ? rgb[i] / 12.92 : std::pow((rgb[i] + 0.055) / 1.055, 2.4);
    return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

// The check of every picture's frames: nothing is drawn outside the frame (each frame is drawn
// unclipped on a margin around it), and every word reaches 4.5 : 1 against each pixel of the picture
// under it, drawn without its words (a pixel with alpha laid over the panel). Prints one line per
// fault; answers the number of faults.
int checkPictures(const Style& style, const std::vector<PictureEntry>& entries) {
    constexpr int margin = 16;
    int faults = 0;
    double panel[3];
    style.colour("panel", panel);
    for (const PictureEntry& e : entries)
        for (int frame = 0; frame < e.frames; ++frame) {
            cairo_surface_t* surfaces[2];
            for (int pass = 0; pass < 2; ++pass) {
                wordsShown = pass == 0;
                wordsDrawn.clear();
                surfaces[pass] = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width + 2 * margin,
                                                            e.height + 2 * margin);
                cairo_t* cr = cairo_create(surfaces[pass]);
                cairo_translate(cr, margin, margin);
                drawPicture(Painter{style, cr}, e, frame);
                cairo_destroy(cr);
                cairo_surface_flush(surfaces[pass]);
            }
            wordsShown = true;
            const int stride = cairo_image_surface_get_stride(surfaces[0]);
            auto pixel = [&](cairo_surface_t* s, int x, int y) {
                return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                                         (y + margin) * stride)[x + margin];
            };
            int outside = 0;
            for (int y = -margin; y < e.height + margin; ++y)
                for (int x = -margin; x < e.width + margin; ++x)
                    if ((x < 0 || y < 0 || x >= e.width || y >= e.height) &&
                        (pixel(surfaces[0], x, y) >> 24) != 0)
                        ++outside;
            if (outside > 0) {
                std::printf("%s frame %d: %d pixels drawn outside the frame\n", e.name.c_str(), frame,
                            outside);
                ++faults;
            }
            for (Words words : wordsDrawn) {
                // Recorded in device pixels of the surface, which has the margin around the picture.
                words.x0 -= margin, words.x1 -= margin, words.y0 -= margin, words.y1 -= margin;
                double ink[3];
                style.colour(words.colour, ink);
                const double li = relativeLuminance(ink);
                double worst = 21;
                for (int y = std::max(0, int(std::floor(words.y0)));
                     y < std::min(e.height, int(std::ceil(words.y1))); ++y)
                    for (int x = std::max(0, int(std::floor(words.x0)));
                         x < std::min(e.width, int(std::ceil(words.x1))); ++x) {
                        const uint32_t v = pixel(surfaces[1], x, y);
                        const double a = (v >> 24) / 255.0;
                        double c[3];
                        for (int i = 0; i < 3; ++i) // premultiplied, laid over the panel
                            c[i] = ((v >> (16 - 8 * i)) & 0xff) / 255.0 + (1 - a) * panel[i];
                        const double lb = relativeLuminance(c);
                        worst = std::min(worst, (std::max(li, lb) + 0.05) / (std::min(li, lb) + 0.05));
                    }
                if (worst < 4.5) {
                    std::printf("%s frame %d: \"%s\" has a contrast of %.2f : 1\n", e.name.c_str(), frame,
                                words.text.c_str(), worst);
                    ++faults;
                }
            }
            cairo_surface_destroy(surfaces[0]);
            cairo_surface_destroy(surfaces[1]);
        }
    return faults;
}

int generate(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[2]) == "--check";
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--scale")) {
        std::fprintf(stderr, "usage: %s <art folder> <output folder> [--scale N] | %s <art folder> --check\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string art = argv[1], out = argv[2];
    artFolder = art;
    // A scale of 1 to 4 in steps of a half (1.5 is a view size of its own), as a percent.
    const double scale = argc == 5 ? std::atof(argv[4]) : 1.0;
    const int percent = int(std::lround(scale * 100));
    // Before cairo first asks fontconfig: only DejaVu, fixed rendering options.
    // fontconfig reads a relative FONTCONFIG_FILE against its own folder: hand it an absolute one.
    std::error_code absent;
    setenv("FONTCONFIG_FILE", std::filesystem::absolute(art + "/fonts.conf", absent).c_str(), 1);
    std::string error;
    std::vector<PictureEntry> entries;
    Style style;
    if (!readManifest(art + "/manifest.txt", entries, error) || !style.read(art + "/style.txt", error) ||
        !looks.read(art + "/looks.txt", error)) {
        std::fprintf(stderr, "artgen: %s\n", error.c_str());
        return 1;
    }
    if (check) {
        const int faults = checkPictures(style, entries);
        if (!style.missing().empty()) {
            std::fprintf(stderr, "artgen: style sheet lacks %s\n", style.missing().front().c_str());
            return 1;
        }
        return faults == 0 && !drawingFailed ? 0 : 1;
    }
    std::error_code made;
    std::filesystem::create_directories(out, made);
    if (percent < 100 || percent > 400 || percent % 50 != 0) {
        std::fprintf(stderr, "artgen: scale must be 1 to 4 in steps of 0.5\n");
        return 2;
    }
    if (argc == 5) return writeProofSheets(style, entries, out, percent) ? 0 : 1;
    // The 100 % pictures in the output folder, each larger view size's in a folder named after its percent.
    std::vector<std::pair<int, std::string>> folders{{100, out}};
    for (const int drawn : drawnPercents) {
        folders.emplace_back(drawn, out + "/" + std::to_string(drawn));
        std::filesystem::create_directories(folders.back().second, made);
    }
    for (const auto& [drawn, folder] : folders)
        for (const PictureEntry& e : entries) {
            cairo_surface_t* surface = render(style, e, drawn);
            const std::string path = folder + "/" + e.fileName();
            const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
            cairo_surface_destroy(surface);
            if (!ok) {
                std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    // The program's window icon, outside the resource sets.
    const PictureEntry icon{"program", 0, "HALVION_ICON", "appicon", 256, 256, 1, {0, 0, 0, 0}, true};
    cairo_surface_t* iconSurface = render(style, icon);
    const bool iconWritten =
        cairo_surface_write_to_png(iconSurface, (out + "/halvion-icon-256.png").c_str()) ==
        CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(iconSurface);
    if (!iconWritten) {
        std::fprintf(stderr, "artgen: cannot write the program icon\n");
        return 1;
    }
    if (drawingFailed) return 1;
    if (!style.missing().empty()) {
        std::fprintf(stderr, "artgen: style sheet lacks %s\n", style.missing().front().c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    const int result = generate(argc, argv);
    // Pango's (through librsvg), cairo's and fontconfig's caches live until here, each holding the
    // next one's objects; freed in that order so leak checks stay meaningful.
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
    return result;
}
