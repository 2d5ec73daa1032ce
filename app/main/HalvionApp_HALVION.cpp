// The application object. Main thread.
#include "app/main/HalvionApp_HALVION.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "abFramework/abZglAudioSettingsDialog/src/Dialog/ImpZSASetupDialog_AB.h"
#include "analytics/Mixpanel_HALVION.h"
#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/main/RecentFilesMenu_HALVION.h"
#include "app/shell/HalvionWindow_HALVION.h"
#include "framework/CommandLineInfo_UIA.h"
#include "framework/EventTarget_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/KeyCode_UIA.h"
#include "framework/WindowCreationInfo_UIA.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "gp/SystemInfo_GP.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/Init_SND.h"
#include "synth/modules/Random_DSP.h"

#include <QCoreApplication>

#include <ctime>
#include <system_error>
#include <vector>

namespace OV::HALVION {

namespace {

constexpr uint32_t modifierBits =
    UIA::Modifier::shift | UIA::Modifier::ctrl | UIA::Modifier::alt | UIA::Modifier::windowsKey;

void showPlainMessage(const char* text) {
    GP::showMessageBox(text, 0, GP::kAnswerOk, 0, nullptr);
}

bool pathExists(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

// The instrument's first start: "firstOvsStart" becomes 1 for the user.
void markFirstStart() {
    int32_t started = 0;
    GP::Registry::readInt("firstOvsStart", 0, started, 2);
    if (started == 0) GP::Registry::writeInt("firstOvsStart", 1, 0);
}

} // namespace

HalvionApp::HalvionApp()
    : keyboard([this](const AB::MidiEvent& event) {
          if (host == nullptr) return;
          // As a hardware input delivers it: stamped now on the driver layer's event clock, the clock every
          // audio device times its blocks on for the host, and placed by the host in the next block.
          AB::MidiEvent stamped = event;
          stamped.timeMicroseconds = int64_t(ZSA::getTimeMicroseconds());
          host->midiEventReceived(nullptr, stamped);
      }) {}

HalvionApp::~HalvionApp() {
    delete mainWindow;
    mainWindow = nullptr;
}

std::string HalvionApp::displayName() {
    return "Halvion - Orvalis";
}

bool HalvionApp::init() {
    const uint32_t features = GP::SystemInfo::cpuFeatures();
    const bool processorFits = (features & (GP::SystemInfo::kFeatureSSE | GP::SystemInfo::kFeatureSSE2)) != 0;
    if (!processorFits) showPlainMessage(cpuMessage);
    std::future<bool> tables = std::move(tableLoader);
    if (!tables.valid()) throw std::future_error(std::future_errc::no_state);
    if (!tables.get()) {
        showPlainMessage(resourcesMessage);
        return false;
    }
    if (!processorFits) return false;

    if (UIA::Application::init()) resourceManager.open(1, 1);
    createHost();
    // Usage analytics start once the instrument's content has.
    instrument->setContentStartedHook([this] { startAnalyticsOnce(); });
    if (!host->init()) return false;
    resourceManager.loadTables(6000, 6000);
    resourceManager.loadTables(20000, 20000);
    // The editor's randomising draws from the project generator: a new sequence each start.
    OV::DSP::ProjectRandom::seed(static_cast<uint32_t>(std::time(nullptr)));
    setMenuBar(buildMenuBar());
    resourceManager.open(1, 1);
    // The editor in the window shows the synthesizer's forms, read from this resource manager.
    installFormManagerMaker(&resourceManager);

    mainWindow = new HalvionWindow(instrument);
    UIA::WindowCreationInfo info;
    info.setTitle(displayName().c_str());
    info.styleFlags |= UIA::StyleFlag::fixedSize | UIA::StyleFlag::acceptsDrops;
    mainWindow->create(info);
    mainWindow->setWindowOption(UIA::WindowOption::bringToTopOnRightClick);

    if (!host->loadAudioSettings()) AB::runAudioSettingsDialog(host, mainWindow, "", 4);
    mainWindow->show(true);
    markFirstStart();
    runPostInit();
    return true;
}

UIA::HMenuBar HalvionApp::buildMenuBar() {
    UIA::HMenuBar bar;
    bar.create();
    UIA::HPopupMenu file;
    file.create();
    file.insertItem(-1, "&New Sound", commandNewSound, 0, 0x2000004E);
    file.insertItem(-1, "&Open Sound...", commandOpenSound, 0, 0x2000004F);
    recentFiles = UIA::HPopupMenu();
    recentFiles.create();
    recentFiles.insertItem(-1, RecentFilesMenu::noneText, RecentFilesMenu::noneId, 0, 0);
    file.insertSubmenu(-1, "Recent Files", recentFiles);
    file.insertSeparator(-1);
    file.insertItem(-1, "&Save", commandSave, 0, 0x20000053);
    file.insertItem(-1, "Save As...", commandSaveAs, 0, 0x30000053);
    file.insertSeparator(-1);
    file.insertItem(-1, "&Import VSD Sound...", commandImport, 0, 0);
    file.insertSeparator(-1);
    file.insertItem(-1, "Options...", commandOptions, 0, 0);
    file.insertItem(-1, "Audio and MIDI Settings...", commandAudioSettings, 0, 0);
    file.insertSeparator(-1);
    file.insertItem(-1, "E&xit", commandExit, 0, 0x40010004);
    bar.insertSubmenu(-1, "File", file);

    UIA::HPopupMenu help;
    help.create();
    help.insertItem(-1, "Launch Portalis", commandPortalis, 0, 0);
    help.insertItem(-1, "Online Halvion Documentation", commandDocumentation, 0, 0);
    help.insertSeparator(-1);
    help.insertItem(-1, "Visit Halvion on the web", commandWebsite, 0, 0);
    help.insertItem(-1, "Visit the Knowledge Base", commandKnowledgeBase, 0, 0);
    help.insertSeparator(-1);
    help.insertItem(-1, "About Halvion...", commandAbout, 0, 0);
    bar.insertSubmenu(-1, "Help", help);
    return bar;
}

std::filesystem::path HalvionApp::firstSoundPath(const std::vector<std::string>& arguments,
                                                 const SoundSource& recentFile,
                                                 const SoundSource& defaultSound, bool* named) {
    std::vector<const char*> argv;
    for (const std::string& text : arguments)
        argv.push_back(text.c_str());
    UIA::CLI::CommandLineInfo commandLine;
    commandLine.parse(int(argv.size()), argv.data());
    std::filesystem::path path;
    if (!commandLine.fileName.empty()) path = SND::pathFromUtf8(commandLine.fileName);
    if (named != nullptr) *named = pathExists(path);
    if (pathExists(path)) return path;
    path.clear();
    if (!recentFile(path) && !defaultSound(path)) path.clear();
    return pathExists(path) ? path : std::filesystem::path();
}

void HalvionApp::runPostInit() {
    if (instrument == nullptr) return;
    std::vector<std::string> arguments;
    if (QCoreApplication::instance() != nullptr)
        for (const QString& argument : QCoreApplication::arguments())
            arguments.push_back(argument.toStdString());
    bool named = false;
    const std::filesystem::path path = firstSoundPath(
        arguments,
        [this](std::filesystem::path& p) {
            return instrument->recentFilesEnabled && instrument->getRecentFile(0, p);
        },
        [this](std::filesystem::path& p) { return instrument->defaultSoundPath(p); }, &named);
    openFirstSound(path, named,
                   {[this](const std::filesystem::path& p) { return instrument->openSoundFile(p); },
                    [this] { instrument->resetToInitialSound(); }, [this] { instrument->newSound(true); }});
}

void HalvionApp::openFirstSound(const std::filesystem::path& path, bool named, const FirstSoundSteps& steps) {
    if (path.empty()) {
        steps.newSound();
        return;
    }
    if (steps.open(path)) return;
    steps.resetToInitialSound();
    // The user asked for this file; a remembered one that went bad is replaced without a word.
    if (named) GP::showMessageBox("Couldn't open File.", 0, 7, 0, nullptr);
}

void HalvionApp::startAnalyticsOnce() {
    if (analyticsStarted) return;
    mixpanel::init(this, mixpanel::StartupNormal);
    analyticsStarted = true;
}

void HalvionApp::runAudioSettings(const std::string& title) {
    // The dialog takes the keyboard: a key held now would never see its release here.
    keyboard.releaseAll();
    if (host != nullptr) AB::runAudioSettingsDialog(host, mainWindow, title, 4);
}

bool HalvionApp::onCommand(uint32_t id, UIA::EventData* data) {
    using namespace UIA;
    if ((id == EventId::keyDown || id == EventId::keyUp) && data != nullptr && !isKeyboardCaptured()) {
        const auto* key = static_cast<const KeyEventData*>(data);
        const uint32_t modifiers = key->keyCode & modifierBits;
        const bool plain = (modifiers & ~Modifier::shift) == 0;
        if (id == EventId::keyDown && plain &&
            keyboard.play(key->keyCode,
                          key->firstPress ? KeyboardNotes::Action::down : KeyboardNotes::Action::repeat))
            return true;
        if (id == EventId::keyUp) {
            // A release ends the note its key started, whatever modifiers came since; with a modifier
            // other than Shift the key is only taken when it did end a note.
            const bool sounding = keyboard.heldNote(key->keyCode & KeyCode::keyPartMask) >= 0;
            if (keyboard.play(key->keyCode, KeyboardNotes::Action::up) && (plain || sounding)) return true;
        }
    }
    // Without the keyboard nothing can release a held key: its notes end now.
    if (id == EventId::appDeactivated || id == EventId::focusLost) keyboard.releaseAll();

    if (id == EventId::command && data != nullptr && !runningDeferred_) {
        const int32_t command = static_cast<const CommandEventData*>(data)->commandId;
        if (changesWindows(command)) {
            // A menu's choice arrives while Qt is still delivering its click (a QMenu's, or the editor's
            // own menu's inside Qt Quick); a window that opens its modal loop there or ends there pulls
            // that delivery's objects away under it. The command runs from the loop once it returns.
            keyboard.releaseAll();
            executeAsync([this, command] {
                CommandEventData again;
                again.commandId = command;
                runningDeferred_ = true;
                handleEvent(EventId::command, &again, 0);
                runningDeferred_ = false;
            });
            return true;
        }
    }

    if (ZGL::App::onEvent(id, data)) return true;

    if (id == EventId::keyDown && data != nullptr && instrument != nullptr) {
        const auto* key = static_cast<const KeyEventData*>(data);
        if (!key->firstPress) return false;
        HalvionFormManager* forms = formManager();
        switch (key->keyCode & KeyCode::keyPartMask) {
        case KeyCode::up:
            instrument->loadNeighbourSound(false);
            return true;
        case KeyCode::down:
            instrument->loadNeighbourSound(true);
            return true;
        case KeyCode::f1 + 1: // F2: the browser page, its search field taking the keys
            instrument->setEditorPage(1);
            if (forms != nullptr) {
                forms->updateVisibleForms();
                forms->focusBrowserSearch();
            }
            return false;
        case KeyCode::f1 + 2: // F3: the synthesizer page
            instrument->setEditorPage(0);
            return false;
        case KeyCode::f1 + 3: // F4: the attributes page
            instrument->setEditorPage(2);
            instrument->markForRefresh(refreshLayout, originUserInterface);
            return false;
        case KeyCode::f1 + 4: // F5: the browser page, searching afresh
            instrument->setEditorPage(1);
            instrument->markForRefresh(refreshLayout, originUserInterface);
            if (forms != nullptr) forms->resetBrowserSearch();
            return false;
        default:
            return false;
        }
    }
    if (id == EventId::command && data != nullptr) {
        const int32_t command = static_cast<const CommandEventData*>(data)->commandId;
        if (command == commandAudioSettings) {
            runAudioSettings("Audio/Midi Setup");
            return true;
        }
        HalvionFormManager* forms = formManager();
        return forms != nullptr && forms->onCommand(static_cast<uint32_t>(command)) != 0;
    }
    if (id == EventId::menuOpen && data != nullptr) {
        auto* menu = static_cast<MenuEventData*>(data)->menu;
        if (menu == nullptr || menu->handle() == nullptr || menu->handle() != recentFiles.handle())
            return false;
        RecentFilesMenu::fill(*menu, [this](uint32_t n, std::filesystem::path& path) {
            return instrument != nullptr && instrument->getRecentFile(n, path);
        });
        return true;
    }
    if (id == eventOpenRequest && data != nullptr && instrument != nullptr) {
        instrument->openSoundFile(SND::pathFromUtf8(static_cast<const TextEventData*>(data)->text));
        return false;
    }
    return false;
}

bool HalvionApp::changesWindows(int32_t command) {
    switch (command) {
    case commandNewSound:
    case commandOpenSound:
    case commandSave:
    case commandSaveAs:
    case commandImport:
    case commandOptions:
    case commandAudioSettings:
    case commandExit:
    case commandAbout:
        return true;
    default:
        // A recent file may answer with a message box.
        return command >= RecentFilesMenu::firstFileId &&
               command < RecentFilesMenu::firstFileId + RecentFilesMenu::maxFiles;
    }
}

HalvionFormManager* HalvionApp::formManager() const {
    return mainWindow != nullptr ? dynamic_cast<HalvionFormManager*>(mainWindow->formManager()) : nullptr;
}

void HalvionApp::shutdown(bool initSucceeded) {
    keyboard.releaseAll();
    // The window with its editor and forms holds pictures of the resource manager and reaches the
    // instrument: it goes first.
    delete mainWindow;
    mainWindow = nullptr;
    if (initSucceeded && instrument != nullptr) instrument->saveDefaultProgramList();
    if (analyticsStarted) mixpanel::shutdown();
    resourceManager.close();
    endHost(initSucceeded);
    resourceManager.close();
    UIA::Application::exit(initSucceeded);
    SND::saveBrowserSettings();
}

} // namespace OV::HALVION
