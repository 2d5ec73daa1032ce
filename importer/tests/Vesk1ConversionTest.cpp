// First-version performances laid out by the tests' record writer, loaded by the engine's mixer
// and converted into its channels: positions, kinds and the master, sends, input buses, the
// body of each channel (main slot, inserts, nested sounds), slaves wired into group channels.
#include "DocumentBuilder.h"
#include "Vesk1RecordWriter.h"

#include "ImporterTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/InternalEffectTable_V2IMPORT.h"
#include "importer/model/InternalFXModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/vesk1/ImportChannel_V2IMPORT.h"
#include "importer/vesk1/ImportMixer_V2IMPORT.h"
#include "importer/vesk1/Vesk1Conversion_V2IMPORT.h"

#include <gtest/gtest.h>

#include <functional>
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
    DocumentBuilder document(306);
    document.chunk(GP::fourCC("vsnd")).writeUInt32(2);
    document.stream().writeUInt32(0);
    writeFramedInfo(document.chunk(infoChunkTag), name);
    const std::string record = mixerRecord(false, fields);
    document.chunk(GP::fourCC("gnrc")).write(record.data(), record.size());
    document.mark(GP::fourCC("VSND"));
    return document.finish();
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
