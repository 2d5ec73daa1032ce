// The MIDI file reader against files from a small writer in the test: tick
// arithmetic, running status, meta events and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "gp/MemoryStream_GP.h"
#include "media/MidiFile_MEDIA.h"

using media_test::putBE;
using OV::AB::BeatTickTime;
using OV::GP::IStorage;
using OV::MEDIA::MidiFile;
using OV::MEDIA::MidiTrack;

namespace {

// Emits v as a MIDI variable-length quantity: seven bits a byte, highest group first, the top bit
// set on each byte but the last. 480 (0x1E0) leaves 0x60 as the last group and puts 0x83 before
// it. Zero still yields one byte, as the string starts with one group.
void putVarLen(std::string& out, uint32_t v) {
    std::string groups(1, char(v & 0x7F));
    while (v >>= 7)
        groups.insert(groups.begin(), char(0x80 | (v & 0x7F)));
    out += groups;
}

// Builds a Standard MIDI File event by event.
class SmfTrack {
public:
    // Appends a delta and then the bytes exactly as given, so leaving out the status byte produces
    // running status. Like its siblings it returns the track, which lets a test write its events
    // as one chain.
    SmfTrack& event(uint32_t delta, std::initializer_list<uint8_t> bytes) {
        putVarLen(data, delta);
        for (uint8_t b : bytes)
            data.push_back(char(b));
        return *this;
    }
    SmfTrack& meta(uint32_t delta, uint8_t type, const std::string& payload) {
        putVarLen(data, delta);
        data.push_back('\xFF');
        data.push_back(char(type));
        putVarLen(data, uint32_t(payload.size()));
        data += payload;
        return *this;
    }
    // The payload is the length of a quarter note in three big-endian bytes: 500000 becomes 07 A1
    // 20, which is 120 beats per minute.
    SmfTrack& tempo(uint32_t delta, uint32_t microseconds) {
        std::string p;
        putBE(p, microseconds, 3);
        return meta(delta, 0x51, p);
    }
    // The denominator travels as a power of two, so (6, 3) means 6/8. The last two payload bytes
    // are fixed here and no test looks at them.
    SmfTrack& timeSignature(uint32_t delta, uint8_t numerator, uint8_t power) {
        return meta(delta, 0x58, std::string{char(numerator), char(power), 24, 8});
    }
    // The length counts the payload only, not the 0xF0. A closing 0xF7 is not added, so the caller
    // puts it into the payload.
    SmfTrack& sysex(uint32_t delta, const std::string& payload) {
        putVarLen(data, delta);
        data.push_back('\xF0');
        putVarLen(data, uint32_t(payload.size()));
        data += payload;
        return *this;
    }
    // A non-zero delta places the end of the track after its last event, as a trailing rest would.
    SmfTrack& end(uint32_t delta = 0) { return meta(delta, 0x2F, ""); }
    // Bypasses the encoding above, for byte sequences that the other methods would never produce.
    SmfTrack& raw(const std::string& bytes) {
        data += bytes;
        return *this;
    }

