// First-version performances laid out by the tests' record writer, loaded by the engine's mixer
// and converted into its channels: positions, kinds and the master, sends, input buses, the
// body of each channel (main slot, inserts, nested sounds), slaves wired into group channels.
#include "DocumentBuilder.h"
#include "Vesk1RecordWriter.h"

#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/ControllerAssignment_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalEffectTable_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"
#include "importer/vesk1/Vesk1Conversion_V2IMPORT.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace OV;
using namespace OV::V2IMPORT;
using namespace OV::V2IMPORT::VESK1;
using namespace OV::V2IMPORT::TESTING;

namespace {

std::string framedInfo(const std::string& name) {
    return Vesk1Bytes(false).u32(GP::fourCC("XML ")).u32(1).str(soundInfoXml(name)).bytes();
}

ChannelFields named(const std::string& name, std::int32_t position) {
    ChannelFields fields;
    fields.name = name;
    fields.position = position;
    return fields;
}

// A sound channel taking its input from the bus of that name (empty: none); a named bus's record
// follows the name.
std::string soundOn(ChannelFields fields, const std::string& bus = "") {
    fields.tail = Vesk1Bytes(false).str(bus).bytes();
    if (!bus.empty()) fields.tail += busRecord(false, {});
    return channelRecord(false, fields);
}

std::string masterAt(std::int32_t position) {
    ChannelFields master = named("Master", position);
    master.tail = busRecord(false, {});
    return channelRecord(false, master);
}

std::vector<std::uint8_t> performance(const MixerFields& fields,
                                      const std::string& name = "Old Performance") {
    return firstVersionPerformanceDocument(mixerRecord(false, fields), name);
}

// One first-version assignment slot as stored (version 11, every field).
struct SlotSpec {
    std::int32_t s1 = 0, s2 = 0, g1 = 0, g2 = 1, w = 360;
    std::uint8_t e1 = 0, e2 = 0, e3 = 0, e4 = 0, e5 = 0, e6 = 0;
    std::string name, second;
    std::vector<DestinationFields> destinations;
};
struct PageSpec {
    std::string name;
    // Slots not listed are named "<page>/<slot>" and have no destinations.
    std::map<std::size_t, SlotSpec> slots;
};

std::string pagesOf(const std::vector<PageSpec>& pages) {
    Vesk1Bytes w(false);
    w.u32(static_cast<std::uint32_t>(pages.size()));
    for (const PageSpec& page : pages) {
        w.u16(6).i32(0).u8(0).u32(0).u8(0).i32(0).u32(0).i32(0).i32(0).str(page.name);
        for (std::size_t j = 0; j < ImportControllerPage::slotCount; ++j) {
            SlotSpec slot;
            slot.name = page.name + "/" + std::to_string(j);
            if (const auto listed = page.slots.find(j); listed != page.slots.end()) slot = listed->second;
            w.u16(11).i32(slot.s1).i32(slot.s2).i32(slot.g2).i32(slot.g1).str(slot.second);
            w.u8(slot.e1).u8(slot.e2).i32(slot.w).u8(slot.e4).u8(slot.e5).u8(slot.e3).u8(slot.e6).str(
                slot.name);
            w.u32(static_cast<std::uint32_t>(slot.destinations.size()));
            for (const DestinationFields& d : slot.destinations)
                w.u32(d.a).u32(d.b).u32(d.c).f32(d.minimum).f32(d.maximum);
        }
    }
    return w.bytes();
}

ImportPageContainer readPages(const std::string& bytes) {
    GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    ImportPageContainer pages;
    pages.read(stream);
    return pages;
}

// A variable's value as a whole number (int, unsigned, enumeration or bool); -999 for another.
std::int64_t wholeValue(DESC::VariableBase* variable) {
    if (!variable) return -999;
    DESC::VariableValueSlot slot;
    variable->storeValue(slot);
    if (const auto* v = boost::get<std::int32_t>(&slot.value)) return *v;
    if (const auto* v = boost::get<std::uint32_t>(&slot.value)) return *v;
    if (const auto* v = boost::get<bool>(&slot.value)) return *v ? 1 : 0;
    return -999;
}

std::string textValue(DESC::PropertyOwner& owner, std::uint32_t id) {
    auto* property = dynamic_cast<DESC::Property<std::string>*>(owner.findProperty(id));
    return property ? property->getValue() : "<none>";
}

class Vesk1Conversion : public testing::Test {
protected:
    void SetUp() override {
        startXmlLayer();
        createPathRegistryOnce();
        engine.setUp();
        ASSERT_NE(engine.createDefaultSlot(true, true).second, nullptr);
        mixer = dynamic_cast<DESC::MixerModule*>(engine.mainModule()->structure()->slotAt(0)->module());
        ASSERT_NE(mixer, nullptr);
    }
    void TearDown() override { engine.deinit(); }

    void load(const MixerFields& fields) {
        const std::vector<std::uint8_t> bytes = performance(fields);
        GP::MemoryStream source;
        source.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
        ASSERT_EQ(mixer->loadFromStream(source), eLoadRead);
        ASSERT_NE(mixer->version1Mixer(), nullptr);
    }
    // The conversion run once more on the model of the last load: its result.
    bool convertAgain() { return importVesk1Performance(EAL::Mixer(mixer), *mixer->version1Mixer()); }

    DESC::MixerStructure& structure() { return *mixer->mixerStructure(); }
    DESC::MixerChannelModule& channel(std::size_t n) { return *structure().channelModule(n); }
    DESC::SlotBase& slot(std::size_t n) { return *structure().channelSlot(n); }
    std::string nameOf(std::size_t n) {
        std::string text;
        channel(n).getDisplayName(text);
        return text;
    }
    static bool feeds(DESC::OutputPin* source, DESC::InputPin* destination) {
        if (!source || !destination) return false;
        for (DESC::Wire* wire : destination->wires())
            if (wire->source() == source) return true;
        return false;
    }

