// Reading the first version's MIDI objects.
#include "importer/vesk1/SeqObjects_V2IMPORT.h"

#include "gp/Stream_GP.h"
#include "importer/framework/ChunkBounds_V2IMPORT.h"

#include <algorithm>
#include <cmath>

namespace OV::SEQ {

namespace {

// Smallest stored forms: an event is its version, first word, time, item count and second word;
// an object its version, kind and name length.
constexpr std::uint64_t smallestEvent = 4 + 4 + 8 + 4 + 4;
constexpr std::uint64_t smallestObject = 4 + 4 + 4;
// Old times count 24ths of a beat.
constexpr double oldTimeUnitsPerBeat = 24.0;

// Tests the failed state first, because a count taken from a failed stream says nothing about the
// bytes behind it.
bool fits(GP::Stream& stream, std::uint64_t count, std::uint64_t smallest) {
    return !stream.hasFailed() && V2IMPORT::countFits(stream, count, smallest);
}

// The float items of the older event records, as whole numbers: the stored values are small, a
// value out of the int32 range (or not a number) cannot be one and reads as 0.
std::int32_t wholePart(float x) {
    // 2147483647 has no exact float, so the upper limit rounds to 2147483648 and >= rejects it.
    // That keeps the cast below within int32; -2147483648 itself also reads as 0.
    if (!std::isfinite(x) || x <= -2147483648.0f || x >= 2147483647.0f) return 0;
    return static_cast<std::int32_t>(x);
}

} // namespace

bool readTime(GP::Stream& stream, AB::BeatTickTime& time) {
    const std::int32_t beats = stream.readInt32();
    const std::uint32_t ticks = stream.readUInt32();
    // Ticks are added as a fraction of a beat: 2 beats and 120,000 ticks give 2.5. The time is set
    // even when the stream failed, so callers go by the answer.
    time.setFromBeats(beats + ticks * AB::BeatTickTime::beatsPerTick);
    return !stream.hasFailed();
}

bool readOldTime(GP::Stream& stream, AB::BeatTickTime& time) {
    // A stored 36.0 becomes 1.5 beats.
    time.setFromBeats(stream.readDouble() / oldTimeUnitsPerBeat);
    return !stream.hasFailed();
}

// The version picks the layout: times are beats and ticks from version 4 on and old 24ths before,
// items are bytes in version 5 and floats before. A false answer can leave the event partly
// filled.
bool readMidiEvent(GP::Stream& stream, Event& event) {
    const std::uint32_t v = stream.readUInt32();
    if (stream.hasFailed() || v > 5) return false;
    event.word1 = stream.readUInt32();
    if (!(v > 3 ? readTime(stream, event.time) : readOldTime(stream, event.time))) return false;
    const std::uint32_t count = stream.readUInt32();
    // An item takes one byte in version 5 and four before, so the count is checked against the
    // right size before the loop trusts it.
    if (!fits(stream, count, v > 4 ? 1 : 4)) return false;
    // Only the first three items carry data; later ones are still read so that the second word is
    // found at its place.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (v > 4) {
            const std::uint8_t d = stream.readUInt8();
            if (i == 0) {
                event.setStatus(d);
                // Status bytes from 0xF0 up are system messages; 0x90, for example, is a channel
                // message.
                event.setMessageClass(d >= 0xF0 ? eSystemMessage : eChannelMessage);
            } else if (i == 1) {
                event.setData1(d & 0x7F);
            } else if (i == 2) {
                event.setData2(d & 0x7F);
            }
        } else {
            const float x = stream.readFloat();
            if (i == 0) {
                const std::int32_t t = wholePart(x);
                // The low three bits choose the message and bit 3 is forced on, so the channel
                // nibble is 0: an item of 1.0 gives 0x90, 7.0 gives 0xF0.
                event.setStatus(static_cast<std::uint8_t>(((t & 15) | 8) * 16));
                event.setMessageClass((t & 7) == 7 ? eSystemMessage : eChannelMessage);
            } else if (i == 1) {
                // NaN is replaced first because clamp would pass it through, and casting it to a
                // byte is undefined. 60.7 is cut to 60.
                const float clamped = std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 127.0f);
                event.setData1(static_cast<std::uint8_t>(clamped));
            } else if (i == 2) {
                // The third item is a fraction of 127: 0.5 gives 63 and 1.0 gives 127. Values
                // above 1 wrap in the mask, so 2.0 gives 126.
                event.setData2(static_cast<std::uint8_t>(wholePart(x * 127.0f) & 0x7F));
            }
        }
        if (stream.hasFailed()) return false;
    }
    // Versions below 5 hold one more byte between the items and the second word.
    if (v < 5) stream.readUInt8();
    event.word2 = stream.readUInt32();
    return !stream.hasFailed();
}

