// The envelope graph, the attack/decay graph, a performer step row, a performer shape thumbnail, a
// stepper step and the key-tracking curve display drawn by the program and by an independent Python model of
// the drawing rules (tools/curvemodel), compared pixel for pixel. Each case keeps its pictures under
// $OV_TEST_TMP/curvemodel: before, drawn and the model's.
#include "synth/modules/MotionShape_DSP.h"
#include "synth/modules/StaticTables_DSP.h"
#include "synth/panels/ADShapeSelect_HALVION.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "testing/ShellWord.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace OV::HALVION::TESTS {
namespace {

namespace fs = std::filesystem;

// A background with every channel varying, so that each blend shows its arithmetic; on a picture with
// alpha the alpha varies too (1 to 255).
void fillBackground(UIA::Picture& p) {
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            // The channels wrap at 256 and use different factors, so neighbouring pixels differ:
            // (1, 0) gives r 7, g 13, b 1, and at (37, 0) r is 259 & 0xFF = 3.
            const uint32_t r = (x * 7 + y * 3) & 0xFF, g = ((x * 13) ^ (y * 5)) & 0xFF,
                           b = (x + y * 11) & 0xFF;
            // The remainder is 0 to 254, so alpha stays between 1 and 255: (0, 0) gives 1, (1, 0)
            // gives 6, and (51, 0) wraps back to 1. The colours are not scaled by alpha, so a
            // channel may be larger than it.
            const uint32_t a = p.isOpaque() ? 0xFF : 1 + (x * 5 + y * 9) % 255;
            *p.pixelAt(x, y) = (a << 24) | (r << 16) | (g << 8) | b;
        }
}

// The picture kind has to be set before the fill, because fillBackground() asks isOpaque() to
// choose the alpha. Equal arguments give equal pixels.
std::unique_ptr<UIA::Picture> makePicture(int32_t w, int32_t h, bool opaque) {
    auto p = std::make_unique<UIA::Picture>();
    EXPECT_TRUE(p->resize(w, h, false));
    p->setOpaque(opaque);
    fillBackground(*p);
    return p;
}

// Walks the size of `from`, so `to` must be at least as wide and as high; nothing is checked here.
void copyPixels(const UIA::Picture& from, UIA::Picture& to) {
    for (int32_t y = 0; y < from.height; ++y)
        for (int32_t x = 0; x < from.width; ++x)
            *to.pixelAt(x, y) = *from.pixelAt(x, y);
}

// An opaque picture's alpha byte means nothing: it is saved without alpha.
bool savePng(const UIA::Picture& p, const fs::path& file) {
    // Both formats hold a pixel as one 32-bit ARGB word, laid out as the picture's own, so words
    // are copied without conversion. Format_ARGB32 is the kind not multiplied by alpha; a
    // premultiplied format would round the colours of nearly transparent pixels and spoil an exact
    // comparison.
    QImage image(p.width, p.height, p.isOpaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    for (int32_t y = 0; y < p.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int32_t x = 0; x < p.width; ++x)
            row[x] = p.isOpaque() ? (*p.pixelAt(x, y) | 0xFF000000u) : *p.pixelAt(x, y);
    }
    return image.save(QString::fromStdString(file.string()), "PNG");
}

// JSON text of the case's inputs; floats keep all their digits.
class CaseText {
public:
    // `json` is inserted as it is, so a text value must bring its own quotes, as in
    // "\"envelope\"". The comma depends on whether something was written before, which lets
    // callers and compareWithModel() add fields to the same object in turn.
    CaseText& field(const char* name, const std::string& json) {
        text << (text.tellp() > 0 ? ",\n" : "") << '"' << name << "\": " << json;
        return *this;
    }
    static std::string number(float v) {
        char buffer[32];
        // Nine significant digits are enough to read the same float back: 0.35f is written as
        // 0.349999994. An infinity or a NaN would not give valid JSON, so the inputs must be
        // finite.
        std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
        return buffer;
    }
    // An empty list gives "[]", which is still valid JSON.
    static std::string numbers(const std::vector<float>& values) {
        std::string s = "[";
        for (size_t i = 0; i < values.size(); ++i)
            s += (i ? ", " : "") + number(values[i]);
        return s + "]";
    }
    static std::string rect(const GP::Rect& r) {
        return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
               ", " + std::to_string(r.bottom) + "]";
    }
    std::string str() const { return "{\n" + text.str() + "\n}\n"; }

private:
    std::ostringstream text;
};

