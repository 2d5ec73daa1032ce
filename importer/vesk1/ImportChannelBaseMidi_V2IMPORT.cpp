// Reading a first-version channel's MIDI part and copying the stored MIDI objects into it.
#include "importer/vesk1/ImportChannelBaseMidi_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "gp/TextConversion_GP.h"
#include "importer/vesk1/PresetContentStorage_V2IMPORT.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace OV::V2IMPORT::VESK1 {

namespace {

constexpr std::uint32_t trackKind = 4;
constexpr std::uint32_t filterKind = 16;
constexpr std::uint32_t modifierKind = 17;
constexpr std::uint32_t highestKey = 127;
// The filter bit each of the six stored switches sets, in stored order.
constexpr std::array<std::uint32_t, 6> switchBits{0x02, 0x08, 0x20, 0x04, 0x40, 0x10};
// A stored track is at least its object header and its clip count.
constexpr std::uint64_t smallestTrack = 4 + 4 + 4 + 4;

} // namespace

void ImportChannelBaseMidi::applyMidiFilter(const SEQ::MidiFilter& stored) {
    for (std::size_t i = 0; i < switchBits.size(); ++i)
        if (stored.switches[i] != 0) filter.statusMask = (filter.statusMask | switchBits[i]) & 0xFFu;
    // A channel outside 1..16 names no bit of the mask (and the shift would be undefined).
    if (stored.channel >= 1 && stored.channel <= 16)
        filter.channelMask = ~(1u << (stored.channel - 1)) & 0xFFFFu;
    // Both keys limited to 127, the smaller one low: the channel's previous keys take no part.
    const auto low = static_cast<std::int32_t>(std::min(stored.low, highestKey));
    const auto high = static_cast<std::int32_t>(std::min(stored.high, highestKey));
    filter.keyLow = std::min(low, high);
    filter.keyHigh = std::max(low, high);
}

void ImportChannelBaseMidi::applyMidiModifier(const SEQ::MidiModifier& stored) {
    modifier.offset = stored.offset;
    if (modifier.linked)
        modifier.linkedValue =
            static_cast<std::int32_t>(static_cast<float>(stored.offset) + static_cast<float>(modifier.value));
    const auto curve = static_cast<MEDIA::MidiModifier::eCurveType>(stored.curveType);
    if (curve != modifier.curveType) {
        modifier.curveType = curve;
        modifier.buildVelocityTable();
    }
    modifier.setInputLow(stored.values[0]);
    modifier.setInputHigh(stored.values[1]);
    modifier.setOutputLow(stored.values[2]);
    modifier.setOutputHigh(stored.values[3]);
}

DESC::TrackEvent ImportChannelBaseMidi::trackEventOf(const SEQ::Event& stored) {
    DESC::TrackEvent entry;
    // The stored event is the player's event record with the time behind the four words; the
    // track's entry puts the time first.
    entry.time = stored.time;
    entry.event.size = static_cast<std::int32_t>(stored.kind);
    entry.event.kind = static_cast<std::int32_t>(stored.word1);
    entry.event.port = static_cast<std::int32_t>(stored.word2);
    for (std::size_t i = 0; i < 4; ++i)
        entry.event.message[i] = static_cast<std::uint8_t>(stored.packed >> (8 * i));
    return entry;
}