    std::string data;
};

// Assembles a whole file. With the defaults, the track count and chunk lengths agree with the
// content; announced, headerLength and firstLengthOverride each make one field disagree with it. A
// negative value means "use the true one".
std::string smf(uint16_t format, uint16_t division, const std::vector<SmfTrack>& tracks, int announced = -1,
                uint32_t headerLength = 6, int64_t firstLengthOverride = -1) {
    std::string out = "MThd";
    putBE(out, headerLength, 4);
    putBE(out, format, 2);
    putBE(out, announced >= 0 ? uint16_t(announced) : uint16_t(tracks.size()), 2);
    putBE(out, division, 2);
    // Adds header bytes beyond the usual six: none for headerLength 6, one for 7. The subtraction
    // is unsigned, so headerLength must not be below 5.
    for (size_t i = 1; i < headerLength - 5; ++i)
        out.push_back('\0');
    bool first = true;
    for (const SmfTrack& t : tracks) {
        out += "MTrk";
        // Only the first chunk can lie about its length; later tracks carry their real size.
        putBE(out, first && firstLengthOverride >= 0 ? uint64_t(firstLengthOverride) : t.data.size(), 4);
        out += t.data;
        first = false;
    }
    return out;
}

bool readBytes(MidiFile& file, const std::string& bytes) {
    OV::GP::MemoryStream in;
    in.memoryStorage.openBuffer(IStorage::ModeRead, bytes.data(), bytes.size());
    const bool ok = file.read(in);
    // Checked before returning, so it holds for refused files too: whatever the reader does to the
    // stream, byteOrder must be 1 afterwards.
    EXPECT_EQ(in.byteOrder, 1);
    return ok;
}

// One channel event in a comparable form, with its time counted in ticks from the start of the
// track instead of as a delta.
struct Seen {
    int64_t ticks;
    uint8_t status, data1, data2;
};

// Walks the linked list and an index side by side, because the time is looked up by index while
// the message sits in the node. On the way it checks what must hold for each channel event,
// whatever the test is about.
std::vector<Seen> eventsOf(const MidiTrack& track) {
    std::vector<Seen> out;
    int32_t i = 0;
    for (auto* node = track.first(); node; node = node->next, ++i) {
        out.push_back({track.eventTime(i).totalTicks(), node->event.status(), node->event.data1(),
                       node->event.data2()});
        EXPECT_EQ(node->event.kind, OV::AB::MidiEvent::kindMidi);
        EXPECT_EQ(node->event.port, -1);
        // The word packs 0x20, status, data1 and data2 from the top byte down: 90 3C 64 gives
        // 0x20903C64.
        EXPECT_EQ(node->event.messageWord(), (uint32_t(0x2000 | node->event.status()) << 16) |
                                                 uint32_t(node->event.data1()) << 8 | node->event.data2());
    }
    // The stored count has to agree with the number of nodes reached through the list.
    EXPECT_EQ(int32_t(out.size()), track.count());
    return out;
}

// Lets EXPECT_EQ compare whole event vectors; the output operator below makes a mismatch readable.
bool operator==(const Seen& a, const Seen& b) {
    return a.ticks == b.ticks && a.status == b.status && a.data1 == b.data1 && a.data2 == b.data2;
}

// Ticks print in decimal, the message bytes in hex. The stream is put back to decimal at the end
// so that the next ticks are not printed in hex.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << s.ticks << ":" << std::hex << int(s.status) << " " << int(s.data1) << " " << int(s.data2)
              << std::dec;
}

// Program ticks in one beat. At division 480 one file tick is therefore 240000 / 480 = 500 of
// them.
constexpr int64_t kBeat = 240000;

} // namespace

