// The main module, root of the module tree below the engine: it owns the graph's transport and the
// main structure that holds the mixer, and its pins are the graph's external pins, handed 1:1 down
// the chain of main structure, its first slot, that slot's module and that module's structure.
// Owner thread only.
#pragma once

#include "importer/model/Structure_V2IMPORT.h"
#include "importer/model/Transport_V2IMPORT.h"

#include <cstddef>

namespace OV::V2IMPORT::DESC {

class MainModule : public StructureModule {
public:
    static constexpr std::int32_t factoryTypeId = 1;

    ~MainModule() override;

    // The structure released, the layer's deinit, then the transport deleted.
    void deinit() override;
    Transport* transport() const override { return transport_; }
    // The transport made, both views to this module, publisher and owners initialised; the engine
    // link given at set-up stays (there is no parent to take one from). Makes no pins.
    void attach(ThroughputLayer* parentSlot) override;
    // The main module's state: its 'layr' (the structure and the slots below it).
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // Its document part: two words passed over, its whole state, then the engine's presets
    // manager ('ppm '). True when both read.
    bool readFromDocument(SoundFile& context) override;
    // Set-up gives the module its engine before it is attached.
    void setEngineLink(Engine* engine) { engine_ = engine; }
    // The engine is the main module's path parent.
    TreePathSection* parentSection() const override;

    // At least one audio input and one audio output; counts it already has change nothing.
    // Otherwise its lists, and those down the chain, take the counts, its outside pins are marked
    // external, each link of the chain is wired 1:1 both ways, and the main structure's last MIDI
    // input is fed by every MIDI input of the main module.
    void resizeMainPins(std::size_t audioInputs, std::size_t audioOutputs, std::size_t midiInputs,
                        std::size_t midiOutputs);

protected:
    Structure* createStructure() override;
    void registerParameters() override;
    void registerProperties() override;

private:
    Transport* transport_ = nullptr;
};

// The main module's structure: it takes the main module's pin counts when attached and on build
// wires itself to the main module and places the mixer in a kind-2 slot at its end.
class MainModuleStructure : public Structure {
public:
    static constexpr std::int32_t mixerTypeId = 11;

    void attach(ThroughputLayer* parentModule) override;
    void build() override;
};

} // namespace OV::V2IMPORT::DESC
