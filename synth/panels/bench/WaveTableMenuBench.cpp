// The wavetable menu opened over the editor's forms (958 x 659) and painted whole with the program's
// fonts, as the first frame after a click on an oscillator's wavetable shows it, then closed again (goal:
// under 5 ms).
#include "synth/panels/WaveTableMenu_HALVION.h"

#include "framework/Picture_UIA.h"
#include "gp/Region_GP.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace OV;

// Google Benchmark may call this function several times to settle its iteration count, and each
// call repeats the set-up outside the timed loop. That is why the control types are registered
// only if they are not registered yet.
void OpenWavetableMenuPaint(benchmark::State& state) {
    static int argc = 1;
    static char name[] = "synth_panels_bench";
    static char* argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Created once for the process and left alive. QGuiApplication keeps a reference to argc and
    // uses argv as long as it lives, so both are static too.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    if (!ZGL::registerAllResourceSets() || (!ZGL::controlTypesRegistered() && !ZGL::registerControlTypes())) {
        state.SkipWithError("no resource sets");
        return;
    }
    ZGL::ResourceManager resources;
    if (!resources.open(1, 1)) {
        state.SkipWithError("the editor's resources did not open");
        return;
    }
    constexpr int32_t width = 958, height = 659;
    ZGL::FormManager forms;
    ZGL::Form editor;
    editor.setResourceManager(&resources);
    editor.setSize(width, height);
    forms.addForm(&editor, {0, 0, width, height}, true);
    forms.overlay.setResourceManager(&resources);
    HALVION::WaveTableMenu menu;
    menu.formManager = &forms;
    struct Owner : ZGL::ControlListener {
        bool onControlEvent(uint32_t, uint32_t, ZGL::ControlEventData*) override { return true; }
    } owner;
    UIA::Picture picture;
    picture.resize(width, height, false);
    GP::Region region;
    ZGL::setRegionToRect(region, {0, 0, width, height});
    // A trial opening outside the timing: a menu without a font ends as an error instead of a
    // quick but empty measurement, and work done only at the first opening is not counted.
    menu.popupAt({300, 120}, &owner, 4, 2);
    const bool drawable = menu.cellFont() != nullptr;
    menu.hideMenu();
    if (!drawable) {
        state.SkipWithError("the menu has no font");
        forms.clear();
        return;
    }
    for (auto _ : state) {
        menu.popupAt({300, 120}, &owner, 4, 2);
        forms.paint(picture, region, 3);
        benchmark::DoNotOptimize(*picture.pixelAt(320, 140));
        // Closing is part of the measured time, and it makes the next round start from a closed
        // menu.
        menu.hideMenu();
    }
    // The manager lets go of the editor form while that form still exists: editor is declared
    // after forms and so is destroyed first.
    forms.clear();
    resources.close();
}

} // namespace

BENCHMARK(OpenWavetableMenuPaint)->Unit(benchmark::kMillisecond);
