// Tests of the synthesizer's analytics set-up: the data file, the application's properties and providers
// as uploaded to the test's own recording server, the start event per mode and per process, the screens
// from a replaced screen source, and the "Bundle SNPID" property through product administration's facade.
#include "analytics/AnalyticsProductProperty_PA.h"
#include "analytics/ApplicationProperties_URET.h"
#include "analytics/Mixpanel_HALVION.h"
#include "analytics/Names_URET.h"

#include "ClientSessionSupport.h"

#include "abFramework/IInstrument_AB.h"
#include "framework/AppModule_UIA.h"
#include "framework/ApplicationHeadless_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/OpenEditorCount_UIA.h"
#include "framework/Screen_UIA.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"
#include "product-administration/client/UPID_RD3.h"

#include <QGuiApplication>

#include <algorithm>
#include <climits>
#include <fstream>
#include <sys/stat.h>

namespace {

using namespace ov::uret;
using namespace AnalyticsTest;
namespace mixpanel = OV::HALVION::mixpanel;

// Built on the first call and kept until the process ends, since Qt allows one application object
// at a time and the tests of this fixture share it.
QGuiApplication& qtApplication() {
    // The 0 leaves a platform already chosen in the environment alone. The variable has to be set
    // before the constructor below, which loads the platform plug-in.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt keeps a reference to argc and the argv pointers for the life of the application object,
    // so these must be as long-lived as the object itself; plain locals would dangle after the
    // first call.
    static int argc = 1;
    static char name[] = "ov_analytics_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return application;
}

// Gives each test a private local application data folder, two known screens and plug-in type 1.
// These are settings of the whole process, so TearDown has to undo whatever SetUp adds, or later
// tests would see it.
class ApplicationSetup : public ClientSessionTest {
protected:
    void SetUp() override {
        ClientSessionTest::SetUp();
        qtApplication();
        setenv("OV_FOLDER_LOCAL_APPDATA", (folder.path() / "local").c_str(), 1);
        // Makes the folder only, not the data file, so that a test can see the file being created
        // by init.
        std::filesystem::create_directories(folder.path() / "local" / "Orvalis" / "Halvion");
        // The first rectangle of each record gives the uploaded size, as left, top, right and
        // bottom: the second screen is 4480 - 2560 = 1920 wide and 1080 high. The second rectangle
        // differs on purpose (1400 and 1040), so a mix-up of the two would show.
        OV::UIA::setScreenSource([] {
            return std::vector<OV::UIA::ScreenRecord>{{{0, 0, 2560, 1440}, {0, 0, 2560, 1400}},
                                                      {{2560, 0, 4480, 1080}, {2560, 0, 4480, 1040}}};
        });
        // Comes after the source is replaced, so that the screens listed are the two above and not
        // those of the machine running the test.
        OV::UIA::enumerateScreens();
        // plugInType() hands out a reference to shared state; the old value is kept here for
        // TearDown to put back.
        savedPlugInType = OV::UIA::AppModule::plugInType();
        OV::UIA::AppModule::plugInType() = 1;
    }
    void TearDown() override {
        // Shutdown comes first, while the folder variable and the screen source still stand. It
        // also runs after tests that have already shut down or never called init, so it has to
        // tolerate both.
        mixpanel::shutdown();
        OV::UIA::AppModule::plugInType() = savedPlugInType;
        OV::UIA::setScreenSource({});
        OV::UIA::forgetScreens();
        unsetenv("OV_FOLDER_LOCAL_APPDATA");
        ClientSessionTest::TearDown();
    }
    // Asks the code under test for the path instead of building it, so the tests follow the file
    // really used; the first test pins that path to the expected one.
    std::filesystem::path dataFile() const { return std::filesystem::path(mixpanel::userDataPath()); }

    // Every posted event of that name.
    std::vector<web::json::value> posted(const std::string& name) const {
        // Reads the server's batches afresh on each call, which lets a test poll it through
        // eventually. Batches that are not arrays are skipped, and the events are returned as
        // copies that stay valid while more arrive.
        std::vector<web::json::value> events;
        for (const auto& batch : batches())
            if (batch.is_array())
                for (const auto& event : batch.as_array())
                    if (event.at("event").as_string() == name) events.push_back(event);
        return events;
    }