TEST(MidiFile, FormatOneWithConductorAndNotes) {
    SmfTrack conductor;
    // Deltas add up across event types: the marker falls at file tick 960, beat 2, and the second
    // tempo at 1920, beat 4.
    conductor.tempo(0, 500000).timeSignature(0, 6, 3).meta(960, 6, "Verse").tempo(960, 400000).end();
    SmfTrack lead;
    lead.meta(0, 3, "Lead")
        .meta(0, 4, "Saw")
        .event(0, {0x90, 60, 100})
        .event(480, {62, 90}) // running status
        .event(1, {0x80, 60, 0})
        .event(0, {0x90, 62, 0}) // note-on with velocity 0 kept as it is
        .event(240, {0xC3, 5})   // program change: one data byte
        .event(0, {0xD3, 0xFF})  // channel pressure, data masked to seven bits
        .event(0, {0xE3, 0x00, 0x40})
        .end(480);
    MidiFile file;
    ASSERT_TRUE(readBytes(file, smf(1, 480, {conductor, lead})));
    EXPECT_EQ(file.format, 1u);
    EXPECT_EQ(file.division, 480u);
    EXPECT_EQ(file.trackCount, 2u);
    ASSERT_EQ(file.tracks.size(), 1u) << "the conductor track holds no channel events";
    const MidiTrack& track = *file.tracks[0];
    EXPECT_EQ(track.name, "Lead");
    EXPECT_EQ(track.instrumentName, "Saw");
    EXPECT_EQ(track.value, -1);
    // Deltas 480, 1 and 240 become 240000, 500 and 120000 ticks, so the last three events share
    // tick 360500. Messages with one data byte report 0 as data2.
    const std::vector<Seen> want = {
        {0, 0x90, 60, 100},
        {kBeat, 0x90, 62, 90},
        {kBeat + 500, 0x80, 60, 0},
        {kBeat + 500, 0x90, 62, 0},
        {kBeat * 3 / 2 + 500, 0xC3, 5, 0},
        {kBeat * 3 / 2 + 500, 0xD3, 0x7F, 0},
        {kBeat * 3 / 2 + 500, 0xE3, 0, 0x40},
    };
    EXPECT_EQ(eventsOf(track), want);
    // The end event comes 480 file ticks after the last message: 360500 + 240000 = 600500, which
    // is beat 2 plus 120500 ticks.
    EXPECT_EQ(track.endTime.totalTicks(), kBeat * 5 / 2 + 500);
    EXPECT_EQ(track.endTime.beats, BeatTickTime(2, 120500).beats);

    // Three conductor events make two entries, because a tempo and a time signature at the same
    // time share one.
    ASSERT_EQ(file.tempoList.size(), 2u);
    EXPECT_EQ(file.tempoList[0].time, BeatTickTime(0, 0));
    EXPECT_FLOAT_EQ(file.tempoList[0].tempo(), 120.0f);
    EXPECT_EQ(file.tempoList[0].numerator(), 6);
    EXPECT_EQ(file.tempoList[0].denominator(), 8);
    EXPECT_EQ(file.tempoList[0].event.kind, OV::AB::MidiEvent::kindTempo);
    EXPECT_EQ(file.tempoList[1].time, BeatTickTime(4, 0));
    EXPECT_FLOAT_EQ(file.tempoList[1].tempo(), 150.0f);
    // An entry made by a tempo alone shows 4/4; it does not inherit the 6/8 set at the start.
    EXPECT_EQ(file.tempoList[1].numerator(), 4);
    EXPECT_EQ(file.tempoList[1].denominator(), 4);
    ASSERT_EQ(file.markers.size(), 1u);
    EXPECT_EQ(file.markers[0].text, "Verse");
    EXPECT_EQ(file.markers[0].time, BeatTickTime(2, 0));
}

// Each delta is scaled and rounded by itself before it is added. At division 7, seven deltas of 1
// give 7 * 34286 = 240002 ticks, while one delta of 7 gives exactly 240000. Merging deltas before
// scaling would break the first of these cases.
TEST(MidiFile, DeltasScaleToTheProgramsTicks) {
    struct Case {
        uint16_t division;
        std::vector<uint32_t> deltas;
        int64_t ticks; // after all deltas
    } cases[] = {
        {480, {480}, kBeat},
        {480, {1}, 500},
        {96, {24, 24, 48}, kBeat},
        // 240000 / 7 in single precision rounds to 34286 per tick of the file.
        {7, {1, 1, 1, 1, 1, 1, 1}, 7 * 34286},
        {7, {7}, kBeat},
        {240000 % 65536, {1}, int64_t(std::nearbyint(1.0f * (240000.0f / float(240000 % 65536))))},
        {1, {3}, 3 * kBeat},
        {0xE728, {1}, int64_t(std::nearbyint(240000.0f / float(0xE728)))}, // SMPTE division read as ticks
    };
    for (const Case& c : cases) {
        SmfTrack t;
        for (uint32_t d : c.deltas)
            t.event(d, {0x90, 60, 1});
        t.end();
        MidiFile file;
        ASSERT_TRUE(readBytes(file, smf(0, c.division, {t}))) << c.division;
        ASSERT_EQ(file.tracks.size(), 1u);
        const MidiTrack& track = *file.tracks[0];
        const BeatTickTime last = track.eventTime(track.count() - 1);
        EXPECT_EQ(last.totalTicks(), c.ticks) << "division " << c.division;
        // Whole beats must be carried into the beat count, leaving the tick part below one beat.
        EXPECT_LT(last.tick, 240000);
        // The end event has delta 0, so the track ends exactly at its last note.
        EXPECT_EQ(track.endTime, last);
    }
}