// Runs a command and answers its exit status and its output.
[[maybe_unused]] std::pair<int, std::string> run(const std::string& command) {
    std::string output;
    // The command goes through the shell, so its parts must be quoted by the caller. Joining the
    // error stream to the output lets a Python traceback reach the test's failure message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {-1, "could not start: " + command};
    char buffer[512];
    // The output is read to its end before pclose() waits for the command; a command with much to
    // say would otherwise block on a full pipe.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status and answers -1, as does one that could not be
    // started. Exit statuses run from 0 to 255, so -1 cannot be mistaken for one.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Holds the shape tables for the whole suite and the picture folder for each test. A test hands
// its cases to eachRepaint(), whose check sets up a new control, describes it in a CaseText, makes
// the region with regionOf() and passes both to compareWithModel(). The description carries the
// control's inputs, so the model has to work out the drawing by itself.
class CurveModel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loaded = loadStaticTables(fs::path(OV_SHARE_DIR) / "Orvalis" / "Halvion");
    }
    static void TearDownTestSuite() { releaseStaticTables(); }
    void SetUp() override {
#ifndef OV_PYTHON3
        // A skip in SetUp() also keeps the test's body from running, so no pictures are written
        // either.
        GTEST_SKIP() << "python3 was not found when the build was configured: the curve drawing is not "
                        "compared with its model";
#else
        if (!fs::exists(OV_PYTHON3))
            GTEST_SKIP() << OV_PYTHON3 << " is missing: no comparison with the model";
        // The envelope cases use the shape indices 0 to 7 and follow the pointer from
        // envelopeShapeAt() without a test, hence at least 8 envelope shapes. A failed load is
        // reported here for each test, since the suite's set-up only stores the result.
        ASSERT_TRUE(loaded && envelopeShapeCount() >= 8 && performerShapeCount() >= 4);
        const char* tmp = std::getenv("OV_TEST_TMP");
        // A variable that is set but empty counts as unset; the system's temporary directory is
        // used then.
        folder =
            fs::path(tmp != nullptr && *tmp != 0 ? tmp : fs::temp_directory_path().string()) / "curvemodel";
        fs::create_directories(folder);
#endif
    }

    // Paints into a picture of the given size over the background, with `before` drawing what the control
    // draws under its curves (its base class's painting) into a copy; saves both and the case, and has
    // the model draw and compare.
    void compareWithModel(const std::string& name, int32_t w, int32_t h, bool opaque,
                          const GP::Region& region, CaseText& inputs,
                          const std::function<void(UIA::Picture&)>& before,
                          const std::function<void(UIA::Picture&)>& paint) {
        // Name and picture kind together keep the runs' files apart: the first attack/decay case
        // alone leaves sets under ad-graph-opaque, ad-graph-alpha, ad-graph-partial-opaque and
        // ad-graph-partial-alpha.
        const std::string stem = name + (opaque ? "-opaque" : "-alpha");
        const auto start = makePicture(w, h, opaque);
        before(*start);
        const auto drawn = makePicture(w, h, opaque);
        // The copy is taken after before() has painted and before paint() does. Model and control
        // thus start from the same pixels, and the saved "before" picture stays free of the
        // curves.
        copyPixels(*start, *drawn);
        paint(*drawn);
        // A failed ASSERT leaves only this function; eachRepaint() still goes on to the next case.
        ASSERT_TRUE(savePng(*start, folder / (stem + "-before.png")));
        ASSERT_TRUE(savePng(*drawn, folder / (stem + "-drawn.png")));
        std::string rects = "[";
        // The list is read back from the region itself, so the model gets the rectangles the
        // control is really painted with. A length above 1 means that something already follows
        // the opening bracket.
        ZGL::forEachRect(
            region, [&](const GP::Rect& r) { rects += (rects.size() > 1 ? ", " : "") + CaseText::rect(r); });
        // The pictures are named without their folder; they lie beside the case file. These fields
        // are appended to the caller's object, so each comparison needs a CaseText of its own.
        inputs.field("opaque", opaque ? "true" : "false")
            .field("region", rects + "]")
            .field("before", '"' + stem + "-before.png\"")
            .field("drawn", '"' + stem + "-drawn.png\"");
        const fs::path casePath = folder / (stem + ".json");
        {
            FILE* f = std::fopen(casePath.c_str(), "w");
            ASSERT_NE(f, nullptr);
            const std::string text = inputs.str();
            std::fwrite(text.data(), 1, text.size(), f);
            // The file must be closed before the model starts, or part of the text could still sit
            // in the stream's buffer and the model would read a cut-off case.
            std::fclose(f);
        }
#ifdef OV_PYTHON3
        // The -B option keeps Python from writing bytecode files next to the model's sources.
        const auto [status, output] =
            run(TESTING::shellWord(OV_PYTHON3) + " -B " + TESTING::shellWord(OV_CURVE_MODEL) + " compare " +
                TESTING::shellWord(casePath.string()));
        EXPECT_EQ(status, 0) << output;
#endif
    }

    // Every case repainted whole, then the first one again repainted only in `partial` (rectangles whose
    // edges cut through its lines and fills), each on an opaque picture and on one with alpha: `check`
    // gets the case, its name, the parts repainted (none: the whole control) and the picture kind.
    template <typename Case, size_t n, typename Check>
    static void eachRepaint(const Case (&cases)[n], const std::vector<GP::Rect>& partial, Check&& check) {
        // One round more than there are cases: at i == n the index wraps to case 0, which then
        // gets the partial rectangles. Four cases give five rounds, and with two picture kinds ten
        // calls of check.
        for (size_t i = 0; i <= n; ++i)
            for (const bool opaque : {true, false}) {
                const Case& c = cases[i % n];
                const std::string name = std::string(c.name) + (i < n ? "" : "-partial");
                SCOPED_TRACE(name + (opaque ? " opaque" : " alpha"));
                check(c, name, i < n ? std::vector<GP::Rect>{} : partial, opaque);
            }
    }

    // The control's whole rectangle, or the parts of it a partial repaint covers.
    static std::unique_ptr<GP::Region> regionOf(const GP::Rect& r, const std::vector<GP::Rect>& parts) {
        // The parts are added as they are, not cut to `r`. The attack/decay test relies on this:
        // its part {130, 4, 160, 90} reaches past the control's right edge 150 and bottom 80.
        auto region = std::make_unique<GP::Region>();
        if (parts.empty()) region->addRect(r);
        for (const GP::Rect& part : parts)
            region->addRect(part);
        return region;
    }

    static bool loaded;
    fs::path folder;
};
bool CurveModel::loaded = false;

