// The editor in a test process, for the GUI tests of its panels and browser forms: the product's
// instrument over a host that records what the editor tells it (values, begin and end of edit), the
// resource sets loaded and the editor's forms registered as the program does, and the program's main
// window showing the editor on the test display (Qt Quick, software renderer), with input as a user's
// (XTEST), pixels as the X server holds them and sound rendered block by block on demand. A single form
// can also be shown alone in a framework window whose ticks the test steps. Test main thread only.
#pragma once

// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/tests/InstrumentFixture.h"

#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/shell/HalvionWindow_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "soundlib/DBScanPacing_SND.h"
#include "testing/GuiFormWindow.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION::TESTS {

// The instrument's host, also keeping the edit gestures in their order.
class EditRecordingHost : public ParameterHost {
public:
    struct Edit {
        bool begin;
        uint32_t id;
        bool operator==(const Edit&) const = default;
    };
    void beginParameterEdit(uint32_t index, int32_t) override { edits.push_back({true, index}); }
    void endParameterEdit(uint32_t index, int32_t) override { edits.push_back({false, index}); }
    void clear() {
        changes.clear();
        edits.clear();
    }
    std::vector<Edit> edits;
};

// The program's application hands the menus' commands to the editor's form manager; so does the
// fixture's.
class CommandForwardingApplication : public UIA::Application {
public:
    bool onEvent(uint32_t id, UIA::EventData* data) override;
    HalvionFormManager* forms = nullptr;
};

class EditorFixture : public OV::SND::TESTS::InstrumentFixture {
protected:
    static constexpr uint32_t sampleRate = 48000;

    static void SetUpTestSuite();
    // Skips the test without a display.
    void SetUp() override;
    void TearDown() override;

    // The main window over the instrument, created, shown and its editor exposed, in that view mode
    // (HalvionFormManager::normalView or compactView); null when it could not be made.
    HalvionWindow* openWindow(int32_t viewMode = HalvionFormManager::normalView);
    // The window goes as when the user closes it.
    void closeWindow();
    // Runs the event loop, the editor's timers with it, for that long.
    static void settle(int ms = 300);
    // Runs the event loop until the condition holds (false when it did not within the limit).
    static bool waitUntil(const std::function<bool()>& condition, int ms = 5000);

    // The program's application object (its menu bar goes into the main window as it is created).
    CommandForwardingApplication& app() const { return *application; }
    HalvionFormManager& forms() const;
    HalvionEditor& editor() const;
    // The X window of the main window's client area.
    unsigned long windowId() const;
    // The editor's size on the screen, at its view size.
    QSize editorSize() const;
    // The user registry's file, for sqlite3.
    std::filesystem::path userRegistryFile() const;
    // The instrument's database scans its content folders in full, without the scan's pauses, and the
    // call returns when the scan has ended; false without a database or when no scan started.
    bool scanContentNow();
    // The lines the sqlite3 tool prints for the statement on the database file (line ends cut off).
    static std::vector<std::string> sqliteLines(const std::filesystem::path& database,
                                                const std::string& sql);

    // A point of the forms' pixels (the form manager's coordinates) on the screen.
    QPoint toScreen(ZGL::Point p) const;
    // The control of that id in the form, on the screen; empty when the form has no such control.
    QRect controlOnScreen(ZGL::Form& form, int32_t controlId) const;
    static QPoint centre(const QRect& r) { return {r.left() + r.width() / 2, r.top() + r.height() / 2}; }

    // Input as the user's, through XTEST; each waits until the editor has had the events.
    void moveTo(QPoint at);
    void press(QPoint at, unsigned button = 1);
    void release(QPoint at, unsigned button = 1);
    void click(QPoint at, unsigned button = 1);
    // Two clicks of the left button at the point, close enough for a double-click.
    void doubleClick(QPoint at);
    // Press at `from`, move to `to` in `steps` even steps, release there.
    void drag(QPoint from, QPoint to, int steps = 8, unsigned button = 1);
    // Notches of the wheel over the point (positive: up).
    void wheel(QPoint at, int notches);
    // A key by its keysym, pressed and released.
    void key(unsigned long keysym);

    // The editor's pixels (the main window's client area) once they have settled.
    QImage grab();

    // Audio: the engine at the fixture's sample rate renders that many blocks of the host's size; the
    // first output's left channel.
    std::vector<float> render(int blocks);
    void noteOn(int key, int velocity = 100);
    void noteOff(int key);
    // The strongest frequency of middle C played with the current sound; the note is then released and
    // rings out.
    double pitchPlayed();

    // One form alone in a framework window whose ticks the test steps, at the screen's top-left; a
    // panel is given the instrument first. The window goes with the fixture or at the next call.
    TESTING::FormWindow* showForm(ZGL::Form& form);
    // Takes the shown form out of its window, then closes the window; the form stays the test's.
    void closeFormWindow();
    // A panel loaded from its form record (Panel::formId) with the fixture's resources and opened; null
    // when the record did not load.
    template <typename Panel> std::unique_ptr<Panel> openPanel() {
        auto made = std::make_unique<Panel>();
        made->setResourceManager(&resources);
        if (!made->loadFromResource(Panel::formId)) return nullptr;
        made->open();
        return made;
    }
    // The centre of a control of the form shown alone (or of a panel inside it) on the screen; a null
    // point when there is no such control or no form is shown.
    QPoint centreInFormWindow(ZGL::Form& form, int32_t controlId) const;

    OV::SND::ZeroScanPacing scanPacing;
    EditRecordingHost parameterHost;
    std::unique_ptr<HalvionInstrument> instrument;
    ZGL::ResourceManager resources;
    TESTING::XTestInput input;
    std::unique_ptr<HalvionWindow> window;
    std::unique_ptr<TESTING::FormWindow> formWindow;

private:
    struct Module : UIA::AppModule {
        bool init() override { return true; }
        void exit(bool) override {}
    };
    Module module;
    CommandForwardingApplication* application = nullptr;
    uint32_t blockFrames = 256;
};

// A rectangle of a form's own coordinates in the form manager's, through the form's containers.
GP::Rect inFrame(ZGL::Form& form, GP::Rect r);

// The look check of a form shown in a grab of the editor (the grab's pixel (x, y) is the form manager's
// at 100 %; at `scale` 2 the form manager's pixel (x, y) is the grab's 2 x 2 block at (2x, 2y), as the
// editor shows it at 200 %): outside every control the form shows the background its record names (the
// picture as the picture loader decoded it, a picture stretched over the form, or its colour; never the
// placeholder colour 0xFF2B2F36), every picture strip control shows the frame its value selects (pixels
// that a later control covers or that blend are left out), and every embedded form lies inside its form
// and passes the same check. The editor scales its 100 % pixels without filtering, so every pixel of a
// block must match; the grab must hold the whole form. Answers the faults found, empty when there is none.
std::vector<std::string> lookFaults(const QImage& grab, ZGL::Form& form, int scale = 1);

} // namespace OV::HALVION::TESTS
