// The instrument's MIDI controller map: learning from control changes the engine receives, the
// editor's assignments and learn commands, the ".mca" files (checked with xmllint), the map names,
// the table a sound stores, and the receive channel with its option.
#include "InstrumentFixture.h"
#include "synth/instrument/tests/HalvionInstrumentTestProbe.h"

#include "abFramework/MidiEvent_AB.h"
#include "gp/MemoryStream_GP.h"
#include "gp/Registry_GP.h"
#include "soundlib/tests/SoundFileFixture.h"
#include "testing/KilledWriter.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include <map>
#include <sstream>
#include <unistd.h>

namespace OV::HALVION::TESTS {
namespace {

namespace fs = std::filesystem;
using OV::SND::TESTS::Bytes;
using OV::SND::TESTS::Dialogs;
using OV::SND::TESTS::shell;

using Table = std::map<int32_t, int32_t>;

class MidiMap : public HalvionInstrumentFixture {
protected:
    // The base SetUp comes first because it provides the instrument. controlChange() renders, so
    // the instrument gets a stereo block of 64 frames. The map pointer is fetched once: a test
    // that replaces the instrument must not use it afterwards, and the new instrument has neither
    // this block nor the onChanged hook.
    void SetUp() override {
        HalvionInstrumentFixture::SetUp();
        map = instrument->midiControllerMap();
        map->onChanged = [this] { ++changes; };
        auto block = std::make_unique<OV::AB::AudioBlock>();
        ASSERT_TRUE(block->allocateChannels(2, 64));
        instrument->outputBlocks.add(std::move(block));
        instrument->outputBlocks.setFrameCounts(64);
    }