DESC::Vesk2Track* ImportChannelBaseMidi::addTrackFromVersion1(const SEQ::Track& stored) {
    auto track = std::make_unique<DESC::Vesk2Track>(&trackContainer);
    track->PropertyOwner::init();
    std::vector<DESC::TrackEvent>& events = track->events();
    std::size_t count = 0;
    for (const SEQ::Track::Clip& clip : stored.clips)
        count += clip.events.size();
    events.reserve(count);
    for (const SEQ::Track::Clip& clip : stored.clips)
        for (const SEQ::Event& event : clip.events)
            events.push_back(trackEventOf(event));
    // Each event goes after those of an equal or earlier time, as inserting them one by one
    // would place them, without the quadratic cost of a forged track stored backwards.
    std::stable_sort(events.begin(), events.end(),
                     [](const DESC::TrackEvent& a, const DESC::TrackEvent& b) { return a.time < b.time; });
    track->setStart(stored.positionA);
    track->setContentLength(stored.positionB);
    track->setSecondFlag(stored.flagF != 0);
    // Stored names are Windows-1252 text.
    track->setName(GP::multiByteToWide(stored.name, GP::kEncodingWindows1252));
    track->setLoopLength(stored.positionC);
    track->storeSelectingNote(stored.t);
    DESC::Vesk2Track* made = track.release();
    trackContainer.appendTrack(made);
    return made;
}

void ImportChannelBaseMidi::readStructure(GP::Stream& stream) {
    throwIfBad(stream);
    SEQ::Structure structure;
    structure.kind = 1;
    std::vector<std::unique_ptr<SEQ::Object>> children;
    if (!structure.read(stream, children)) throw streamFalseMessage;
    for (std::unique_ptr<SEQ::Object>& child : children) {
        if (child->kind == trackKind) {
            if (auto* track = dynamic_cast<SEQ::Track*>(child.get()))
                trackContainer.enterTrackId(trackContainer.nextTrackId(), addTrackFromVersion1(*track));
        } else if (child->kind == filterKind) {
            if (auto* stored = dynamic_cast<SEQ::MidiFilter*>(child.get())) applyMidiFilter(*stored);
        } else if (child->kind == modifierKind) {
            if (auto* stored = dynamic_cast<SEQ::MidiModifier*>(child.get())) applyMidiModifier(*stored);
        }
        child->clearContent();
        child.reset();
    }
}

void ImportChannelBaseMidi::read(GP::Stream& stream) {
    throwIfBad(stream);
    const std::uint32_t b = readWord(stream);
    if (b > newestBlockVersion) throw streamFalseMessage;
    std::unique_ptr<SEQ::Object> storedFilter = SEQ::createObject(filterKind);
    std::unique_ptr<SEQ::Object> storedModifier = SEQ::createObject(modifierKind);
    if (!storedFilter->read(stream) || !storedModifier->read(stream)) throw streamFalseMessage;
    applyMidiFilter(static_cast<SEQ::MidiFilter&>(*storedFilter));
    applyMidiModifier(static_cast<SEQ::MidiModifier&>(*storedModifier));

    const std::int32_t count = readInteger(stream);
    if (count > 0) requireCount(stream, static_cast<std::uint64_t>(count), smallestTrack);
    for (std::int32_t i = 0; i < count; ++i) {
        std::unique_ptr<SEQ::Object> stored = SEQ::createObject(trackKind);
        if (!stored->read(stream)) throw streamFalseMessage;
        DESC::Vesk2Track* track = addTrackFromVersion1(static_cast<SEQ::Track&>(*stored));
        // Stored numbers are unsigned; one above the ids' range names no track and enters none.
        const std::int32_t number =
            b > 10 ? static_cast<std::int32_t>(readWord(stream)) : trackContainer.nextTrackId();
        trackContainer.enterTrackId(number, track);
        stored->clearContent();
    }
    readByte(stream);
    selectedTrack = readInteger(stream);
    if (selectedTrack >= 0 && !trackContainer.holdsTrackId(selectedTrack)) selectedTrack = -1;
    if (b > 8) playerSetting1 = readInteger(stream);
    if (b > 9) {
        playerSetting2 = readWord(stream);
        playerSetting3 = readWord(stream);
    }
    if (b > 10) {
        readWord(stream);
        trackContainer.setTrackIdCounter(static_cast<std::int32_t>(readWord(stream)));
    }
    if (b > 11) playerSetting4 = readInteger(stream);
    if (b > 12) playerSetting5 = readByte(stream);
}

} // namespace OV::V2IMPORT::VESK1