TEST_F(CurveModel, EnvelopeGraphDrawsAsTheModel) {
    const struct {
        const char* name;
        float times[5];
        float levels[3];
        int32_t shape1, shape2;
        float morph;
        bool linear, loop;
    } cases[] = {
        {"envelope-loop",
         {0.11f, 0.23f, 0.41f, 0.37f, 0.52f},
         {0.83f, 0.47f, 0.31f},
         3,
         7,
         0.35f,
         false,
         true},
        {"envelope-linear", {0.05f, 0.13f, 0.3f, 0.2f, 0.44f}, {1.0f, 0.62f, 0.1f}, 1, 5, 0.0f, true, false},
        // Shape 2 alone; a decay rising above the attack level; an attack one pixel wide.
        {"envelope-rise", {0.2f, 0.001f, 0.29f, 0.5f, 0.33f}, {0.4f, 0.91f, 0.56f}, 6, 2, 1.0f, false, true},
        // No delay, a flat decay and the mix equal to shape 1.
        {"envelope-flat", {0.0f, 0.3f, 0.2f, 0.25f, 0.4f}, {0.66f, 0.66f, 0.2f}, 4, 0, 0.0f, false, true},
    };
    // The picture of 548 x 104 leaves background on all four sides of this rectangle: 3 columns
    // left, 2 rows above, 4 columns right and 4 rows below.
    const GP::Rect rect{3, 2, 544, 100};
    const std::vector<GP::Rect> partial = {
        {3, 2, 61, 100}, {61, 30, 197, 71}, {250, 2, 420, 57}, {420, 50, 544, 100}};
    eachRepaint(cases, partial, [&](const auto& c, const std::string& name, const auto& parts, bool opaque) {
        EnvelopeADSRDisplayControl display;
        display.setRect(rect);
        for (int32_t s = 0; s < 5; ++s)
            display.setStageTime(s, c.times[s]);
        // The levels belong to stages 1 to 3 but the array starts at 0: in "envelope-loop" stage 1
        // gets 0.83 and stage 3 gets 0.31.
        for (int32_t s = 1; s <= 3; ++s)
            display.setStageLevel(s, c.levels[s - 1]);
        display.setMorphShapes(c.shape1, c.shape2);
        display.setLoopMorph(c.morph);
        display.setLinear(c.linear);
        display.setLoopActive(c.loop);
        display.update();
        // The loop's shapes as the engine resamples them for the loop stage's columns.
        std::vector<float> shape1, shape2;
        // A stage's two end columns both carry a sample, so a width of 100 needs 101 of them. The
        // width is read after update(), when all the times are set.
        const int32_t columns = display.stageWidths()[EnvelopeADSRDisplayControl::sustainLoop] + 1;
        envelopeShapeAt(c.shape1)->resampleTo(shape1, columns);
        envelopeShapeAt(c.shape2)->resampleTo(shape2, columns);
        CaseText inputs;
        // Times, levels and flags go out as they were set, not as pixel positions, so the model's
        // own layout of the stages is compared too. Only the loop shapes are handed over already
        // sampled.
        inputs.field("control", "\"envelope\"")
            .field("rect", CaseText::rect(rect))
            .field("times", CaseText::numbers({c.times, c.times + 5}))
            .field("levels", CaseText::numbers({c.levels, c.levels + 3}))
            .field("loopMorph", CaseText::number(c.morph))
            .field("linear", c.linear ? "true" : "false")
            .field("loopActive", c.loop ? "true" : "false")
            .field("shape1", CaseText::numbers(shape1))
            .field("shape2", CaseText::numbers(shape2));
        const auto region = regionOf(rect, parts);
        // The empty `before` leaves the plain background, so whatever the display paints must also
        // come from the model.
        compareWithModel(
            name, 548, 104, opaque, *region, inputs, [](UIA::Picture&) {},
            [&](UIA::Picture& p) { display.paint(p, *region); });
    });
}

