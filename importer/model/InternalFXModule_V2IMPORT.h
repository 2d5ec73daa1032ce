// The base of the built-in effects (group code 'vifx'): one audio input and output and no MIDI
// pins, the effect's parameter ids in their public order, and the parameters some effects set to
// fixed texts after an import. Each effect reads its row of the effect table. Owner thread.
#pragma once

#include "importer/model/InternalEffectTable_V2IMPORT.h"
#include "importer/model/ModuleSoundReaders_V2IMPORT.h"
#include "importer/model/PlugInModule_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace OV::V2IMPORT::DESC {

class InternalFXModule : public PlugInModule {
public:
    InternalFXModule() = default;
    // An effect of the table; a type without a row lists nothing and sets nothing.
    explicit InternalFXModule(std::int32_t effectTypeId) : row_(internalEffectRow(effectTypeId)) {}

    // The sound-module part, the module's attach, then 1 audio input and output, no MIDI pins.
    void attach(ThroughputLayer* parentSlot) override;

    // Appends the effect's parameter ids in their public order.
    virtual void listParameterIds(std::vector<std::uint32_t>& ids) const;
    // Sets the effect's fixed texts in order, each through its parameter's text, with the given
    // notify mode. The result of the last one (false when its parameter is missing); true when
    // the effect has none.
    virtual bool applyFixedValues(AB::eThread mode);

    // As the reader of its own effect document: a new content drops the pages of containers 0
    // and 2; a document read to its end is announced with message 13, also off the owner thread.
    void beginContent();
    void endOfDocument(bool succeeded);
    std::int32_t readerVersion() const { return readerVersion_; }
    ISoundFileReader* documentReader() override { return &reader_; }

    const InternalEffectRow* effectRow() const { return row_; }

private:
    static bool applyFixedValue(ParameterBase& parameter, const char* text, AB::eThread mode);

    const InternalEffectRow* row_ = nullptr;
    std::int32_t readerVersion_ = 1;
    InternalFXSoundReader reader_{*this};
};

// The parameter the host addresses by index: for an internal effect the one whose id stands at
// that index of the public order, for an external plug-in ('ssnd') the one whose id is the index.
// Null past the list and for other modules.
ParameterBase* parameterAtPublicIndex(Module& module, std::size_t index);

} // namespace OV::V2IMPORT::DESC
