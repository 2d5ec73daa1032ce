// The editor in a test process: instrument, resources, main window, input, pixels and sound.
#include "testing/editor/EditorFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/MidiEvent_AB.h"
#include "app/forms/tests/FormsFixture.h"
#include "framework/EventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/FileDialog_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/PictureCombiner_UIA.h"
#include "framework/Picture_UIA.h"
#include "framework/StandaloneWindowImpl_UIA.h"
#include "framework/tests/UiaTestSupport.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "synth/panels/FormBase_HALVION.h"
#include "synth/panels/HalvionEditor_HALVION.h"
#include "testing/SoundMeasure.h"
#include "testing/editor/EditorScreen.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Forms/StackedForm_ZGL.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace OV::HALVION::TESTS {

namespace {

// Null when the window has no implementation yet or one of another kind, since dynamic_cast of a
// null pointer gives null too. Callers test the result, which lets openWindow ask again while the
// frame is still coming up.
QWidget* frameOf(HalvionWindow& window) {
    auto* impl = dynamic_cast<UIA::DETAIL::StandaloneWindowImpl*>(window.implementation());
    return impl != nullptr ? impl->frame() : nullptr;
}

} // namespace

// A command goes to the form manager first, and a nonzero answer ends the event there. A zero
// answer, another event id, null data or no form manager leaves it to the base class. The forms
// pointer is set in openWindow and cleared in closeWindow, so between windows commands take the
// base path.
bool CommandForwardingApplication::onEvent(uint32_t id, UIA::EventData* data) {
    if (id == UIA::EventId::command && data != nullptr && forms != nullptr) {
        const int32_t command = static_cast<UIA::CommandEventData*>(data)->commandId;
        if (forms->onCommand(static_cast<uint32_t>(command)) != 0) return true;
    }
    return UIA::Application::onEvent(id, data);
}

void EditorFixture::SetUpTestSuite() {
    ASSERT_TRUE(loadStaticTables(buildShareFolder() / "Orvalis" / "Halvion"));
    // As the program's start builds it: the wavetable parameters select through this order.
    buildWavetableOrder();
}

void EditorFixture::SetUp() {
    // GTEST_SKIP returns from SetUp at once, but googletest still calls TearDown for a skipped
    // test; TearDown therefore asks for the same skip reason before it touches anything.
    if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
    InstrumentFixture::SetUp();
    // The editor's window paints on the framework's timer: a running manager in place of the silent one.
    timers.reset();
    // The reset above destroys the old manager first. Assigning alone would construct the new
    // manager while the old one still existed.
    timers = std::make_unique<UIA::EventTimerManager>();
    UIA::setFileDialogHook(nullptr);
    ASSERT_TRUE(UIA::Init_UIA());
    registerEditorResources();
    ASSERT_TRUE(resources.open(1, 1));
    ASSERT_TRUE(resources.loadTables(6000, 6000));
    ASSERT_TRUE(resources.loadTables(20000, 20000));
    // The maker is given the address of the fixture's resources. TearDown puts an empty maker in
    // its place before it closes them, so keep that order.
    installFormManagerMaker(&resources);
    // Held by a plain pointer that the fixture does not delete; TearDown goes through
    // module.releaseApplication() instead.
    application = new CommandForwardingApplication;
    ASSERT_TRUE(module.setApplication(application));
    instrument = std::make_unique<HalvionInstrument>(&parameterHost);
    ASSERT_TRUE(instrument->init());
    instrument->setSampleRate(sampleRate);
    // Whatever init() and setSampleRate() reported to the host is dropped here, so a test that
    // reads the recorded changes and edits starts from empty lists.
    parameterHost.clear();
    ASSERT_TRUE(input.isOpen());
}