    // 128 entries are enough because controllers run from 0 to 127 and each holds one parameter.
    // The std::map sorts by controller, so comparisons do not depend on the order in which
    // bindings() lists them.
    Table table() const {
        ControllerBinding list[128];
        Table out;
        const int32_t n = map->bindings(list, 128);
        for (int32_t i = 0; i < n; ++i)
            out[list[i].controller] = list[i].parameter;
        return out;
    }
    // Uses the same calls as an editor's edits, so it can leave the map modified and raise the
    // change counter; tests that check those settle them after this call. The ids run to 1003, the
    // highest one bound here.
    void setTable(const Table& bindings) {
        for (int32_t id = 0; id < 1004; ++id)
            if (map->controllerForParameter(id) != -1) map->clearParameter(id);
        for (const auto& [cc, id] : bindings)
            map->assignController(id, cc);
    }
    // A control change as the host delivers it, rendered in one block.
    void controlChange(uint8_t cc, uint8_t value, uint8_t channel = 0) {
        // The channel goes into the low four bits of the status byte, so channel 2 gives 0xB2; it
        // must stay within 0-15 or it would alter the message type. The block is rendered before
        // returning, so callers can check the result at once.
        HalvionInstrumentTestProbe::engine(*instrument)
            .deliverEvent(OV::AB::MidiEvent::midiMessage(uint8_t(0xB0 | channel), cc, value));
        instrument->process();
    }
    // The extension is appended to the string. Replacing the extension of a path instead would
    // turn "Live 2.0" into "Live 2.mca".
    fs::path userFile(const std::string& name) const { return map->userFolder / (name + ".mca"); }
    void writeText(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before the map reads it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // The expression stands in single quotes for the shell, so it must use double quotes itself.
    // Errors are merged into the result, which makes a missing or malformed file show up as a
    // mismatch with the message in it.
    std::string xpath(const fs::path& file, const std::string& expression) {
        return shell("xmllint --nonet --xpath '" + expression + "' '" + file.string() + "' 2>&1");
    }
    std::string storedName() {
        // The default "unset" tells an option that was never written from one that holds a name.
        std::string out;
        OV::GP::Registry::readString("MidiSetup", "unset", out, 0);
        return out;
    }
    bool storedIsUser() {
        bool out = false;
        OV::GP::Registry::readBool("MidiSetupIsUser", false, out, 0);
        return out;
    }

    MidiControllerMap* map = nullptr;
    int changes = 0;
};

TEST_F(MidiMap, AFirstStartMakesAnEmptyDefaultMapInTheUserFolder) {
    EXPECT_EQ(map->currentName(), "MyDefaultCC");
    EXPECT_TRUE(map->currentIsUser());
    EXPECT_TRUE(table().empty());
    EXPECT_EQ(map->midiChannel(), -1);
    EXPECT_EQ(map->userFolder.filename(), "mca");
    ASSERT_TRUE(fs::exists(userFile("MyDefaultCC")));
    std::ifstream in(userFile("MyDefaultCC"));
    std::stringstream text;
    text << in.rdbuf();
    // rfind() from position 0 tests the start of the text alone: the file has no XML declaration.
    EXPECT_EQ(text.str().rfind("<?xml", 0), std::string::npos) << text.str();
    EXPECT_EQ(xpath(userFile("MyDefaultCC"), "count(/MidiCC/*)"), "0");
}

TEST_F(MidiMap, LearningBindsTheNextControllerAndSetsTheParameter) {
    // Pitch parameters take v / 128, all others v / 127.
    struct Case {
        int32_t id;
        uint8_t cc;
        uint8_t value;
        float expected;
    };
    // The values tell the two scales apart. 64 / 128 is exactly 0.5, where 64 / 127 would be about
    // 0.504, and 127 reaches 1 only on the 127 scale, as for id 12 right beside id 13.
    for (const Case& c :
         {Case{33, 74, 127, 1.0f}, Case{8, 20, 64, 0.5f}, Case{13, 23, 32, 0.25f}, Case{18, 24, 96, 0.75f},
          Case{28, 21, 127, 127.0f / 128.0f}, Case{57, 22, 0, 0.0f}, Case{12, 25, 127, 1.0f}}) {
        SCOPED_TRACE(c.id);
        EXPECT_TRUE(instrument->handleLearnCommand(0, uint32_t(c.id)));
        EXPECT_EQ(map->learnTarget(), c.id);
        controlChange(c.cc, c.value);
        // One controller ends the learning, so the next control change binds nothing unless a
        // parameter is armed again.
        EXPECT_EQ(map->learnTarget(), -1);
        EXPECT_EQ(map->parameterFor(c.cc), c.id);
        EXPECT_FLOAT_EQ(instrument->parameterValue(c.id), c.expected);
    }
    // The bindings of earlier rounds survive later ones, because each round uses a parameter and a
    // controller of its own.
    EXPECT_EQ(table(), (Table{{20, 8}, {21, 28}, {22, 57}, {23, 13}, {24, 18}, {25, 12}, {74, 33}}));
    EXPECT_TRUE(map->isModified());
    // A bound controller moves its parameter without learning.
    controlChange(74, 0);
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.0f);
}

TEST_F(MidiMap, LearnRebindsAndTheChangeReachesTheEditorAtTheUiTick) {
    setTable({{10, 33}, {11, 40}});
    changes = 0;
    // A learned binding is marked in the pending flags first, and tick() carries it to the
    // editor's flags. Both are cleared, since marks left by setTable() would satisfy the checks
    // below.
    HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).store(0);
    HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) = 0;
    // Arming 40 first unbinds 40; arming it again changes nothing.
    instrument->handleLearnCommand(0, 40);
    EXPECT_EQ(table(), (Table{{10, 33}}));
    // The count is noted rather than expected as a fixed number; what matters is that the second
    // arming does not add to it.
    const int afterArm = changes;
    instrument->handleLearnCommand(0, 40);
    EXPECT_EQ(changes, afterArm);

    // The controller bound to 33 is taken over by the armed 40; the audio thread calls nothing.
    changes = 0;
    // Controller 10 still belongs to 33 while 40 is armed, so learning wins over the existing
    // binding and 33 is left without a controller.
    controlChange(10, 100);
    EXPECT_EQ(table(), (Table{{10, 40}}));
    EXPECT_EQ(changes, 0);
    EXPECT_NE(HalvionInstrumentTestProbe::pendingRefreshFlags(*instrument).load() & refreshMidiMap, 0u);
    tick();
    EXPECT_EQ(changes, 1);
    EXPECT_NE(HalvionInstrumentTestProbe::uiRefreshFlags(*instrument) & refreshMidiMap, 0u);
    // The first tick used up the pending mark, so a second one must not report the same change
    // again.
    tick();
    EXPECT_EQ(changes, 1);

