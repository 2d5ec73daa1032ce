// The MIDI modules of the older host's graph: a module with one MIDI input, one MIDI output and no
// audio pins, and MIDISoundModule<T>, which joins a module class T with a sound-module part and the
// reader of the module's own 'vmid' document. The name of a MIDI sound module lives in its sound
// information. Owner thread.
#pragma once

#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/model/ModuleSoundReaders_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

// The MIDI modules' group code.
inline constexpr std::uint32_t midiModuleGroupCode = 0x6D696469; // 'midi'

class MIDI_Module : public Module {
public:
    // The module's attach, then one MIDI input and one MIDI output, no audio pins.
    void attach(ThroughputLayer* parentSlot) override;
};

template <class T> class MIDISoundModule : public T, public SoundModule {
public:
    // The reader takes only documents that carry this object code.
    explicit MIDISoundModule(std::uint32_t readerCode) : reader_(*this, readerCode) {}

    // The sound-module part first, then the module's own attach.
    void attach(ThroughputLayer* parentSlot) override {
        attachModule(this);
        T::attach(parentSlot);
    }
    // The layer's deinit, then the sound-module part's.
    void deinit() override {
        T::deinit();
        SoundModule::deinit();
    }

    // A different name is stored in the sound information and announced with message 13.
    void setName(const std::string& text) override {
        if (text == soundInfo().name) return;
        SND::SoundInfo info = soundInfo();
        info.name = text;
        setSoundInfo(info);
    }
    void getName(std::string& text) const override { text = soundInfo().name; }

    using ThroughputLayer::engine;
    Module* module() override { return this; }
    SoundModule* soundModule() override { return this; }
    SoundModule* controllerPageOwner() override { return this; }
    bool isStreamable() const override { return true; }
    ISoundFileReader* documentReader() override { return &reader_; }
    const MidiSoundReader& reader() const { return reader_; }
    std::uint32_t readerCode() const { return reader_.expectedObjectCode(); }

    // The module's own document from the context: true when it read.
    bool readFromDocument(SoundFile& context) override {
        if (!context.storage || !context.stream) return false;
        return readDocument(context, *context.storage, *context.stream, reader_) == eLoadRead;
    }

protected:
    // The module class's parameters, then the sound-level ones.
    void registerParameters() override {
        T::registerParameters();
        SoundModule::registerParameters();
    }

private:
    MidiSoundReader reader_;
};

} // namespace OV::V2IMPORT::DESC
