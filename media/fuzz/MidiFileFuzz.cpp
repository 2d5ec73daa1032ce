// Fuzz entry: arbitrary bytes as a Standard MIDI File, read into tracks and walked event by event.
// Nothing in the tree writes MIDI files, so the seeds are laid out here field by field: formats 0
// and 1, running status, meta events, a system-exclusive message.
#include "gp/MemoryStream_GP.h"
#include "media/MidiFile_MEDIA.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::MidiFileFuzz {

// Parses the input as a MIDI file from memory and visits the events of each track, asking for
// times and statuses only to exercise that code; the results are dropped. The seeds come from
// small builders: putVarLen and putBE encode numbers, and smf wraps finished track bodies in a
// file header and track headers.
int fuzzOne(const uint8_t* data, size_t size) {
    OV::GP::MemoryStream in;
    in.memoryStorage.openBuffer(OV::GP::IStorage::ModeRead, data, size);
    OV::MEDIA::MidiFile file;
    file.read(in);
    size_t events = 0;
    for (const auto& track : file.tracks) {
        int32_t i = 0;
        // i stays in step with node, so eventTime gets the index of the event being visited. The
        // cap counts across all tracks, which bounds the whole run.
        for (auto* node = track->first(); node && events < 100000; node = node->next, ++i, ++events) {
            track->eventTime(i).totalTicks();
            node->event.status();
        }
    }
    return 0;
}

namespace {

void putBE(std::string& out, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void putVarLen(std::string& out, uint32_t value) {
    char bytes[5];
    int n = 0;
    // Testing after the first pass gives zero its one byte. Groups come out lowest first and are
    // then written in reverse, with the high bit on all but the last: 300 becomes 82 2C.
    do {
        bytes[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0)
        out.push_back(static_cast<char>(bytes[n] | (n > 0 ? 0x80 : 0)));
}

std::string smf(uint16_t format, uint16_t division, const std::vector<std::string>& tracks) {
    std::string out = "MThd";
    // The header body is three 2-byte fields, hence 6.
    putBE(out, 6, 4);
    putBE(out, format, 2);
    putBE(out, tracks.size(), 2);
    putBE(out, division, 2);
    for (const std::string& t : tracks) {
        out += "MTrk";
        putBE(out, t.size(), 4);
        out += t;
    }
    return out;
}

} // namespace

std::vector<std::vector<uint8_t>> seeds() {
    std::string conductor;
    putVarLen(conductor, 0);
    // Explicit lengths keep strings with zero bytes from being cut short.
    conductor += std::string("\xFF\x51\x03\x07\xA1\x20", 6); // tempo
    putVarLen(conductor, 0);
    conductor += std::string("\xFF\x58\x04\x04\x02\x18\x08", 7); // time signature
    putVarLen(conductor, 0);
    conductor += std::string("\xFF\x03\x05Lead1", 8); // track name
    putVarLen(conductor, 96);
    // The literal is split because D is a hex digit and would be absorbed into the \x04 escape.
    conductor += std::string("\xFF\x06\x04"
                             "Drop",
                             7); // marker
    putVarLen(conductor, 0);
    conductor += std::string("\xFF\x2F\x00", 3);

    std::string notes;
    putVarLen(notes, 0);
    notes += std::string("\x90\x3C\x64", 3);
    putVarLen(notes, 48);
    notes += std::string("\x40\x50", 2); // running status
    putVarLen(notes, 48);
    notes += std::string("\x80\x3C\x00", 3);
    putVarLen(notes, 0);
    notes += std::string("\xB0\x07\x7F", 3);
    putVarLen(notes, 10);
    notes += std::string("\xE0\x00\x40", 3);
    putVarLen(notes, 0);
    // The length 3 counts the closing F7.
    notes += std::string("\xF0\x03\x7E\x01\xF7", 5);
    // The only delta here above 127, so the only two-byte one.
    putVarLen(notes, 300);
    notes += std::string("\x90\x40\x00", 3);
    putVarLen(notes, 0);
    notes += std::string("\xFF\x2F\x00", 3);

    std::vector<std::vector<uint8_t>> out;
    for (const std::string& bytes : {smf(1, 96, {conductor, notes}), smf(0, 480, {notes})})
        out.emplace_back(bytes.begin(), bytes.end());
    return out;
}

} // namespace OV::FUZZ::MidiFileFuzz