    // Arming the armed parameter again changes nothing; the next controller binds it.
    instrument->handleLearnCommand(0, 33);
    instrument->handleLearnCommand(0, 33);
    EXPECT_EQ(map->learnTarget(), 33);
    controlChange(30, 1);
    EXPECT_EQ(table(), (Table{{10, 40}, {30, 33}}));
    // Learning the controller already bound to the armed parameter keeps the table.
    instrument->handleLearnCommand(0, 40);
    // Arming 40 drops its controller 10 at once, which leaves 30 with 33. Moving controller 30
    // then passes it from 33 to 40.
    EXPECT_EQ(table(), (Table{{30, 33}}));
    controlChange(30, 2);
    EXPECT_EQ(table(), (Table{{30, 40}}));
}

TEST_F(MidiMap, EditorCommandsAndAssignments) {
    setTable({{1, 5}, {2, 6}});
    // Assigning moves a parameter to its new controller and replaces the controller's old parameter.
    map->assignController(5, 2);
    // The table stays one to one: parameter 5 gives up controller 1, and parameter 6 loses
    // controller 2 to it.
    EXPECT_EQ(table(), (Table{{2, 5}}));
    map->assignController(7, 3);
    EXPECT_EQ(map->controllerForParameter(7), 3);
    // -1 is the answer for "no controller", and asking for parameter -1 gives it as well.
    EXPECT_EQ(map->controllerForParameter(-1), -1);
    // Cancel ends learning and unbinds the parameter named; unbind does only the latter.
    instrument->handleLearnCommand(0, 9);
    // 9 is armed but the command names 7: learning ends whichever parameter is named, and 7 loses
    // controller 3.
    EXPECT_TRUE(instrument->handleLearnCommand(1, 7));
    EXPECT_EQ(map->learnTarget(), -1);
    EXPECT_EQ(table(), (Table{{2, 5}}));
    EXPECT_TRUE(instrument->handleLearnCommand(2, 5));
    EXPECT_TRUE(table().empty());
    // Commands 0-4 are the ones used in these tests; a number on either side of them is refused.
    EXPECT_FALSE(instrument->handleLearnCommand(5, 0));
    EXPECT_FALSE(instrument->handleLearnCommand(-1, 0));
}

TEST_F(MidiMap, MacroCommandsClearAndSwapMacros) {
    HalvionInstrumentTestProbe::engine(*instrument).setMacroName(1, "Width");
    HalvionInstrumentTestProbe::engine(*instrument).setMacroName(2, "Drive");
    instrument->setParameter(1, 0.25f, originUserInterface);
    instrument->setParameter(2, 0.75f, originUserInterface);
    // Command 4 takes two macros in one argument, one in the upper and one in the lower 16 bits:
    // (2 << 16) | 1 = 0x20001. Both names and values change places, which is why the two macros
    // start with different ones.
    EXPECT_TRUE(instrument->handleLearnCommand(4, (2u << 16) | 1u));
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).macroName(1), "Drive");
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).macroName(2), "Width");
    EXPECT_FLOAT_EQ(instrument->parameterValue(1), 0.75f);
    EXPECT_FLOAT_EQ(instrument->parameterValue(2), 0.25f);
    EXPECT_TRUE(instrument->handleLearnCommand(3, 2));
    // Clearing macro 2 removes the name it received in the swap and leaves macro 1 alone.
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).macroName(2), "");
    EXPECT_EQ(HalvionInstrumentTestProbe::engine(*instrument).macroName(1), "Drive");
}

TEST_F(MidiMap, WrittenFilesHoldTheBindingsInControllerOrder) {
    setTable({{74, 33}, {1, 200}, {127, 1003}});
    ASSERT_TRUE(map->writeMidiControllerFile("Live"));
    const fs::path file = userFile("Live");
    // The file starts with the root element itself, with no declaration before it.
    EXPECT_EQ(shell("head -c 5 '" + file.string() + "'"), "<Midi");
    EXPECT_EQ(xpath(file, "string(/MidiCC/MCA[@CId=\"74\"]/@AId)"), "33");
    // XPath counts from 1, so MCA[1] is the entry with the lowest controller and MCA[3] the one
    // for controller 127.
    EXPECT_EQ(xpath(file, "string(/MidiCC/MCA[1]/@CId)"), "1");
    EXPECT_EQ(xpath(file, "string(/MidiCC/MCA[3]/@AId)"), "1003");
    EXPECT_EQ(xpath(file, "count(/MidiCC/*)"), "3");
    // Writing made it the current user map, remembered in the options.
    EXPECT_EQ(map->currentName(), "Live");
    EXPECT_EQ(storedName(), "Live");
    EXPECT_TRUE(storedIsUser());
    // Read back into an emptied table.
    setTable({});
    ASSERT_TRUE(map->readMidiControllerFile("Live", true));
    EXPECT_EQ(table(), (Table{{1, 200}, {74, 33}, {127, 1003}}));
    // Emptying the table was an edit, but a successful read brings the table in line with its file
    // again.
    EXPECT_FALSE(map->isModified());
}