TEST(MidiFile, TrackWithoutEndEventEndsOneFileTickLater) {
    SmfTrack t;
    // The text event counts towards the length although it is no channel event: 960 + 480 file
    // ticks are three beats, and the missing end event adds one file tick, 500.
    t.event(0, {0x90, 60, 1}).event(960, {0x80, 60, 0}).meta(480, 1, "after");
    MidiFile file;
    ASSERT_TRUE(readBytes(file, smf(0, 480, {t})));
    EXPECT_FALSE(file.trackEnded);
    EXPECT_EQ(file.tracks.at(0)->endTime.totalTicks(), 3 * kBeat + 500);

    SmfTrack coarse;
    coarse.event(2, {0x90, 60, 1});
    ASSERT_TRUE(readBytes(file, smf(0, 7, {coarse})));
    // A delta of 2 scales as a whole (68571 ticks), the closing file tick alone (34286).
    EXPECT_EQ(file.tracks.at(0)->endTime.totalTicks(), 68571 + 34286);
}

TEST(MidiFile, RunningStatusSurvivesMetaButNotSysex) {
    SmfTrack acrossMeta;
    // The second note has no status byte and has to pick up 0x91 from before the text event.
    acrossMeta.event(0, {0x91, 60, 100}).meta(0, 1, "cue").event(0, {61, 101}).end();
    MidiFile file;
    ASSERT_TRUE(readBytes(file, smf(0, 480, {acrossMeta})));
    EXPECT_EQ(eventsOf(*file.tracks[0]), (std::vector<Seen>{{0, 0x91, 60, 100}, {0, 0x91, 61, 101}}));
    ASSERT_EQ(file.texts.size(), 1u);
    EXPECT_EQ(file.texts[0].text, "cue");

    SmfTrack acrossSysex;
    // The same two notes around a system exclusive message: it cancels the running status, so 61
    // is a data byte with nothing to belong to and the read fails.
    acrossSysex.event(0, {0x91, 60, 100}).sysex(0, std::string("\x43\x10\xF7", 3)).event(0, {61, 101}).end();
    EXPECT_FALSE(readBytes(file, smf(0, 480, {acrossSysex})));

    SmfTrack sysexOnly;
    sysexOnly.sysex(0, std::string("\x7E\x7F\x09\x01\xF7", 5)).event(0, {0xB0, 7, 100}).end();
    // The system exclusive message is skipped and not stored, so only the controller counts. The
    // read also shows that a MidiFile can be used again after a refused one.
    ASSERT_TRUE(readBytes(file, smf(0, 480, {sysexOnly})));
    EXPECT_EQ(file.tracks[0]->count(), 1);
}

