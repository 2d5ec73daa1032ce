// Records of the older host's first document version laid out field by field for the tests, in
// either byte order, independently of the importer's readers: mixers, buses, channels of every
// kind, main slots, insert slots, controller pages, preset tables and MIDI blocks. Header-only.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace OV::V2IMPORT::TESTING {

// Builds binary test input by appending fields to a byte string, small records first and then the
// records that contain them. The small writers append to a builder their caller passes in, while
// the larger ones return finished bytes, which the caller splices into a parent with raw() or
// wraps with block(). Finished bytes carry no mark of their byte order, so nested records need the
// same order flag as their parent. Version numbers choose which fields are written, and nothing
// checks that a nested record's version fits its parent's.
class Vesk1Bytes {
public:
    explicit Vesk1Bytes(bool bigEndian = false) : big_(bigEndian) {}

    Vesk1Bytes& u8(std::uint8_t v) {
        bytes_.push_back(static_cast<char>(v));
        return *this;
    }
    Vesk1Bytes& u16(std::uint16_t v) { return put(v, 2); }
    Vesk1Bytes& u32(std::uint32_t v) { return put(v, 4); }
    Vesk1Bytes& i32(std::int32_t v) { return put(static_cast<std::uint32_t>(v), 4); }
    // The bit pattern is copied into an integer so that put() can order its bytes like those of
    // any other word.
    Vesk1Bytes& f32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return put(bits, 4);
    }
    Vesk1Bytes& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return put(bits, 8);
    }
    // The prefix counts bytes and no terminator follows, so an empty string is four zero bytes.
    Vesk1Bytes& str(const std::string& text) {
        u32(static_cast<std::uint32_t>(text.size()));
        return raw(text);
    }
    // Adds neither a length nor any reordering, so a reader can find the end only by parsing the
    // spliced bytes.
    Vesk1Bytes& raw(const std::string& more) {
        bytes_ += more;
        return *this;
    }
    // A length-prefixed block.
    Vesk1Bytes& block(const std::string& payload) {
        u32(static_cast<std::uint32_t>(payload.size()));
        return raw(payload);
    }

    bool bigEndian() const { return big_; }
    const std::string& bytes() const { return bytes_; }
    // Hands back an empty builder with the same byte order; the bytes gathered so far are not
    // copied.
    Vesk1Bytes sub() const { return Vesk1Bytes(big_); }

private:
    Vesk1Bytes& put(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            // Picks which byte of v goes out at step i. For 0x0102 at width 2, big-endian shifts
            // by 8 then 0 and gives 01 02; little-endian shifts by 0 then 8 and gives 02 01.
            const int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
        return *this;
    }

    bool big_;
    std::string bytes_;
};

// --- Record fragments ------------------------------------------------------------------------------

inline std::string internalEffect(bool big, std::uint32_t id, const std::string& name,
                                  const std::vector<float>& values) {
    Vesk1Bytes w(big);
    w.u32(id).str(name).u32(static_cast<std::uint32_t>(values.size()));
    for (float v : values)
        w.f32(v);
    w.u32(0);
    return w.bytes();
}

struct DestinationFields {
    std::uint32_t a = 1, b = 2, c = 3;
    float minimum = 0.0f, maximum = 1.0f;
};

// An assignment of version 11 (every field stored).
inline void assignment(Vesk1Bytes& w, const std::string& name,
                       const std::vector<DestinationFields>& destinations) {
    // The fixed numbers differ among fields of the same width, so a reader that swaps two of them
    // returns visibly wrong values. The assignment's own name comes last, after the fixed string.
    w.u16(11).i32(5).i32(6).i32(7).i32(8).str("second").u8(1).u8(2).i32(180).u8(4).u8(5).u8(3).u8(6).str(
        name);
    w.u32(static_cast<std::uint32_t>(destinations.size()));
    for (const DestinationFields& d : destinations)
        w.u32(d.a).u32(d.b).u32(d.c).f32(d.minimum).f32(d.maximum);
}

