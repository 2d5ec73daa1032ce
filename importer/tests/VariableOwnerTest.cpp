// Variable owners: lookups through searched owners, id order, release at deinit, and the 'varo',
// 'paro', 'prpo' and 'Defp' chunks in both byte orders.
#include "VariableTestSupport.h"
#include "gp/FourCC_GP.h"
#include "gp/MemoryStream_GP.h"
#include "importer/descriptors/FloatFamilies_V2IMPORT.h"
#include "importer/descriptors/IntFamilies_V2IMPORT.h"
#include "importer/framework/PlugInParameter_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"

#include <gtest/gtest.h>

#include <functional>

namespace OV::V2IMPORT {
namespace {

using namespace DESC;
using AB::eThreadImmediate;
using GP::IStorage;
using GP::MemoryStream;
using GP::Stream;
using TESTING::TestOwner;

// Variables read their descriptor after construction, so it has to outlive them; namespace scope
// gives it a longer life than the owners in these tests. The default 0.5 is what a gain keeps when
// a read is refused.
const FloatVariablePropertiesMinMaxDef unitRange(0.0f, 1.0f, 0.5f);

// Creates a parameter and hands it over: the owner releases it at deinit, so callers hold the
// pointer without deleting it. The id is set before addVariable because the owner sorts and finds
// by it, and initialise comes last, once the parameter is attached.
SimpleParameter<float>* addGain(TestOwner& owner, std::uint32_t id) {
    auto* parameter = new SimpleParameter<float>(unitRange);
    parameter->setFlag(eVariableRegistered);
    parameter->setId(id);
    owner.ParameterOwner::addVariable(parameter);
    parameter->initialise();
    return parameter;
}

// Turns a missing parameter into 0, an id no test here uses, so an index past the end shows up as
// a failed comparison and not as a null dereference.
std::uint32_t idAt(const TestOwner& owner, std::size_t index) {
    const ParameterBase* parameter = owner.parameterAt(index);
    return parameter ? parameter->id() : 0;
}

class OwnerFixture : public ::testing::Test {
protected:
    // An owner linked to the test engine, whose releases it keeps.
    void linkToEngine(TestOwner& owner) { owner.link = &engines.engine; }
    std::vector<std::uint32_t> released() const { return engines.releasedVariableIds(); }