    uint32_t savedPlugInType = 0;
};

TEST_F(ApplicationSetup, TheFirstStartCreatesAnEmptyDataFileAndLaterOnesLeaveIt) {
    EXPECT_EQ(dataFile(), folder.path() / "local" / "Orvalis" / "Halvion" / "UserData.json");
    OV::UIA::Application application;
    mixpanel::init(&application, mixpanel::StartupNormal);
    ASSERT_TRUE(std::filesystem::exists(dataFile()));
    EXPECT_EQ(std::filesystem::file_size(dataFile()), 0u);
    mixpanel::shutdown();
    // Written between the two sessions: content put there by hand shows whether the second init
    // truncates or recreates a file that exists.
    std::ofstream(dataFile(), std::ios::trunc) << "[]";
    mixpanel::init(&application, mixpanel::StartupNormal);
    std::ifstream in(dataFile());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[]");
}

// The data file and the settings store that holds the identifiers are the user's alone, under the usual
// umask and also when an older version left them readable by others.
TEST_F(ApplicationSetup, TheDataFileAndTheIdentifiersAreTheUsersAlone) {
    // Under mask 022 a file created with the usual 0666 would end up as 0644, so a result of 0600
    // proves that the code narrows the rights itself. The mask belongs to the process and is
    // restored at the end; the checks in between are EXPECTs, which do not return early past that
    // line.
    const mode_t previousMask = ::umask(022);
    // Keeps the permission bits with setuid, setgid and sticky, and drops the file type. A file
    // that cannot be examined gives -1, which never equals 0600, so a missing file fails the
    // check.
    const auto mode = [](const std::filesystem::path& file) {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    // The new case runs first: its session writes the settings file whose rights the second pass
    // then opens up.
    for (const bool existedOpen : {false, true}) {
        SCOPED_TRACE(existedOpen ? "left open by an older version" : "new");
        std::filesystem::remove(dataFile());
        if (existedOpen) {
            std::ofstream(dataFile()) << "[]";
            ::chmod(dataFile().c_str(), 0644);
            ::chmod(hives.userFile().c_str(), 0644);
        }
        OV::UIA::Application application;
        mixpanel::init(&application, mixpanel::StartupNormal);
        EXPECT_EQ(mode(dataFile()), 0600);
        // No server is started in this test, so this persistent event stays queued and shutdown
        // has something to write. That makes the next check cover a rewritten file, not just the
        // one init made.
        Client::track(Event("kept", true));
        mixpanel::shutdown();
        EXPECT_EQ(mode(dataFile()), 0600) << "after the save";
        // The machine id is stored in the user's settings store.
        EXPECT_TRUE(RegistryTestTools::TestHives::has(OV::PLATFORM::RegistryHive::User,
                                                      "Software\\Orvalis\\Shared", "uret-machine-id"));
        if (existedOpen) {
            // A fresh look at the hive, as the next start takes it.
            setenv("OV_REGISTRY_USER", (folder.path() / "elsewhere.db").c_str(), 1);
            // The returned store is not used. Going to another path and back makes the second call
            // meet a changed path, rather than the one it was last asked for.
            OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::User);
            setenv("OV_REGISTRY_USER", hives.userFile().c_str(), 1);
            OV::PLATFORM::RegistryStore::forHive(OV::PLATFORM::RegistryHive::User);
        }
        EXPECT_EQ(mode(hives.userFile()), 0600);
    }
    ::umask(previousMask);
}

TEST_F(ApplicationSetup, EventsCarryTheApplicationsPropertiesAndProviders) {
    startServers();
    OV::UIA::Application application;
    // Rates and block sizes are reported twice and before init: the later value must win, and it
    // must not be lost because the session starts afterwards.
    mixpanel::setSampleRate(44100);
    mixpanel::setSampleRate(48000);
    mixpanel::setBufferSize(512);
    mixpanel::setBufferSize(256);
    // The counter is shared by the process, so the test works from its present value: two opened
    // and one closed leave editorsBefore + 1.
    const uint64_t editorsBefore = OV::UIA::openEditorCount.load();
    OV::UIA::editorOpened();
    OV::UIA::editorOpened();
    OV::UIA::editorClosed();
    mixpanel::init(&application, mixpanel::StartupNormal);
    // The start event goes out once per process (maybe in an earlier test), so a probe carries them here.
    Client::track(Event("Probe", false), nullptr);
    // The upload happens on the worker's thread, so the test polls. ASSERT is needed because
    // probe[0] below would otherwise index an empty vector.
    ASSERT_TRUE(eventually([&] { return !posted("Probe").empty(); }));
    const auto probe = posted("Probe");
    const auto& p = probe[0].at("properties");
    EXPECT_EQ(p.at("Host name").as_string(), "Standalone");
    EXPECT_FALSE(p.has_field("Host version"));
    EXPECT_EQ(p.at("PlugIn Type").as_string(), "Standalone");
    EXPECT_EQ(p.at("Screen count").as_number().to_uint64(), 2u);
    EXPECT_EQ(p.at("Screen resolutions (x, y)").serialize(), "[[2560,1440],[1920,1080]]");
    EXPECT_EQ(p.at("Sample rate").as_number().to_uint64(), 48000u);
    EXPECT_EQ(p.at("Buffer size").as_number().to_uint64(), 256u);
    EXPECT_EQ(p.at("Editors open count").as_number().to_uint64(), editorsBefore + 1);
    EXPECT_EQ(p.at("Instance count").as_number().to_int64(), OV::AB::IInstrument::liveInstrumentCount());
    EXPECT_FALSE(p.has_field("Bundle SNPID")); // product administration is not initialised
    EXPECT_EQ(p.at("App version minor").as_number().to_int64(), 7);
    EXPECT_EQ(p.at("App flavour").as_string(), "Productive");
    // Closes the editor still open from above, which brings the shared counter back to
    // editorsBefore.
    OV::UIA::editorClosed();
}

TEST_F(ApplicationSetup, OnlyANormalStartSendsTheStartEventAndOnlyOncePerProcess) {
    startServers();
    OV::UIA::Application application;
    mixpanel::init(&application, static_cast<mixpanel::StartupMode>(1));
    Client::track(Event("Probe", false), nullptr);
    ASSERT_TRUE(eventually([&] { return !posted("Probe").empty(); }));
    // Checked only once the probe has arrived: init ran before the probe was tracked, so a start
    // event from it would have been queued earlier.
    EXPECT_TRUE(posted(kEventApplicationStart).empty());
    EXPECT_FALSE(posted("Probe")[0].at("properties").has_field("Host name"));
    EXPECT_EQ(posted("Probe")[0].at("properties").at("App flavour").as_string(),
              "Productive"); // client mode 0
    mixpanel::shutdown();

    // Whether or not an earlier test of this process sent it, after one normal start no other follows. (A
    // start event still queued at a shutdown is saved and sent by the next session; it keeps its own session
    // id.)
    mixpanel::init(&application, mixpanel::StartupNormal);
    mixpanel::shutdown();
    mixpanel::init(&application, mixpanel::StartupNormal);
    Client::track(Event("Second probe", false), nullptr);
    ASSERT_TRUE(eventually([&] { return !posted("Second probe").empty(); }));
    // Copied, because posted returns a temporary vector that is gone after this statement.
    const auto session = posted("Second probe")[0].at("properties").at(kPropSessionId);
    mixpanel::shutdown();
    // Start events of other sessions are allowed, and so is finding none at all; only one carrying
    // the last session's id would mean a second start event in this process.
    for (const auto& start : posted(kEventApplicationStart))
        EXPECT_NE(start.at("properties").at(kPropSessionId), session) << start.serialize();
}

TEST_F(ApplicationSetup, ScreenPropertiesDependOnTheKindOfApplication) {
    // Not the windowed framework application: nothing.
    class OtherApplication : public OV::UIA::IApplication {
    public:
        // The overrides are bare stubs: what matters is that the object is an IApplication of
        // neither framework kind.
        void setAppModule(OV::UIA::AppModule*) override {}
        int run() override { return 0; }
        bool init() override { return true; }
        void exit(bool) override {}
        void quit() override {}
        void executeAsync(std::function<void()>) override {}
        void setTimerResolution(int) override {}
        int timerResolution() override { return 0; }
        OV::UIA::TimerHandle executeAfter(int64_t, std::function<void()>) override { return {}; }
        void cancel(OV::UIA::TimerHandle) override {}
    } other;
    EXPECT_TRUE(makeApplicationProperties(&other).empty());
    EXPECT_TRUE(makeApplicationProperties(nullptr).empty());
    // An application without windows: only its plug-in type.
    OV::UIA::ApplicationHeadless headless;
    const PropertyMap plain = makeApplicationProperties(&headless);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(boost::get<std::string>(plain.at(kPropPlugInType)), "Standalone");

    // A screen whose right or bottom edge lies before its left or top counts 0 on that side.
    OV::UIA::setScreenSource([] {
        // The first screen has right 40 before left 100, so 0 wide, and 850 - 50 = 800 high. The
        // second spans INT32_MIN to INT32_MAX, a width of 4294967295 that overflows 32-bit signed
        // subtraction, and its bottom -5 gives height 0.
        return std::vector<OV::UIA::ScreenRecord>{{{100, 50, 40, 850}, {100, 50, 40, 850}},
                                                  {{INT32_MIN, 0, INT32_MAX, -5}, {0, 0, 1, 1}}};
    });
    // SetUp has already listed the screens, so they must be forgotten before the replaced source
    // can show in the properties.
    OV::UIA::forgetScreens();
    const PropertyMap map = makeScreenProperties();
    EXPECT_EQ(boost::get<uint64_t>(map.at(kPropScreenCount)), 2u);
    const auto& resolutions = boost::get<PropertyList>(map.at(kPropScreenResolutions));
    ASSERT_EQ(resolutions.size(), 2u);
    std::vector<std::pair<uint64_t, uint64_t>> sides;
    for (const PropertyValue& entry : resolutions) {
        const auto& pair = boost::get<PropertyList>(entry);
        sides.emplace_back(boost::get<uint64_t>(pair.at(0)), boost::get<uint64_t>(pair.at(1)));
    }
    // Sorting by width, then height, keeps the comparison independent of the order in which the
    // screens are listed.
    std::sort(sides.begin(), sides.end());
    const std::vector<std::pair<uint64_t, uint64_t>> expected = {{0, 800}, {uint64_t{UINT32_MAX}, 0}};
    EXPECT_EQ(sides, expected);
    struct KindCase {
        uint32_t kind;
        const char* name;
    };
    for (const KindCase& c : {KindCase{1, "Standalone"}, {3, "VST3"}, {4, "undefined"}}) {
        OV::UIA::AppModule::plugInType() = c.kind;
        EXPECT_EQ(boost::get<std::string>(makeScreenProperties().at(kPropPlugInType)), c.name);
    }
}

TEST(AnalyticsProductProperty, AnswersTheEmptyMapWithoutAnInitialisedAdministration) {
    EXPECT_TRUE(OV::PA::formatProductIdsForAnalytics(OV::PA::SNPID(std::string("140"))).empty());
    EXPECT_TRUE(OV::PA::formatProductIdsForAnalytics(OV::PA::SNPID()).empty());
    // A found product whose bundle parent cannot be had counts as bundle 0.
    const ov::uret::PropertyMap map = OV::PA::DETAIL::bundleSnpidProperty(OV::PA::ProductHandle());
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(boost::get<std::string>(map.at(kPropBundleSnpid)), "000");
}

// A communicator that answers from a table of installed products (number -> identifier) and bundle parents
// (identifier -> parent number) without an engine behind it.
class InstalledProductsCommunicator : public OV::PA::StaticCommunicator {
public:
    struct Entry {
        OV::PA::SNPID number;
        OV::PA::UPID id;
        OV::PA::SNPID parent; // 0: in no bundle
    };
    explicit InstalledProductsCommunicator(std::vector<Entry> installed) : installed(std::move(installed)) {}