// A page container of `names.size()` pages of version 6; slot j of every page is named
// "<page>/<j>" and has one destination whose word b is `buttonWord` (for slots 8..15) or 2.
inline std::string pageContainer(bool big, const std::vector<std::string>& names,
                                 std::uint32_t buttonWord = 2) {
    Vesk1Bytes w(big);
    w.u32(static_cast<std::uint32_t>(names.size()));
    for (const std::string& page : names) {
        w.u16(6).i32(1).u8(2).u32(3).u8(4).i32(5).u32(6).i32(7).i32(8).str(page);
        for (int j = 0; j < 19; ++j) {
            DestinationFields d;
            // With the default buttonWord all 19 slots are alike in this word; another value sets
            // slots 8 to 15 apart from 0 to 7 and 16 to 18.
            d.b = j >= 8 && j <= 15 ? buttonWord : 2;
            assignment(w, page + "/" + std::to_string(j), {d});
        }
    }
    return w.bytes();
}

// Page values: version r, then per preset a count and that many pages of 16 entries.
inline std::string pageValues(bool big, std::uint32_t r, std::int32_t pagesPerPreset) {
    Vesk1Bytes w(big);
    w.u32(r);
    // Below 290 the record is just its version word, and pagesPerPreset has no effect.
    if (r < 290) return w.bytes();
    for (int preset = 0; preset < 129; ++preset) {
        w.i32(pagesPerPreset);
        for (int page = 0; page < pagesPerPreset; ++page)
            for (int e = 0; e < 16; ++e) {
                // Preset 3, entry 5 gives 3.05. The page index is not part of the value, so pages
                // of one preset hold the same numbers. Above 292 five integers follow each float,
                // growing an entry from 4 to 24 bytes.
                w.f32(static_cast<float>(preset) + e / 100.0f);
                if (r > 292)
                    for (int k = 0; k < 5; ++k)
                        w.i32(k);
            }
    }
    return w.bytes();
}

// A channel preset block: version word, table version a, 129 entries, four value blocks.
inline std::string channelPresets(bool big, std::int32_t a, std::int32_t pages = 0) {
    Vesk1Bytes w(big);
    // The leading word stays 306 whatever a is; the entry layout below depends on a alone.
    w.u32(306).i32(a);
    for (int i = 0; i < 129; ++i) {
        for (int k = 0; k < 7; ++k)
            w.f32(static_cast<float>(i) + k / 10.0f);
        if (a < 2) w.f32(-1.0f).f32(-1.0f);
        // Entry 3 is the one entry with this byte set, so a table read one entry off shows up
        // here.
        w.f32(0.5f).u8(i == 3 ? 1 : 0);
        if (a < 2) {
            w.i32(0).i32(0).i32(0).i32(0);
        } else {
            w.i32(1).i32(2);
            for (int k = 0; k < 6; ++k)
                w.i32(100 + k);
            for (int k = 0; k < 5; ++k)
                w.f32(0.25f);
            w.u8(1).u8(2).u8(3).u8(4);
        }
        // The layout grows in steps: 57 bytes per entry below 2, 89 at 2, then names, pages and
        // further words from 3, four closing words from 4, and more integers inside the pages and
        // after them from 5.
        if (a > 2) {
            w.i32(77).str("Preset " + std::to_string(i)).str("note");
            w.i32(pages);
            for (int p = 0; p < pages; ++p)
                for (int e = 0; e < 16; ++e) {
                    // Entry 2, page 1 stores 201 in all of its 16 values, so with fewer than 100
                    // pages each number identifies both entry and page.
                    w.f32(static_cast<float>(i * 100 + p));
                    if (a > 4)
                        for (int k = 0; k < 5; ++k)
                            w.i32(k);
                }
            for (int k = 0; k < 6; ++k)
                w.u8(static_cast<std::uint8_t>(k));
            for (int k = 0; k < 5; ++k)
                w.i32(k);
            if (a > 4) {
                for (int k = 0; k < 6; ++k)
                    w.i32(k);
                w.i32(9);
            }
        }
        if (a > 3) w.i32(11).i32(12).i32(13).i32(14);
    }
    // Each block is a zero word and 129 * 16 = 2064 floats equal to the block's index, which tells
    // the four blocks apart.
    for (int block = 0; block < 4; ++block) {
        w.i32(0);
        for (int n = 0; n < 129 * 16; ++n)
            w.f32(static_cast<float>(block));
    }
    return w.bytes();
}