// A performer step row (its value the row's level) and a shape thumbnail (its value on or off).
TEST_F(CurveModel, PerformerShapesDrawAsTheModel) {
    const struct {
        const char* name;
        bool thumbnail;
        GP::Rect rect;
        int32_t shape;
        float value;
    } cases[] = {
        {"step-row", false, {6, 4, 86, 44}, 1, 0.7f},
        {"step-row-full", false, {3, 2, 40, 60}, 3, 1.0f},
        {"step-row-low", false, {10, 5, 131, 29}, 2, 0.15f},
        {"step-row-zero", false, {4, 3, 54, 23}, 0, 0.0f},
        {"thumbnail-on", true, {4, 3, 45, 33}, 2, 1.0f},
        {"thumbnail-off", true, {2, 5, 63, 26}, 5, 0.0f},
    };
    eachRepaint(cases, {{6, 4, 33, 44}, {33, 15, 58, 30}, {58, 4, 86, 22}},
                [&](const auto& c, const std::string& name, const auto& parts, bool opaque) {
                    const auto region = regionOf(c.rect, parts);
                    CaseText inputs;
                    inputs.field("rect", CaseText::rect(c.rect));
                    // Both controls are made for each case and one is used. The painting functions
                    // capture them and the region by reference, which holds because
                    // compareWithModel() calls them before this scope ends.
                    ShapeControl row;
                    ShapeSwitch thumbnail;
                    std::vector<float> samples;
                    std::function<void(UIA::Picture&)> before, paint;
                    if (c.thumbnail) {
                        thumbnail.setRect(c.rect);
                        thumbnail.setShapeIndex(c.shape);
                        thumbnail.setValue(c.value != 0.0f ? 1 : 0);
                        // The samples come from the control under test, so this case compares how
                        // they are drawn, not how the shape was resampled.
                        samples = thumbnail.samples();
                        inputs.field("control", "\"switch\"").field("on", c.value != 0.0f ? "true" : "false");
                        // The qualified call bypasses ShapeSwitch's own paint() and draws only
                        // what its base class does, which is the ground the model puts the curve
                        // on.
                        before = [&](UIA::Picture& p) { thumbnail.ZGL::SwitchControl::paint(p, *region); };
                        paint = [&](UIA::Picture& p) { thumbnail.paint(p, *region); };
                    } else {
                        row.setRect(c.rect);
                        row.steps = 1000;
                        row.setShapeIndex(c.shape);
                        row.setValue(c.value);
                        samples = row.samples();
                        // The level is read back from the control rather than taken from the case,
                        // so the model uses the value the control really holds after setValue().
                        inputs.field("control", "\"shape\"").field("level", CaseText::number(row.value()));
                        before = [&](UIA::Picture& p) { row.ZGL::SelectorControl::paint(p, *region); };
                        paint = [&](UIA::Picture& p) { row.paint(p, *region); };
                    }
                    // There must be one sample for each column: {6, 4, 86, 44} needs 80. A shape
                    // that gave no samples stops here instead of sending the model a list of the
                    // wrong length.
                    ASSERT_EQ(samples.size(), static_cast<size_t>(c.rect.right - c.rect.left));
                    inputs.field("samples", CaseText::numbers(samples));
                    compareWithModel(name, c.rect.right + 8, c.rect.bottom + 6, opaque, *region, inputs,
                                     before, paint);
                });
}

