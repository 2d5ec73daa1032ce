// The engine, root of the importer's object graph and of its object paths: it owns the main
// module, the object factory, the MIDI port table and the last-touched-parameter property, and
// every object of the graph reaches it through its parents. Objects leave the graph through
// Engine::release: while the engine runs they stay allocated, initialised and subscribed, marked
// released, in the factory's retired list; the engine's deinit destroys them in release order.
// Owner thread only; each destroyed object's deinit runs under the importer mutex.
#pragma once

#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"
#include "importer/model/MidiPortManager_V2IMPORT.h"

#include <cstdint>
#include <utility>

namespace OV::V2IMPORT::DESC {

class MainModule;
class MixerChannelModule;
class MixerStructure;
class ObjectFactory;
class SlotBase;
class PerformancePresetsManager;

class Engine : public PropertyOwner, public TreePathSection {
public:
    // The id of the touched-parameter property.
    static constexpr std::uint32_t touchedParameterPropertyId = 2;

    // Owner: the host object, null for the importer's engine; the MIDI port table gets it too.
    explicit Engine(void* owner = nullptr);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Engine link to itself, properties registered, factory made and filled, main module made, the
    // presets manager made and set up, the main module attached, built (main structure and mixer)
    // and given 16 pins of each kind. Nothing on an engine already set up.
    void setUp();
    // With makeChannel a channel inserted at 0 (audio in, audio out, MIDI in); with makeSlot as well
    // the first channel's first insert, made empty when it has none: {channel module, slot}.
    std::pair<MixerChannelModule*, SlotBase*> createDefaultSlot(bool makeChannel, bool makeSlot);
    // The structure of the mixer in the main structure's first slot; null when there is none.
    MixerStructure* mainMixerStructure() const;
    // The main module released and the factory flushed, the properties released, then every
    // retired object destroyed in release order and the factory deleted.
    void deinit() override;

    // Marks the object released; keeps it in the retired list, or destroys it at once while a
    // flush runs (or when there is no factory).
    void release(TOOLS::InitDeInitObjectBase* object);

    Engine* engine() override { return engineLink_; }
    TreePathSection* pathSection() override { return this; }

    // Key 0 is the main module whatever the index; key 3 the property with that id.
    std::int32_t sectionKind() const override { return eSectionLayer; }
    TreePathSection* parentSection() const override { return nullptr; }
    std::uint64_t indexOfChild(const TreePathSection* child) const override;
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override;

    ObjectFactory* factory() const { return factory_; }
    MainModule* mainModule() const { return mainModule_; }
    MidiPortManager& midiPortManager() const { return *midiPortManager_; }
    PerformancePresetsManager* presetsManager() const { return presetsManager_; }
    void* owner() const { return owner_; }

protected:
    // The touched-parameter property, id 2 with flag 2, the engine's only variable.
    void registerProperties() override;

private:
    MidiPortManager* midiPortManager_;
    void* owner_;
    ObjectFactory* factory_ = nullptr;
    MainModule* mainModule_ = nullptr;
    Engine* engineLink_ = nullptr;
    // Made and set up by setUp, gone at deinit.
    PerformancePresetsManager* presetsManager_ = nullptr;
};

// Hands an object to its engine's release; an object that belongs to no engine (built on its own)
// is marked, deinitialised and destroyed at once.
void releaseGraphObject(Engine* engine, TOOLS::InitDeInitObjectBase* object);

} // namespace OV::V2IMPORT::DESC
