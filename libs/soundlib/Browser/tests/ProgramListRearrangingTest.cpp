// The program list's entries as the list rearranges and empties them: a move shifts the entries between
// its two places by one and keeps the moved entry's stored state with it (one owner, freed once when the
// entry is removed), removing all tells the host once, and the rows show the program numbers 1 to 128.
#include "abFramework/InterfaceBase_AB.h"
#include "soundlib/Browser/ProgramListControl_SND.h"
#include "soundlib/Instrument_SND.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

// Keeps the index of each programListChanged call in order, so a test can check both how often the
// host was told and with what value.
class NameHost : public AB::InterfaceBase {
public:
    NameHost() : InterfaceBase(2, 2) {}
    void programListChanged(int32_t index) override { told.push_back(index); }
    std::vector<int32_t> told;
};

// An instrument whose stored states are heap blocks it counts; one freed twice or never is ASan's to find.
class StateCountingInstrument : public Instrument {
public:
    explicit StateCountingInstrument(AB::InterfaceBase* host) : Instrument(host, 0) {
        programList.resize(kProgramCount);
    }
    // Cleared here and not left to the base destructor: during this body virtual calls still reach
    // freeEntryPayload below, and live still exists.
    ~StateCountingInstrument() override { clearProgramList(); }
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}
    void* makeEntryPayload(GP::Stream&, uint64_t) override { return nullptr; }
    void freeEntryPayload(void* payload) override {
        // erase gives 0 for a pointer that was already freed, and for null, since live only holds
        // what storedState made.
        EXPECT_EQ(live.erase(payload), 1u) << "a state freed that is not live";
        delete static_cast<std::string*>(payload);
    }
    // live only notes the address. The caller must put the pointer into an entry, whose removal
    // frees it.
    void* storedState(const std::string& text) {
        void* state = new std::string(text);
        live.insert(state);
        return state;
    }
    std::set<void*> live;
};

class ProgramListRearranging : public testing::Test {
protected:
    // Also called again between the cases of the move test to restore the order. It overwrites
    // payloads with null without freeing them, so no entry may hold a state then.
    void SetUp() override {
        list.setInstrument(&instrument);
        for (int i = 0; i < 12; ++i)
            instrument.programList[i] = {"E" + std::to_string(i), "/sounds/E" + std::to_string(i) + ".ohsv",
                                         nullptr};
    }
    std::vector<std::string> names(int count) const {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i)
            out.push_back(instrument.programList[i].name);
        return out;
    }
    NameHost host;
    // Members go in reverse order: the list before the instrument it was given, and the instrument
    // before the host whose address it took.
    StateCountingInstrument instrument{&host};
    ProgramListControl list;
};

TEST_F(ProgramListRearranging, AMoveShiftsTheEntriesBetweenByOne) {
    struct Case {
        // The entry goes in front of the one at "to" in the old order. Moving 2 onto 9 first
        // closes the gap, which puts E9 at 8, so E2 lands at 8; 9 onto 2 lands at 2. Moving 0 onto
        // 1 changes nothing yet still returns 0.
        int32_t from, to, landed;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {9, 2, 2, {"E0", "E1", "E9", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E10", "E11"}},
        {2, 9, 8, {"E0", "E1", "E3", "E4", "E5", "E6", "E7", "E8", "E2", "E9", "E10", "E11"}},
        {0, 1, 0, {"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10", "E11"}},
        {11, 0, 0, {"E11", "E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.to));
        SetUp();
        EXPECT_EQ(list.moveEntry(c.from, c.to), c.landed);
        EXPECT_EQ(names(12), c.order);
        EXPECT_EQ(instrument.programList.size(), Instrument::kProgramCount);
    }
    // -1 means no move: onto itself, from a negative index, or to a target past the list.
    EXPECT_EQ(list.moveEntry(3, 3), -1);
    EXPECT_EQ(list.moveEntry(-1, 3), -1);
    EXPECT_EQ(list.moveEntry(3, 129), -1);
}

TEST_F(ProgramListRearranging, AnEntryMovedTenTimesKeepsItsOneStateUntilItIsRemoved) {
    void* state = instrument.storedState("Pluck");
    instrument.programList[5].payload = state;
    // Follows the entry through the moves: 0, 8, 126, 64, 3, 99, 1, 19, 2, 49. Each move down
    // lands one below its target.
    int32_t at = 5;
    const int32_t targets[] = {0, 9, 127, 64, 3, 100, 1, 20, 2, 50};
    for (int32_t to : targets) {
        at = list.moveEntry(at, to);
        // Must stop the test here, because at is used as an index below.
        ASSERT_GE(at, 0);
        // Counted over the whole list, so a pointer left behind in a shifted entry would show as a
        // second owner.
        int owners = 0;
        for (const ProgramListEntry& entry : instrument.programList)
            owners += entry.payload == state ? 1 : 0;
        EXPECT_EQ(owners, 1) << "after the move onto " << to;
        EXPECT_EQ(instrument.programList[at].payload, state);
        EXPECT_EQ(instrument.programList[at].name, "E5");
    }
    EXPECT_EQ(at, 49);
    EXPECT_TRUE(list.removeEntry(at));
    EXPECT_TRUE(instrument.live.empty());
    // Removal empties the slot and leaves the list's length alone, so at can still be read.
    EXPECT_TRUE(instrument.programList[at].path.empty());
    EXPECT_EQ(instrument.programList[at].payload, nullptr);
    EXPECT_FALSE(list.removeEntry(at)) << "an entry not in use";
}

TEST_F(ProgramListRearranging, RemovingAllFreesEveryStateAndTellsTheHostOnceWhenEnabled) {
    instrument.programList[2].payload = instrument.storedState("two");
    instrument.programList[7].payload = instrument.storedState("seven");
    instrument.programListEnabled = true;
    list.removeAllEntries();
    EXPECT_TRUE(instrument.live.empty());
    // One call with -1, not one for each of the twelve entries in use.
    EXPECT_EQ(host.told, std::vector<int32_t>{-1});
    for (const ProgramListEntry& entry : instrument.programList)
        EXPECT_TRUE(entry.name.empty() && entry.path.empty());
    list.removeAllEntries();
    EXPECT_EQ(host.told.size(), 1u) << "nothing was in use";
}

TEST_F(ProgramListRearranging, RowsShowTheProgramNumberAndTheEntryName) {
    ZGL::AlphaNumericalValue value;
    list.getCellValue(0, 0, value);
    EXPECT_EQ(value.text, "1");
    list.getCellValue(127, 0, value);
    EXPECT_EQ(value.text, "128");
    list.getCellValue(3, 1, value);
    EXPECT_EQ(value.text, "E3");
    // Only rows 0 to 11 were filled. The reused value must lose its "E3" for an unused row.
    list.getCellValue(20, 1, value);
    EXPECT_EQ(value.text, "");
}

} // namespace
} // namespace OV::SND::TESTS