bool Object::streamIsUsable(GP::Stream& stream) {
    return !stream.hasFailed();
}

void Object::setDefaultName() {
    // Kind 19 has no class of its own, so the name depends on kind being set before this call, as
    // createObject does.
    name = kind == 19 ? "Midi Gate" : "<no name>";
}

// Leaves version set for the derived readers, which call this first and choose their own layout by
// it.
bool Object::read(GP::Stream& stream) {
    version = stream.readUInt32();
    if (stream.hasFailed() || version <= 2) return false;
    kind = stream.readUInt32();
    name = stream.readString();
    if (version <= 6) {
        stream.readUInt8();
        for (int i = 0; i < 3; ++i)
            stream.readUInt32();
        const std::uint32_t count = stream.readUInt32();
        if (!fits(stream, count, smallestEvent)) return false;
        // Event records vary in length, so the old list can only be skipped by parsing each one.
        for (std::uint32_t i = 0; i < count; ++i) {
            Event dropped;
            if (!readMidiEvent(stream, dropped)) return false;
        }
        stream.readUInt32();
        if (version > 3) stream.readUInt32();
        if (version > 5) stream.readUInt8();
    }
    return streamIsUsable(stream);
}

// Each child's version and kind are read ahead to pick its class, then the stream goes back so
// that the child reads its record from the start.
bool Structure::read(GP::Stream& stream, std::vector<std::unique_ptr<Object>>& children) {
    if (!Object::read(stream)) return false;
    const std::uint32_t count = stream.readUInt32();
    if (!fits(stream, count, smallestObject)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::int64_t start = stream.storage->tell64();
        stream.readUInt32();
        const std::uint32_t childKind = stream.readUInt32();
        if (stream.hasFailed()) return false;
        children.push_back(createObject(childKind));
        stream.storage->seek64(start, GP::IStorage::FromStart);
        // A child that does not read is kept as made; only a damaged stream ends the list.
        children.back()->read(stream);
        if (stream.hasFailed()) return false;
    }
    // An entry is one word, and a zero word is followed by four more; the count check therefore
    // assumes only the four bytes each entry is sure to have.
    if (version <= 6) {
        const std::uint32_t entries = stream.readUInt32();
        if (!fits(stream, entries, 4)) return false;
        for (std::uint32_t i = 0; i < entries && !stream.hasFailed(); ++i)
            if (stream.readUInt32() == 0)
                for (int k = 0; k < 4; ++k)
                    stream.readUInt32();
    }
    return streamIsUsable(stream);
}

void Track::setDefaultName() {
    name = "Track";
}

void Track::clearContent() {
    while (!clips.empty())
        clips.pop_back();
    // An emptied track counts 0 clips, unlike the -1 of one that was never read.
    clipCount = 0;
}

// Clips are appended to those already held, so a second read without clearContent adds to the
// first. A failure midway keeps the clips and events read so far.
bool Track::read(GP::Stream& stream) {
    if (!Object::read(stream)) return false;
    const std::uint32_t count = stream.readUInt32();
    if (!fits(stream, count, 4)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        clips.emplace_back();
        clipCount = static_cast<std::int32_t>(clips.size());
        const std::uint32_t events = stream.readUInt32();
        if (!fits(stream, events, smallestEvent)) return false;
        Clip& clip = clips.back();
        // Reserving is bounded because the count was first checked against the bytes left.
        clip.events.reserve(events);
        for (std::uint32_t e = 0; e < events; ++e) {
            clip.events.emplace_back();
            if (!readMidiEvent(stream, clip.events.back())) return false;
        }
    }
    if (version > 6) {
        readTime(stream, positionA);
        readTime(stream, positionB);
        readTime(stream, positionC);
    } else {
        // Older records store four times; the third has no field here and is read only to reach
        // the last.
        AB::BeatTickTime ignored;
        readOldTime(stream, positionA);
        readOldTime(stream, positionB);
        readOldTime(stream, ignored);
        readOldTime(stream, positionC);
    }
    loop = stream.readUInt8();
    if (version <= 6) stream.readUInt8();
    w1 = stream.readUInt32();
    w2 = stream.readUInt32();
    if (version <= 6) stream.readUInt8();
    if (version > 8) t = stream.readInt32();
    // Up to version 9, a loop byte of 0 discards the positionC just read; from version 10 the
    // stored time stands.
    if (version <= 9 && loop == 0) positionC = AB::BeatTickTime{};
    if (version > 10) flagF = stream.readUInt8();
    return streamIsUsable(stream);
}

