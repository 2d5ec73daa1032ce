// The MIDI objects the first document version stores inside a channel's MIDI block: objects by
// kind with their default names, their stream records (both event-record layouts, times in beats
// and ticks or in old 24ths of a beat) and the structure that lists them. They live only while a
// block is read. Readers answer false and never throw. Owner thread.
#pragma once

#include "abFramework/BeatTickTime_AB.h"
#include "media/MidiFilter_MEDIA.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::GP {
class Stream;
}

namespace OV::SEQ {

// Packed event word: second data byte in bits 0-7, first data byte 8-15, status 16-23, message
// class in bits 28-29.
enum eMessageClass : std::uint32_t { eSystemMessage = 1, eChannelMessage = 2 };

struct Event {
    std::uint32_t kind = 48;
    std::uint32_t word1 = 0;
    std::uint32_t word2 = 0;
    std::uint32_t packed = 0;
    AB::BeatTickTime time;

    std::uint8_t status() const { return static_cast<std::uint8_t>(packed >> 16); }
    std::uint8_t data1() const { return static_cast<std::uint8_t>(packed >> 8); }
    std::uint8_t data2() const { return static_cast<std::uint8_t>(packed); }
    std::uint32_t messageClass() const { return (packed >> 28) & 3u; }
    void setStatus(std::uint8_t s) { packed = (packed & ~0x00FF0000u) | std::uint32_t(s) << 16; }
    void setData1(std::uint8_t d) { packed = (packed & ~0x0000FF00u) | std::uint32_t(d) << 8; }
    void setData2(std::uint8_t d) { packed = (packed & ~0x000000FFu) | d; }
    void setMessageClass(std::uint32_t c) { packed = (packed & ~0x30000000u) | (c & 3u) << 28; }
};

// A time record (int32 beats, uint32 ticks of 240,000 a beat), or an old time: a double counted
// in 24ths of a beat. False when the stream failed.
bool readTime(GP::Stream& stream, AB::BeatTickTime& time);
bool readOldTime(GP::Stream& stream, AB::BeatTickTime& time);
// One event record of version 0 to 5.
bool readMidiEvent(GP::Stream& stream, Event& event);

class Object {
public:
    virtual ~Object() = default;
    virtual void setDefaultName();
    virtual void clearContent() {}
    // The common header (and, in records up to version 6, the fields those carried); true when
    // the stream is afterwards neither failed nor closed.
    virtual bool read(GP::Stream& stream);

    std::uint32_t kind = 0;
    std::string name;
    std::uint32_t version = 0;

protected:
    static bool streamIsUsable(GP::Stream& stream);
};

class Structure : public Object {
public:
    // The header, then every child created by its kind and read whole (into `children`), then
    // in versions up to 6 a list of words that is dropped.
    bool read(GP::Stream& stream, std::vector<std::unique_ptr<Object>>& children);
    using Object::read;
};

class Input : public Object {
public:
    Event eventTemplate{48, 1, 0xFFFFFFFFu, 0, {}};
};

class Track : public Object {
public:
    struct Clip {
        std::vector<Event> events;
        std::string name;
        double first = 96.0;
        double second = 96.0;
    };

    void setDefaultName() override;
    void clearContent() override;
    bool read(GP::Stream& stream) override;

    std::uint8_t loop = 0;
    std::int32_t clipCount = -1;
    std::uint8_t flagF = 0;
    AB::BeatTickTime positionA;
    AB::BeatTickTime positionB{4, 0};
    AB::BeatTickTime positionC{4, 0};
    std::uint32_t w1 = 0;
    std::uint32_t w2 = 0;
    std::vector<Clip> clips;
    std::int32_t t = -1;
};

class MidiOut : public Object {
public:
    void setDefaultName() override;
};

class MidiIn : public Object {
public:
    void setDefaultName() override;
    bool read(GP::Stream& stream) override;

    std::uint8_t b1 = 1;
    std::int32_t value = -1;
    std::uint8_t b2 = 1;
    Event eventTemplate{48, 1, 0xFFFFFFFFu, 0, {}};
};

class MidiFilter : public Object {
public:
    void setDefaultName() override;
    bool read(GP::Stream& stream) override;

    std::array<std::uint8_t, 6> switches{};
    std::uint32_t low = 0;
    std::uint32_t high = 127;
    std::int32_t further1 = 0;
    std::int32_t further2 = 127;
    std::uint32_t channel = 0;
};

class MidiModifier : public Object {
public:
    MidiModifier() { computeMapping(); }
    void setDefaultName() override;
    bool read(GP::Stream& stream) override;

    std::int32_t offset = 0;
    std::int32_t curveType = 4;
    std::array<std::int32_t, 4> values{1, 127, 1, 127};
    // The velocity mapping of the four values and the curve.
    std::array<std::int32_t, 128> mapping{};

private:
    void computeMapping();
};

class MidiMapper : public Object {
public:
    void setDefaultName() override;
    bool read(GP::Stream& stream) override;

    std::int32_t v1 = 0;
    std::int32_t v2 = 127;
    std::int32_t v3 = 0;
};

// The object of `kind` (a plain object for kinds without a class), its kind stored and its default
// name set.
std::unique_ptr<Object> createObject(std::uint32_t kind);

} // namespace OV::SEQ
