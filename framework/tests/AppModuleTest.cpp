// The application module: singleton, start-up and release order, host names, version, resources, the
// GUI message box, and its platform services (shell open, installer, registry text, shared libraries).
#include "framework/AppModule_UIA.h"

#include "framework/Application_UIA.h"
#include "gp/EmbeddedResource_GP.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/RegistryKey_GP.h"
#include "gp/Registry_GP.h"
#include "gp/ResourceStream_GP.h"
#include "testing/TempFolder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

using namespace OV::UIA;

// Records the calls the module makes on its application.
struct RecordingApplication : IApplication {
    // Not owned. The destructor below still writes here, so the vector has to outlive the
    // application.
    std::vector<std::string>* log;
    bool initAnswer;
    RecordingApplication(std::vector<std::string>* l, bool answer) : log(l), initAnswer(answer) {}
    // Tells deletion apart from detaching: the expected logs need "detach" first and then
    // "deleted".
    ~RecordingApplication() override { log->push_back("deleted"); }
    // A module pointer means attached and null means released, so this one override records both
    // ends of the bond.
    void setAppModule(AppModule* m) override { log->push_back(m != nullptr ? "attach" : "detach"); }
    int run() override { return 0; }
    // The answer is fixed at construction, which lets a test make attaching fail.
    bool init() override {
        log->push_back("init");
        return initAnswer;
    }
    void exit(bool ok) override { log->push_back(ok ? "exit(true)" : "exit(false)"); }
    void quit() override {}
    void executeAsync(std::function<void()>) override {}
    void setTimerResolution(int) override {}
    int timerResolution() override { return 40; }
    TimerHandle executeAfter(int64_t, std::function<void()>) override { return {}; }
    void cancel(TimerHandle) override {}
};

// A module that builds its application inside init, so startup alone sets off the chain: module
// init, attach, application init. The application is created with new because releaseApplication
// deletes it, as the "deleted" entry in the logs shows.
struct Module : AppModule {
    std::vector<std::string> log;
    // Read when init runs, so a test has to change it before startup.
    bool attachAnswer = true;
    // The application writes into log: release it while log still exists.
    ~Module() override { releaseApplication(); }
    bool init() override {
        log.push_back("module init");
        // Attaches and initialises the application within this call, which is why "attach" and
        // "init" directly follow "module init" in the log.
        setApplication(new RecordingApplication(&log, attachAnswer));
        return attachAnswer;
    }
    void exit(bool ok) override {
        // Logged before the release, so "module exit" comes ahead of the "detach" and "deleted"
        // that the release causes.
        log.push_back(ok ? "module exit(true)" : "module exit(false)");
        releaseApplication();
    }
};

// Without a module there is no instance and startup answers false. Of two live modules the first
// one constructed stays the instance.
TEST(AppModule, FirstModuleStaysTheSingleton) {
    EXPECT_EQ(AppModule::instance(), nullptr);
    EXPECT_FALSE(AppModule::startup());
    {
        Module first;
        // Destroyed before first, as locals go in reverse order. The instance is null again once
        // both are gone.
        Module second;
        EXPECT_EQ(AppModule::instance(), &first);
    }
    EXPECT_EQ(AppModule::instance(), nullptr);
}

// The expected log is the contract for a good run: the application is initialised while attached,
// and on the way out it hears exit(true) before it is detached and deleted. The true comes from
// the successful init.
TEST(AppModule, StartupRunsInitAndExitInstanceReleasesInOrder) {
    // LC_ALL takes precedence over LC_MESSAGES under POSIX rules, so it has to be absent for de_DE
    // to decide the language and give "DEU".
    unsetenv("LC_ALL");
    setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
    Module module;
    EXPECT_TRUE(AppModule::startup());
    EXPECT_STREQ(currentLanguageCode(), "DEU");
    EXPECT_TRUE(module.initResult());
    AppModule::exitInstance();
    EXPECT_EQ(module.log, (std::vector<std::string>{"module init", "attach", "init", "module exit(true)",
                                                    "exit(true)", "detach", "deleted"}));
    unsetenv("LC_MESSAGES");
    // Startup installs a process-wide message box hook. Clearing it keeps it from carrying over
    // into the next test.
    OV::GP::setMessageBoxHook(nullptr);
}