    OwnerThreadScope owner;
    DESC::Engine engine;
    DESC::MixerModule* mixer = nullptr;
};

} // namespace

// Stored positions 1000, 0 and 1 (and a master stored at 2) become the channels in position
// order, the one stored at 1000 last before the master, which ends last as the master group
// channel; names, types and levels follow each channel, the whole inside one edit.
TEST_F(Vesk1Conversion, ChannelsInPositionOrderWithTheMasterLast) {
    MixerFields m;
    ChannelFields last = named("Last", ImportChannelBase::lastPosition);
    last.f1 = 0.75f;
    last.f2 = 0.5f;
    last.f3 = -0.25f;
    m.mainOut = {{eSoundChannel, 0, soundOn(last)},
                 {eSoundChannel, 0, soundOn(named("First", 0))},
                 {eSoundChannel, 0, soundOn(named("Second", 1))}};
    m.monitor2 = {{eMasterChannel, 0, masterAt(2)}};
    load(m);
    EXPECT_EQ(mixer->soundInfo().name, "Old Performance");
    EXPECT_EQ(mixer->lastEditName(), "Import Vesk 1 Performance");
    EXPECT_EQ(mixer->editNesting(), 0);
    ASSERT_EQ(structure().channelCount(), 4u);
    const char* names[] = {"First", "Second", "Last", "Master"};
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(nameOf(n), names[n]);
        EXPECT_EQ(channel(n).channelType(), n == 3 ? DESC::eChannelGroup : DESC::eChannelInput);
        EXPECT_EQ(channel(n).channelStructure()->isMaster(), n == 3);
    }
    EXPECT_EQ(DESC::masterChannelIndex(structure()), 3);
    const float expected[][2] = {
        {DESC::stageInputVolumeId, 0.75f}, {DESC::stageVolumeId, 0.5f}, {DESC::stagePanId, -0.25f}};
    for (const auto& [id, value] : expected) {
        auto* parameter = dynamic_cast<DESC::Parameter<float>*>(channel(2).findParameter(std::uint32_t(id)));
        ASSERT_NE(parameter, nullptr) << id;
        EXPECT_FLOAT_EQ(parameter->getValue(), value) << id;
    }
    // The channels on Main Out feed the mixer's output, which takes the bus's name.
    DESC::InputPin* output = structure().inside().audioInput(0);
    ASSERT_NE(output, nullptr);
    std::string outputName;
    output->getDisplayName(outputName);
    EXPECT_EQ(outputName, "Main Out");
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_TRUE(feeds(slot(n).outside().audioOutput(0), output)) << n;

    // Converting again starts from an empty mixer: the same four channels.
    EXPECT_TRUE(convertAgain());
    ASSERT_EQ(structure().channelCount(), 4u);
    for (std::size_t n = 0; n < 4; ++n)
        EXPECT_EQ(nameOf(n), names[n]);
}