TEST_F(CurveModel, StepValueDrawsAsTheModel) {
    const struct {
        const char* name;
        GP::Rect rect;
        float value;
    } cases[] = {
        {"step-value", {5, 10, 25, 40}, 0.637f},
        {"step-value-full", {3, 4, 19, 60}, 1.0f},
        {"step-value-zero", {3, 4, 19, 60}, 0.0f},
    };
    // Rows just under the line: its upper fringe is renewed from the row above the repainted ones.
    eachRepaint(cases, {{5, 22, 25, 30}},
                [&](const auto& c, const std::string& name, const auto& parts, bool opaque) {
                    StepAmountControl step;
                    step.setRect(c.rect);
                    step.steps = 1000;
                    // With 0.637 in {5, 10, 25, 40} the line lies at y = 39 - 0.637 · 28, about
                    // 21.2, so the partial repaint from row 22 on starts right below it.
                    step.setValue(c.value);
                    CaseText inputs;
                    inputs.field("control", "\"step\"")
                        .field("rect", CaseText::rect(c.rect))
                        .field("value", CaseText::number(step.value()));
                    const auto region = regionOf(c.rect, parts);
                    compareWithModel(
                        name, c.rect.right + 6, c.rect.bottom + 6, opaque, *region, inputs,
                        [&](UIA::Picture& p) { step.ZGL::SelectorControl::paint(p, *region); },
                        [&](UIA::Picture& p) { step.paint(p, *region); });
                });
}

TEST_F(CurveModel, AttackDecayGraphDrawsAsTheModel) {
    // A time of 1 takes a fifth of the graph's width less one: 147 / 5 = 29.4 pixels here. An
    // attack of 5 therefore fills the graph, a decay of 9 would need about 265 pixels, and one of
    // 0.01 covers only 0.3.
    const struct {
        const char* name;
        float attack, decay;
    } cases[] = {
        {"ad-graph", 1.3f, 2.2f},
        // No attack: the vertical line at the left; a decay of 9 units, cut at the right edge.
        {"ad-graph-long-decay", 0.0f, 9.0f},
        {"ad-graph-infinite", 0.7f, ADShapeSelect::infiniteDecay},
        // A decay shorter than a column: the vertical line where the attack ends.
        {"ad-graph-no-decay", 2.4f, 0.01f},
        {"ad-graph-full-attack", 5.0f, 1.0f},
    };
    // The picture of 166 x 94 is large enough for the repainted part that reaches beyond this
    // rectangle, to column 160 and row 90.
    const GP::Rect rect{2, 4, 150, 80};
    eachRepaint(cases, {{2, 4, 60, 50}, {60, 20, 120, 40}, {130, 4, 160, 90}},
                [&](const auto& c, const std::string& name, const auto& parts, bool opaque) {
                    ADShapeSelect graph;
                    graph.setRect(rect);
                    graph.setAttackDisplay(c.attack);
                    graph.setDecayDisplay(c.decay);
                    CaseText inputs;
                    inputs.field("control", "\"adshape\"")
                        .field("rect", CaseText::rect(rect))
                        .field("attack", CaseText::number(graph.attackDisplay()))
                        .field("decay", CaseText::number(graph.decayDisplay()));
                    const auto region = regionOf(rect, parts);
                    compareWithModel(
                        name, 166, 94, opaque, *region, inputs,
                        [&](UIA::Picture& p) { graph.ZGL::SelectorControl::paint(p, *region); },
                        [&](UIA::Picture& p) { graph.paint(p, *region); });
                });
}