TEST(MidiFile, MetaTextsAndTimeSignatures) {
    SmfTrack t;
    // The text literals are split because a hex escape takes in every hex digit that follows;
    // "\xffb" would be read as one escape. The explicit lengths count the bytes after joining.
    t.meta(0, 2, "(c) Orvalis")
        .meta(0, 5, "la")
        .meta(480, 5, "lu")
        .meta(0, 7, "cue 1")
        .meta(0, 1,
              std::string("a\xff"
                          "b\xc3\xa9"
                          "c\xe2\x82",
                          8))
        .meta(0, 1, std::string("\x80\xf0\x9f\x8e\xb9", 5))
        .timeSignature(0, 0, 8)
        .timeSignature(480, 7, 33)
        .tempo(0, 250000)
        .meta(0, 0x7F, std::string(300, 'x'))
        .event(0, {0x90, 1, 1})
        .end();
    MidiFile file;
    ASSERT_TRUE(readBytes(file, smf(2, 480, {t})));
    EXPECT_EQ(file.format, 2u);
    EXPECT_EQ(file.notice, "(c) Orvalis");
    ASSERT_EQ(file.lyrics.size(), 2u);
    EXPECT_EQ(file.lyrics[1].text, "lu");
    EXPECT_EQ(file.lyrics[1].time, BeatTickTime(1, 0));
    ASSERT_EQ(file.cuePoints.size(), 1u);
    ASSERT_EQ(file.texts.size(), 2u);
    // Bytes that are not valid UTF-8 become one question mark each, so the cut-off sequence E2 82
    // gives two. Complete sequences of two or four bytes pass unchanged.
    EXPECT_EQ(file.texts[0].text, "a?b\xc3\xa9"
                                  "c??");
    EXPECT_EQ(file.texts[1].text, "?\xf0\x9f\x8e\xb9");
    ASSERT_EQ(file.tempoList.size(), 2u);
    // Numerator 0 keeps the default; a denominator power of 8 leaves nothing in eight bits.
    EXPECT_EQ(file.tempoList[0].numerator(), 4);
    EXPECT_EQ(file.tempoList[0].denominator(), 0);
    // No tempo event shares this time, so the entry reports 0 and not a default tempo.
    EXPECT_EQ(file.tempoList[0].tempo(), 0.0f);
    EXPECT_EQ(file.tempoList[1].numerator(), 7);
    // Power 33 acts like 33 - 32 = 1, giving 2. The signature and the tempo of 250000 microseconds
    // meet at beat 2 and share the entry.
    EXPECT_EQ(file.tempoList[1].denominator(), 2);
    EXPECT_FLOAT_EQ(file.tempoList[1].tempo(), 240.0f);
}

// trackCount keeps the number from the header, while tracks holds only those with channel events.
// A name does not save a track, and a chunk of length zero is accepted.
TEST(MidiFile, TracksWithoutEventsAreDropped) {
    SmfTrack named;
    named.meta(0, 3, "Empty").end();
    SmfTrack empty;
    SmfTrack notes;
    notes.event(0, {0x90, 60, 1}).end();
    MidiFile file;
    ASSERT_TRUE(readBytes(file, smf(1, 96, {named, empty, notes, named})));
    EXPECT_EQ(file.trackCount, 4u);
    ASSERT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.tracks[0]->count(), 1);
}