TEST(Vesk1ConversionOrder, PositionRule) {
    struct Case {
        std::vector<std::int32_t> positions;
        std::vector<std::size_t> chosen;
    };
    const Case cases[] = {
        {{1000, 0, 1}, {1, 2, 0}},
        {{5, 6, 7}, {0, 1, 0}},       // no stored position fits: creation order, the last the first
        {{1000, 7, 0}, {2, 1, 0}},    // position 1 falls back to the second created
        {{1000, 1000, 9}, {0, 0, 0}}, // the second created stands at 1000: the first instead
        {{2, 1, 0}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<SoundChannel>> owned;
        std::vector<ImportChannelBase*> channels;
        for (std::int32_t p : c.positions) {
            owned.push_back(std::make_unique<SoundChannel>(0, 0));
            owned.back()->position = p;
            channels.push_back(owned.back().get());
        }
        for (std::size_t j = 0; j < c.chosen.size(); ++j)
            EXPECT_EQ(channelAtPosition(channels, j), channels[c.chosen[j]])
                << "positions " << c.positions[0] << "," << c.positions[1] << "," << c.positions[2] << " j "
                << j;
    }
    EXPECT_EQ(channelAtPosition({}, 0), nullptr);
}

TEST(Vesk1ConversionOrder, EffectTable) {
    const std::pair<std::uint32_t, std::int32_t> rows[] = {
        {5001, 29}, {5002, 30}, {5003, 28}, {5004, 34}, {5005, 18}, {5006, 19}, {5007, 32},      {5008, 20},
        {5009, 21}, {5010, 23}, {5011, 24}, {5012, 22}, {5013, 25}, {5014, 27}, {5015, 26},      {5016, 31},
        {5017, 35}, {5018, 33}, {5000, 0},  {5019, 0},  {19, 0},    {0, 0},     {0xFFFFFFFFu, 0}};
    for (const auto& [id, type] : rows)
        EXPECT_EQ(effectTypeOfVesk1Effect(id), type) << id;
}

// A send channel gets no aux sends; every other channel but the master gets four, with the
// stored levels, and its aux send k feeds the send channel of index k, pre-fader by send mode.
TEST_F(Vesk1Conversion, SendsFeedTheSendChannelOfTheirIndex) {
    struct Mode {
        std::uint32_t mode;
        bool preFader;
    };
    for (const Mode& mode : {Mode{0, true}, Mode{1, true}, Mode{2, false}, Mode{3, false}}) {
        SCOPED_TRACE(mode.mode);
        MixerFields m;
        m.mainOut = {{eSoundChannel, 0, soundOn(named("Dry", 0))}};
        ChannelFields send = named("Echo", 1);
        send.tail = Vesk1Bytes(false).u32(mode.mode).bytes();
        m.monitor1 = {{eFXChannel, 1, channelRecord(false, send)}};
        m.monitor2 = {{eMasterChannel, 0, masterAt(2)}};
        load(m);
        ASSERT_EQ(structure().channelCount(), 3u);
        ASSERT_EQ(nameOf(1), "Echo");
        EXPECT_EQ(channel(1).channelType(), DESC::eChannelGroup);
        EXPECT_TRUE(channel(1).channelStructure()->auxSends().empty());
        EXPECT_TRUE(channel(2).channelStructure()->auxSends().empty()) << "the master";
        const auto& sends = channel(0).channelStructure()->auxSends();
        ASSERT_EQ(sends.size(), 4u);
        ASSERT_EQ(slot(0).outside().audioOutputCount(), 5u);
        for (std::size_t k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            DESC::Module* stage = sends[k]->module();
            ASSERT_NE(stage, nullptr);
            EXPECT_EQ(stage->objectTypeId(), DESC::AuxStage::factoryTypeId);
            auto* volume = dynamic_cast<DESC::Parameter<float>*>(stage->findParameter(DESC::stageVolumeId));
            auto* pan = dynamic_cast<DESC::Parameter<float>*>(stage->findParameter(DESC::stagePanId));
            ASSERT_TRUE(volume && pan);
            EXPECT_FLOAT_EQ(volume->getValue(), 0.1f * static_cast<float>(k));
            EXPECT_FLOAT_EQ(pan->getValue(), -0.1f * static_cast<float>(k));
            // Only send 1 has a send channel.
            EXPECT_EQ(feeds(slot(0).outside().audioOutput(k + 1), slot(1).outside().audioInput(0)), k == 1);
        }
        auto* preFader =
            dynamic_cast<DESC::Property<bool>*>(sends[1]->module()->findProperty(DESC::auxPreFaderId));
        ASSERT_NE(preFader, nullptr);
        if (mode.mode <= 2) {
            EXPECT_EQ(preFader->getValue(), mode.preFader);
        }
    }
}

// "In 1" feeds a channel from the mixer's input 0 and makes it an input channel (an instrument
// too); a channel without a bus name keeps its type and gets no input wire.
TEST_F(Vesk1Conversion, InputBusFeedsFromTheMixerInput) {
    MixerFields m;
    ChannelFields instrument = named("Keys", 1);
    instrument.mainSlot = Vesk1Bytes(false).u32(0).u32(0).bytes();
    instrument.tail = Vesk1Bytes(false).str("In 1").raw(busRecord(false, {})).bytes();
    m.mainOut = {{eSoundChannel, 0, soundOn(named("Live", 0), "In 1")},
                 {eInstrumentChannel, 0, channelRecord(false, instrument)},
                 {eSoundChannel, 0, soundOn(named("Loose", 2))}};
    load(m);
    ASSERT_EQ(structure().channelCount(), 3u);
    ASSERT_GT(structure().inside().audioOutputCount(), 0u) << "the engine's mixer has an input";
    DESC::OutputPin* input = structure().inside().audioOutput(0);
    for (std::size_t n = 0; n < 3; ++n) {
        SCOPED_TRACE(nameOf(n));
        EXPECT_EQ(channel(n).channelType(), DESC::eChannelInput);
        EXPECT_EQ(feeds(input, slot(n).outside().audioInput(0)), n < 2);
    }
    EXPECT_TRUE(slot(2).outside().audioInput(0)->wires().empty());
    std::string pinName;
    slot(0).outside().audioInput(0)->getDisplayName(pinName);
    EXPECT_EQ(pinName, "In 1");

    // The instrument without "In 1" stays a source channel.
    instrument.tail = Vesk1Bytes(false).str("").bytes();
    MixerFields alone;
    alone.mainOut = {{eInstrumentChannel, 0, channelRecord(false, instrument)}};
    load(alone);
    ASSERT_EQ(structure().channelCount(), 1u);
    EXPECT_EQ(channel(0).channelType(), DESC::eChannelSource);
}

// A channel's body: the slot it came with, the main slot, then the four inserts; internal effects
// become their modules with the stored values, an unknown id leaves its slot empty and the result
// true, a plug-in state leaves it empty and the result false; a nested sound becomes a mixer
// converted in turn.
TEST_F(Vesk1Conversion, BodyHoldsMainSlotThenFourInserts) {
    struct Case {
        const char* what;
        std::array<std::uint32_t, 4> effects; // 0: empty, 1: a plug-in state
        std::array<std::int32_t, 4> types;
        bool nested;
        bool result;
    };
    const Case cases[] = {
        {"effects", {5005, 5019, 0, 5010}, {18, 0, 0, 23}, false, true},
        {"plug-in insert", {0, 1, 5018, 0}, {0, 0, 33, 0}, false, false},
        {"nested sound", {5001, 0, 0, 0}, {29, 0, 0, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChannelFields fields = named("Body", 0);
        for (std::size_t i = 0; i < 4; ++i) {
            if (c.effects[i] == 1)
                fields.inserts[i] = Vesk1Bytes(false).u32(1).block("state").bytes();
            else if (c.effects[i] != 0)
                fields.inserts[i] = Vesk1Bytes(false)
                                        .u32(2)
                                        .raw(internalEffect(false, c.effects[i], "Fx", {0.25f, 0.5f}))
                                        .bytes();
        }
        if (c.nested) {
            MixerFields inner;
            inner.mainOut = {{eSoundChannel, 0, soundOn(named("Inner Voice", 0))}};
            fields.mainSlot =
                Vesk1Bytes(false).u32(2).raw(mixerRecord(false, inner)).raw(framedInfo("Inner")).bytes();
        }
        MixerFields m;
        m.mainOut = {{eSoundChannel, 0, soundOn(fields)}};
        load(m);
        EXPECT_EQ(convertAgain(), c.result);
        ASSERT_EQ(structure().channelCount(), 1u);
        DESC::Structure* strip = channel(0).structure();
        ASSERT_EQ(strip->countChildrenOfKind2(), 6u);
        EXPECT_EQ(strip->moduleOfSlot(0), nullptr);
        DESC::Module* main = strip->moduleOfSlot(1);
        if (c.nested) {
            auto* nested = dynamic_cast<DESC::MixerModule*>(main);
            ASSERT_NE(nested, nullptr);
            EXPECT_EQ(nested->soundInfo().name, "Inner");
            ASSERT_EQ(nested->mixerStructure()->channelCount(), 1u);
            std::string text;
            nested->mixerStructure()->channelModule(0)->getDisplayName(text);
            EXPECT_EQ(text, "Inner Voice");
        } else {
            EXPECT_EQ(main, nullptr);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            DESC::Module* held = strip->moduleOfSlot(2 + i);
            EXPECT_EQ(held ? held->objectTypeId() : 0, c.types[i]);
            if (!held) continue;
            std::string text;
            held->getDisplayName(text);
            EXPECT_EQ(text, "Fx");
        }
    }
}

// A slave channel whose output goes to "Group 3 Bus" is wired into the group channel "Group 3";
// the group channel's input takes its bus's name.
TEST_F(Vesk1Conversion, SlaveIntoTheGroupChannelOfItsBus) {
    ChannelFields slave = named("Slave", 1);
    slave.tail = Vesk1Bytes(false).str("Group 3 Bus").bytes();
    const std::string slaveRecord = channelRecord(false, slave, true);
    ChannelFields instrument = named("Keys", 0);
    instrument.mainSlot = Vesk1Bytes(false).u32(0).u32(1).u32(0).raw(slaveRecord).bytes();
    instrument.tail = Vesk1Bytes(false).str("").bytes();
    MixerFields m;
    m.mainOut = {{eInstrumentChannel, 0, channelRecord(false, instrument)}};
    ChannelFields group = named("Group 3", 2);
    group.tail = Vesk1Bytes(false).u32(2).raw(busRecord(false, {})).bytes();
    m.groups = {{2, 2, channelRecord(false, group)}};
    load(m);
    ASSERT_EQ(structure().channelCount(), 3u);
    ASSERT_EQ(nameOf(1), "Slave");
    ASSERT_EQ(nameOf(2), "Group 3");
    EXPECT_EQ(channel(1).channelType(), DESC::eChannelInput);
    EXPECT_EQ(channel(2).channelType(), DESC::eChannelGroup);
    EXPECT_TRUE(feeds(slot(1).outside().audioOutput(0), slot(2).outside().audioInput(0)));
    EXPECT_FALSE(feeds(slot(0).outside().audioOutput(0), slot(2).outside().audioInput(0)));
    std::string pinName;
    slot(2).outside().audioInput(0)->getDisplayName(pinName);
    EXPECT_EQ(pinName, "Group 3 Bus");
}

// Destinations of the first version name their targets by kind, channel key and index: through
// the channel made for the key, its aux sends, its main-slot and insert modules; anything past
// what the channel holds names nothing.
TEST_F(Vesk1Conversion, DestinationKindsFindTheirTargets) {
    ChannelFields fields = named("Fx Channel", 0);
    fields.key = 77;
    fields.inserts[0] = Vesk1Bytes(false).u32(2).raw(internalEffect(false, 5005, "Chorus", {0.5f})).bytes();
    MixerFields m;
    m.mainOut = {{eSoundChannel, 0, soundOn(fields)}};
    load(m);
    ASSERT_EQ(structure().channelCount(), 1u);
    DESC::MixerChannelModule& strip = channel(0);
    auto* effect = dynamic_cast<DESC::InternalFXModule*>(strip.structure()->moduleOfSlot(2));
    ASSERT_NE(effect, nullptr);
    std::vector<std::uint32_t> ids;
    effect->listParameterIds(ids);
    ASSERT_FALSE(ids.empty());
    const auto count = static_cast<std::uint32_t>(ids.size());

    Vesk1ConversionContext context;
    context.handles.resize(1);
    context.handles[0].channel.setObject(&strip);
    context.handles[0].modules[1].setObject(effect);
    context.channelMap[77] = context.handles[0].channel;

    DESC::MixerChannelStructure* inner = strip.channelStructure();
    ASSERT_EQ(inner->auxSends().size(), 4u);
    DESC::Module* mainModule = engine.mainModule();
    struct Case {
        std::uint32_t b, a, c;
        DESC::VariableBase* target;
    };
    const Case cases[] = {
        {0, 77, 0, strip.findParameter(DESC::stageVolumeId)},
        {1, 77, 0, strip.findParameter(DESC::stagePanId)},
        {16, 77, 0, strip.findParameter(DESC::stageInputVolumeId)},
        {5, 77, 0, strip.findParameter(DESC::stageMuteId)},
        {6, 77, 0, strip.findParameter(DESC::channelSoloId)},
        {7, 77, 0, strip.findParameter(DESC::channelOnId)},
        {2, 77, 3, inner->auxSends()[3]->module()->findParameter(DESC::stageVolumeId)},
        {2, 77, 4, nullptr},                        // past the aux sends
        {12, 77, 0, effect->findParameter(ids[0])}, // insert 1's first public parameter
        {12, 77, count - 1, effect->findParameter(ids[count - 1])},
        {12, 77, count, nullptr}, // past the effect's list
        {11, 77, 0, nullptr},     // no main-slot module
        {13, 77, 0, nullptr},     // insert 2 is empty
        {10, 77, 0, effect->findParameter(DESC::bypassParameterId)},
        {10, 77, 4, nullptr},
        {9, 77, 0, nullptr},
        {17, 77, 0, nullptr}, // no player before the main slot
        {0, 78, 0, nullptr},  // a key without a channel
        {3, 77, 0, nullptr},
        {21, 77, 0, nullptr},
        {33, 0, 0, mainModule->findParameter(0)},
        {36, 77, 0, nullptr},
        {37, 77, 0, nullptr},
    };
    const EAL::Module handle(&strip);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b " << c.b << " a " << c.a << " c " << c.c);
        // Rows naming a target must name one that exists, or the row would prove nothing.
        if (c.a == 77 && (c.b <= 1 || c.b == 16 || (c.b == 2 && c.c == 3) || (c.b == 12 && c.c < count))) {
            ASSERT_NE(c.target, nullptr);
        }
        EXPECT_EQ(handle.findVesk1Target(c.b, c.a, c.c, context), c.target);
    }

    // Parameter indices: an internal effect's list, any other module's index as it stands.
    std::uint32_t id = 0;
    EXPECT_TRUE(EAL::Module(effect).mapParameterIndex(1 % count, id));
    EXPECT_EQ(id, ids[1 % count]);
    EXPECT_FALSE(EAL::Module(effect).mapParameterIndex(count, id));
    EXPECT_TRUE(handle.mapParameterIndex(12345, id));
    EXPECT_EQ(id, 12345u);
    EXPECT_FALSE(EAL::Module().mapParameterIndex(0, id));
}

// Nested sounds convert as deep as the reader takes them (eight below the document's mixer):
// each level a mixer in its channel's main slot, holding the next.
TEST_F(Vesk1Conversion, NestedSoundsConvertAtEveryLevelTheReaderTakes) {
    std::function<std::string(int)> nested = [&](int depth) {
        MixerFields inner;
        ChannelFields voice = named("Level " + std::to_string(depth), 0);
        if (depth > 0)
            voice.mainSlot = Vesk1Bytes(false).u32(2).raw(nested(depth - 1)).raw(framedInfo("Inner")).bytes();
        inner.mainOut = {{eSoundChannel, 0, soundOn(voice)}};
        return mixerRecord(false, inner);
    };
    ChannelFields top = named("Top", 0);
    top.mainSlot = Vesk1Bytes(false)
                       .u32(2)
                       .raw(nested(ImportMixer::maximumNesting - 1))
                       .raw(framedInfo("Inner"))
                       .bytes();
    MixerFields m;
    m.mainOut = {{eSoundChannel, 0, soundOn(top)}};
    load(m);
    DESC::MixerModule* level = mixer;
    int levels = 0;
    while (level && level->mixerStructure()->channelCount() == 1) {
        auto* next = dynamic_cast<DESC::MixerModule*>(
            level->mixerStructure()->channelModule(0)->structure()->moduleOfSlot(1));
        if (!next) break;
        EXPECT_EQ(next->editNesting(), 0);
        level = next;
        ++levels;
    }
    EXPECT_EQ(levels, ImportMixer::maximumNesting);
    std::string text;
    level->mixerStructure()->channelModule(0)->getDisplayName(text);
    EXPECT_EQ(text, "Level 0");
}

// The sound's own pages go onto the mixer: names, settings and flags of the first 16 slots (the
// last three have no assignment to go to), destinations through the channel keys with their
// windows; knobs driving only full ranges get relative mode, other assignments with two or more
// destinations take the mean position of their targets.
TEST_F(Vesk1Conversion, TheSoundsPagesGoOntoTheMixer) {
    ChannelFields fields = named("Keyed", 0);
    fields.key = 7;
    const DestinationFields volume{7, 0, 0, 0.0f, 1.0f};
    const DestinationFields pan{7, 1, 0, 0.0f, 1.0f};
    const DestinationFields narrowVolume{7, 0, 0, 0.2f, 0.8f};
    const DestinationFields narrowPan{7, 1, 0, 0.2f, 0.8f};
    PageSpec page{"Knobs", {}};
    page.slots[0].destinations = {volume, pan};
    page.slots[1].destinations = {narrowVolume};
    page.slots[2] = SlotSpec{0, 0, 1, 20, 180, 1, 1, 1, 1, 1, 1, "Cutoff", "Filter Cutoff", {}};
    page.slots[3] = SlotSpec{0, 0, 1, 20, 360, 0, 0, 0, 0, 0, 0, "Quiet", "", {}};
    page.slots[4].destinations = {volume, narrowPan};
    page.slots[5].destinations = {volume, volume};
    page.slots[6].destinations = {{7, 2, 4, 0.0f, 1.0f}, {7, 2, 1, 0.0f, 1.0f}, {8, 0, 0, 0.0f, 1.0f}};
    page.slots[9] = SlotSpec{2, 1, 0, 1, 360, 0, 0, 0, 0, 0, 0, "Hold", "", {}};
    page.slots[10].destinations = {volume, pan};
    MixerFields m;
    m.mainOut = {{eSoundChannel, 0, soundOn(fields)}};
    m.pages = pagesOf({page});
    load(m);

    DESC::ControllerPageContainer* container = mixer->container(0);
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->pages().size(), 1u);
    DESC::ControllerPage& converted = *container->pages()[0];
    std::string pageName;
    converted.getDisplayName(pageName);
    EXPECT_EQ(pageName, "Knobs");
    EXPECT_EQ(converted.assignment(16), nullptr);
    auto assignment = [&](std::int32_t j) { return converted.assignment(j); };
    ASSERT_NE(assignment(15), nullptr);
    EXPECT_EQ(textValue(*assignment(15), 5), "Knobs/15");

    DESC::MixerChannelModule& strip = channel(0);
    DESC::VariableBase* volumeTarget = strip.findParameter(DESC::stageVolumeId);
    DESC::VariableBase* panTarget = strip.findParameter(DESC::stagePanId);
    ASSERT_TRUE(volumeTarget && panTarget);
    auto targets = [&](std::int32_t j) {
        std::vector<DESC::VariableBase*> list;
        for (const auto* d : assignment(j)->destinations())
            list.push_back(d->target());
        return list;
    };
    auto relative = [&](std::int32_t j) { return wholeValue(assignment(j)->findProperty(12)); };

    EXPECT_EQ(targets(0), (std::vector<DESC::VariableBase*>{volumeTarget, panTarget}));
    EXPECT_EQ(relative(0), 1);
    ASSERT_EQ(targets(1), std::vector<DESC::VariableBase*>{volumeTarget});
    EXPECT_EQ(relative(1), 0);
    EXPECT_FLOAT_EQ(assignment(1)->destinations()[0]->minimum(), 0.2f);
    EXPECT_FLOAT_EQ(assignment(1)->destinations()[0]->range(), 0.6f);

    // Settings of a knob without destinations: its names stay as stored.
    EXPECT_EQ(textValue(*assignment(2), 5), "Cutoff");
    EXPECT_EQ(textValue(*assignment(2), 6), "Filter Cutoff");
    const std::pair<std::uint32_t, std::int64_t> settings[] = {{10, 1}, {11, 20}, {7, 180}, {3, 1},
                                                               {4, 1},  {0, 1},   {1, 1},   {2, 1}};
    for (const auto& [id, value] : settings)
        EXPECT_EQ(wholeValue(assignment(2)->findProperty(id)), value) << "property " << id;
    EXPECT_TRUE(assignment(2)->hasAssignmentFlag(static_cast<DESC::eAssignemtFlags>(0x02)));
    EXPECT_FALSE(assignment(2)->hasAssignmentFlag(DESC::eAssignmentButton));
    // Without MIDI receive the controller number is 0.
    EXPECT_EQ(wholeValue(assignment(3)->findProperty(11)), 0);
    EXPECT_FALSE(assignment(3)->hasAssignmentFlag(static_cast<DESC::eAssignemtFlags>(0x02)));
    EXPECT_TRUE(assignment(9)->hasAssignmentFlag(DESC::eAssignmentButton));
    EXPECT_EQ(wholeValue(assignment(9)->findProperty(8)), 2);
    EXPECT_EQ(wholeValue(assignment(9)->findProperty(9)), 1);
    EXPECT_EQ(assignment(9)->onText(), "On");

    // A narrow window among two: no relative mode, the value is the targets' mean position.
    for (std::int32_t j : {4, 10}) {
        SCOPED_TRACE(j);
        ASSERT_EQ(assignment(j)->destinations().size(), 2u);
        EXPECT_EQ(relative(j), 0) << "a narrow window, or a button";
        float sum = 0.0f;
        for (const auto* d : assignment(j)->destinations())
            sum += std::clamp((d->target()->getNormalized() - d->minimum()) / d->range(), 0.0f, 1.0f);
        EXPECT_NEAR(assignment(j)->lastApplied(), sum / 2.0f, 1e-5f);
    }
    // The same target twice is driven once; an aux send past the channel's four, or a key
    // without a channel, names nothing.
    EXPECT_EQ(targets(5), std::vector<DESC::VariableBase*>{volumeTarget});
    ASSERT_EQ(strip.channelStructure()->auxSends().size(), 4u);
    EXPECT_EQ(targets(6),
              std::vector<DESC::VariableBase*>{
                  strip.channelStructure()->auxSends()[1]->module()->findParameter(DESC::stageVolumeId)});
}

// A module's pages become as many as the first-version pages: pages leave from the front (the last
// ones stay and take the new names), new ones are added at the end.
TEST_F(Vesk1Conversion, PagesAreRemovedFromTheFrontAndAddedAtTheEnd) {
    DESC::ControllerPageContainer* container = mixer->container(0);
    ASSERT_NE(container, nullptr);
    while (!container->pages().empty())
        mixer->removePage(0, 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_GE(DESC::insertControllerPage(*mixer, 0), 0);
    ASSERT_EQ(container->pages().size(), 3u);
    DESC::ControllerPage* last = container->pages()[2];
    const EAL::Module handle(mixer);
    Vesk1ConversionContext context;

    EXPECT_TRUE(handle.importVesk1Pages(readPages(pagesOf({{"Only", {}}})), &context, false));
    ASSERT_EQ(container->pages().size(), 1u);
    EXPECT_EQ(container->pages()[0], last);
    std::string text;
    last->getDisplayName(text);
    EXPECT_EQ(text, "Only");

    EXPECT_TRUE(
        handle.importVesk1Pages(readPages(pagesOf({{"A", {}}, {"B", {}}, {"C", {}}})), &context, false));
    ASSERT_EQ(container->pages().size(), 3u);
    EXPECT_EQ(container->pages()[0], last);
    const char* names[] = {"A", "B", "C"};
    for (std::size_t i = 0; i < 3; ++i) {
        container->pages()[i]->getDisplayName(text);
        EXPECT_EQ(text, names[i]);
    }
    // Each new page is selected as it comes; once all are there the owner's change hook selects
    // the first.
    EXPECT_EQ(wholeValue(mixer->findProperty(DESC::SoundModule::userPageSelectionId)), 0);

    EXPECT_TRUE(handle.importVesk1Pages(ImportPageContainer(), &context, false));
    EXPECT_TRUE(container->pages().empty());
    // Nothing to put them on.
    EXPECT_FALSE(EAL::Module().importVesk1Pages(readPages(pagesOf({{"X", {}}})), &context, false));
    // A channel's input stage keeps no pages.
    ASSERT_GT(structure().channelCount(), 0u);
    DESC::Module* stage = channel(0).channelStructure()->slotAt(0)->module();
    ASSERT_NE(stage, nullptr);
    EXPECT_FALSE(EAL::Module(stage).importVesk1Pages(readPages(pagesOf({{"X", {}}})), &context, false));
}

// Pages stored in a module's own first-version page block resolve inside that module: kind 11
// through its parameter list (nothing past it), the main module's kind 33; channel kinds find
// nothing there.
TEST_F(Vesk1Conversion, AModulesOwnFirstVersionPagesResolveInsideIt) {
    ChannelFields fields = named("Fx", 0);
    fields.inserts[0] = Vesk1Bytes(false).u32(2).raw(internalEffect(false, 5010, "Hall", {0.5f})).bytes();
    MixerFields m;
    m.mainOut = {{eSoundChannel, 0, soundOn(fields)}};
    load(m);
    auto* effect = dynamic_cast<DESC::InternalFXModule*>(channel(0).structure()->moduleOfSlot(2));
    ASSERT_NE(effect, nullptr);
    std::vector<std::uint32_t> ids;
    effect->listParameterIds(ids);
    ASSERT_GE(ids.size(), 2u);
    const auto count = static_cast<std::uint32_t>(ids.size());

    PageSpec page{"Effect", {}};
    page.slots[0].destinations = {{0, 11, 1, 0.0f, 1.0f}};
    page.slots[1].destinations = {{0, 11, count, 0.0f, 1.0f}};
    page.slots[2].destinations = {{7, 0, 0, 0.0f, 1.0f}, {0, 12, 0, 0.0f, 1.0f}};
    page.slots[3].destinations = {{0, 33, 0, 0.0f, 1.0f}};
    const std::string block = pagesOf({page});
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256));
    stream.writeUInt32(0);
    stream.writeUInt32(static_cast<std::uint32_t>(block.size()));
    stream.write(block.data(), block.size());
    const auto length = static_cast<std::uint32_t>(stream.memoryStorage.tell64());
    stream.memoryStorage.seek64(0, 0);
    ASSERT_TRUE(effect->readPagesOrVesk1(stream, length));
    EXPECT_EQ(stream.memoryStorage.tell64(), length);

    ASSERT_EQ(effect->container(0)->pages().size(), 1u);
    DESC::ControllerPage& converted = *effect->container(0)->pages()[0];
    auto targets = [&](std::int32_t j) {
        std::vector<DESC::VariableBase*> list;
        for (const auto* d : converted.assignment(j)->destinations())
            list.push_back(d->target());
        return list;
    };
    EXPECT_EQ(targets(0), std::vector<DESC::VariableBase*>{effect->findParameter(ids[1])});
    EXPECT_TRUE(targets(1).empty());
    EXPECT_TRUE(targets(2).empty());
    DESC::VariableBase* mainParameter = engine.mainModule()->findParameter(0);
    EXPECT_EQ(targets(3), mainParameter ? std::vector<DESC::VariableBase*>{mainParameter}
                                        : std::vector<DESC::VariableBase*>{});
}