// --- Channels -------------------------------------------------------------------------------------

struct ChannelFields {
    std::uint32_t version = 305;
    std::uint32_t key = 7;
    std::string name = "Lead";
    std::uint8_t further = 1;
    std::array<std::uint8_t, 4> state{1, 0, 1, 0};
    std::uint8_t b1 = 11, b2 = 12, b3 = 13, b4 = 14;
    float f1 = 0.5f, f2 = 0.25f, f3 = -0.5f;
    // Empty: a main slot of kind 0. Slave channels have none.
    std::string mainSlot;
    // Each insert as stored (the slot kind word included from version 289): empty means kind 0,
    // or for versions up to 288 an empty plug-in block.
    std::array<std::string, 4> inserts;
    std::string midiBlock;
    std::string spareBlock;
    std::array<std::uint8_t, 4> late{1, 1, 0, 0};
    std::int32_t position = 3;
    std::string presets;
    std::string presetContent;
    // What follows the common record: the input-bus part and the kind's own fields.
    std::string tail;
};

// With slave set, the main slot is left out entirely, without even a zero word, and c.mainSlot is
// ignored.
inline std::string channelRecord(bool big, const ChannelFields& c, bool slave = false) {
    Vesk1Bytes w(big);
    w.u32(c.version).u32(c.key).str(c.name).u8(0).u8(c.further);
    for (std::uint8_t s : c.state)
        w.u8(s);
    // Both layouts store b3, b4, f2 and f3, but b1, b2 and f1 are written from version 290 on, so
    // setting them for an older record changes nothing. The 9 values are filler.
    if (c.version >= 290) {
        w.u8(c.b3).u8(c.b4).f32(c.f2).f32(c.f3).u8(c.b1).u8(c.b2).f32(c.f1).f32(9.0f);
        // At s = 0 the second float is -0.0, which equals 0.0 as a number but has different bytes.
        for (int s = 0; s < 6; ++s)
            w.u8(static_cast<std::uint8_t>(s)).u8(1).f32(0.1f * s).f32(-0.1f * s);
    } else {
        w.f32(9.0f).u16(9).u8(c.b3).u8(c.b4).f32(c.f2).f32(c.f3);
        for (int s = 0; s < 6; ++s)
            w.u8(static_cast<std::uint8_t>(s)).u8(1).f32(0.1f * s).f32(-0.1f * s);
        w.u16(9);
    }
    if (!slave) {
        if (c.mainSlot.empty())
            w.u32(0);
        else
            w.raw(c.mainSlot);
    }
    for (const std::string& insert : c.inserts) {
        // One zero word serves both meanings of an empty insert: a slot of kind 0, or a plug-in
        // block of length zero.
        if (!insert.empty())
            w.raw(insert);
        else
            w.u32(0);
    }
    w.block(c.midiBlock).block(c.spareBlock);
    for (std::uint8_t f : c.late)
        w.u8(f);
    w.i32(c.position);
    // From version 289 an empty preset block still writes its zero length; up to 288 not even the
    // length is there.
    if (c.version > 288) w.block(c.presets);
    w.block(c.presetContent);
    w.raw(c.tail);
    return w.bytes();
}