    // Members are built in this order and destroyed in reverse, so the owner thread is in place
    // before the engine exists and until after it is gone.
    TESTING::OwnerThreadScope thread;
    TESTING::EngineScope engines;
};

TEST_F(OwnerFixture, LinkedOwnersAreSearchedInOrder) {
    TestOwner module;
    TestOwner child;
    linkToEngine(module);
    module.init();
    child.init();
    // Added in descending order on purpose: 'rlse' comes before 'lahd' here, and the index checks
    // below expect them the other way round.
    addGain(module, OV::GP::fourCC("rlse"));
    addGain(module, OV::GP::fourCC("lahd"));
    ParameterBase* link = addGain(child, OV::GP::fourCC("link"));
    // The child is both a parameter owner and a property owner; the cast picks the side whose
    // parameters are to be searched.
    module.ParameterOwner::addSearchedOwner(static_cast<ParameterOwner*>(&child));

    EXPECT_EQ(module.parameterCount(), 3u);
    EXPECT_EQ(idAt(module, 0), OV::GP::fourCC("lahd"));
    EXPECT_EQ(idAt(module, 1), OV::GP::fourCC("rlse"));
    // A searched owner's parameters follow the module's own: indices 0 and 1 are the module's, so
    // the child's first parameter is found at 2 and index 3 is past the end.
    EXPECT_EQ(module.parameterAt(2), link);
    EXPECT_EQ(module.parameterAt(3), nullptr);
    EXPECT_EQ(module.findParameter(OV::GP::fourCC("link")), link);
    EXPECT_EQ(module.findParameter(OV::GP::fourCC("none")), nullptr);
    EXPECT_EQ(child.findParameter(OV::GP::fourCC("rlse")), nullptr) << "the link goes one way";
    EXPECT_EQ(module.PropertyOwner::variableCount(), 0u);

    // Released in ascending id order; the linked owner's variables stay found.
    module.deinit();
    // 'link' is missing from the list because the child still holds it. Releasing an owner does
    // not release the variables of the owners it searches.
    EXPECT_EQ(released(), (std::vector<std::uint32_t>{OV::GP::fourCC("lahd"), OV::GP::fourCC("rlse")}));
    EXPECT_EQ(module.parameterCount(), 1u);
    EXPECT_EQ(module.parameterAt(0), link);
    // The child is released last, since the checks above still reach its parameter through the
    // module.
    child.deinit();
}

TEST_F(OwnerFixture, NumericIdsComeBeforeCodesAndReleaseInThatOrder) {
    TestOwner owner;
    linkToEngine(owner);
    owner.init();
    // Ids compare as plain unsigned numbers. A code of four printable characters is at least
    // 0x20202020, or 538976288, so it sorts after numeric ids such as 1000002. 'Zz  ' comes before
    // 'abcd' because upper case letters have the lower character codes.
    const std::uint32_t ids[] = {OV::GP::fourCC("abcd"), 1000002, OV::GP::fourCC("Zz  "), 1, 1000000};
    for (const std::uint32_t id : ids)
        addGain(owner, id);
    const std::vector<std::uint32_t> ascending = {1, 1000000, 1000002, OV::GP::fourCC("Zz  "),
                                                  OV::GP::fourCC("abcd")};
    for (std::size_t i = 0; i < ascending.size(); ++i)
        EXPECT_EQ(idAt(owner, i), ascending[i]);
    owner.deinit();
    EXPECT_EQ(released(), ascending);
    EXPECT_EQ(owner.ParameterOwner::state(), 3);
}

TEST_F(OwnerFixture, AddedVariablesAreAttachedAndAReplacedOneIsReleased) {
    TestOwner owner;
    linkToEngine(owner);
    owner.init();
    TESTING::RecordingSubscriber subscriber;
    auto* first = new SimpleParameter<float>(unitRange);
    first->setId(OV::GP::fourCC("rlse"));
    // Subscribing before addVariable is what lets the subscriber see the initialised message,
    // which addVariable itself brings about; initialise is not called in this test.
    first->subscribe(&subscriber, 1);
    owner.ParameterOwner::addVariable(first);
    EXPECT_EQ(first->Publisher::state(), 2);
    // The owner is recorded as its ParameterOwner side, so the expected pointer has to go through
    // that base before it is compared.
    EXPECT_EQ(first->owner(), static_cast<VariableOwner*>(static_cast<ParameterOwner*>(&owner)));
    EXPECT_EQ(subscriber.messages(), std::vector<int>{eMessageInitialized});
    // Done before the second registration, which in a build with NDEBUG releases the first
    // parameter.
    first->unsubscribe(&subscriber);

    auto* second = new SimpleParameter<float>(unitRange);
    second->setId(OV::GP::fourCC("rlse"));
    // With assertions on, the statement runs in a child process that is expected to die, so this
    // process still has the first parameter registered. With NDEBUG it runs right here and the
    // replacement really happens.
    EXPECT_DEBUG_DEATH(owner.ParameterOwner::addVariable(second), "registered twice");
#ifdef NDEBUG
    EXPECT_EQ(owner.findParameter(OV::GP::fourCC("rlse")), second);
    EXPECT_EQ(released(), std::vector<std::uint32_t>{OV::GP::fourCC("rlse")});
#else
    // The registration took place only in the process that died, so here the second parameter
    // still belongs to the test. In the other branch the owner has it, and deleting it would
    // release it twice.
    delete second;
#endif
    owner.deinit();
}

TEST_F(OwnerFixture, DefaultPublisherReleasesPropertiesBeforeParameters) {
    TestOwner owner;
    linkToEngine(owner);
    owner.init();
    addGain(owner, 1);
    // The property gets the higher id, 2 against 1. Plain id order would release the parameter
    // first, so the expected {2, 1} can only come from properties going before parameters.
    auto* property = new SimplePropertyFinal<float>(unitRange);
    property->setId(2);
    owner.PropertyOwner::addVariable(property);
    owner.deinit();
    EXPECT_EQ(released(), (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(OwnerFixture, CreationHelpersSetFlagTwoAndTheId) {
    TestOwner owner;
    owner.init();
    IntTypeVariableProperties<int, 0, 127, 60> note;
    SimpleParameter<int>* root = owner.ParameterOwner::addSimpleParameter(note, 1000415);
    EXPECT_TRUE(root->hasFlag(eVariableRegistered));
    EXPECT_EQ(owner.findParameter(1000415), root);
    // The last argument picks the side: false registers a property and true a parameter, and each
    // is then looked up on its own side.
    VariableBase* asProperty = owner.addParameterOrProperty(note, 1000201, false);
    EXPECT_EQ(owner.findProperty(1000201), asProperty);
    VariableBase* asParameter = owner.addParameterOrProperty(note, 1000100, true);
    EXPECT_EQ(owner.findParameter(1000100), asParameter);
    // The setter captures this variable by reference, so it has to live until the property is
    // released by deinit at the end of the test.
    float destination = 0.0f;
    InPropertyFinal<float>* minimum =
        newDestinationInProperty<float>([&](float v) { destination = v; }, unitRange, 0);
    // This property is never added to an owner, so the test has to delete it; the unique_ptr does
    // so.
    std::unique_ptr<SimplePropertyFinal<int>> loose(newSimpleProperty(note, 3));
    EXPECT_EQ(loose->id(), 3u);
    owner.PropertyOwner::addVariable(minimum);
    minimum->setValue(0.3f, eThreadImmediate);
    EXPECT_EQ(destination, 0.3f);
    // The descriptor and the captured float are declared after the owner and so are destroyed
    // before it. Releasing the variables here means none of them outlives what it refers to.
    owner.deinit();
}

// Five parameters and a name property; the plug-in parameter is transient.
struct StoredOwner : TestOwner {
    // The descriptors are members and already built when this body runs, so variables can be bound
    // to them here.
    StoredOwner() {
        init();
        gain = addGain(*this, OV::GP::fourCC("gain"));
        semitones = new SimpleParameter<int>(semitoneRange);
        add(semitones, OV::GP::fourCC("semi"));
        mute = new SimpleParameter<bool>(flag);
        add(mute, OV::GP::fourCC("mute"));
        count = new SimpleParameter<unsigned>(countRange);
        add(count, OV::GP::fourCC("cnt "));
        plugIn = new PlugInParameter;
        add(plugIn, OV::GP::fourCC("plug"));
        name = new SimplePropertyFinal<std::string>(text);
        name->setId(OV::GP::fourCC("name"));
        PropertyOwner::addVariable(name);
        // 'plug' is listed although it is transient, so a write has to skip a listed id. 'cnt '
        // and 'mute' are left out to show where unlisted ids go.
        ParameterOwner::addWriteOrderId(OV::GP::fourCC("semi"));
        ParameterOwner::addWriteOrderId(OV::GP::fourCC("plug"));
        ParameterOwner::addWriteOrderId(OV::GP::fourCC("gain"));
    }
    // Releases the variables while the descriptor members still exist; by the time the base
    // destructor runs, those members are gone.
    ~StoredOwner() override { deinit(); }

    void add(ParameterBase* parameter, std::uint32_t id) {
        parameter->setId(id);
        ParameterOwner::addVariable(parameter);
        parameter->initialise();
    }
    // Accepting an unknown id means consuming its record: a throwaway parameter reads it so that
    // the stream stands at the next entry. Refusal returns before the id is noted, so `unknown`
    // holds just the accepted ones. A call that passes a variable is refused too.
    bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override {
        if (!takeUnknown || variable) return false;
        unknown.push_back(id);
        VariableBase* scratch = new SimpleParameter<float>(unitRange);
        const bool read = scratch->read(stream, TOOLS::eStreamVariables);
        delete scratch;
        return read;
    }

    IntTypeVariableProperties<int, -24, 24, 0> semitoneRange;
    BoolVariablePropertiesBase<false> flag;
    IntTypeVariableProperties<unsigned, 0, 255, 0> countRange;
    StringVariablePropertiesBase text;
    // These pointers are for the tests to look through. The owner holds the variables, and the
    // pointers are dead after deinit.
    SimpleParameter<float>* gain;
    SimpleParameter<int>* semitones;
    SimpleParameter<bool>* mute;
    SimpleParameter<unsigned>* count;
    PlugInParameter* plugIn;
    SimplePropertyFinal<std::string>* name;
    bool takeUnknown = false;
    std::vector<std::uint32_t> unknown;
};

class ChunkFixture : public OwnerFixture, public ::testing::WithParamInterface<std::int32_t> {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on a storage
    // that did not open.
    void SetUp() override {
        ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
        stream.setByteOrder(GetParam());
    }
    // Reading and writing share one position, so what was just written can be read only after
    // going back to the start.
    void rewind() { stream.memoryStorage.seek64(0, 0); }

    MemoryStream stream;
};

TEST_P(ChunkFixture, VaroWritesTheListedIdsFirstAndLeavesTransientOnesOut) {
    StoredOwner written;
    // All four values differ from their defaults of 0.5, 0, false and 0, so a default written by
    // mistake would be noticed.
    written.gain->setValue(0.75f, eThreadImmediate);
    written.semitones->setValue(-7, eThreadImmediate);
    written.mute->setValue(true, eThreadImmediate);
    written.count->setValue(200u, eThreadImmediate);
    written.ParameterOwner::write(stream, TOOLS::eStreamVariables);
    const std::uint64_t end = stream.memoryStorage.getPosition();

    // The tag lies in the stream's byte order.
    const std::uint8_t* bytes = stream.memoryStorage.data();
    const std::uint8_t varo[4] = {'o', 'r', 'a', 'v'};
    // With AsStored the low byte comes first, giving 'o', 'r', 'a', 'v'. With Reversed, i = 0
    // looks at byte 3, so the tag reads 'v', 'a', 'r', 'o' from the start.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[GetParam() == Stream::AsStored ? i : 3 - i], varo[i]);

    rewind();
    EXPECT_EQ(stream.readUInt32(), OV::GP::fourCC("varo"));
    EXPECT_EQ(stream.readUInt32(), 1u);
    // Five parameters are registered, but the count already leaves out the transient one, so a
    // reader can rely on it for the number of entries.
    ASSERT_EQ(stream.readUInt32(), 4u);
    // The listed ids 'semi' and 'gain' come first, in list order and with 'plug' skipped; the rest
    // follow by ascending id, 'cnt ' before 'mute'.
    const std::uint32_t order[] = {OV::GP::fourCC("semi"), OV::GP::fourCC("gain"), OV::GP::fourCC("cnt "),
                                   OV::GP::fourCC("mute")};
    for (const std::uint32_t id : order) {
        // Each entry is the id, 'varv' with its version, 'var ' with its version, the id once
        // more, and then the value in its own type.
        EXPECT_EQ(stream.readUInt32(), id);
        EXPECT_EQ(stream.readUInt32(), OV::GP::fourCC("varv"));
        EXPECT_EQ(stream.readUInt32(), 1u);
        EXPECT_EQ(stream.readUInt32(), OV::GP::fourCC("var "));
        EXPECT_EQ(stream.readUInt32(), 1u);
        EXPECT_EQ(stream.readUInt32(), id);
        if (id == OV::GP::fourCC("semi")) {
            EXPECT_EQ(stream.readInt32(), -7);
        } else if (id == OV::GP::fourCC("gain")) {
            EXPECT_EQ(stream.readFloat(), 0.75f);
        } else if (id == OV::GP::fourCC("cnt ")) {
            EXPECT_EQ(stream.readUInt32(), 200u);
        } else {
            EXPECT_EQ(stream.readUInt8(), 1u);
        }
    }
    // The header takes 12 bytes, the four entries 24 each before their values, and the values 4 +
    // 4 + 4 + 1, since a bool is one byte. That makes 121, with nothing left over.
    EXPECT_EQ(stream.memoryStorage.getPosition(), end);
}

TEST_P(ChunkFixture, AWrittenDefaultPublisherReadsBackIntoANewOne) {
    {
        // The writing owner is gone before the reading starts, so the values can reach the new
        // owner only through the stream.
        StoredOwner written;
        written.gain->setValue(0.125f, eThreadImmediate);
        written.semitones->setValue(12, eThreadImmediate);
        written.mute->setValue(true, eThreadImmediate);
        written.count->setValue(3u, eThreadImmediate);
        written.name->setValue("Lead \xC3\xA9", eThreadImmediate);
        written.setName("Upper Layer");
        written.write(stream, TOOLS::eStreamVariables);
    }
    const std::uint64_t end = stream.memoryStorage.getPosition();
    rewind();
    StoredOwner read;
    TESTING::RecordingSubscriber subscriber;
    // Subscribed after construction, so registration and initialising leave no messages in the
    // list checked below.
    read.gain->subscribe(&subscriber, 1);
    ASSERT_TRUE(read.read(stream, TOOLS::eStreamVariables));
    // The read has to stop exactly where the write did; otherwise whatever follows in a larger
    // stream would be read from the wrong place.
    EXPECT_EQ(stream.memoryStorage.getPosition(), end);
    EXPECT_EQ(read.gain->getValue(), 0.125f);
    EXPECT_EQ(read.semitones->getValue(), 12);
    EXPECT_TRUE(read.mute->getValue());
    EXPECT_EQ(read.count->getValue(), 3u);
    EXPECT_EQ(read.name->getValue(), "Lead \xC3\xA9");
    std::string name;
    read.getName(name);
    EXPECT_EQ(name, "Upper Layer");
    EXPECT_EQ(subscriber.messages(), std::vector<int>{eMessageValueChanged}) << "set with notify mode 1";
    read.gain->unsubscribe(&subscriber);

    // Without the variables flag nothing is written or read.
    MemoryStream empty;
    ASSERT_TRUE(empty.memoryStorage.open(IStorage::ModeReadWrite, 0, 16));
    read.write(empty, TOOLS::eStreamStructure);
    EXPECT_EQ(empty.memoryStorage.getPosition(), 0u);
    // Reading succeeds on an empty stream because the flag asks for no variables, so not a byte is
    // needed.
    EXPECT_TRUE(read.read(empty, TOOLS::eStreamStructure));
}

// One 'varo' entry written by hand: id, then a 'varv' of the given version holding a float.
void writeEntry(Stream& stream, std::uint32_t id, std::uint32_t version) {
    stream.writeUInt32(OV::GP::fourCC("varo"));
    stream.writeUInt32(1);
    stream.writeUInt32(1);
    stream.writeUInt32(id);
    stream.writeUInt32(OV::GP::fourCC("varv"));
    // Only this version and the id vary between the cases; the count is fixed at one entry.
    stream.writeUInt32(version);
    stream.writeUInt32(OV::GP::fourCC("var "));
    stream.writeUInt32(0);
    stream.writeUInt32(id);
    // The value differs from the gain's default of 0.5, so whether a read took effect can be told
    // from the parameter afterwards.
    stream.writeFloat(0.25f);
}

TEST_P(ChunkFixture, VersionsAboveTheDescriptorsAndUnknownIdsFailTheOwner) {
    StoredOwner owner;
    // The writer gives its 'varv' records version 1, so 2 is one above what the descriptor
    // accepts. The gain must keep its default after the refusal.
    writeEntry(stream, OV::GP::fourCC("gain"), 2);
    rewind();
    EXPECT_FALSE(owner.ParameterOwner::read(stream, TOOLS::eStreamVariables));
    EXPECT_EQ(owner.gain->getValue(), 0.5f);

    stream.memoryStorage.close();
    ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
    writeEntry(stream, OV::GP::fourCC("gain"), 0);
    rewind();
    EXPECT_TRUE(owner.ParameterOwner::read(stream, TOOLS::eStreamVariables)) << "version 0 is always read";
    EXPECT_EQ(owner.gain->getValue(), 0.25f);

    stream.memoryStorage.close();
    ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
    // No parameter has this id, so the outcome rests on readUnknownParameter: it refuses while
    // takeUnknown is false, and that fails the whole read.
    writeEntry(stream, OV::GP::fourCC("zzzz"), 1);
    rewind();
    EXPECT_FALSE(owner.ParameterOwner::read(stream, TOOLS::eStreamVariables));
    owner.takeUnknown = true;
    rewind();
    EXPECT_TRUE(owner.ParameterOwner::read(stream, TOOLS::eStreamVariables));
    // Two reads met the id but it is listed once, because the refused one returned before noting
    // it.
    EXPECT_EQ(owner.unknown, std::vector<std::uint32_t>{OV::GP::fourCC("zzzz")});

    // A wrapper of another kind, and a cut chunk.
    stream.memoryStorage.close();
    ASSERT_TRUE(stream.memoryStorage.open(IStorage::ModeReadWrite, 0, 256));
    owner.PropertyOwner::writeWrapped(stream, TOOLS::eStreamVariables);
    rewind();
    EXPECT_FALSE(owner.ParameterOwner::readWrapped(stream, TOOLS::eStreamVariables));
    // The refused attempt may have moved the position, so the matching reader starts over from the
    // first byte.
    rewind();
    EXPECT_TRUE(owner.PropertyOwner::readWrapped(stream, TOOLS::eStreamVariables));
    MemoryStream cut;
    const std::uint8_t* bytes = stream.memoryStorage.data();
    // After the successful read the position marks the end of the wrapper, so one less leaves a
    // chunk that lacks its last byte.
    ASSERT_TRUE(
        cut.memoryStorage.openBuffer(IStorage::ModeRead, bytes, stream.memoryStorage.getPosition() - 1));
    // The byte order belongs to the stream, not to the bytes, so the new stream has to be told it
    // again.
    cut.setByteOrder(GetParam());
    EXPECT_FALSE(owner.PropertyOwner::readWrapped(cut, TOOLS::eStreamVariables));
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, ChunkFixture, ::testing::Values(Stream::AsStored, Stream::Reversed));

} // namespace
} // namespace OV::V2IMPORT