void EditorFixture::TearDown() {
    // A skipped test set nothing up.
    if (!TESTING::guiSkipReason().empty()) return;
    // The instrument can be null here when an assertion in SetUp failed early. The scan is stopped
    // before its pacing is taken away, and the pacing is taken away because it points at a member
    // of this fixture.
    if (instrument != nullptr && instrument->getDatabase() != nullptr) {
        instrument->getDatabase()->stopScan(false);
        instrument->getDatabase()->setScanPacing(nullptr);
    }
    // Both windows go before the instrument, because the main window and a panel in the form
    // window were given a plain pointer to it.
    closeFormWindow();
    if (window) closeWindow();
    if (instrument) instrument->exit();
    instrument.reset();
    module.releaseApplication();
    HalvionEditor::setFormManagerMaker({});
    resources.close();
    // Qt objects handed to deleteLater() wait for a DeferredDelete event. It is sent by hand here
    // because no event loop runs after this point of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstrumentFixture::TearDown();
}

// Makes the window, links the application to its form manager, picks the page, creates and shows
// the window, then waits for it to be exposed. A null answer can leave a half-made window in the
// member; TearDown closes it through closeWindow.
HalvionWindow* EditorFixture::openWindow(int32_t viewMode) {
    window = std::make_unique<HalvionWindow>(instrument.get());
    auto* made = dynamic_cast<HalvionFormManager*>(window->formManager());
    if (made == nullptr) return nullptr;
    // Linked before create(), so a command that arrives while the window is being made already
    // reaches the form manager.
    application->forms = made;
    // A differing view mode is set and its page selected before the window is created. With the
    // mode the manager already has, its page stays as it is.
    if (viewMode != made->viewMode) {
        made->viewMode = viewMode;
        made->selectPage();
    }
    // As the program makes its main window.
    UIA::WindowCreationInfo info;
    info.setTitle("Halvion");
    info.styleFlags |= UIA::StyleFlag::fixedSize | UIA::StyleFlag::acceptsDrops;
    if (!window->create(info)) return nullptr;
    // The program runs its first start's dialog between making the window and showing it: the loop
    // runs here too.
    settle(300);
    window->show(true);
    // A visible frame is not enough: Qt draws a QQuickWindow once the window system has exposed
    // it. The frame and editor are looked up again on each pass, as either may still be null on
    // the first ones.
    const bool shown = waitUntil([&] {
        QWidget* frame = frameOf(*window);
        HalvionEditor* e = window->halvionEditor();
        return frame != nullptr && frame->isVisible() && e != nullptr && e->quickWindow() != nullptr &&
               e->quickWindow()->isExposed();
    });
    if (!shown) return nullptr;
    settle();
    return window.get();
}