TEST(MidiFile, DamagedFilesAreRefused) {
    SmfTrack good;
    good.event(0, {0x90, 60, 1}).end();
    const std::string ok = smf(0, 480, {good});
    // Cuts the type and length off the end event while the chunk length still counts them.
    std::string truncated = ok.substr(0, ok.size() - 2);
    SmfTrack realtime;
    realtime.event(0, {0xF8});
    SmfTrack longVarLen;
    // The delta is spread over five bytes, one more than a variable-length quantity may have.
    longVarLen.raw(std::string("\x81\x80\x80\x80\x00\x90\x3c\x01", 8));
    SmfTrack noStatus;
    noStatus.event(0, {60, 1});
    SmfTrack zeroTempo;
    zeroTempo.tempo(0, 0).event(0, {0x90, 60, 1}).end();
    SmfTrack shortTempo;
    shortTempo.meta(0, 0x51, std::string("\x07\xA1", 2)).event(0, {0x90, 60, 1}).end();
    SmfTrack shortSignature;
    shortSignature.meta(0, 0x58, std::string("\x04\x02", 2)).end();
    SmfTrack hugeText;
    // The length bytes 8F FF FF 7F decode to 33554431, far more than the text that follows.
    hugeText.raw(std::string("\x00\xFF\x01\x8F\xFF\xFF\x7F", 7)).raw("only a few bytes");
    SmfTrack hugeSysex;
    hugeSysex.raw(std::string("\x00\xF0\x8F\xFF\xFF\x7F", 6));
    SmfTrack junkAfterEnd;
    junkAfterEnd.event(0, {0x90, 60, 1}).end().raw("junk");
    // At division 1 each delta is 268435455 beats. Eight of them stay just under the signed 32-bit
    // limit and the ninth passes it.
    SmfTrack runaway;
    for (int i = 0; i < 12; ++i)
        runaway.event(0x0FFFFFFF, {0x90, 60, 1});

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not a MIDI file", "RIFF....WAVEfmt "},
        {"header length 7", smf(0, 480, {good}, -1, 7)},
        {"format 3", smf(3, 480, {good})},
        {"zero tracks", smf(0, 480, {good}, 0)},
        {"division 0", smf(0, 0, {good})},
        {"more tracks announced than present", smf(1, 480, {good}, 2)},
        {"truncated", truncated},
        {"wrong track id",
         [&] {
             std::string b = ok;
             // The file header takes 14 bytes, so this turns the first "MTrk" into "MTrX".
             b[14 + 3] = 'X';
             return b;
         }()},
        {"real-time byte in a track", smf(0, 480, {realtime})},
        {"five-byte delta", smf(0, 480, {longVarLen})},
        {"data byte without running status", smf(0, 480, {noStatus})},
        {"tempo of zero microseconds", smf(0, 480, {zeroTempo})},
        {"tempo of two bytes", smf(0, 480, {shortTempo})},
        {"time signature of two bytes", smf(0, 480, {shortSignature})},
        {"text longer than its chunk", smf(0, 480, {hugeText})},
        {"text longer than the file", smf(0, 480, {hugeText}, -1, 6, 0x7FFFFFFF)},
        {"system exclusive longer than its chunk", smf(0, 480, {hugeSysex})},
        {"chunk length shorter than its events", smf(0, 480, {good}, -1, 6, 3)},
        {"bytes after the end event", smf(1, 480, {junkAfterEnd, good})},
        {"times beyond the beat range", smf(0, 1, {runaway})},
    };
    // A new MidiFile for each case, so no refusal can come from what an earlier case left behind.
    for (const Case& c : cases) {
        MidiFile file;
        EXPECT_FALSE(readBytes(file, c.bytes)) << c.what;
    }
}

TEST(MidiFile, EachReadStartsAfresh) {
    SmfTrack t;
    t.meta(0, 6, "m").tempo(0, 600000).event(0, {0x90, 60, 1}).end();
    MidiFile file;
    ASSERT_TRUE(readBytes(file, smf(0, 480, {t})));
    // The second read has to replace the lists; appending would double the sizes checked below.
    ASSERT_TRUE(readBytes(file, smf(0, 480, {t})));
    EXPECT_EQ(file.tracks.size(), 1u);
    EXPECT_EQ(file.markers.size(), 1u);
    EXPECT_EQ(file.tempoList.size(), 1u);
    file.reset();
    // After a reset one file tick equals one program tick, since the division matches the 240000
    // ticks of a beat.
    EXPECT_EQ(file.division, 240000u);
    EXPECT_TRUE(file.tracks.empty());
    EXPECT_TRUE(file.tempoList.empty());
    EXPECT_EQ(file.trackCount, 0u);
}

TEST(MidiFile, ReadsFilesFromDisk) {
    media_test::TempFolder tmp;
    SmfTrack t;
    t.event(0, {0x90, 60, 1}).event(96, {0x80, 60, 0}).end();
    media_test::writeFile(tmp / "song.mid", smf(0, 96, {t}));
    MidiFile file;
    // At division 96 the second event's delta of 96 is one whole beat. The failed reads below go
    // through the same object.
    ASSERT_TRUE(file.readFile(tmp / "song.mid"));
    EXPECT_EQ(eventsOf(*file.tracks.at(0)), (std::vector<Seen>{{0, 0x90, 60, 1}, {kBeat, 0x80, 60, 0}}));
    EXPECT_FALSE(file.readFile(tmp / "missing.mid"));
    media_test::writeFile(tmp / "empty.mid", "");
    EXPECT_FALSE(file.readFile(tmp / "empty.mid"));
}