// A sound channel's input-bus part naming no bus.
inline std::string noBusName(bool big) {
    // Just a zero length, hence the same four bytes in either order.
    return Vesk1Bytes(big).str("").bytes();
}

struct ChannelEntry {
    std::uint32_t kind;
    std::uint32_t index;
    std::string record;
};

inline std::string busRecord(bool big, const std::vector<ChannelEntry>& channels,
                             const std::string& name = "bus") {
    Vesk1Bytes w(big);
    // The bus version is fixed at 288, whatever the versions of its channels or mixer. The count
    // is 16 bits wide, so at most 65535 channels fit.
    w.u32(288).u32(0).str(name).u16(static_cast<std::uint16_t>(channels.size()));
    for (const ChannelEntry& e : channels)
        w.u32(e.kind).u32(e.index).raw(e.record);
    return w.bytes();
}

struct GroupEntry {
    std::uint32_t index;
    std::uint32_t group;
    std::string record;
};

struct MixerFields {
    std::uint32_t version = 306;
    std::vector<ChannelEntry> mainOut;
    std::vector<ChannelEntry> monitor1;
    std::vector<ChannelEntry> monitor2;
    std::string pages;
    std::string presetContent;
    std::vector<GroupEntry> groups;
};

inline std::string mixerRecord(bool big, const MixerFields& m) {
    Vesk1Bytes w(big);
    w.u32(m.version)
        .raw(busRecord(big, m.mainOut, "Main Out"))
        .raw(busRecord(big, m.monitor1, "Monitor 1 Out"));
    w.raw(busRecord(big, m.monitor2, "Monitor 2 Out"));
    w.block("").block(m.pages);
    if (m.version > 288) w.u32(0);
    w.block(m.presetContent);
    // Groups have no count in front: each one starts with the word 2, and after the last a zero
    // stands in that place, followed by one more zero word.
    for (const GroupEntry& g : m.groups)
        w.u32(2).u32(g.index).u32(g.group).raw(g.record);
    w.u32(0).u32(0);
    return w.bytes();
}

// --- MIDI -----------------------------------------------------------------------------------------

// An event record of version 5 (bytes) or 4 (floats, time record) or 3 (floats, old time).
inline void midiEventBytes(Vesk1Bytes& w, std::int32_t beats, std::uint32_t ticks,
                           const std::vector<std::uint8_t>& items) {
    // Writes the version 5 form. Three items take 27 bytes: five words, the item bytes and the
    // closing word.
    w.u32(5).u32(1).i32(beats).u32(ticks).u32(static_cast<std::uint32_t>(items.size()));
    for (std::uint8_t d : items)
        w.u8(d);
    w.u32(2);
}

inline void objectHeader(Vesk1Bytes& w, std::uint32_t version, std::uint32_t kind, const std::string& name) {
    w.u32(version).u32(kind).str(name);
    // Old headers carry extra zero fields after the name: 21 bytes up to version 3, 25 for 4 and
    // 5, 26 for 6. From version 7 there are none.
    if (version <= 6) {
        w.u8(0).u32(0).u32(0).u32(0).u32(0).u32(0);
        if (version > 3) w.u32(0);
        if (version > 5) w.u8(0);
    }
}

struct FilterFields {
    std::uint32_t low = 0, high = 127, channel = 0;
    std::array<std::uint8_t, 6> switches{};
};

inline void filterObject(Vesk1Bytes& w, std::uint32_t version, const FilterFields& f) {
    objectHeader(w, version, 16, "Midi Filter");
    // The version affects just the header. The second range is fixed at 0 to 127 and can't be set
    // through FilterFields.
    w.u32(f.low).u32(f.high).u32(0).u32(127).u32(f.channel);
    for (std::uint8_t s : f.switches)
        w.u8(s);
}

struct ModifierFields {
    std::int32_t offset = 0, curve = 4;
    std::array<std::int32_t, 4> values{1, 127, 1, 127};
};