// Does nothing without a window, so a test may close it itself before TearDown does. The
// application's link is cut first, so no command reaches a form manager that is going away. The
// native window is destroyed next, and the loop runs for 50 ms while the HalvionWindow still
// exists to take the remaining events; only then is the object deleted.
void EditorFixture::closeWindow() {
    if (!window) return;
    application->forms = nullptr;
    if (window->implementation() != nullptr) window->implementation()->destroyWindow();
    settle(50);
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void EditorFixture::settle(int ms) {
    UiaTest::processFor(ms);
}

bool EditorFixture::waitUntil(const std::function<bool()>& condition, int ms) {
    return UiaTest::processUntil(condition, ms);
}

// This and editor() dereference without a check, so they need a window from a successful
// openWindow().
HalvionFormManager& EditorFixture::forms() const {
    return *dynamic_cast<HalvionFormManager*>(window->formManager());
}

HalvionEditor& EditorFixture::editor() const {
    return *window->halvionEditor();
}

unsigned long EditorFixture::windowId() const {
    QWidget* frame = frameOf(*window);
    return frame != nullptr ? frame->winId() : 0;
}

QSize EditorFixture::editorSize() const {
    const UIA::Size size = window->getSize(true);
    return {size.width, size.height};
}

// The pacing is set before the scan starts, so that it holds from the first file on. The wait
// sleeps instead of calling settle(), so no Qt events or editor timers run on this thread
// meanwhile. The loop is bounded at 60000 sleeps of at least 1 ms each.
bool EditorFixture::scanContentNow() {
    OV::SND::PresetManagerDB* db = instrument != nullptr ? instrument->getDatabase() : nullptr;
    if (db == nullptr) return false;
    db->setScanPacing(&scanPacing);
    if (!db->startRescan(2)) return false;
    for (int i = 0; i < 60000 && db->getScanType() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    db->stopScan(false);
    return true;
}

std::vector<std::string> EditorFixture::sqliteLines(const std::filesystem::path& database,
                                                    const std::string& sql) {
    const std::string command = "sqlite3 '" + database.string() + "' \"" + sql + "\"";
    std::vector<std::string> out;
    FILE* pipe = popen(command.c_str(), "r");
    // A pipe that cannot be opened gives the same empty result as a statement without rows. The
    // "r" mode reads the tool's standard output; its error messages do not come back as lines.
    if (pipe == nullptr) return out;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        out.push_back(s);
    }
    pclose(pipe);
    return out;
}

std::filesystem::path EditorFixture::userRegistryFile() const {
    return folder / "user" / "registry.db";
}

QPoint EditorFixture::toScreen(ZGL::Point p) const {
    // The view size is a percentage: 200 gives scale 2, so form pixel (10, 5) maps to (10.5 * 2,
    // 5.5 * 2) = (21, 11). At 150, x = 10 gives 15.75, which floor turns into 15.
    const double scale = double(editor().viewSize()) / 100.0;
    // The scene's root item carries the scale: a form pixel covers `scale` screen pixels; its centre.
    return editor().quickWindow()->mapToGlobal(
        QPoint(int(std::floor((p.x + 0.5) * scale)), int(std::floor((p.y + 0.5) * scale))));
}

GP::Rect inFrame(ZGL::Form& form, GP::Rect r) {
    // The rectangle came in by value, so the conversion changes this copy and a control's own rect
    // stays in form coordinates.
    form.rectToFrame(r);
    return r;
}

QRect EditorFixture::controlOnScreen(ZGL::Form& form, int32_t controlId) const {
    ZGL::Control* control = form.findControl(controlId);
    if (control == nullptr) return {};
    const GP::Rect r = inFrame(form, control->rect);
    const double scale = double(editor().viewSize()) / 100.0;
    const QPoint topLeft = editor().quickWindow()->mapToGlobal(
        QPoint(int(std::lround(r.left * scale)), int(std::lround(r.top * scale))));
    // Position and size are rounded separately, halves away from zero: at 150 %, left 3 and width
    // 5 become 5 and 8.
    return {topLeft, QSize(int(std::lround((r.right - r.left) * scale)),
                           int(std::lround((r.bottom - r.top) * scale)))};
}

// The other mouse calls start with this one. The motion is synced before the event loop runs, so
// the 30 ms are spent on events that were already sent.
void EditorFixture::moveTo(QPoint at) {
    input.moveTo(at.x(), at.y());
    input.sync();
    settle(30);
}

// Moving first lets the editor see the pointer over the control before the button goes down. The
// button stays held until release() is called with the same number.
void EditorFixture::press(QPoint at, unsigned button) {
    moveTo(at);
    input.button(button, true);
    input.sync();
    settle(60);
}

void EditorFixture::release(QPoint at, unsigned button) {
    moveTo(at);
    input.button(button, false);
    input.sync();
    settle(60);
}

void EditorFixture::click(QPoint at, unsigned button) {
    press(at, button);
    release(at, button);
}

void EditorFixture::doubleClick(QPoint at) {
    moveTo(at);
    // Both clicks are sent in one go. Two calls of click() would put their settling times, 30 + 60
    // ms for the press and again for the release, between them and could miss the double-click
    // interval.
    input.click(1);
    input.click(1);
    input.sync();
    settle(150);
}

void EditorFixture::drag(QPoint from, QPoint to, int steps, unsigned button) {
    press(from, button);
    // Multiplying before dividing keeps the steps even: from x 100 to x 200 in 8 steps the pointer
    // goes to 113, 125, 138 and so on, as QPoint rounds the quotient. The last step lands exactly
    // on the target. With 0 steps the loop is skipped and release() makes the whole move.
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    release(to, button);
}

void EditorFixture::wheel(QPoint at, int notches) {
    moveTo(at);
    // X11 reports the wheel as buttons, 4 for up and 5 for down, with one click for each notch. So
    // -3 sends three clicks of button 5, and 0 just moves the pointer.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i)
        input.click(button);
    input.sync();
    settle(60);
}

void EditorFixture::key(unsigned long keysym) {
    // XTEST takes keycodes, so the keysym is looked up first. No modifier is pressed along with
    // it.
    const unsigned code = input.keycodeOf(keysym);
    input.key(code, true);
    input.key(code, false);
    input.sync();
    settle(60);
}

QImage EditorFixture::grab() {
    const QSize size = editorSize();
    return TESTING::settledGrab(windowId(), QRect(QPoint(0, 0), size));
}

std::vector<float> EditorFixture::render(int blocks) {
    // The first call gives the instrument a stereo output block, and later calls reuse it. With
    // 256 frames a block, render(40) returns 10240 samples, about 213 ms at 48 kHz.
    if (instrument->outputBlocks.size() == 0) {
        auto block = std::make_unique<AB::AudioBlock>();
        EXPECT_TRUE(block->allocateChannels(2, blockFrames));
        instrument->outputBlocks.add(std::move(block));
        instrument->outputBlocks.setFrameCounts(blockFrames);
    }
    std::vector<float> left;
    left.reserve(size_t(blocks) * blockFrames);
    for (int b = 0; b < blocks; ++b) {
        instrument->process();
        const float* samples = instrument->outputBlocks.block(0).channel(0);
        left.insert(left.end(), samples, samples + blockFrames);
    }
    return left;
}

void EditorFixture::noteOn(int key, int velocity) {
    // The event goes straight to the engine and is heard in the blocks rendered afterwards. Status
    // 0x90 is note-on for the first MIDI channel; by the MIDI convention a velocity of 0 there
    // means note-off.
    HalvionInstrumentTestProbe::engine(*instrument)
        .deliverEvent(AB::MidiEvent::midiMessage(0x90, uint8_t(key), uint8_t(velocity)));
}

void EditorFixture::noteOff(int key) {
    HalvionInstrumentTestProbe::engine(*instrument)
        .deliverEvent(AB::MidiEvent::midiMessage(0x80, uint8_t(key), 0));
}

double EditorFixture::pitchPlayed() {
    noteOn(60);
    // The first 30 blocks, 160 ms, are thrown away so that the start of the note stays out of the
    // measurement, which uses the next 40. After note-off, 200 blocks, about 1.07 s, let the sound
    // fade before a following call.
    render(30);
    const double f = TESTING::peakFrequency(render(40), sampleRate, 30, 6000);
    noteOff(60);
    render(200);
    return f;
}

void EditorFixture::closeFormWindow() {
    if (!formWindow) return;
    formWindow->forms.clear();
    formWindow.reset();
}

TESTING::FormWindow* EditorFixture::showForm(ZGL::Form& form) {
    closeFormWindow();
    formWindow = std::make_unique<TESTING::FormWindow>();
    // The cast fails for a form that is not an instrument panel; such a form is shown without an
    // instrument.
    if (auto* panel = dynamic_cast<FormBase*>(&form)) panel->setInstrument(instrument.get());
    formWindow->forms.addFormBelow(&form, true);
    // Asked for after the form was added, because the window takes its size from the forms it
    // holds.
    const ZGL::Size size = formWindow->forms.getShownFormsSize();
    if (!formWindow->open(0, 0, size.width, size.height)) return nullptr;
    formWindow->tick();
    return formWindow.get();
}

QPoint EditorFixture::centreInFormWindow(ZGL::Form& form, int32_t controlId) const {
    const ZGL::Control* control = form.findControl(controlId);
    if (control == nullptr || formWindow == nullptr || formWindow->implementation() == nullptr) return {};
    const GP::Rect r = inFrame(form, control->rect);
    // Form pixels go to the window one to one here, without the view scale that toScreen applies.
    // The division drops the half: edges 10 and 21 give 15.
    return formWindow->implementation()->nativeHandle()->mapToGlobal(
        QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// The look check -------------------------------------------------------------------------------------

namespace {

constexpr uint32_t placeholderColour = 0xFF2B2F36;

// The grab holds `scale` x `scale` screen pixels for each form pixel. A picture without larger pixels
// shows each of its pixels over the block, so each pixel of a block must be the form pixel's colour
// exactly; a picture drawn at the view size (its larger pixels, from (lx, ly)) shows those one to one,
// where they are opaque (and, given `other`, the same in both).
struct Comparison {
    int scale = 1;
    int compared = 0;
    int differing = 0;
    QPoint first{-1, -1};
    uint32_t expected = 0, shown = 0;
    void add(const QImage& grab, QPoint at, uint32_t argb, const UIA::Picture* large = nullptr,
             int32_t lx = 0, int32_t ly = 0, const UIA::Picture* other = nullptr) {
        const QPoint block(at.x() * scale, at.y() * scale);
        // A block that is not wholly in the grab is neither compared nor counted. lookFaults
        // checks beforehand that the form fits, so this concerns embedded forms that reach
        // outside.
        if (!grab.rect().contains(QRect(block, QSize(scale, scale)))) return;
        ++compared;
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx) {
                const QPoint p = block + QPoint(dx, dy);
                // With larger pixels, the expected colour is read anew for each screen pixel and
                // the caller's argb is not used. Pixels past the picture's edge, or not fully
                // opaque, say nothing about what should be seen and are passed over.
                if (large != nullptr) {
                    if (lx + dx >= large->width || ly + dy >= large->height) continue;
                    argb = *large->pixelAt(lx + dx, ly + dy);
                    if ((argb >> 24) != 0xFF) continue;
                    if (other != nullptr && *other->pixelAt(lx + dx, ly + dy) != argb) continue;
                }
                // Only red, green and blue are compared; the alpha byte of both sides is masked
                // off.
                const uint32_t seen = grab.pixel(p) & 0xFFFFFFu;
                if (seen == (argb & 0xFFFFFFu)) continue;
                // The first mismatch of the whole comparison is kept for the message. The return
                // below ends the block at its first wrong pixel, so differing counts blocks and
                // can be set against compared: a block at scale 2 with four wrong pixels counts
                // once.
                if (differing++ == 0) {
                    first = p;
                    expected = argb & 0xFFFFFFu;
                    shown = seen;
                }
                return;
            }
    }
    std::string describe() const {
        return fmt::format("{} of {} {} differ, the first at ({}, {}): #{:06x} expected, #{:06x} shown",
                           differing, compared, scale == 1 ? "pixels" : "pixel blocks", first.x(), first.y(),
                           expected, shown);
    }
};

// The picture's larger pixels when it has them at the grab's scale, else null.
const UIA::Picture* drawnAt(const UIA::Picture& picture, int scale) {
    return picture.scaled != nullptr && picture.scaledPercent == scale * 100 ? picture.scaled.get() : nullptr;
}

bool inside(const GP::Rect& r, int32_t x, int32_t y) {
    // Right and bottom are exclusive: a rect from 0 to 10 holds 9 but not 10, so two controls that
    // touch share no pixel.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The frame a picture strip control shows for its value; -1 for controls that show none.
const UIA::Picture* stripOf(const ZGL::Control& control, int32_t& frame) {
    frame = -1;
    // The type name is matched before the static_cast, so a control with any other name gets no
    // strip check, even if its class derives from this one.
    if (control.typeName == ZGL::SelectorControl::typeName()) {
        const auto& selector = static_cast<const ZGL::SelectorControl&>(control);
        const UIA::Picture* p = selector.knobPicture.get();
        if (p == nullptr || !selector.stripKnob || !selector.enabled) return nullptr;
        // The disabled look, where there is one, is the strip's last frame and is kept out of the
        // value's range. A strip of 64 frames with it has last = 62, so position 0.5 selects frame
        // 31 and position 1 selects 62.
        const auto last = int32_t(p->frames()) - 1 - (selector.disabledFrame ? 1 : 0);
        frame = std::clamp(int32_t(std::lround(float(std::max(0, last)) * selector.position)), 0,
                           int32_t(p->frames()) - 1);
        return p;
    }
    if (control.typeName == ZGL::LevelMonitorControl::typeName()) {
        const auto& meter = static_cast<const ZGL::LevelMonitorControl&>(control);
        const UIA::Picture* p = meter.picture.get();
        if (p == nullptr || meter.levelFrames == 0) return nullptr;
        // The meter already keeps its frame number, so nothing is derived from a position here.
        frame = int32_t(meter.levelFrame);
        return p;
    }
    return nullptr;
}

// Checks the background, then the picture strips, then calls itself for embedded forms. Findings
// are appended and the check goes on, so one call can report several. The path grows with each
// level, as in "form 10 > form 20".
void checkForm(const QImage& grab, ZGL::Form& form, int scale, const std::string& path,
               std::vector<std::string>& faults) {
    // A stack shows its current page over all of itself: the page is checked in its place.
    if (auto* stack = dynamic_cast<ZGL::StackedForm*>(&form);
        stack != nullptr && stack->currentPage != nullptr) {
        checkForm(grab, *stack->currentPage, scale,
                  fmt::format("{} > form {}", path, stack->currentPage->formId), faults);
        // The stack's own background and controls are not compared, since the page hides them. A
        // stack without a current page goes on as an ordinary form.
        return;
    }
    // Control rects and the loops below count from the form's own corner; area.left and area.top
    // are added to reach the grab's coordinates.
    const GP::Rect area = inFrame(form, {0, 0, form.size.width, form.size.height});
    // Hidden and empty controls are dropped so that they do not mask the background. The order of
    // form.controls is kept, because the strip check below takes a later control as lying on top.
    const auto shownControls = [&] {
        std::vector<ZGL::Control*> shown;
        for (ZGL::Control* c : form.controls)
            if (c->visible && !c->rect.isEmpty()) shown.push_back(c);
        return shown;
    }();
    const auto underControl = [&](int32_t x, int32_t y) {
        return std::any_of(shownControls.begin(), shownControls.end(),
                           [&](const ZGL::Control* c) { return inside(c->rect, x, y); });
    };

    // The background outside every control.
    const ZGL::DETAIL::PanelItem& background = form.background;
    if (background.kind == ZGL::DETAIL::PanelItem::SolidPanel && background.colour == placeholderColour) {
        faults.push_back(path + ": the background is still the placeholder colour");
    } else if (background.kind == ZGL::DETAIL::PanelItem::SolidPanel ||
               background.kind == ZGL::DETAIL::PanelItem::PicturePanel) {
        const UIA::Picture* picture = background.picture.get();
        // A missing picture is a fault for a picture panel. For a solid panel it is the normal
        // case, and the panel's colour is then expected at each uncovered pixel.
        if (background.kind == ZGL::DETAIL::PanelItem::PicturePanel && picture == nullptr) {
            faults.push_back(path + ": the background picture " + std::to_string(background.picture.id) +
                             " did not load");
        } else {
            Comparison c{scale};
            for (int32_t y = 0; y < form.size.height; ++y)
                for (int32_t x = 0; x < form.size.width; ++x) {
                    if (underControl(x, y)) continue;
                    uint32_t expected = background.colour;
                    if (picture != nullptr) {
                        // The picture is not repeated or stretched for this kind, so form pixels
                        // beyond its edge have no expected colour and are left out.
                        if (x >= picture->width || y >= picture->frameHeight()) continue;
                        expected = *picture->pixelAt(x, y);
                        // Tested before the opacity check below, because add() judges opacity for
                        // each larger pixel. A form pixel that blends at 100 % can still have
                        // opaque larger pixels worth comparing.
                        if (const UIA::Picture* large = drawnAt(*picture, scale)) {
                            c.add(grab, QPoint(area.left + x, area.top + y), expected, large,
                                  picture->scaledX(x), picture->scaledY(y));
                            continue;
                        }
                        if ((expected >> 24) != 0xFF) continue;
                    }
                    c.add(grab, QPoint(area.left + x, area.top + y), expected);
                }
            if (c.differing != 0) faults.push_back(path + " background: " + c.describe());
        }
    }

    // A stretched background: its frame laid over the form as the form draws it, on black and on white;
    // where the two differ the picture blends and is left out.
    if (background.kind == ZGL::DETAIL::PanelItem::StretchedPanel) {
        const UIA::Picture* picture = background.picture.get();
        UIA::Picture onBlack, onWhite;
        if (picture == nullptr) {
            faults.push_back(path + ": the background picture " + std::to_string(background.picture.id) +
                             " did not load");
        } else if (onBlack.resize(form.size.width, form.size.height, false) &&
                   onWhite.resize(form.size.width, form.size.height, false)) {
            // The two canvases get larger pixels only when the picture has them at this scale.
            // Unless both canvases succeed, the comparison falls back to whole blocks of the 100 %
            // pixels.
            const bool drawn = drawnAt(*picture, scale) != nullptr && onBlack.setScaled(scale * 100) &&
                               onWhite.setScaled(scale * 100);
            // An opaque pixel comes out the same over both colours, a blended one does not: mid
            // grey 0x80 at half opacity gives about 0x40 on black and 0xC0 on white. This finds
            // the blended pixels after scaling, without knowing how the scaling mixed them.
            onBlack.fill(0xFF000000u);
            onWhite.fill(0xFFFFFFFFu);
            const GP::Rect whole{0, 0, form.size.width, form.size.height};
            UIA::drawFrameInRect(onBlack, whole, *picture, 0);
            UIA::drawFrameInRect(onWhite, whole, *picture, 0);
            Comparison c{scale};
            for (int32_t y = 0; y < form.size.height; ++y)
                for (int32_t x = 0; x < form.size.width; ++x) {
                    const uint32_t expected = *onBlack.pixelAt(x, y);
                    if (drawn) {
                        // Here add() compares the two canvases itself, one larger pixel at a time,
                        // so no test against onWhite is needed before the call.
                        if (!underControl(x, y))
                            c.add(grab, QPoint(area.left + x, area.top + y), expected, onBlack.scaled.get(),
                                  onBlack.scaledX(x), onBlack.scaledY(y), onWhite.scaled.get());
                        continue;
                    }
                    if (underControl(x, y) || expected != *onWhite.pixelAt(x, y) || (expected >> 24) != 0xFF)
                        continue;
                    c.add(grab, QPoint(area.left + x, area.top + y), expected);
                }
            if (c.differing != 0) faults.push_back(path + " background: " + c.describe());
        }
    }

    // Picture strips at the frame their value selects; what later controls cover is theirs.
    for (size_t i = 0; i < shownControls.size(); ++i) {
        const ZGL::Control& control = *shownControls[i];
        int32_t frame = -1;
        const UIA::Picture* strip = stripOf(control, frame);
        if (strip == nullptr) continue;
        // The origin is where the chosen frame starts inside the strip. With the control at left
        // 40 and an origin x of 0, form pixel x = 43 reads strip column 3.
        const UIA::PicturePoint origin = strip->frameOffset(uint32_t(frame));
        Comparison c{scale};
        const GP::Rect r = control.rect;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x) {
                const int32_t px = origin.x + x - r.left, py = origin.y + y - r.top;
                // A control larger than one frame has no strip pixel for the rest. Without the
                // height test the rows below would be read from the next frame.
                if (px >= strip->width || y - r.top >= strip->frameHeight()) continue;
                // The search starts at i + 1: earlier controls lie beneath this one and hide
                // nothing of it.
                const bool covered =
                    std::any_of(shownControls.begin() + long(i) + 1, shownControls.end(),
                                [&](const ZGL::Control* later) { return inside(later->rect, x, y); });
                if (covered) continue;
                const uint32_t expected = *strip->pixelAt(px, py);
                if (const UIA::Picture* large = drawnAt(*strip, scale)) {
                    c.add(grab, QPoint(area.left + x, area.top + y), expected, large, strip->scaledX(px),
                          strip->scaledY(py));
                    continue;
                }
                if ((expected >> 24) != 0xFF) continue;
                c.add(grab, QPoint(area.left + x, area.top + y), expected);
            }
        if (c.differing != 0)
            faults.push_back(
                fmt::format("{} control {} (frame {}): {}", path, control.id, frame, c.describe()));
    }

    // Embedded forms lie inside the form (what stands outside is cut off) and pass the same check.
    for (ZGL::Control* c : shownControls) {
        auto* sub = dynamic_cast<ZGL::SubFormControl*>(c);
        if (sub == nullptr || sub->embeddedForm() == nullptr) continue;
        ZGL::Form& embedded = *sub->embeddedForm();
        const GP::Rect& r = sub->rect;
        // The embedded form's own size counts, not the control's rect: a form 60 wide placed at
        // 350 in a form 400 wide ends at 410 and is reported. Its pixels are still checked
        // afterwards.
        if (r.left < 0 || r.top < 0 || r.left + embedded.size.width > form.size.width ||
            r.top + embedded.size.height > form.size.height)
            faults.push_back(
                fmt::format("{} control {}: form {} ({} x {} at {}, {}) reaches outside the form's "
                            "{} x {}",
                            path, c->id, embedded.formId, embedded.size.width, embedded.size.height, r.left,
                            r.top, form.size.width, form.size.height));
        checkForm(grab, embedded, scale, fmt::format("{} > form {}", path, embedded.formId), faults);
    }
}

} // namespace

std::vector<std::string> lookFaults(const QImage& grab, ZGL::Form& form, int scale) {
    std::vector<std::string> faults;
    // At scale 0 each block would be empty and every comparison would pass without looking at a
    // pixel, so such a scale is answered with a fault.
    if (scale < 1) {
        faults.push_back(fmt::format("no look check at scale {}", scale));
        return faults;
    }
    // A grab that leaves out part of the form would pass that part unseen.
    const GP::Rect area = inFrame(form, {0, 0, form.size.width, form.size.height});
    // A form of 300 x 200 at (100, 0) checked at scale 2 needs the grab's pixels from (200, 0) on
    // over 600 x 400, so the grab must be at least 800 x 400. If it is smaller, this is the single
    // fault returned.
    if (!grab.rect().contains(
            QRect(area.left * scale, area.top * scale, form.size.width * scale, form.size.height * scale))) {
        faults.push_back(
            fmt::format("form {}: the grab's {} x {} pixels do not hold the form ({} x {} at {}, "
                        "{}) at scale {}",
                        form.formId, grab.width(), grab.height(), form.size.width, form.size.height,
                        area.left, area.top, scale));
        return faults;
    }
    checkForm(grab, form, scale, "form " + std::to_string(form.formId), faults);
    return faults;
}

} // namespace OV::HALVION::TESTS
