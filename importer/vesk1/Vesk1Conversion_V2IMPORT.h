// The conversion of a first-version mixer (a sound or performance read into its own model) into
// a mixer of the graph: one channel per first-version channel in the old positions, with type,
// name, levels, sends, the main slot's nested sound, the four internal effects and the wiring
// between channels and buses. Every edit runs through the facade inside one edit of the mixer.
// Nothing is thrown; what cannot be carried over makes the result false. Owner thread.
#pragma once

#include "importer/model/EALFacade_V2IMPORT.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace OV::V2IMPORT::VESK1 {

class ImportAudioBus;
class ImportChannelBase;
class ImportChannelBaseMidi;
class ImportMixer;
class ImportSoundMixer;
class FXChannel;

// One per importVesk1Performance call, dropped at its end.
struct Vesk1ConversionContext {
    struct SendEntry {
        DESC::MixerChannelModule* channel = nullptr;
        const FXChannel* version1 = nullptr;
    };
    static constexpr std::size_t sendCount = 4;

    // First-version channel key to the channel made for it.
    std::map<std::uint32_t, EAL::Channel> channelMap;
    std::array<SendEntry, sendCount> sends{};
    // One record per first-version channel, in position order.
    std::vector<EAL::ChannelRecord> handles;
    // The first-version channel each position is made from.
    std::vector<ImportChannelBase*> order;
    ImportSoundMixer* mixer = nullptr;
    // No first-version object is a performance source here: always none.
    const ImportMixer* performanceSource = nullptr;

    // The position the order gives the channel; -1 when it has none.
    std::int32_t positionOf(const ImportChannelBase* channel) const;
    // The record whose channel is the given one; null when none is.
    const EAL::ChannelRecord* recordOf(const EAL::Channel& channel) const;
    EAL::ChannelRecord* recordOf(const EAL::Channel& channel);
};

// The first-version channel position j is made from: the one stored at j; for the last position
// the one stored at 1000; else the one created j-th unless it is stored at 1000; failing these
// the first channel. None without channels.
ImportChannelBase* channelAtPosition(const std::vector<ImportChannelBase*>& channels, std::size_t j);

// Internal effect id of the first version to the module type that replaces it; 0 for an id that
// makes no module.
std::int32_t effectTypeOfVesk1Effect(std::uint32_t effectId);

// A whole number into a variable of any number type (enumerations and bool included), announced;
// false when the variable is missing or takes none of them.
bool setWholeValue(DESC::VariableBase* variable, std::int64_t value);

// The channel-thru value of a 16-bit channel mask: -1 for no bit, else the first cleared bit among
// bits 0..15, -2 when none is cleared.
std::int32_t channelThruOfMask(std::uint32_t mask);

// Which MIDI modules a first-version MIDI part made.
struct Vesk1MidiModules {
    bool player = false;
    bool filter = false;
    bool modifier = false;
};

// The MIDI part into the channel: a player for its tracks, a filter module when a filter switch is
// set, a modifier module when the modifier leaves its defaults, each in the channel's next free
// body slot; a filter range without switches goes to the strip's own filter. True.
bool convertVesk1MidiPart(const EAL::Channel& channel, ImportChannelBase& source,
                          Vesk1ConversionContext& context, Vesk1MidiModules* made = nullptr);

// The whole conversion into the mixer (inside the edit "Import Vesk 1 Performance"); true when
// every channel with its main slot and inserts, and the bus wiring, were carried over.
bool importVesk1Performance(const EAL::Mixer& mixer, ImportSoundMixer& source,
                            const ImportMixer* performanceSource = nullptr);
// One channel: name, type, levels, sends, main slot, inserts; its own result.
bool convertVesk1Channel(EAL::Channel& channel, ImportChannelBase& source, Vesk1ConversionContext& context);
// The bus wiring once every channel exists (inside the edit "Import Vesk 1 Sound"): the main
// output, the input buses, slaves into their targets, the sends; the conjunction of the bus
// connections.
bool importVesk1Sound(const EAL::Mixer& mixer, ImportSoundMixer& source, Vesk1ConversionContext& context);

} // namespace OV::V2IMPORT::VESK1