// When the application's init fails, its exit(false) follows straight after init in the log and is
// not repeated by the later release. Compare the good run, where exit comes after "module exit".
TEST(AppModule, FailedApplicationInitExitsOnceAndStaysAttachedUntilReleased) {
    Module module;
    module.attachAnswer = false;
    EXPECT_FALSE(AppModule::startup());
    EXPECT_NE(module.application(), nullptr);
    AppModule::exitInstance();
    EXPECT_EQ(module.log, (std::vector<std::string>{"module init", "attach", "init", "exit(false)",
                                                    "module exit(false)", "detach", "deleted"}));
    OV::GP::setMessageBoxHook(nullptr);
}

// Here the application is attached by hand and startup is never called, so the module's destructor
// has to do the releasing.
TEST(AppModule, SecondApplicationIsRefusedAndDestructorReleasesTheFirst) {
    // Declared outside the block, so it survives the module and can show what the destructors
    // wrote.
    std::vector<std::string> log;
    {
        Module module;
        EXPECT_TRUE(module.setApplication(new RecordingApplication(&log, true)));
        // On the stack because a refused application is not taken over by the module. It goes
        // before the module at the end of the block, so the first "deleted" in the final log is
        // this one and the last is the attached application.
        RecordingApplication second(&log, true);
        EXPECT_FALSE(module.setApplication(&second));
        // Still two entries: the refusal neither attached nor initialised the second application.
        EXPECT_EQ(log, (std::vector<std::string>{"attach", "init"}));
    }
    // initResult is false until startup ran.
    EXPECT_EQ(log,
              (std::vector<std::string>{"attach", "init", "deleted", "exit(false)", "detach", "deleted"}));
}

TEST(AppModule, LanguageFollowsLangWhenTheLocaleTextIsEmpty) {
    struct Settings : Module {
        bool readsLocaleSetting() override { return true; }
        // Gives "ITA" just for true, so that code can appear only if the answer of
        // readsLocaleSetting reached this call.
        std::string locale(bool fromSettings) override { return fromSettings ? "ITA" : ""; }
    };
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "fr_FR.UTF-8", 1);
    {
        Module plain;
        AppModule::startup();
        // No locale text and neither LC variable is set, so LANG decides: fr_FR becomes "FRA". The
        // next block keeps the same LANG, yet the settings text wins.
        EXPECT_STREQ(currentLanguageCode(), "FRA");
    }
    {
        Settings fromSettings;
        AppModule::startup();
        EXPECT_STREQ(currentLanguageCode(), "ITA");
    }
    setenv("LANG", "C", 1);
    OV::GP::setMessageBoxHook(nullptr);
}

TEST(AppModule, HostKindNames) {
    // Besides the named kinds, the table tries the gaps between them (4, 6, 7), both neighbours of
    // the range (0, 9) and the largest 32-bit value, which must give "undefined" too.
    const std::vector<std::pair<uint32_t, const char*>> cases{
        {1, "Standalone"},        {2, "VST"},       {3, "VST3"},      {5, "AU"},        {8, "AAX"},
        {0, "undefined"},         {4, "undefined"}, {6, "undefined"}, {7, "undefined"}, {9, "undefined"},
        {0xFFFFFFFF, "undefined"}};
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(getPlugInTypeName(kind), name) << kind;
    EXPECT_EQ(AppModule::plugInType(), 0u);
    // plugInType returns a reference to state shared by the process, so it is assigned directly
    // and put back to 0 afterwards, the value expected at the start of this test.
    AppModule::plugInType() = 1;
    EXPECT_EQ(getPlugInTypeName(AppModule::plugInType()), "Standalone");
    AppModule::plugInType() = 0;
}

