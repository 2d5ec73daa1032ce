// Plug-in modules: a module that is also a sound of its own, with a sound-module part (controller
// pages, variations, presets) whose sound information holds the module's name. The base of the
// external plug-in and of the internal effects. Owner thread.
#pragma once

#include "importer/model/Module_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <string>

namespace OV::V2IMPORT::DESC {

class PlugInModule : public DefaultModule, public SoundModule {
public:
    // The sound-module part first, then the module's own attach; no pins.
    void attach(ThroughputLayer* parentSlot) override;
    // The layer's deinit, then the sound-module part's.
    void deinit() override;

    // The name lives in the sound information: a different name is stored there and announced
    // with message 13 on the module.
    void setName(const std::string& text) override;
    void getName(std::string& text) const override;

    // The layer's engine (the sound-module part asks the module for the same one).
    using ThroughputLayer::engine;
    Module* module() override { return this; }
    SoundModule* soundModule() override { return this; }
    SoundModule* controllerPageOwner() override { return this; }
    // Every plug-in module can be stored as a sound of its own.
    bool isStreamable() const override { return true; }
    // 'plmd' versions 0 to 2: the layer's 'layr'; version 2 also the sound-module controls.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // The module's own document from the context, with its reader: true when it read; false
    // without a reader.
    bool readFromDocument(SoundFile& context) override;

protected:
    // What every module and every sound module registers.
    void registerParameters() override;
};

} // namespace OV::V2IMPORT::DESC
