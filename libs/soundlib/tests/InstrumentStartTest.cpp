// The instrument's start and end: the database's messages, the content start right away or after product
// administration's scan of the installed products (driven by a scripted facade and the UI tick), the
// events the instrument answers, the smoothed host load and what exit leaves.
#include "InstrumentFixture.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "product-administration/client/StaticCommunicator_PA.h"

namespace OV::SND::TESTS {
namespace {

namespace fs = std::filesystem;
using OV::PA::eError;

// Compared as a whole string with what the message-box hook recorded, so the line breaks count,
// the last one included. It is needed both by the fresh-database test and by code 3 of the message
// table.
const std::string kBuiltMessage =
    "Halvion couldn't find the Sound database.\nYour Sounds will be analyzed to create a new database.\n";

// Product administration without an engine: each start answers at once and queues its operation's last
// message, with the error the script gives.
class ScriptedScanCommunicator : public OV::PA::StaticCommunicator {
public:
    // The default is a run without errors. The tests fill it by position, so the order of the
    // three fields is part of the tables: start of the load, result of the load, result of the
    // scan.
    struct Script {
        eError loadStart = OV::PA::ErrorNone;
        eError loadResult = OV::PA::ErrorNone;
        eError scanResult = OV::PA::ErrorNone;
    };
    explicit ScriptedScanCommunicator(Script script) : script(script) {}

    eError connect() override { return OV::PA::ErrorNone; }
    eError disconnect() override { return OV::PA::ErrorNone; }
    eError initEngine() override { return OV::PA::ErrorNone; }
    eError deinitEngine() override { return OV::PA::ErrorNone; }
    eError checkEngineVersion(const OV::GP::Version&) override { return OV::PA::ErrorNone; }
    eError cancelOperation(OV::PA::ClientBase*, uint32_t, bool) override { return OV::PA::ErrorNone; }
    // The load is counted before the script can refuse it, so a refused start still shows as one
    // load. A refusal returns without setting an id or queuing a message; the return value is then
    // the only news the caller gets.
    eError startLoadProductInfos(uint32_t& id, bool) override {
        ++loads;
        if (script.loadStart != OV::PA::ErrorNone) return script.loadStart;
        // The id has to be set before the message is built, because the message carries it. Loads
        // count from 101 and scans from 201, which keeps the ids of the few operations of a test
        // apart.
        id = 100 + loads;
        onOperationMessage({id, OV::PA::OperationLoadProductInfos, OV::PA::MessageCompleted},
                           script.loadResult, nullptr);
        return OV::PA::ErrorNone;
    }
    // Queues a progress message ahead of the completed one, so a client that took the first
    // message for the end would stop too early. Progress never carries an error; the scripted
    // result comes with the completion alone.
    eError startProductScan(uint32_t& id, OV::PA::SNPID&, int32_t, bool) override {
        ++scans;
        id = 200 + scans;
        onOperationMessage({id, OV::PA::OperationProductScan, OV::PA::MessageProgress}, OV::PA::ErrorNone,
                           nullptr);
        onOperationMessage({id, OV::PA::OperationProductScan, OV::PA::MessageCompleted}, script.scanResult,
                           nullptr);
        return OV::PA::ErrorNone;
    }