TEST(Vesk1ConversionOrder, ChannelThruOfTheMask) {
    const std::pair<std::uint32_t, std::int32_t> rows[] = {
        {0x0000, -1}, {0xFFFF, -2}, {0xFFFE, 0}, {0xFFFB, 2}, {0x7FFF, 15}, {0x0001, 1}, {0x1FFFF, -2}};
    for (const auto& [mask, thru] : rows)
        EXPECT_EQ(channelThruOfMask(mask), thru) << std::hex << mask;
}

// A channel's MIDI part: a player for its tracks, a filter module for filter switches, a modifier
// module for a modifier off its defaults, in that order from the first free body slot; a filter
// with only a channel or keys changes the strip's own filter and makes no module.
TEST_F(Vesk1Conversion, MidiPartsBecomeModulesBeforeTheMainSlot) {
    struct Case {
        const char* what;
        bool tracks;
        FilterFields filter;
        ModifierFields modifier;
        std::vector<std::int32_t> types; // the MIDI modules, in body order
        std::int64_t stripThru, stripLow, stripHigh;
    };
    FilterFields onlyChannel;
    onlyChannel.channel = 3;
    FilterFields switches;
    switches.switches = {1, 0, 0, 1, 0, 0};
    switches.low = 10;
    switches.high = 100;
    ModifierFields thirdTwo;
    thirdTwo.values = {1, 127, 2, 127};
    ModifierFields curved;
    curved.curve = 2;
    const std::int32_t player = DESC::MIDI_PlayerStructureModule::factoryTypeId;
    const std::int32_t filter = DESC::MIDI_FilterSoundModule::factoryTypeId;
    const std::int32_t modifier = DESC::MIDI_ModifierSoundModule::factoryTypeId;
    const Case cases[] = {
        {"defaults", false, {}, {}, {}, -1, 0, 127},
        {"tracks", true, {}, {}, {player}, -1, 0, 127},
        {"a channel only", false, onlyChannel, {}, {}, 2, 0, 127},
        {"switches", false, switches, {}, {filter}, -1, 10, 100},
        {"third value 1", false, {}, {}, {}, -1, 0, 127},
        {"third value 2", false, {}, thirdTwo, {modifier}, -1, 0, 127},
        {"a curve", false, {}, curved, {modifier}, -1, 0, 127},
        {"all three", true, switches, curved, {player, filter, modifier}, -1, 10, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectMidiFields midi;
        midi.filter = c.filter;
        midi.modifier = c.modifier;
        if (c.tracks) {
            midi.tracks.resize(2);
            midi.numbers = {5, 9};
        }
        ChannelFields fields = named("Midi", 0);
        fields.midiBlock = directMidi(false, midi);
        // The first insert shows where the MIDI modules and the main slot end.
        fields.inserts[0] = Vesk1Bytes(false).u32(2).raw(internalEffect(false, 5005, "Fx", {0.5f})).bytes();
        MixerFields m;
        m.mainOut = {{eSoundChannel, 0, soundOn(fields)}};
        load(m);
        ASSERT_EQ(structure().channelCount(), 1u);
        DESC::Structure* strip = channel(0).structure();
        const std::size_t midiSlots = std::max<std::size_t>(c.types.size(), 1);
        ASSERT_EQ(strip->countChildrenOfKind2(), midiSlots + 5);
        for (std::size_t n = 0; n < c.types.size(); ++n) {
            DESC::Module* held = strip->moduleOfSlot(n);
            EXPECT_EQ(held ? held->objectTypeId() : 0, c.types[n]) << n;
        }
        if (c.types.empty()) {
            EXPECT_EQ(strip->moduleOfSlot(0), nullptr);
        }
        EXPECT_EQ(strip->moduleOfSlot(midiSlots), nullptr) << "the main slot";
        DESC::Module* insert = strip->moduleOfSlot(midiSlots + 1);
        EXPECT_EQ(insert ? insert->objectTypeId() : 0, 18) << "the first insert";
        DESC::MixerChannelStructure* inner = channel(0).channelStructure();
        DESC::Module* own = inner->slotAt(inner->midiFilterIndex())->module();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(wholeValue(own->findProperty(DESC::MIDI_FilterModuleBase::channelThruId)), c.stripThru);
        EXPECT_EQ(wholeValue(own->findProperty(1000107)), c.stripLow);
        EXPECT_EQ(wholeValue(own->findProperty(1000108)), c.stripHigh);

        for (std::size_t n = 0; n < c.types.size(); ++n) {
            DESC::Module* held = strip->moduleOfSlot(n);
            if (!held) continue;
            if (c.types[n] == filter) {
                for (std::uint32_t i = 0; i < 6; ++i)
                    EXPECT_EQ(wholeValue(held->findParameter(1000101 + i)), c.filter.switches[i]) << i;
                EXPECT_EQ(wholeValue(held->findParameter(1000100)), -1);
                EXPECT_EQ(wholeValue(held->findParameter(1000107)), c.filter.low);
                EXPECT_EQ(wholeValue(held->findParameter(1000108)), c.filter.high);
            } else if (c.types[n] == modifier) {
                EXPECT_EQ(wholeValue(held->findParameter(1000201)), c.modifier.curve);
                for (std::uint32_t i = 0; i < 4; ++i)
                    EXPECT_EQ(wholeValue(held->findParameter(1000202 + i)), c.modifier.values[i]) << i;
                EXPECT_EQ(wholeValue(held->findParameter(1000200)), c.modifier.offset);
            }
        }
    }
}

// The player takes the first-version tracks themselves, in their order and under their numbers,
// selects the stored track by its position and takes the player settings.
TEST_F(Vesk1Conversion, ThePlayerTakesTheTracksAndSettings) {
    DirectMidiFields midi;
    midi.tracks.resize(2);
    midi.tracks[0].name = "Verse";
    midi.tracks[1].name = "Chorus";
    midi.tracks[1].t = 64;
    midi.numbers = {5, 9};
    midi.selected = 9;
    midi.counter = 12;
    ChannelFields fields = named("Player", 0);
    fields.midiBlock = directMidi(false, midi);
    MixerFields m;
    m.mainOut = {{eSoundChannel, 0, soundOn(fields)}};
    load(m);
    auto* player = dynamic_cast<DESC::MIDI_PlayerStructureModule*>(channel(0).structure()->moduleOfSlot(0));
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->trackCount(), 2u);
    std::string name;
    ASSERT_TRUE(player->trackName(1, name));
    EXPECT_EQ(name, "Chorus");
    EXPECT_EQ(player->trackAt(0)->owner(), player);
    EXPECT_EQ(player->trackIndexOfId(5), 0);
    EXPECT_EQ(player->trackIndexOfId(9), 1);
    EXPECT_EQ(player->trackIdCounter(), 12);
    EXPECT_EQ(player->trackAt(1)->selectingNote(), 64);
    EXPECT_EQ(wholeValue(player->trackAt(1)->findProperty(DESC::Vesk2Track::selectingNoteId)), 64);
    DESC::Module& module = *player;
    EXPECT_EQ(wholeValue(module.findParameter(DESC::MIDI_PlayerModule::selectedTrackId)), 1);
    EXPECT_EQ(wholeValue(module.findParameter(DESC::MIDI_PlayerModule::eventsThruId)), 1);
    // The record writer stores P1 21 and P5 25.
    EXPECT_EQ(wholeValue(module.findProperty(DESC::MIDI_PlayerModule::stopNoteId)), 21);
    EXPECT_EQ(wholeValue(module.findProperty(DESC::MIDI_PlayerModule::listEditModeId)), 0);
    // The first-version model keeps no track of its own any more.
    ImportChannelBase* source = mixer->version1Mixer()->channels().front();
    EXPECT_EQ(source->midi.trackContainer.trackCount(), 0u);
    EXPECT_FALSE(source->midi.trackContainer.holdsTrackId(5));
}