TEST(AppModule, ProductVersionIsTheBuildsVersionOrTheFallback) {
    std::string text = "Version ";
    EXPECT_TRUE(AppModule::productVersion(text));
    EXPECT_EQ(text, "Version 0.1.0");
    std::string empty = "v";
    EXPECT_FALSE(DETAIL::appendVersion(empty, ""));
    EXPECT_EQ(empty, "v?.??.???");
}

TEST(AppModule, OpenResourceStreamReadsTheEmbeddedBlockWithItsByteOrder) {
    // Static, so the bytes live as long as the registration, which is made once for the process.
    static const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04};
    // Registered once per process (the test may repeat).
    static const bool registered = [] {
        OV::GP::registerResource(OV::GP::internName("APPMODULETEST"),
                                 OV::GP::internName("appmodule-test-block"), 0x4711, {bytes, sizeof bytes});
        return true;
    }();
    ASSERT_TRUE(registered);
    // The block was registered as 0x4711 and is found by 0x10004711 as well, so that extra high
    // bit does not take part in the lookup.
    auto little = AppModule::openResourceStream(0x10004711, "APPMODULETEST", 1);
    ASSERT_NE(little, nullptr);
    EXPECT_EQ(little->getByteOrder(), 1);
    EXPECT_EQ(little->readUInt32(), 0x04030201u);
    // Order 1 reads 01 02 03 04 as 0x04030201, order 0 reads the same bytes as 0x01020304. An
    // unregistered id such as 0x4712 gives null.
    auto swapped = AppModule::openResourceStream(0x4711, "APPMODULETEST", 0);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->readUInt32(), 0x01020304u);
    EXPECT_EQ(AppModule::openResourceStream(0x4712, "APPMODULETEST", 1), nullptr);
}

// Presses the button of that text on the message box once it is shown.
void pressWhenShown(const QString& buttonText) {
    // Call this before showing the box: showing blocks in a modal loop, and the timer then fires
    // inside that loop. It is on the heap because this function returns before the first tick.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, buttonText] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A box that is not visible yet is passed over and looked for again at the next tick,
            // 10 ms later.
            if (box == nullptr || !box->isVisible()) continue;
            for (QAbstractButton* b : box->buttons()) {
                // Button texts may hold a mnemonic mark, so "&No" has to match "No". The text is a
                // copy, so the button keeps its mark.
                if (b->text().remove(QLatin1Char('&')) == buttonText) {
                    // The timer is inside its own timeout signal here, so deletion is deferred.
                    // Stopping it before the click prevents a second press from a nested loop.
                    poll->deleteLater();
                    poll->stop();
                    QTest::mouseClick(b, Qt::LeftButton);
                    // Leaves both loops, because the click may have closed the box whose buttons
                    // are being walked.
                    return;
                }
            }
        }
    });
    poll->start(10);
}

// In the three calls the answer passed in differs from the one expected, for example Yes against
// No, so the result can come only from the pressed button.
TEST(AppModule, StartupInstallsTheQtMessageBox) {
    Module module;
    ASSERT_TRUE(AppModule::startup());
    pressWhenShown("No");
    EXPECT_EQ(OV::GP::showMessageBox("Replace the sound?", 3, OV::GP::kAnswerYes, 3, "Halvion"),
              OV::GP::kAnswerNo);
    pressWhenShown("Retry");
    EXPECT_EQ(OV::GP::showMessageBox("Device lost", 4, OV::GP::kAnswerCancel, 1, nullptr),
              OV::GP::kAnswerRetry);
    // From another thread the box still runs on the GUI thread.
    pressWhenShown("OK");
    // Minus one stands for "no answer yet" and keeps the loop below going.
    int32_t answer = -1;
    std::thread worker(
        [&] { answer = OV::GP::showMessageBox("From a worker", 1, OV::GP::kAnswerCancel, 4, nullptr); });
    // The GUI thread has to keep handling events here. Joining the worker straight away would
    // block the thread that must show the box.
    while (answer == -1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer, OV::GP::kAnswerOk);
    OV::GP::setMessageBoxHook(nullptr);
    AppModule::exitInstance();
}