inline void modifierObject(Vesk1Bytes& w, std::uint32_t version, const ModifierFields& m) {
    objectHeader(w, version, 17, "Midi Modifier");
    // Up to version 7 a single zero word replaces the body, and the offset, curve and values in m
    // are dropped.
    if (version > 7) {
        w.i32(m.offset).i32(m.curve);
        for (std::int32_t v : m.values)
            w.i32(v);
    } else {
        w.u32(0);
    }
}

struct TrackFields {
    std::uint32_t version = 11;
    std::string name = "Track";
    // Per clip, its events as (beats, ticks, bytes).
    std::vector<std::vector<std::uint8_t>> events{{0x90, 60, 100}};
    // Positions in beats, which trackObject converts to the form its version stores.
    double a = 0.0, b = 4.0, c = 8.0;
    std::uint8_t loop = 1;
    std::int32_t t = -1;
    std::uint8_t flagF = 0;
};

inline void trackObject(Vesk1Bytes& w, const TrackFields& t) {
    objectHeader(w, t.version, 4, t.name);
    w.u32(1).u32(static_cast<std::uint32_t>(t.events.size()));
    // An event's index is also its beat, with zero ticks, so the second event lies at beat 1.
    for (std::size_t e = 0; e < t.events.size(); ++e)
        midiEventBytes(w, static_cast<std::int32_t>(e), 0, t.events[e]);
    if (t.version > 6) {
        // Splits each position into whole beats and a fraction of 240000 ticks: 2.5 becomes 2 and
        // 120000. Positions must not be negative, since a negative fraction has no unsigned tick
        // value.
        for (double beats : {t.a, t.b, t.c})
            w.i32(static_cast<std::int32_t>(beats))
                .u32(static_cast<std::uint32_t>((beats - static_cast<std::int32_t>(beats)) * 240000));
    } else {
        // Older tracks store doubles in 24ths of a beat, so 4.0 becomes 96.0, with an extra zero
        // before the last position.
        w.f64(t.a * 24).f64(t.b * 24).f64(0).f64(t.c * 24);
    }
    w.u8(t.loop);
    if (t.version <= 6) w.u8(0);
    w.u32(0).u32(0);
    if (t.version <= 6) w.u8(0);
    if (t.version > 8) w.i32(t.t);
    if (t.version > 10) w.u8(t.flagF);
}

struct DirectMidiFields {
    std::uint32_t version = 13;
    FilterFields filter;
    ModifierFields modifier;
    std::vector<TrackFields> tracks;
    // Above version 10 this needs one number per track, as directMidi() reads it with at(), which
    // throws if the list is too short.
    std::vector<std::uint32_t> numbers;
    std::int32_t selected = -1;
    std::uint32_t counter = 0;
};

inline std::string directMidi(bool big, const DirectMidiFields& d) {
    Vesk1Bytes w(big);
    w.u32(d.version);
    // Filter and modifier are written as version 8 whatever d.version is, so the modifier's fields
    // are stored in full. Tracks keep their own versions.
    filterObject(w, 8, d.filter);
    modifierObject(w, 8, d.modifier);
    w.i32(static_cast<std::int32_t>(d.tracks.size()));
    for (std::size_t i = 0; i < d.tracks.size(); ++i) {
        trackObject(w, d.tracks[i]);
        if (d.version > 10) w.u32(d.numbers.at(i));
    }
    w.u8(0).i32(d.selected);
    // The end grows with each version from 9 to 13, adding 4, 8, 8, 4 and 1 bytes; counter is
    // stored from version 11 on.
    if (d.version > 8) w.i32(21);
    if (d.version > 9) w.u32(22).u32(23);
    if (d.version > 10) w.u32(0).u32(d.counter);
    if (d.version > 11) w.i32(24);
    if (d.version > 12) w.u8(25);
    return w.bytes();
}

} // namespace OV::V2IMPORT::TESTING