void MidiOut::setDefaultName() {
    name = "Midi Out";
}

void MidiIn::setDefaultName() {
    name = "Midi In";
}

bool MidiIn::read(GP::Stream& stream) {
    if (!Object::read(stream)) return false;
    value = static_cast<std::int32_t>(stream.readUInt32());
    b1 = stream.readUInt8();
    b2 = stream.readUInt8();
    return streamIsUsable(stream);
}

void MidiFilter::setDefaultName() {
    name = "Midi Filter";
}

bool MidiFilter::read(GP::Stream& stream) {
    if (!Object::read(stream)) return false;
    low = stream.readUInt32();
    high = stream.readUInt32();
    further1 = static_cast<std::int32_t>(stream.readUInt32());
    further2 = static_cast<std::int32_t>(stream.readUInt32());
    channel = stream.readUInt32();
    for (std::uint8_t& s : switches)
        s = stream.readUInt8();
    return streamIsUsable(stream);
}

void MidiModifier::setDefaultName() {
    name = "Midi Modifier";
}

bool MidiModifier::read(GP::Stream& stream) {
    if (!Object::read(stream)) return false;
    // Versions up to 7 carry a single word that is dropped, so the offset, curve and values keep
    // what they had before.
    if (version > 7) {
        offset = stream.readInt32();
        curveType = stream.readInt32();
        for (std::int32_t& v : values)
            v = stream.readInt32();
    } else {
        stream.readUInt32();
    }
    // The table is derived from the curve and the values, so it is rebuilt after every read that
    // got past the header.
    computeMapping();
    return streamIsUsable(stream);
}

void MidiModifier::computeMapping() {
    MEDIA::MidiModifier curve;
    curve.curveType = static_cast<MEDIA::MidiModifier::eCurveType>(curveType);
    // The stored order is input low, input high, output low, output high.
    curve.inputLow = values[0];
    curve.inputHigh = values[1];
    curve.outputLow = values[2];
    curve.outputHigh = values[3];
    curve.buildVelocityTable();
    mapping = curve.velocityTable;
}

void MidiMapper::setDefaultName() {
    name = "Midi Mapper";
}

bool MidiMapper::read(GP::Stream& stream) {
    if (!Object::read(stream)) return false;
    v1 = static_cast<std::int32_t>(stream.readUInt32());
    v2 = static_cast<std::int32_t>(stream.readUInt32());
    v3 = static_cast<std::int32_t>(stream.readUInt32());
    return streamIsUsable(stream);
}

// Never answers null: unknown kinds get a plain Object, which Structure::read relies on when it
// reads the child at once.
std::unique_ptr<Object> createObject(std::uint32_t kind) {
    std::unique_ptr<Object> object;
    switch (kind) {
    case 1:
        object = std::make_unique<Structure>();
        break;
    case 2:
        object = std::make_unique<Input>();
        break;
    case 4:
        object = std::make_unique<Track>();
        break;
    case 12:
        object = std::make_unique<MidiOut>();
        break;
    case 15:
        object = std::make_unique<MidiIn>();
        break;
    case 16:
        object = std::make_unique<MidiFilter>();
        break;
    case 17:
        object = std::make_unique<MidiModifier>();
        break;
    case 18:
        object = std::make_unique<MidiMapper>();
        break;
    default:
        object = std::make_unique<Object>();
        break;
    }
    // Set before the name, since the plain object's default name depends on the kind.
    object->kind = kind;
    object->setDefaultName();
    return object;
}

} // namespace OV::SEQ
