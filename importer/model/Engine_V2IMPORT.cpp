// The engine: set-up, release of graph objects, deinitialisation and the root path steps.
#include "importer/model/Engine_V2IMPORT.h"

#include "importer/descriptors/GeneratedDescriptors_V2IMPORT.h"
#include "importer/descriptors/SharedInstance_V2IMPORT.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/TouchedParameterInfo_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/ObjectRecordTable_V2IMPORT.h"
#include "importer/model/PathStableEdits_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

namespace {
// The pin counts of each kind the graph starts with.
constexpr std::size_t startPinCount = 16;
} // namespace

// Only the MIDI port table exists after construction; the factory, the main module and the presets
// manager stay null until setUp.
Engine::Engine(void* owner) : midiPortManager_(new MidiPortManager(owner)), owner_(owner) {}

// After deinit the presets manager and factory pointers are null, so only the port table is left
// to destroy here.
Engine::~Engine() {
    if (presetsManager_) {
        presetsManager_->deinit();
        delete presetsManager_;
    }
    midiPortManager_->deinit();
    delete midiPortManager_;
    delete factory_;
}

void Engine::setUp() {
    // Set up once: a second set-up would orphan the first factory and graph.
    if (factory_) return;
    // engine() answers this link and returns null until it is set, so it comes before every step
    // that may ask for the engine.
    engineLink_ = this;
    PropertyOwner::init();
    factory_ = new ObjectFactory;
    registerObjectRecords(*factory_, this);
    mainModule_ = dynamic_cast<MainModule*>(factory_->create(MainModule::factoryTypeId));
    // The main module has no parent to reach the engine through, so it gets the link directly,
    // before attach and build.
    if (mainModule_) mainModule_->setEngineLink(this);
    presetsManager_ = new PerformancePresetsManager;
    presetsManager_->setUp(this);
    // Without a main module the factory still stays set, so another setUp does nothing until
    // deinit has cleared it.
    if (!mainModule_) return;
    mainModule_->attach(nullptr);
    mainModule_->build();
    mainModule_->resizeMainPins(startPinCount, startPinCount, startPinCount, startPinCount);
}

MixerStructure* Engine::mainMixerStructure() const {
    Structure* main = mainModule_ ? mainModule_->structure() : nullptr;
    SlotBase* slot = main ? main->slotAt(0) : nullptr;
    auto* mixer = slot ? dynamic_cast<MixerModule*>(slot->module()) : nullptr;
    return mixer ? mixer->mixerStructure() : nullptr;
}

// Without makeChannel nothing is inserted, even when makeSlot is set. With makeChannel alone the
// channel is inserted but the pair is still null, so a null result does not mean an unchanged
// mixer.
std::pair<MixerChannelModule*, SlotBase*> Engine::createDefaultSlot(bool makeChannel, bool makeSlot) {
    MixerStructure* mixer = mainMixerStructure();
    if (!mixer || !makeChannel) return {nullptr, nullptr};
    insertMixerChannel(*mixer, 0, eChannelAudioIn | eChannelAudioOut | eChannelMidiIn);
    if (!makeSlot) return {nullptr, nullptr};
    // Found again: the insertion may have moved the mixer's slots.
    mixer = mainMixerStructure();
    MixerChannelModule* channel = mixer ? mixer->channelModule(0) : nullptr;
    MixerChannelStructure* strip = channel ? channel->channelStructure() : nullptr;
    if (!strip) return {channel, nullptr};
    if (strip->childCount() == 0 || strip->countChildrenOfKind2() == 0) insertModuleSlot(*strip, 0, 0);
    // Slots count from 0, so the number of leading children of kind 1 is also the index of the
    // slot right after them: with two of them, slotAt(2).
    return {channel, strip->slotAt(strip->leadingChildrenOfKind1())};
}

void Engine::registerProperties() {
    REGISTRATIONS::registerProperties(*this, *this);
}

void Engine::release(TOOLS::InitDeInitObjectBase* object) {
    if (!object) return;
    object->markReleased();
    if (!factory_ || factory_->immediateRelease())
        ObjectFactory::destroyNow(object);
    else
        factory_->retire(object);
}

void releaseGraphObject(Engine* engine, TOOLS::InitDeInitObjectBase* object) {
    if (!object) return;
    if (engine) {
        engine->release(object);
        return;
    }
    object->markReleased();
    ObjectFactory::destroyNow(object);
}

void Engine::deinit() {
    // The presets manager leaves the graph's pages before the graph goes.
    if (presetsManager_) {
        presetsManager_->deinit();
        delete presetsManager_;
        presetsManager_ = nullptr;
    }
    // The main module goes while the factory still exists, so release can retire it; the flush
    // follows.
    if (mainModule_) release(static_cast<Publisher*>(mainModule_));
    if (factory_) factory_->flushReleased(true);
    mainModule_ = nullptr;
    // The properties also go before the factory, because release without one destroys an object at
    // once instead of retiring it.
    PropertyOwner::deinit();
    if (factory_) {
        factory_->shutdown();
        delete factory_;
        // A null factory is what lets setUp run again.
        factory_ = nullptr;
    }
}

std::uint64_t Engine::indexOfChild(const TreePathSection* child) const {
    if (!child) return 0;
    if (child->sectionKind() == eSectionProperty) {
        const auto* property = dynamic_cast<const PropertyBase*>(child);
        // Comparing pointers keeps out another owner's property with the same id. The engine's own
        // property 2 gives 2, a foreign one gives 0, the same answer as for no match.
        return property && findProperty(property->id()) == property ? property->id() : 0;
    }
    return 0;
}

TreePathSection* Engine::childSection(std::int32_t kind, std::uint64_t index) const {
    if (kind == eSectionLayer) return mainModule_;
    // The bound stops the cast from cutting a large index down to a valid id: 0x100000002 would
    // otherwise find property 2.
    if (kind == eSectionProperty && index <= 0xFFFFFFFFu)
        return findProperty(static_cast<std::uint32_t>(index));
    return nullptr;
}

} // namespace OV::V2IMPORT::DESC