TEST_F(MidiMap, FilesThatAreNotMapsLeaveTheTable) {
    const Table kept{{5, 9}};
    struct Case {
        const char* name;
        const char* text;
        bool read;
        bool changes; // the root "MidiCC" was found: the editor is told either way
    };
    // A bad entry rejects the whole file: in SecondBad the first entry is fine and still does not
    // reach the table. Text that does not parse, or that brings a document type, fails before the
    // root counts as found, so the editor hears nothing.
    const Case cases[] = {
        {"RootOnly", "<MidiCC/>", true, true},
        {"Spaced", "<MidiCC>\n  <MCA CId=\"7\" AId=\"\"/>\n</MidiCC>\n", true, true},
        {"SecondBad", "<MidiCC><MCA CId=\"1\" AId=\"2\"/><XYZ CId=\"2\" AId=\"3\"/></MidiCC>", false, true},
        {"NoAId", "<MidiCC><MCA CId=\"1\"/></MidiCC>", false, true},
        {"NotDecimal", "<MidiCC><MCA CId=\"0x10\" AId=\"2\"/></MidiCC>", false, true},
        {"ControllerTooHigh", "<MidiCC><MCA CId=\"128\" AId=\"2\"/></MidiCC>", false, true},
        {"ControllerNegative", "<MidiCC><MCA CId=\"-1\" AId=\"2\"/></MidiCC>", false, true},
        {"OtherRoot", "<Map><MCA CId=\"1\" AId=\"2\"/></Map>", false, false},
        {"Broken", "<MidiCC><MCA CId=\"1\" AId=\"2\">", false, false},
        {"Entity", "<!DOCTYPE MidiCC [<!ENTITY n \"74\">]><MidiCC><MCA CId=\"&n;\" AId=\"2\"/></MidiCC>",
         false, false},
        {"External",
         "<!DOCTYPE MidiCC SYSTEM \"file:///etc/passwd\"><MidiCC><MCA CId=\"1\" AId=\"2\"/></MidiCC>", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(userFile(c.name), c.text);
        setTable(kept);
        // Cleared after setTable(), whose own edits may count as changes.
        changes = 0;
        EXPECT_EQ(map->readMidiControllerFile(c.name, true), c.read);
        EXPECT_EQ(changes > 0, c.changes);
        // An empty AId reads as parameter 0, so Spaced binds controller 7 to 0. The other readable
        // case has no entries and empties the table.
        if (c.read)
            EXPECT_EQ(table(), (std::string(c.name) == "Spaced" ? Table{{7, 0}} : Table{}));
        else
            EXPECT_EQ(table(), kept);
        EXPECT_EQ(map->currentName(), c.read ? c.name : "MyDefaultCC");
        // Makes the default map current again, because the next case that fails expects to find
        // that name unchanged.
        map->readMidiControllerFile("MyDefaultCC", true);
    }
    EXPECT_FALSE(map->readMidiControllerFile("Missing", true));
}

TEST_F(MidiMap, FactoryMapsAreListedAndSelectedByFolder) {
    // The user folder gets a map of the same name but without bindings, so the table shows which
    // folder was read. The text file must not appear in the list.
    writeText(map->factoryFolder / "Factory A.mca", "<MidiCC><MCA CId=\"3\" AId=\"4\"/></MidiCC>");
    writeText(map->factoryFolder / "notes.txt", "no map");
    writeText(userFile("Factory A"), "<MidiCC/>");
    ASSERT_TRUE(map->readMidiControllerFile("Factory A", false));
    EXPECT_EQ(table(), (Table{{3, 4}}));
    EXPECT_EQ(storedName(), "Factory A");
    EXPECT_FALSE(storedIsUser());
    std::vector<std::string> factory, user;
    // The result is the current map's position in the list, or -1 when the current map is not in
    // that folder.
    EXPECT_EQ(map->listMidiControllerFiles(factory, false), 0);
    EXPECT_EQ(factory, (std::vector<std::string>{"Factory A"}));
    // The user folder's map of the same name is not the current one.
    EXPECT_EQ(map->listMidiControllerFiles(user, true), -1);
    // The two are "Factory A" and the default map made at the first start.
    EXPECT_EQ(user.size(), 2u);
    // The same name again from the other folder records the new flag.
    ASSERT_TRUE(map->readMidiControllerFile("Factory A", true));
    EXPECT_TRUE(storedIsUser());
    EXPECT_TRUE(table().empty());
    user.clear();
    const int32_t position = map->listMidiControllerFiles(user, true);
    ASSERT_GE(position, 0);
    EXPECT_EQ(user[size_t(position)], "Factory A");
}

TEST_F(MidiMap, MapNamesStayInsideTheFolder) {
    // With numbers 1 and 2 taken, the next free one is offered.
    writeText(userFile("MyMidiCC1"), "<MidiCC/>");
    writeText(userFile("MyMidiCC2"), "<MidiCC/>");
    EXPECT_EQ(map->newMidiControllerFileName(), "MyMidiCC3");
    // Gives "../x" a real file to hit. Were the name accepted, the read would succeed and the
    // delete would remove it, which the check after the loop would notice.
    writeText(map->userFolder.parent_path() / "x.mca", "<MidiCC/>");
    // The last name needs its length given, since a plain literal would end at the zero byte and
    // become the valid name "a".
    for (const std::string& name :
         std::vector<std::string>{"../x", "..", "a/b", "a\\b", ".hidden", "", std::string("a\0b", 3)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MidiControllerMap::isValidMapName(name));
        EXPECT_FALSE(map->writeMidiControllerFile(name));
        EXPECT_FALSE(map->readMidiControllerFile(name, true));
        EXPECT_FALSE(map->deleteMidiControllerFile(name));
    }
    EXPECT_TRUE(fs::exists(map->userFolder.parent_path() / "x.mca"));
    EXPECT_EQ(map->currentName(), "MyDefaultCC");
    // A dot inside a name is allowed; ".hidden" is refused for having it in front.
    EXPECT_TRUE(MidiControllerMap::isValidMapName("My Map 2.0"));
}

TEST_F(MidiMap, NoNewNameOnceAllCandidatesAreTaken) {
    for (int n = 1; n <= MidiControllerMap::newNameCandidates; ++n)
        std::ofstream(userFile("MyMidiCC" + std::to_string(n)));
    // An empty name is the answer when no number is free, so a caller has to check for it. The
    // files here are empty: being there is enough to take a name.
    EXPECT_EQ(map->newMidiControllerFileName(), "");
    // Opens a single gap at a high number, so the search has to pass all the lower ones to find
    // it.
    fs::remove(userFile("MyMidiCC9999"));
    EXPECT_EQ(map->newMidiControllerFileName(), "MyMidiCC9999");
}

TEST_F(MidiMap, DeletingMaps) {
    EXPECT_FALSE(map->deleteMidiControllerFile("MyDefaultCC"));
    EXPECT_TRUE(fs::exists(userFile("MyDefaultCC")));
    setTable({{4, 4}});
    ASSERT_TRUE(map->writeMidiControllerFile("Gone"));
    EXPECT_TRUE(map->deleteMidiControllerFile("Gone"));
    EXPECT_FALSE(fs::exists(userFile("Gone")));
    // The current map was deleted: the default name takes its place, the table stays for saving.
    EXPECT_EQ(map->currentName(), "MyDefaultCC");
    EXPECT_EQ(table(), (Table{{4, 4}}));
    // A second delete finds no file and reports failure.
    EXPECT_FALSE(map->deleteMidiControllerFile("Gone"));
    // The table was written as "Gone" but never to the default map, so it still counts as unsaved
    // after the delete. The first save writes it under the default name and the second finds
    // nothing to do.
    EXPECT_TRUE(map->saveIfModified());
    EXPECT_EQ(xpath(userFile("MyDefaultCC"), "string(/MidiCC/MCA/@CId)"), "4");
    EXPECT_FALSE(map->saveIfModified());
}

TEST_F(MidiMap, AnUnreadableDefaultMapIsKeptAsBackupAndReported) {
    writeText(userFile("MyDefaultCC"), "<MidiCC><MCA CId=\"1\" AId=\"2\"/><MCA CId=\"300\" AId=\"2\"/>");
    // Forgets earlier dialogs, so that the single message counted below comes from this load.
    Dialogs::reset();
    map->loadDefaultMidiControllerMap();
    const fs::path backup = map->userFolder / "MyDefaultCC.mca.bak";
    ASSERT_TRUE(fs::exists(backup));
    // The damaged text itself is in the backup, not the empty map that replaced it.
    EXPECT_EQ(shell("cat '" + backup.string() + "'").substr(0, 8), "<MidiCC>");
    ASSERT_EQ(Dialogs::messages.size(), 1u);
    EXPECT_NE(Dialogs::messages[0].find("MyDefaultCC.mca.bak"), std::string::npos) << Dialogs::messages[0];
    // A fresh, empty default map is in place.
    EXPECT_EQ(xpath(userFile("MyDefaultCC"), "count(/MidiCC/*)"), "0");
    EXPECT_TRUE(table().empty());
}

TEST_F(MidiMap, TheStoredTable) {
    setTable({{74, 33}, {1, 1003}});
    OV::GP::MemoryStream out;
    ASSERT_TRUE(out.memoryStorage.open(OV::GP::IStorage::ModeReadWrite, 64, 64));
    map->writeState(out);
    // The bytes are cut at the write position, since the storage may have more room than was
    // written.
    const std::vector<uint8_t> written(out.memoryStorage.data(),
                                       out.memoryStorage.data() + out.memoryStorage.tell64());
    // The table is a 32-bit version, a count byte, then three bytes for each binding in controller
    // order: the controller and the parameter, low byte first. 1003 is 0x03EB and becomes EB 03;
    // 33 becomes 33 0.
    EXPECT_EQ(written, (Bytes().u32(1).u8(2).u8(1).u8(0xEB).u8(0x03).u8(74).u8(33).u8(0).data));

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        Table expected;
    };
    const Table before{{9, 9}};
    // Reading takes the whole table or nothing. In ControllerAbove127 and Cut the first binding is
    // good, yet the earlier table stays. Version 0 has the same layout as version 1.
    const Case cases[] = {
        {"Two", Bytes().u32(1).u8(2).u8(3).u8(4).u8(0).u8(5).u8(6).u8(0).data, true, {{3, 4}, {5, 6}}},
        {"Version0", Bytes().u32(0).u8(1).u8(3).u8(4).u8(0).data, true, {{3, 4}}},
        {"Empty", Bytes().u32(1).u8(0).data, true, {}},
        {"ControllerAbove127", Bytes().u32(1).u8(2).u8(3).u8(4).u8(0).u8(128).u8(6).u8(0).data, false,
         before},
        {"Cut", Bytes().u32(1).u8(2).u8(3).u8(4).u8(0).data, false, before},
        // A newer table is not understood: the default map (empty here) takes its place.
        {"Newer", Bytes().u32(2).u8(1).u8(3).u8(4).u8(0).data, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTable(before);
        // Puts the earlier table in a file of its own and leaves nothing unsaved, so the checks
        // below can tell whether reading the sound's table renamed the map or touched that file.
        ASSERT_TRUE(map->writeMidiControllerFile("Mine"));
        OV::GP::MemoryStream in;
        ASSERT_TRUE(in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(map->readState(in), c.read);
        EXPECT_EQ(table(), c.expected);
        // A sound's table renames nothing and is not saved over the current map.
        if (c.read) {
            EXPECT_EQ(map->currentName(), "Mine");
            EXPECT_FALSE(map->saveIfModified());
            EXPECT_EQ(xpath(userFile("Mine"), "string(/MidiCC/MCA/@CId)"), "9");
        }
    }
}

TEST_F(MidiMap, ASoundsTableKeepsTheUsersMapFile) {
    // Learned but not saved: the sound's table takes its place, and no later save writes it to the file.
    instrument->handleLearnCommand(0, 33);
    controlChange(74, 10);
    ASSERT_TRUE(map->isModified());
    const ControllerBinding sound[] = {{7, 12}};
    // The count decides how much of the array is used, so the same array with a count of 0 gives
    // an empty table further down.
    instrument->replaceControllerBindings(sound, 1);
    EXPECT_EQ(table(), (Table{{7, 12}}));
    EXPECT_FALSE(map->isModified());
    EXPECT_FALSE(map->saveIfModified());
    EXPECT_EQ(xpath(userFile("MyDefaultCC"), "count(/MidiCC/*)"), "0");
    // An edit of the sound's table is the user's: it is saved to the current map.
    map->assignController(13, 8);
    EXPECT_TRUE(map->saveIfModified());
    // Both bindings are saved, the sound's 7 as well as the new 8: once the user edits it, the
    // whole table goes to the file.
    EXPECT_EQ(xpath(userFile("MyDefaultCC"), "count(/MidiCC/*)"), "2");
    // An empty sound table is an empty table.
    instrument->replaceControllerBindings(sound, 0);
    EXPECT_TRUE(table().empty());
    EXPECT_EQ(map->currentName(), "MyDefaultCC");
}

TEST_F(MidiMap, ReceiveChannel) {
    struct Case {
        int32_t set;
        int32_t channel;
    };
    // -1 and 0-15 are kept as they are, while other values become 0 on both sides of the range.
    // The option stores the corrected value, not the one passed in.
    for (const Case& c : {Case{3, 3}, Case{15, 15}, Case{-1, -1}, Case{16, 0}, Case{-5, 0}}) {
        SCOPED_TRACE(c.set);
        instrument->setMidiReceiveChannel(c.set);
        EXPECT_EQ(instrument->midiReceiveChannel(), c.channel);
        // 99 is no value the instrument would store, so it shows up if the option was not written.
        int32_t stored = 99;
        OV::GP::Registry::readInt("MidiChannel", 99, stored, 0);
        EXPECT_EQ(stored, c.channel);
    }
    // Only messages of the receive channel reach the map.
    instrument->setMidiReceiveChannel(2);
    map->assignController(33, 74);
    // The starting value 0.2 differs from what either message would set, so an ignored message can
    // be told from one that took effect.
    instrument->setParameter(33, 0.2f, originUserInterface);
    controlChange(74, 127, 1);
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 0.2f);
    controlChange(74, 127, 2);
    EXPECT_FLOAT_EQ(instrument->parameterValue(33), 1.0f);
}

TEST_F(MidiMap, TheChannelOptionIsReadAtInit) {
    struct Case {
        int32_t stored;
        int32_t channel;
    };
    for (const Case& c : {Case{9, 9}, Case{-1, -1}, Case{16, 0}, Case{-2, 0}}) {
        SCOPED_TRACE(c.stored);
        // The old instrument is gone before the option is written, so the new one can have the
        // channel only from the stored value. Out-of-range values become 0 here just as in
        // setMidiReceiveChannel().
        instrument->exit();
        instrument.reset();
        ASSERT_TRUE(OV::GP::Registry::writeInt("MidiChannel", c.stored, 0));
        instrument = std::make_unique<HalvionInstrument>(&parameterHost);
        ASSERT_TRUE(instrument->init());
        EXPECT_EQ(instrument->midiReceiveChannel(), c.channel);
    }
}

// A dot in a map's name is part of the name: each name has its own file, "<name>.mca", which the list
// shows by that name and which reads back its own table.
TEST_F(MidiMap, MapNamesKeepTheirDots) {
    const struct {
        std::string name;
        Table bindings;
    } cases[] = {
        {"Live 2.0", {{1, 11}}},
        {"Live 2", {{2, 12}}},
        {"Set 1.1", {{3, 13}}},
        {"Set 1.2", {{4, 14}}},
        {"v1.mca", {{5, 15}}},
        {"Keys.bak", {{6, 16}}},
        {std::string(251, 'L'), {{7, 17}}}, // with ".mca" the longest name a file can have
    };
    // The maps are all written before the first is read back. If a name were cut at its dot, "Set
    // 1.1" and "Set 1.2" would share a file, and the first would come back with the second one's
    // table.
    for (const auto& c : cases) {
        setTable(c.bindings);
        ASSERT_TRUE(map->writeMidiControllerFile(c.name)) << c.name;
        EXPECT_TRUE(fs::is_regular_file(map->userFolder / (c.name + ".mca"))) << c.name;
    }
    std::vector<std::string> names;
    map->listMidiControllerFiles(names, true);
    for (const auto& c : cases) {
        // Exactly one entry under the full name; "v1.mca" keeps its ending in the list because its
        // file is "v1.mca.mca".
        EXPECT_EQ(std::count(names.begin(), names.end(), c.name), 1) << c.name;
        setTable({});
        ASSERT_TRUE(map->readMidiControllerFile(c.name, true)) << c.name;
        EXPECT_EQ(table(), c.bindings) << c.name;
        EXPECT_EQ(map->currentName(), c.name);
    }
    EXPECT_TRUE(map->deleteMidiControllerFile("Set 1.1"));
    // Deleting a map must not reach the one whose name differs only after the dot.
    EXPECT_TRUE(fs::exists(map->userFolder / "Set 1.2.mca"));
}

// Every damaged default map keeps a backup of its own: a second one never takes the first one's place.
TEST_F(MidiMap, EachDamagedDefaultMapKeepsItsOwnBackup) {
    const std::vector<std::string> damaged = {"<MidiCC><MCA CId=\"300\" AId=\"1\"/>", "first damage",
                                              "second damage", "<third"};
    // The first backup has no number and the later ones start at 2, so the round with i = 1 makes
    // "MyDefaultCC.mca.2.bak".
    for (size_t i = 0; i < damaged.size(); ++i) {
        writeText(userFile("MyDefaultCC"), damaged[i]);
        Dialogs::reset();
        map->loadDefaultMidiControllerMap();
        const std::string name =
            i == 0 ? "MyDefaultCC.mca.bak" : "MyDefaultCC.mca." + std::to_string(i + 1) + ".bak";
        ASSERT_EQ(Dialogs::messages.size(), 1u);
        // The quotation marks are part of the search, so the message has to give the whole file
        // name.
        EXPECT_NE(Dialogs::messages[0].find("\"" + name + "\""), std::string::npos) << Dialogs::messages[0];
        EXPECT_EQ(xpath(userFile("MyDefaultCC"), "count(/MidiCC/*)"), "0");
    }
    // Checked after the last round, so that a backup overwritten by a later one is noticed. The
    // bytes must be exactly those of the damaged file.
    for (size_t i = 0; i < damaged.size(); ++i) {
        const fs::path backup =
            map->userFolder /
            (i == 0 ? "MyDefaultCC.mca.bak" : "MyDefaultCC.mca." + std::to_string(i + 1) + ".bak");
        std::ifstream in(backup, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged[i]) << backup;
    }
    std::vector<std::string> names;
    map->listMidiControllerFiles(names, true);
    EXPECT_EQ(names, std::vector<std::string>{"MyDefaultCC"}) << "backups are no maps";
}

// Map saves killed at random moments, as a crashing program's are: the map file always reads back
// whole, and the next save leaves nothing beside it.
TEST_F(MidiMap, KilledSavesLeaveAWholeMapAndTheNextSaveCleansUp) {
    // Controllers 1 and 2 are never edited again: the interrupted saves bind controller 3 to
    // parameters 3-102, so a whole file contains both, whichever save wrote it.
    setTable({{1, 1}, {2, 2}});
    ASSERT_TRUE(map->writeMidiControllerFile("Live"));
    std::mt19937 pick(142);
    for (int round = 0; round < 40; ++round) {
        ASSERT_TRUE(OV::TESTING::killedWhileWriting(
            [&](int n) {
                map->assignController(3 + n % 100, 3);
                return map->writeMidiControllerFile("Live");
            },
            std::chrono::microseconds(pick() % 3000)));
        ASSERT_TRUE(map->readMidiControllerFile("Live", true)) << "round " << round;
        // Controller 3 is left out of the check, since its parameter depends on how far the writer
        // got.
        EXPECT_EQ(table().at(1), 1);
    }
    // One save that runs to its end has to clear temporary files left by the killed ones.
    ASSERT_TRUE(map->writeMidiControllerFile("Live"));
    for (const auto& item : fs::directory_iterator(map->userFolder))
        EXPECT_EQ(item.path().filename().string().find(".tmp"), std::string::npos) << item.path();
}

} // namespace
} // namespace OV::HALVION::TESTS