// Receives the URLs that the desktop services hand to a test handler.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    // Has to be a slot, since setUrlHandler finds it by its name "open" through the meta-object.
    void open(const QUrl& url) { urls.push_back(url); }
};

// Handlers are also set for the schemes that must be refused, so an address wrongly let through
// would be counted in urls instead of starting a program.
TEST(ShellOpen, OnlyWebPagesAndFilesReachAHandler) {
    const std::vector<QString> schemes{"http", "https", "file", "javascript", "mailto", "ftp"};
    UrlCatcher catcher;
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    EXPECT_TRUE(shellOpen("http://www.example.com/halvion?help=1"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(shellOpen("HTTPS://example.com/"));
    EXPECT_TRUE(shellOpen("/tmp/manual.pdf"));
    EXPECT_FALSE(shellOpen("javascript:alert(1)"));
    EXPECT_FALSE(shellOpen("mailto:someone@example.com"));
    EXPECT_FALSE(shellOpen("ftp://example.com/x"));
    // A relative file name is refused, while the absolute path above is turned into a file URL.
    EXPECT_FALSE(shellOpen("manual.pdf"));
    EXPECT_FALSE(shellOpen(""));
    EXPECT_FALSE(shellOpen(nullptr));
    ASSERT_EQ(catcher.urls.size(), 3u);
    EXPECT_EQ(catcher.urls[0], QUrl("http://www.example.com/halvion?help=1"));
    EXPECT_EQ(catcher.urls[2], QUrl::fromLocalFile("/tmp/manual.pdf"));
    // A file that is not executable opens like a document; with parameters it is refused.
    EXPECT_TRUE(shellOpenWithParameters("/tmp/manual.pdf", nullptr));
    EXPECT_FALSE(shellOpenWithParameters("/tmp/manual.pdf", "-x"));
    EXPECT_FALSE(shellOpenWithParameters("", nullptr));
    EXPECT_EQ(catcher.urls.size(), 4u);
    // URL handlers belong to the whole process, so they are withdrawn before the catcher goes.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

// Takes the registered path through three states: no value at all, a value naming a file that does
// not exist, and a runnable script.
TEST(OpenInstallerApp, StartsTheRegisteredExecutableWithArgumentsAndRefusesMissingFiles) {
    OV::TESTING::TempFolder folder("ov-uia-installer");
    const std::string user = (folder / "user.db").string();
    const std::string machine = (folder / "machine.db").string();
    // These variables point the registry at files in the temporary folder and have to be set
    // before the first registry access below.
    setenv("OV_REGISTRY_USER", user.c_str(), 1);
    setenv("OV_REGISTRY_MACHINE", machine.c_str(), 1);

    EXPECT_FALSE(openInstallerApp(nullptr)); // no value

    const std::string script = (folder / "installer.sh").string();
    const std::string output = (folder / "arguments.txt").string();
    {
        std::ofstream s(script);
        // The script prints one argument per line into a ".part" file and renames it at the end,
        // so once the output exists it is complete.
        s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << output << ".part'\nmv '"
          << output << ".part' '" << output << "'\n";
    }
    ::chmod(script.c_str(), 0755);
    {
        OV::GP::RegistryKey key;
        ASSERT_TRUE(key.open("Software\\Orvalis\\Portalis", 0x0F));
        ASSERT_TRUE(key.writeStringByName("ExecutablePath", (folder / "missing-installer").string()));
    }
    EXPECT_FALSE(openInstallerApp(nullptr));
    {
        OV::GP::RegistryKey key;
        ASSERT_TRUE(key.open("Software\\Orvalis\\Portalis", 0x0F));
        ASSERT_TRUE(key.writeStringByName("ExecutablePath", script));
    }
    EXPECT_EQ(readRegistryString(RegistryRoot::currentUser, "Software\\Orvalis\\Portalis", "ExecutablePath"),
              script);
    // A parameter text is split into arguments; nothing in it reaches a shell.
    ASSERT_TRUE(openInstallerApp("--product \"Halvion 2\" ;touch$IFS/tmp/x"));
    // The installer is a separate process that may still be running when the call returns, so this
    // waits up to 500 times 10 ms, five seconds.
    for (int i = 0; i < 500 && !std::filesystem::exists(output); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The quotes keep "Halvion 2" together and are dropped. The last argument arrives letter for
    // letter, where a shell would have ended the command at the semicolon and expanded $IFS.
    EXPECT_EQ(lines, (std::vector<std::string>{"--product", "Halvion 2", ";touch$IFS/tmp/x"}));
    unsetenv("OV_REGISTRY_USER");
    unsetenv("OV_REGISTRY_MACHINE");
}

// Private user and machine settings files for one test.
struct PrivateRegistry {
    OV::TESTING::TempFolder folder{"ov-uia-registry"};
    PrivateRegistry() {
        // setenv copies the text, so the temporary path may vanish after the statement.
        setenv("OV_REGISTRY_USER", (folder / "user.db").c_str(), 1);
        setenv("OV_REGISTRY_MACHINE", (folder / "machine.db").c_str(), 1);
    }
    // This body runs before the folder member is destroyed, so the variables never name a folder
    // that is already gone.
    ~PrivateRegistry() {
        unsetenv("OV_REGISTRY_USER");
        unsetenv("OV_REGISTRY_MACHINE");
    }
};

// The value is written to the 32-bit view and read without naming a view. The fallback stays
// within the machine root: the user root, an unknown name and a null path give an empty text.
TEST(ReadRegistryString, FallsBackToThe32BitViewOfTheMachine) {
    PrivateRegistry hives;
    {
        OV::GP::RegistryKey key;
        ASSERT_TRUE(key.open("SOFTWARE\\Orvalis\\Portalis", 0x57)); // machine, 32-bit view, created
        ASSERT_TRUE(key.writeStringByName("ExecutablePath", "/opt/orvalis/portalis"));
    }
    EXPECT_EQ(readRegistryString(RegistryRoot::localMachine, "SOFTWARE\\Orvalis\\Portalis", "ExecutablePath"),
              "/opt/orvalis/portalis");
    EXPECT_EQ(readRegistryString(RegistryRoot::currentUser, "SOFTWARE\\Orvalis\\Portalis", "ExecutablePath"),
              "");
    EXPECT_EQ(readRegistryString(RegistryRoot::localMachine, "SOFTWARE\\Orvalis\\Portalis", "Other"), "");
    EXPECT_EQ(readRegistryString(RegistryRoot::localMachine, nullptr, "ExecutablePath"), "");
}

TEST(AppModuleLocale, ReadFromTheSettingsOnlyWhenAsked) {
    // Declared first so that Registry::init sees the private files and they outlast terminate.
    PrivateRegistry hives;
    ASSERT_TRUE(OV::GP::Registry::init("HalvionLocaleTest"));
    ASSERT_TRUE(OV::GP::Registry::writeString("Locale", "JPN", 0));
    Module module;
    EXPECT_EQ(module.locale(true), "JPN");
    // Empty although the value "JPN" is stored: with false the settings are not consulted.
    EXPECT_EQ(module.locale(false), "");
    OV::GP::Registry::terminate();
}

TEST(LoadLibrary, FindsJackClientOpen) {
    ModuleHandle jack = loadLibrary("libjack.so.0");
    ASSERT_NE(jack, nullptr);
    EXPECT_NE(getProcAddress(jack, "jack_client_open"), nullptr);
    // JACK stays loaded (its static objects are freed at exit, not at unloading); zlib goes again.
    ModuleHandle zlib = loadLibrary("libz.so.1");
    ASSERT_NE(zlib, nullptr);
    EXPECT_NE(getProcAddress(zlib, "zlibVersion"), nullptr);
    freeLibrary(zlib);
    // A library that cannot be found is reported by a null handle.
    EXPECT_EQ(loadLibrary("libno-such-library-halvion.so"), nullptr);
}

} // namespace

#include "AppModuleTest.moc"
