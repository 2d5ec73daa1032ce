// The module standing for a plug-in outside the importer (object code 'ssnd'): it knows none of
// the plug-in's parameters in advance and makes a plug-in parameter for every id it is asked for;
// stored values of parameters never asked for are read past. Its pins may be added and removed
// freely, down to one audio input and one audio output. Owner thread.
#pragma once

#include "gp/FourCC_GP.h"
#include "importer/model/PlugInModule_V2IMPORT.h"
#include "importer/model/SingleSoundReader_V2IMPORT.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV::V2IMPORT::DESC {

class PlugInParameter;

class ExternalPlugInModule : public PlugInModule {
public:
    static constexpr std::int32_t factoryTypeId = 10;
    static constexpr std::uint32_t plugInObjectCode = GP::fourCC("ssnd");
    static constexpr std::uint32_t currentPresetId = GP::fourCC("prst");

    // The sound-module part, the module's attach, then one pin of each kind.
    void attach(ThroughputLayer* parentSlot) override;
    // The three page containers cleared; the parameters go with the module's owners in the
    // layer's deinit; then the sound-module part.
    void deinit() override;

    // An id without a parameter gets a new plug-in parameter, added and initialised; only a
    // module whose parameters are already released answers null.
    ParameterBase* findParameter(std::uint32_t id) const override;
    // A stored value whose id has no parameter is read into a throw-away plug-in parameter.
    bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override;
    // 'SMPP' versions 0 to 2: the two page selections; version 2 wraps them in a second 'SMPP'
    // (version 1) and adds the module's variables ('plmd').
    bool readPresetExtension(GP::Stream& stream) override;
    // The name, or "<untitled>".
    void getDefaultName(std::string& text) const override;

    bool canAddPin(std::uint32_t pinType) const override;
    // An audio input (5) or output (6) only while more than one is left.
    bool canRemovePin(std::uint32_t pinType) const override;
    // The plug-in decides its pins: nothing changes here.
    bool addPin(std::uint32_t pinType) override;
    bool pinsRemovable(std::uint32_t pinType) const override;

    ISoundFileReader* documentReader() override { return &rewriter_; }
    const SingleSoundRewriter& rewriter() const { return rewriter_; }
    // Its document is read as far as it goes: true always.
    bool readFromDocument(SoundFile& context) override;

    // The parameters made so far, in the order they were asked for.
    const std::vector<PlugInParameter*>& plugInParameters() const { return plugInParameters_; }

protected:
    // The sound-module part's properties, then the current preset.
    void registerProperties() override;

private:
    // Lookups make parameters, so the const lookup grows the list.
    mutable std::vector<PlugInParameter*> plugInParameters_;
    SingleSoundRewriter rewriter_{*this};
};

} // namespace OV::V2IMPORT::DESC