TEST_F(CurveModel, KeyTrackingDisplayDrawsAsTheModel) {
    using Point = KeyCurveState::Point;
    using Control = PiecewiseLinearCurveControl;
    const struct {
        const char* name;
        int32_t mode;
        std::vector<Point> a, b;
        float key;
        uint32_t edge, middle;
    } cases[] = {
        {"keytracking-two-curves",
         Control::curvesMode,
         {{0.0f, 0.1f}, {0.3f, 0.62f}, {0.55f, 0.4f}, {0.8f, 0.83f}, {1.0f, 0.95f}},
         {{0.0f, 0.8f}, {0.2f, 0.74f}, {0.5f, 0.2f}, {0.7f, 0.25f}, {1.0f, 0.5f}},
         0.37f,
         0,
         0},
        {"keytracking-user-curve",
         Control::curvesMode,
         {{0.0f, 0.0f}, {0.05f, 0.9f}, {0.5f, 1.0f}, {0.93f, 0.05f}, {1.0f, 0.3f}},
         {},
         -1.0f,
         0,
         0},
        {"keytracking-linear-zones", Control::linearMode, {}, {}, 0.81f, 0x30FF8040, 0x20204060},
        {"keytracking-off", Control::offPitchMode, {}, {}, 0.0f, 0, 0},
    };
    const GP::Rect rect{2, 3, 430, 145};
    eachRepaint(cases, {{2, 3, 150, 145}, {150, 40, 260, 90}, {300, 3, 430, 70}},
                [&](const auto& c, const std::string& name, const auto& parts, bool opaque) {
                    // The filter view's two curves of a set, as the views give them.
                    FixedEditorViews views;
                    // Copies without a bound of its own: a curve must fit into the state's
                    // `points`. The longest here have five points, and an empty list gives a count
                    // of 0.
                    const auto curveOf = [](const std::vector<Point>& points) {
                        KeyCurveState curve;
                        curve.pointCount = static_cast<int32_t>(points.size());
                        for (size_t i = 0; i < points.size(); ++i)
                            curve.points[i] = points[i];
                        return curve;
                    };
                    // Slot 1 is the curve asked for below as filterCurve(0), and slot 2 the one
                    // asked for as filterCurve(1). Slot and key have to be changed together.
                    views.keyCurves[1] = curveOf(c.a);
                    views.keyCurves[2] = curveOf(c.b);
                    Control control;
                    // The control keeps to these views for its curves while it paints; `views` is
                    // declared before it and so outlives it.
                    control.setViews(&views);
                    control.setRect(rect);
                    control.edgeColour = c.edge;
                    control.middleColour = c.middle;
                    control.setDisplayMode(c.mode);
                    // A curve without points is not selected at all, so the user-curve case shows
                    // one curve and the linear and off cases show none.
                    if (!c.a.empty()) control.setCurveA(KeyCurveKey::filterCurve(0));
                    if (!c.b.empty()) control.setCurveB(KeyCurveKey::filterCurve(1));
                    control.updatePointPixels();
                    control.setKeyPosition(c.key);
                    const auto points = [](const std::vector<Point>& curve, bool shown) {
                        // Writes [x, y] pairs, so the first curve begins [[0, 0.100000001],
                        // [0.300000012, 0.620000005]. A curve not shown becomes "[]", matching the
                        // selection above.
                        std::string s = "[";
                        for (size_t i = 0; shown && i < curve.size(); ++i)
                            s += (i ? ", [" : "[") + CaseText::number(curve[i].x) + ", " +
                                 CaseText::number(curve[i].y) + "]";
                        return s + "]";
                    };
                    CaseText inputs;
                    // Margins, off level and end zone width are read from the control, so the
                    // model follows when their defaults change. The colours go out as decimal
                    // numbers, since JSON has no hexadecimal ones: 0x30FF8040 becomes 822050880.
                    inputs.field("control", "\"keytracking\"")
                        .field("rect", CaseText::rect(rect))
                        .field("mode", std::to_string(c.mode))
                        .field("marginX", std::to_string(control.marginX))
                        .field("marginY", std::to_string(control.marginY))
                        .field("offLevel", CaseText::number(control.offLevel))
                        .field("endZoneWidth", std::to_string(control.endZoneWidth))
                        .field("edgeColour", std::to_string(c.edge))
                        .field("middleColour", std::to_string(c.middle))
                        .field("keyPosition", CaseText::number(c.key))
                        .field("curveA", points(c.a, !c.a.empty()))
                        .field("curveB", points(c.b, !c.b.empty()));
                    const auto region = regionOf(rect, parts);
                    compareWithModel(
                        name, 436, 150, opaque, *region, inputs, [](UIA::Picture&) {},
                        [&](UIA::Picture& p) { control.paint(p, *region); });
                });
}

} // namespace
} // namespace OV::HALVION::TESTS