    Script script;
    int loads = 0;
    int scans = 0;
};

// Shuts product administration down after each test, also when an ASSERT has left the test body
// before its own shutdown. This comes before the base's TearDown, which removes the event window
// and the timers.
class InstrumentStart : public InstrumentFixture {
protected:
    void TearDown() override {
        OV::PA::productAdminShutdown();
        InstrumentFixture::TearDown();
    }
};

TEST_F(InstrumentStart, AFreshDatabaseIsAnnouncedOnce) {
    auto first = started();
    EXPECT_EQ(Dialogs::messages, std::vector<std::string>{kBuiltMessage});
    EXPECT_EQ(first->contentStarts, 1);
    EXPECT_EQ(first->programList.size(), Instrument::kProgramCount);
    ASSERT_NE(first->getDatabase(), nullptr);
    EXPECT_TRUE(first->getDatabase()->hasUpdateTimer());
    EXPECT_EQ(first->getDatabaseObject(), first->getDatabase()) << "the document works on the database";
    auto second = started();
    // The messages pile up from SetUp() on, so a count that stays at 1 shows that the second start
    // added none.
    EXPECT_EQ(Dialogs::messages.size(), 1u) << "the second instrument opens the file that exists";
    EXPECT_EQ(second->contentStarts, 1);
}

// The answer does not follow from whether a text is shown: codes 4, 5 and 7 show one and still
// answer true, while 1, 2, 6 and 8 answer false. The instrument is not initialised here, so the
// messages must work without an open database.
TEST_F(InstrumentStart, DatabaseMessages) {
    const struct {
        uint32_t code;
        bool answer;
        const char* text; // null: nothing is shown
    } cases[] = {
        {0, true, nullptr},
        {1, false, "The Sound database is not valid.\nUnknown Error."},
        {2, false, "The selected Sound Library folder is not valid."},
        {3, true, nullptr},
        {4, true,
         "The Sound database has to be rebuilt.\nIt may take a while until all sounds appear in the Sound "
         "browser.\n"},
        {5, true, "Process to rescan the Sound database is still running."},
        {6, false, "Couldn't create new Sound database."},
        {7, true, "Background process to rescan the Sound database started."},
        {8, false, "Couldn't start to rescan the database."},
        {9, true, nullptr},
    };
    TestInstrument instrument(&host, 0);
    for (const auto& c : cases) {
        Dialogs::reset();
        EXPECT_EQ(instrument.showDatabaseMessage(c.code), c.answer) << c.code;
        // Code 3 has a null text in the table and yet shows a message, the one held in
        // kBuiltMessage, so it is picked out first. The other null texts, codes 0 and 9, expect an
        // empty list.
        const std::vector<std::string> expected = c.code == 3 ? std::vector<std::string>{kBuiltMessage}
                                                  : c.text    ? std::vector<std::string>{c.text}
                                                              : std::vector<std::string>{};
        EXPECT_EQ(Dialogs::messages, expected) << c.code;
    }
}

TEST_F(InstrumentStart, InitFailsWhenTheDatabaseCannotBeMade) {
    // A folder where the database file belongs cannot be opened, nor replaced.
    fs::create_directories(file / "taken");
    // The folder has an entry of its own, so a plain remove fails on it as well. After the failed
    // init() that entry must still be there, the database pointer must be null, and exit() must
    // still be callable.
    TestInstrument instrument(&host, 0);
    EXPECT_FALSE(instrument.init());
    EXPECT_EQ(Dialogs::messages, std::vector<std::string>{"Couldn't create new Sound database."});
    EXPECT_EQ(instrument.getDatabase(), nullptr);
    EXPECT_TRUE(fs::is_directory(file / "taken"));
    instrument.exit();
}

// Every row ends with one content start per instrument, whatever went wrong. The scans column
// shows how far the chain got: a load that is refused or ends in an error is not followed by a
// scan, so it stays 0.
TEST_F(InstrumentStart, WaitingInstrumentsStartTheirContentOnceEach) {
    using Script = ScriptedScanCommunicator::Script;
    const struct {
        const char* what;
        Script script;
        int scans;
    } cases[] = {
        {"the scan finishes", {}, 1},
        {"the load reports an error", {OV::PA::ErrorNone, OV::PA::ErrorFailed, OV::PA::ErrorNone}, 0},
        {"the scan reports an error", {OV::PA::ErrorNone, OV::PA::ErrorNone, OV::PA::ErrorFailed}, 1},
        {"the load is refused", {OV::PA::ErrorFailed, OV::PA::ErrorNone, OV::PA::ErrorNone}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before ended with isProductScanDone() true, and in that condition an instrument
        // starts its content at once. Without starting over, the next row would have nothing to
        // wait for.
        Instrument::startOverAsNewProcess();
        // The plain pointer is kept to read the counters. The test does not delete it and uses it
        // only up to the shutdown at the end of the row.
        auto* communicator = new ScriptedScanCommunicator(c.script);
        ASSERT_EQ(OV::PA::productAdminInit(communicator, nullptr), OV::PA::ErrorNone);
        {
            // The instruments live in an inner block, so they are gone before product
            // administration is shut down.
            TestInstrument a(&host, 0);
            TestInstrument b(&host, 0);
            // Called before init(), as init() starts the content itself when there is no scan to
            // wait for.
            a.startAsyncProductScan();
            b.startAsyncProductScan();
            EXPECT_EQ(communicator->loads, 1) << "the second instrument only waits";
            EXPECT_TRUE(a.init());
            EXPECT_TRUE(b.init());
            // The queued messages are worked off by the ticks. The counts are read after all four,
            // so an instrument that started its content again on a later tick would be caught with
            // 2.
            for (int tick = 0; tick < 4; ++tick)
                timers->tickAll();
            EXPECT_EQ(a.contentStarts, 1);
            EXPECT_EQ(b.contentStarts, 1);
            EXPECT_EQ(communicator->scans, c.scans);
            // True for the failed rows too: a scan that cannot finish must still count as done, or
            // the waiting instruments would never get their content.
            EXPECT_TRUE(PAClient::isProductScanDone());

            // An instrument that comes later starts at once.
            TestInstrument later(&host, 0);
            later.startAsyncProductScan();
            EXPECT_TRUE(later.init());
            EXPECT_EQ(later.contentStarts, 1);
            timers->tickAll();
            EXPECT_EQ(later.contentStarts, 1);
            EXPECT_EQ(communicator->loads, 1);
            for (TestInstrument* instrument : {&a, &b, &later})
                instrument->exit();
        }
        ASSERT_EQ(OV::PA::productAdminShutdown(), OV::PA::ErrorNone);
    }
}

TEST_F(InstrumentStart, TheEventsTheInstrumentAnswers) {
    auto instrument = started();
    OV::UIA::TimerEventData own;
    // The first two rows share the event id and differ only in the timer pointer, so the pointer
    // decides. The check for null matters because a null here would no longer stand for the
    // instrument's own timer.
    own.timer = instrument->uiTimer;
    ASSERT_NE(own.timer, nullptr);
    OV::UIA::TimerEventData other;
    OV::UIA::EventTimerManager::Node foreign;
    other.timer = &foreign;
    OV::UIA::EventData empty;
    const struct {
        const char* what;
        uint32_t id;
        OV::UIA::EventData* data;
        bool handled;
    } cases[] = {
        {"its own tick", OV::UIA::EventId::timer, &own, true},
        {"another timer's tick", OV::UIA::EventId::timer, &other, false},
        {"the deferred reset", Instrument::kEventResetDocument, &empty, true},
        {"anything else", 10102, &empty, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(instrument->handleAsyncEvent(c.id, c.data, 0), c.handled) << c.what;
}

// Each scan step moves the pacing value to (2 * old + load) / 3. From 0 with a load of 30 that
// gives 10, and then with a load of 0 it gives 20 / 3, about 6.67. RowsChanged is answered with
// true but leaves the value at 0.
TEST_F(InstrumentStart, ScanStepsSmoothTheHostLoad) {
    auto instrument = started();
    host.processingLoad = 30.0f;
    EXPECT_TRUE(instrument->onDatabaseEvent(NotifyDataBaseEvent::RowsChanged));
    EXPECT_EQ(PresetManagerDB::getPacingValue(), 0.0f);
    // The database's own notification reaches it: init registered the instrument as a listener.
    ASSERT_NE(instrument->getDatabase(), nullptr);
    EXPECT_TRUE(instrument->getDatabase()->notifyListeners(NotifyDataBaseEvent::ScanStep));
    EXPECT_FLOAT_EQ(PresetManagerDB::getPacingValue(), 10.0f);
    host.processingLoad = 0.0f;
    EXPECT_TRUE(instrument->onDatabaseEvent(NotifyDataBaseEvent::ScanStep));
    EXPECT_FLOAT_EQ(PresetManagerDB::getPacingValue(), 10.0f * 2.0f / 3.0f);
}

TEST_F(InstrumentStart, ExitLeavesNothingBehind) {
    auto instrument = started();
    // The list owns the payload from here on. It is the only one in the list, so exit() must bring
    // the count of freed payloads to exactly 1.
    instrument->programList[4] = {"Four", "/4.ohsv", new TestInstrument::Payload{4}};
    instrument->controllerPages = std::make_unique<std::vector<uint8_t>>(2, 1);
    instrument->exit();
    EXPECT_EQ(instrument->freed, 1);
    EXPECT_TRUE(instrument->programList.empty());
    EXPECT_EQ(instrument->getDatabase(), nullptr);
    EXPECT_EQ(instrument->controllerPages, nullptr);
    EXPECT_EQ(instrument->uiTimer, nullptr);
    EXPECT_EQ(instrument->host, nullptr);
    EXPECT_FALSE(timers->hasTimers());
    EXPECT_EQ(instrument->getDatabaseObject(), nullptr);
    // The document still writes its file; it has no row to write any more.
    EXPECT_EQ(instrument->saveToFile(userSounds / "After.ohsv"), DBSoundFile::FileRowNotWritten);
    EXPECT_TRUE(fs::exists(userSounds / "After.ohsv"));
}

TEST_F(InstrumentStart, TheDefaultProgramListLoadsAtTheContentStartUnlessAStateCameFirst) {
    initContentFolders();
    {
        // This instrument is never initialised, so its list has to be sized by hand before an
        // entry can be set.
        TestInstrument writer(&host, 0);
        writer.programList.resize(Instrument::kProgramCount);
        writer.programList[1] = {"Saved", "/s/Saved.ohsv", nullptr};
        ASSERT_TRUE(writer.saveDefaultProgramList());
    }
    clearContentFolders();
    auto instrument = started();
    EXPECT_EQ(instrument->programList[1].name, "Saved");

    TestInstrument stated(&host, 0);
    // Set by hand to stand for a host that loads a state before init(). The default list saved
    // above must then stay out, or it would replace the programs of that state.
    stated.pendingLoadBlock.stateLoaded = true;
    ASSERT_TRUE(stated.init());
    EXPECT_EQ(stated.programList[1].name, "");
}

} // namespace
} // namespace OV::SND::TESTS
