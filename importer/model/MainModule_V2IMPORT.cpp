// The main module, its structure and the main module's pin resizing.
#include "importer/model/MainModule_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ObjectFactory_V2IMPORT.h"
#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/model/Connections_V2IMPORT.h"
#include "importer/model/Engine_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/model/PerformancePresetsManager_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/parameters/GeneratedRegistrations_V2IMPORT.h"

#include <algorithm>
#include <vector>

namespace OV::V2IMPORT::DESC {

// The delete covers a module destroyed without deinit(); after deinit() the pointer is null and
// the delete does nothing.
MainModule::~MainModule() {
    delete transport_;
}

// The structure layer goes first and the transport last, so the transport still exists while the
// layers below are taken down. The pointer is set to null so that a later attach() makes a new
// transport and the destructor does not delete the old one again.
void MainModule::deinit() {
    StructureModule::deinit();
    delete transport_;
    transport_ = nullptr;
}

// This module is the root, so the slot argument is ignored and the engine link held in engine_ is
// passed on instead; setEngineLink() must therefore have run before this.
void MainModule::attach(ThroughputLayer* parentSlot) {
    (void)parentSlot;
    // A repeated attach keeps the transport it already has, so pointers handed out by transport()
    // stay valid.
    if (!transport_) transport_ = new Transport;
    attachViews(nullptr, engine_);
    DefaultPublisher::init();
}

TreePathSection* MainModule::parentSection() const {
    return engine_;
}

Structure* MainModule::createStructure() {
    return new MainModuleStructure;
}

namespace {

// Joins the border between two nested layers, the inside of the outer one and the outside of the
// inner one. The two calls differ only in argument order, one for each direction of flow.
void wireBothWays(ThroughputLayer& outer, ThroughputLayer& inner) {
    connectViews(inner.outside(), outer.inside());
    connectViews(outer.inside(), inner.outside());
}

// Goes over the pins present at the time of the call, so it has to run again after a resize has
// added pins.
void markOutsideExternal(ThroughputLayer& layer) {
    for (std::size_t i = 0; i < layer.audioInputs().count(); ++i)
        layer.audioInputs().inputAt(i)->setExternal(true);
    for (std::size_t i = 0; i < layer.audioOutputs().count(); ++i)
        layer.audioOutputs().outputAt(i)->setExternal(true);
    for (std::size_t i = 0; i < layer.midiInputs().count(); ++i)
        layer.midiInputs().inputAt(i)->setExternal(true);
    for (std::size_t i = 0; i < layer.midiOutputs().count(); ++i)
        layer.midiOutputs().outputAt(i)->setExternal(true);
}

} // namespace

void MainModule::resizeMainPins(std::size_t audioInputCount, std::size_t audioOutputCount,
                                std::size_t midiInputCount, std::size_t midiOutputCount) {
    // Audio counts are raised to one while MIDI counts may be zero: a request of 0, 0, 1, 0
    // becomes 1, 1, 1, 0.
    audioInputCount = std::max<std::size_t>(audioInputCount, 1);
    audioOutputCount = std::max<std::size_t>(audioOutputCount, 1);
    // Only the main module's own lists are compared; when they match, the layers down the chain
    // are neither resized nor rewired.
    if (audioInputs().count() == audioInputCount && audioOutputs().count() == audioOutputCount &&
        midiInputs().count() == midiInputCount && midiOutputs().count() == midiOutputCount)
        return;
    resizePins(audioInputCount, audioOutputCount, midiInputCount, midiOutputCount);
    markOutsideExternal(*this);

    // The chain ends early where a link is missing (no structure yet, an empty first slot, a
    // module without a structure).
    std::vector<ThroughputLayer*> chain{this};
    Structure* mainStructure = structure();
    if (mainStructure) {
        chain.push_back(mainStructure);
        if (SlotBase* slot = mainStructure->slotAt(0)) {
            chain.push_back(slot);
            if (Module* module = slot->module()) {
                chain.push_back(module);
                auto* structureModule = dynamic_cast<StructureModule*>(module);
                if (structureModule && structureModule->structure())
                    chain.push_back(structureModule->structure());
            }
        }
    }
    // Starts at 1 because the main module was resized above. All layers get their counts before
    // the wiring loop, so both sides of each link then have matching pins.
    for (std::size_t i = 1; i < chain.size(); ++i)
        chain[i]->resizePins(audioInputCount, audioOutputCount, midiInputCount, midiOutputCount);
    // A full chain of five layers gives four links, each joining a layer to the one directly
    // inside it.
    for (std::size_t i = 1; i < chain.size(); ++i)
        wireBothWays(*chain[i - 1], *chain[i]);

    // Every MIDI input of the graph also reaches the structure's last MIDI input.
    if (mainStructure && mainStructure->outside().midiInputCount() > 0) {
        InputPin* last = mainStructure->outside().midiInput(mainStructure->outside().midiInputCount() - 1);
        // The 1:1 wire made by the loop above is dropped first, so the source is not connected
        // twice. With three MIDI inputs, structure input 2 ends up fed by sources 0, 1 and 2,
        // while inputs 0 and 1 keep their single wire.
        last->disconnectAll();
        for (std::size_t i = 0; i < inside().midiOutputCount(); ++i)
            last->connect(inside().midiOutput(i));
    }
}

void MainModuleStructure::attach(ThroughputLayer* parentModule) {
    Structure::attach(parentModule);
    if (!parentModule) return;
    // The parent's inside view shows its lists swapped: its outputs are the parent's inputs.
    ThroughputLayer::InsideView& parentInside = parentModule->inside();
    // With two audio inputs and four audio outputs on the parent, its inside view counts two
    // outputs and four inputs, so this structure again gets two inputs and four outputs.
    resizePins(parentInside.audioOutputCount(), parentInside.audioInputCount(),
               parentInside.midiOutputCount(), parentInside.midiInputCount());
}

void MainModuleStructure::build() {
    if (!parent_) return;
    wireBothWays(*parent_, *this);
    Engine* owner = engine();
    ObjectFactory* factory = owner ? owner->factory() : nullptr;
    // The slot is created only once the factory has delivered a mixer; without an engine, a
    // factory or a mixer the structure stays without this slot.
    if (Module* mixer = factory ? factory->create(mixerTypeId) : nullptr)
        insertSlot(childCount(), new MixerSlot, eSlotOrdinary, mixer);
}

void MainModule::registerParameters() {
    Module::registerParameters();
    REGISTRATIONS::registerParameters(*this, static_cast<ParameterOwner&>(*this));
}

void MainModule::registerProperties() {
    REGISTRATIONS::registerProperties(*this, static_cast<PropertyOwner&>(*this));
}

bool MainModule::read(GP::Stream& stream, std::uint32_t flags) {
    return readLayerState(stream, flags);
}

// Reads in stream order, so the presets manager can only be reached after the module state has
// been read in full. A false result does not undo what was read before the failure; it also comes
// back when there is no engine or no presets manager.
bool MainModule::readFromDocument(SoundFile& context) {
    if (!context.stream) return false;
    GP::Stream& stream = *context.stream;
    stream.readUInt32();
    stream.readUInt32();
    // The stream is checked before read(), so a document too short for the two leading words
    // leaves the module's state untouched.
    if (stream.hasFailed() ||
        !read(stream, TOOLS::eStreamStructure | TOOLS::eStreamVariables | TOOLS::eStreamConnections))
        return false;
    PerformancePresetsManager* presets = engine_ ? engine_->presetsManager() : nullptr;
    return presets && presets->read(stream, TOOLS::eStreamVariables);
}

} // namespace OV::V2IMPORT::DESC
