// The synthesizer's application object: it waits for the factory tables, builds the audio host, the
// instrument, the menu bar and the main window, opens the stored audio device (else the settings
// dialog) and loads the first sound; it turns menu commands and the computer keyboard into actions, and
// at its end releases them in the reverse order. Main thread.
#pragma once

// The synthesizer's headers come before any Qt header, whose keyword macros ("slots") they would meet.
#include "synth/instrument/HalvionInstrument_HALVION.h"

#include "app/main/AppBase_ZSA.h"
#include "app/main/KeyboardNotes_HALVION.h"
#include "framework/HMenu_UIA.h"
#include "zgl/Core/src/App_ZGL.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace OV::HALVION {

class HalvionFormManager;

class HalvionWindow;

class HalvionApp : public ZSA::App<ZGL::App, HalvionInstrument> {
public:
    // Menu command ids.
    static constexpr int32_t commandNewSound = 40005;
    static constexpr int32_t commandOpenSound = 40004;
    static constexpr int32_t commandSave = 40002;
    static constexpr int32_t commandSaveAs = 40003;
    static constexpr int32_t commandImport = 40024;
    static constexpr int32_t commandOptions = 30001;
    static constexpr int32_t commandAudioSettings = 40001;
    static constexpr int32_t commandExit = 30002;
    static constexpr int32_t commandPortalis = 40006;
    static constexpr int32_t commandDocumentation = 40007;
    static constexpr int32_t commandWebsite = 40008;
    static constexpr int32_t commandKnowledgeBase = 40009;
    static constexpr int32_t commandAbout = 30003;
    // A request to open the UTF-8 path of its text record.
    static constexpr uint32_t eventOpenRequest = 10003;

    static constexpr const char* cpuMessage =
        "Sorry, but your computer does not fulfill\nthe minimum requirements to "
        "run Halvion.\nYou need a CPU that supports SSE or AltiVec.";
    static constexpr const char* resourcesMessage =
        "Halvion couldn't find resource files. Please reinstall the application.";

    HalvionApp();
    ~HalvionApp() override;

    bool init() override;
    void exit(bool initSucceeded) override { shutdown(initSucceeded); }
    bool onEvent(uint32_t id, UIA::EventData* data) override { return onCommand(id, data); }

    void shutdown(bool initSucceeded);
    bool onCommand(uint32_t id, UIA::EventData* data);
    // Opens the command line's sound, else the last one, else the default sound, else a new sound.
    void runPostInit();
    // A source of a sound file; false when it has none.
    using SoundSource = std::function<bool(std::filesystem::path&)>;
    // The existing file of the first start: the command line's last file argument (arguments[0] is the
    // program), else the recent file, else the default sound; empty for a new sound. `named` (when
    // given) says whether the command line named the file chosen.
    static std::filesystem::path firstSoundPath(const std::vector<std::string>& arguments,
                                                const SoundSource& recentFile,
                                                const SoundSource& defaultSound, bool* named = nullptr);
    // What the first start does with its sound.
    struct FirstSoundSteps {
        std::function<bool(const std::filesystem::path&)> open;
        std::function<void()> resetToInitialSound;
        std::function<void()> newSound;
    };
    // Opens the chosen sound, or makes a new one when none was chosen. A file that does not open leaves
    // the initial sound; one the command line named is also said to be bad, as Open says it.
    static void openFirstSound(const std::filesystem::path& path, bool named, const FirstSoundSteps& steps);
    // The first call starts usage analytics; later ones do nothing.
    void startAnalyticsOnce();

    // The native menu bar with the File and Help menus; the Recent Files submenu goes into recentFiles.
    UIA::HMenuBar buildMenuBar();
    // "Halvion - Orvalis".
    static std::string displayName();

    HalvionWindow* mainWindow = nullptr;
    UIA::HPopupMenu recentFiles;
    std::future<bool> tableLoader;
    bool analyticsStarted = false;
    KeyboardNotes keyboard;

    // The main window's form manager, which takes the menu commands; null without a window.
    virtual HalvionFormManager* formManager() const;

    // The commands that open or close windows (dialogs, message boxes, the end): they run from the
    // event loop, never inside the delivery of the click or key that chose them.
    static bool changesWindows(int32_t command);

private:
    void runAudioSettings(const std::string& title);
    // True while a command put off to the loop runs.
    bool runningDeferred_ = false;
};

} // namespace OV::HALVION