    OV::PA::eError connect() override { return OV::PA::ErrorNone; }
    OV::PA::eError disconnect() override { return OV::PA::ErrorNone; }
    OV::PA::eError initEngine() override { return OV::PA::ErrorNone; }
    OV::PA::eError checkEngineVersion(const OV::GP::Version&) override { return OV::PA::ErrorNone; }
    // The handle made here carries this communicator and the identifier, so later questions about
    // the product come back to the two lookups below. A miss also resets the caller's handle,
    // leaving no earlier product in it.
    OV::PA::eError getInstalledOrDetectedProduct(OV::PA::SNPID number, OV::PA::ProductHandle& product,
                                                 bool) override {
        for (const Entry& entry : installed)
            if (entry.number == number) {
                product = OV::PA::ProductHandle(this, entry.id);
                return OV::PA::ErrorNone;
            }
        product = OV::PA::ProductHandle();
        return OV::PA::ErrorProductNotFound;
    }
    OV::PA::eError productGetSNPID(const OV::PA::UPID& id, OV::PA::SNPID& number) override {
        for (const Entry& entry : installed)
            if (entry.id == id) {
                number = entry.number;
                return OV::PA::ErrorNone;
            }
        return OV::PA::ErrorProductNotFound;
    }
    // An unknown identifier and a product in no bundle give the same error and leave parent
    // untouched. A parent number is returned even if no entry has it, which the last case of the
    // table relies on.
    OV::PA::eError productGetBundleParentID(const OV::PA::UPID& id, OV::PA::SNPID& parent) override {
        for (const Entry& entry : installed)
            if (entry.id == id && entry.parent != OV::PA::SNPID()) {
                parent = entry.parent;
                return OV::PA::ErrorNone;
            }
        return OV::PA::ErrorNotApplicable;
    }

private:
    std::vector<Entry> installed;
};

TEST(AnalyticsProductProperty, NamesTheInstalledBundleParentThroughTheFacade) {
    using OV::PA::SNPID;
    const auto id = [](const char* text) { return OV::RD3::toUPID(text); };
    struct Case {
        std::vector<InstalledProductsCommunicator::Entry> installed;
        const char* expected; // nullptr: the empty map
    };
    // The table separates two outcomes: no map entry when the product itself is not installed, and
    // "000" when it is installed but has no usable bundle. In the third case 140 names parent 0a5,
    // which is installed, so the text is "0a5", in hexadecimal and padded to three digits.
    const Case cases[] = {
        {{}, nullptr}, // the product is not installed
        {{{SNPID(0x140u), id("a0000000-0000-4000-8000-000000000140"), SNPID()}}, "000"},
        {{{SNPID(0x140u), id("a0000000-0000-4000-8000-000000000140"), SNPID(0x0a5u)},
          {SNPID(0x0a5u), id("a0000000-0000-4000-8000-0000000000a5"), SNPID()}},
         "0a5"},
        // A parent number that no installed product has counts as no bundle.
        {{{SNPID(0x140u), id("a0000000-0000-4000-8000-000000000140"), SNPID(0x0a6u)}}, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "empty");
        ASSERT_EQ(OV::PA::productAdminInit(new InstalledProductsCommunicator(c.installed), nullptr),
                  OV::PA::ErrorNone);
        // The text "140" is read as hexadecimal and so matches the entries numbered 0x140.
        const ov::uret::PropertyMap map = OV::PA::formatProductIdsForAnalytics(SNPID(std::string("140")));
        if (!c.expected) {
            EXPECT_TRUE(map.empty());
        } else {
            ASSERT_EQ(map.size(), 1u);
            EXPECT_EQ(boost::get<std::string>(map.at(kPropBundleSnpid)), c.expected);
        }
        EXPECT_TRUE(OV::PA::formatProductIdsForAnalytics(SNPID()).empty()) << "number 0";
        // Ends the administration so that the next case can start one with its own table, and so
        // that tests expecting an uninitialised administration find none.
        ASSERT_EQ(OV::PA::productAdminShutdown(), OV::PA::ErrorNone);
    }
}

TEST(OpenEditorCount, NeverFallsBelowZero) {
    const uint64_t before = OV::UIA::openEditorCount.load();
    OV::UIA::editorOpened();
    EXPECT_EQ(OV::UIA::openEditorCount.load(), before + 1);
    // Runs before + 3 times against before + 1 open editors, two more than needed: from 0, one is
    // opened and three are closed. An unsigned counter without a floor would wrap to a huge
    // number.
    for (uint64_t i = 0; i <= before + 2; ++i)
        OV::UIA::editorClosed();
    EXPECT_EQ(OV::UIA::openEditorCount.load(), 0u);
}

} // namespace
