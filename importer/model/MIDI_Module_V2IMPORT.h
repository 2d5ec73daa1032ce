// The MIDI modules of the older host's graph: a module with one MIDI input, one MIDI output and no
// audio pins, and MIDISoundModule<T>, which joins a module class T with a sound-module part and the
// reader of the module's own 'vmid' document. The name of a MIDI sound module lives in its sound
// information. Owner thread.
#pragma once

#include "importer/framework/SoundFile_V2IMPORT.h"
#include "importer/model/ControllerPage_V2IMPORT.h"
#include "importer/model/ModuleSoundReaders_V2IMPORT.h"
#include "importer/model/Module_V2IMPORT.h"
#include "importer/model/SoundModule_V2IMPORT.h"

#include <cstdint>
#include <functional>
#include <string>

namespace OV::V2IMPORT::DESC {

// The MIDI modules' group code.
inline constexpr std::uint32_t midiModuleGroupCode = 0x6D696469; // 'midi'

// 'msmo' starts with this word; older modules wrote their layer without it.
inline constexpr std::uint32_t midiSoundModuleMagic = 0x04F40572;

class MIDI_Module : public Module {
public:
    // The module's attach, then one MIDI input and one MIDI output, no audio pins.
    void attach(ThroughputLayer* parentSlot) override;
};

// 'msmo': the magic word, 'msmo' and a version up to 1, the module's layer (`readLayer`) and the
// sound-module controls; without the magic (older documents) only the layer, read from the same
// place.
bool readMidiSoundModule(GP::Stream& stream, std::uint32_t flags, const std::function<bool()>& readLayer,
                         SoundModule& sound);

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

    // 'msmo', then what the module keeps after it.
    bool read(GP::Stream& stream, std::uint32_t flags) override {
        return readMidiSoundModule(
                   stream, flags, [&] { return readModuleLayer(stream, flags); }, *this) &&
               readAfterSoundModule(stream, flags);
    }
    // The module's own part of 'msmo': its layer ('layr'; the player reads 'mplm').
    virtual bool readModuleLayer(GP::Stream& stream, std::uint32_t flags) {
        return this->readLayerState(stream, flags);
    }
    // What follows 'msmo' (the step sequencer's steps); nothing by default.
    virtual bool readAfterSoundModule(GP::Stream& stream, std::uint32_t flags) {
        (void)stream;
        (void)flags;
        return true;
    }

    // The module's own document from the context: true when it read.
    bool readFromDocument(SoundFile& context) override {
        if (!context.storage || !context.stream) return false;
        return readDocument(context, *context.storage, *context.stream, reader_) == eLoadRead;
    }

    // Path steps: kind 6 a page numbered over the three page containers in order, kind 12 a
    // page container; every other kind as the module class answers it.
    std::uint64_t indexOfChild(const TreePathSection* child) const override {
        if (child && child->sectionKind() == eSectionControllerPage) {
            std::uint64_t number = 0;
            for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
                for (const ControllerPage* page : container(k)->pages()) {
                    if (static_cast<const TreePathSection*>(page) == child) return number;
                    ++number;
                }
            return 0;
        }
        if (child && child->sectionKind() == eSectionPageContainer) {
            for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k)
                if (static_cast<const TreePathSection*>(container(k)) == child)
                    return static_cast<std::uint64_t>(k);
            return 0;
        }
        return T::indexOfChild(child);
    }
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override {
        if (kind == eSectionControllerPage) {
            for (std::int32_t k = 0; k < static_cast<std::int32_t>(containerCount); ++k) {
                const auto& pages = container(k)->pages();
                if (index < pages.size()) return pages[static_cast<std::size_t>(index)];
                index -= pages.size();
            }
            return nullptr;
        }
        if (kind == eSectionPageContainer)
            return index < containerCount ? container(static_cast<std::int32_t>(index)) : nullptr;
        return T::childSection(kind, index);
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
