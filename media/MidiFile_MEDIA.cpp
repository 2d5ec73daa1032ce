// Standard MIDI File reader.
#include "media/MidiFile_MEDIA.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "gp/FileStream_GP.h"
#include "gp/Stream_GP.h"

using OV::AB::BeatTickTime;
using OV::AB::MidiEvent;
using OV::GP::IStorage;

namespace OV::MEDIA {

namespace DETAIL {

void* TrackNodePool::allocate() {
    // Exhausted memory gives null instead of an exception.
    return ::operator new(MidiTrack::nodeSize, std::nothrow);
}

void TrackNodePool::deallocate(void* block) {
    ::operator delete(block);
}

TrackNodePool& trackNodePool() {
    static TrackNodePool pool;
    return pool;
}

} // namespace DETAIL

namespace {

constexpr uint32_t kChunkHeaderId = 0x4D546864; // "MThd"
constexpr uint32_t kChunkTrackId = 0x4D54726B;  // "MTrk"
constexpr int64_t kTicksPerBeat = BeatTickTime::ticksPerBeat;
// The last tick whose beat still fits in 32 bits. advance refuses anything later, so the cast in
// now cannot overflow.
constexpr int64_t kLastTick = int64_t(std::numeric_limits<int32_t>::max()) * kTicksPerBeat;

// Every byte that does not begin a complete UTF-8 sequence becomes "?".
std::string textFromBytes(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t b = uint8_t(bytes[i]);
        size_t continuation = 0;
        if (b < 0x80) {
            out.push_back(char(b));
            ++i;
            continue;
        }
        // The lead byte tells how many continuation bytes must follow: 0xE2 asks for two. A stray
        // continuation byte matches no case and leaves the count at 0.
        if ((b & 0xE0) == 0xC0)
            continuation = 1;
        else if ((b & 0xF0) == 0xE0)
            continuation = 2;
        else if ((b & 0xF8) == 0xF0)
            continuation = 3;
        bool complete = continuation > 0;
        for (size_t k = 1; complete && k <= continuation; ++k)
            complete = i + k < bytes.size() && (uint8_t(bytes[i + k]) & 0xC0) == 0x80;
        if (!complete) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.append(bytes, i, continuation + 1);
        i += continuation + 1;
    }
    return out;
}

// One track chunk, read with the chunk's remaining length in hand so that no
// event can claim bytes beyond it.
class TrackReader {
public:
    TrackReader(MidiFile& file, GP::Stream& stream) : file(file), stream(stream) {
        // MidiFile::read has refused a division of 0 before any reader exists. A division of 480
        // gives a factor of 500, so a delta of 240 moves 120,000 ticks, half a beat. A factor left
        // at 0 tells advance to add deltas unscaled.
        if (file.division != 240000) factor = 240000.0f / float(file.division);
    }

    bool read();
    std::unique_ptr<MidiTrack> takeTrack() { return std::move(track); }

private:
    bool failed() const { return stream.hasFailed(); }

    // A variable-length quantity of at most four bytes.
    bool readVarLen(uint32_t& value, uint32_t& bytes) {
        value = 0;
        // Each byte adds seven bits, and its high bit says that another follows: 0x81 0x48 gives 1
        // * 128 + 72 = 200 with bytes = 2. A fourth byte that still asks for more is an error. The
        // caller deducts the byte count from the chunk.
        for (bytes = 1; bytes <= 4; ++bytes) {
            const uint8_t b = stream.readUInt8();
            if (failed()) return false;
            value = value << 7 | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }

    bool consume(uint32_t n) {
        // Checking before subtracting keeps the unsigned remainder from wrapping round to a huge
        // length.
        if (n > left) return false;
        left -= n;
        return true;
    }

    bool skip(uint32_t n) {
        // Does not touch left: callers deduct the bytes before they skip them.
        if (n) stream.storage->seek64(int64_t(n), IStorage::FromCurrent);
        return !failed();
    }

    bool advance(uint32_t delta) {
        if (factor == 0.0f)
            ticks += delta;
        else
            ticks += int64_t(std::nearbyint(float(delta) * factor));
        // Beats are 32-bit; a file whose deltas run beyond them is damaged.
        return ticks <= kLastTick;
    }

    BeatTickTime now() const {
        // With 240,000 ticks per beat, 600,000 ticks become beat 2, tick 120,000.
        return BeatTickTime(int32_t(ticks / kTicksPerBeat), int32_t(ticks % kTicksPerBeat));
    }

    MidiTrack& ensureTrack() {
        // The track is made by the first channel message, track name or instrument name. A chunk
        // holding only tempo or text events therefore never makes one.
        if (!track) track = std::make_unique<MidiTrack>();
        return *track;
    }

    bool readBytes(uint32_t n, std::string& out) {
        // In pieces that grow with what has arrived: a length field cannot
        // make the reader allocate more than the file holds.
        out.clear();
        while (out.size() < n) {
            const size_t have = out.size();
            // Each piece is as large as what has already arrived, but at least 4096 bytes: a
            // length of 10,000 is read as 4096, 4096 and 1808.
            const size_t piece = std::min<size_t>(std::max<size_t>(have, 4096), n - have);
            out.resize(have + piece);
            if (stream.read(out.data() + have, piece) != piece) return false;
        }
        return true;
    }

    MidiTempoEntry& tempoEntryNow() {
        const BeatTickTime t = now();
        // A tempo and a time signature that arrive one after the other at the same time share one
        // entry. A new entry starts at 4/4 with tempo 0, and the caller fills in the part its
        // event carries.
        if (!file.tempoList.empty() && file.tempoList.back().time == t) return file.tempoList.back();
        MidiTempoEntry entry;
        entry.time = t;
        entry.event.kind = MidiEvent::kindTempo;
        entry.event.port = 0;
        entry.event.message[1] = 4;
        entry.event.message[2] = 4;
        entry.event.setTempo(0.0f);
        file.tempoList.push_back(entry);
        return file.tempoList.back();
    }

    bool readMeta(bool& endOfTrack);
    bool readChannelMessage(uint8_t s);

    MidiFile& file;
    GP::Stream& stream;
    std::unique_ptr<MidiTrack> track;
    float factor = 0.0f;
    int64_t ticks = 0;
    // Bytes of the chunk not yet accounted for; the loop in read runs until it is 0.
    uint32_t left = 0;
    // The last channel status byte, or -1 when none is in force.
    int running = -1;
};

bool TrackReader::readMeta(bool& endOfTrack) {
    const uint8_t type = stream.readUInt8();
    uint32_t n = 0, lengthBytes = 0;
    if (failed() || !readVarLen(n, lengthBytes)) return false;
    // Returns without deducting anything from left, because read leaves its loop straight after
    // this event. The end time is stored only if the chunk has made a track.
    if (type == 0x2F) {
        if (track) {
            file.trackEnded = true;
            track->endTime = now();
        }
        endOfTrack = true;
        return true;
    }
    // Type byte, length bytes and payload are charged together: a five-byte name with a one-byte
    // length takes 7. The 64-bit sum cannot wrap.
    if (uint64_t(n) + 1 + lengthBytes > left) return false;
    left -= n + 1 + lengthBytes;
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
        std::string bytes;
        if (!readBytes(n, bytes)) return false;
        std::string text = textFromBytes(bytes);
        switch (type) {
        case 1:
            file.texts.push_back({now(), std::move(text)});
            break;
        case 2:
            // Notice, track name and instrument name are single strings, so a later event replaces
            // an earlier one; the other text types collect in lists with their times.
            file.notice = std::move(text);
            break;
        case 3:
            ensureTrack().name = std::move(text);
            break;
        case 4:
            ensureTrack().instrumentName = std::move(text);
            break;
        case 5:
            file.lyrics.push_back({now(), std::move(text)});
            break;
        case 6:
            file.markers.push_back({now(), std::move(text)});
            break;
        default:
            file.cuePoints.push_back({now(), std::move(text)});
            break;
        }
        return true;
    }
    case 0x51: {
        // A tempo event holds three bytes; a shorter one would take its value
        // from the next event's bytes.
        if (n < 3) return false;
        const uint32_t a = stream.readUInt8(), b = stream.readUInt8(), c = stream.readUInt8();
        if (failed()) return false;
        const uint32_t microseconds = a << 16 | b << 8 | c;
        // Zero must be refused before the division below. The value is microseconds per beat:
        // 500,000 gives 60,000,000 / 500,000 = 120 beats per minute.
        if (microseconds == 0) return false;
        tempoEntryNow().event.setTempo(float(60000000.0 / double(microseconds)));
        // A payload longer than the value is allowed; the surplus was already deducted and is
        // passed over here.
        return skip(n - 3);
    }
    case 0x58: {
        if (n < 4) return false;
        const uint8_t numerator = stream.readUInt8();
        const uint8_t power = stream.readUInt8();
        stream.readUInt8();
        stream.readUInt8();
        if (failed()) return false;
        MidiTempoEntry& entry = tempoEntryNow();
        // A numerator of 0 leaves the entry's present value in place.
        if (numerator != 0) entry.event.message[1] = numerator;
        // The file stores the denominator as a power of two: 3 means 8. The remainder keeps the
        // shift within the width of the type.
        entry.event.message[2] = uint8_t(1u << (power % 32));
        return skip(n - 4);
    }
    default:
        return skip(n);
    }
}

bool TrackReader::readChannelMessage(uint8_t s) {
    uint8_t status, data1, data2 = 0;
    // read has already consumed s and handled values from 0xF0 up, so s is either a channel status
    // or the first data byte of a message that reuses the last status. After 90 3C 64, the bytes
    // 3E 64 form another note-on.
    if (s >= 0x80) {
        running = s;
        status = s;
        if (!consume(1)) return false;
        data1 = stream.readUInt8();
    } else {
        if (running < 0) return false;
        status = uint8_t(running);
        data1 = s;
    }
    const uint8_t kind = status & 0xF0;
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
    // messages two.
    if (kind != 0xC0 && kind != 0xD0) {
        if (!consume(1)) return false;
        data2 = stream.readUInt8();
    }
    // One check covers both data reads, before anything is appended.
    if (failed()) return false;
    return ensureTrack().append(now(), MidiEvent::midiMessage(status, data1 & 0x7F, data2 & 0x7F)) != nullptr;
}

bool TrackReader::read() {
    file.trackEnded = false;
    uint32_t id = stream.readUInt32();
    left = stream.readUInt32();
    if (failed() || id != kChunkTrackId) return false;
    // An empty chunk is valid and yields no track.
    if (left == 0) return true;
    while (left > 0) {
        uint32_t delta = 0, deltaBytes = 0;
        if (!readVarLen(delta, deltaBytes) || !consume(deltaBytes)) return false;
        if (!consume(1)) return false;
        const uint8_t s = stream.readUInt8();
        if (failed() || !advance(delta)) return false;
        if (s >= 0xF0 && s <= 0xF7) {
            // System exclusive data cancels the running status, so a data byte right after it is
            // an error. Meta events leave the running status alone.
            running = -1;
            uint32_t n = 0, lengthBytes = 0;
            if (!readVarLen(n, lengthBytes) || uint64_t(n) + lengthBytes > left) return false;
            // The message itself is not kept; its bytes are only counted and skipped.
            left -= n + lengthBytes;
            if (!skip(n)) return false;
        } else if (s >= 0xF8 && s <= 0xFE) {
            return false;
        } else if (s == 0xFF) {
            bool endOfTrack = false;
            if (!readMeta(endOfTrack)) return false;
            if (endOfTrack) break;
        } else if (!readChannelMessage(s)) {
            return false;
        }
    }
    // Applies when the chunk ran out without an end-of-track event. At a division of 480 the end
    // lies 500 ticks after the last delta. A track that has a name but no events gets no end time.
    if (track && !file.trackEnded && !track->empty()) {
        // One tick of the file after the last delta.
        if (!advance(1)) return false;
        track->endTime = now();
    }
    return stream.storage && stream.storage->state != IStorage::StateClosed &&
           stream.storage->state != IStorage::StateError;
}

} // namespace

MidiTrack::MidiTrack() : BeatTickTimeEventList(DETAIL::trackNodePool()) {}

MidiTrack::~MidiTrack() = default;

MidiTrack::Node* MidiTrack::append(const BeatTickTime& time, const MidiEvent& event) {
    try {
        // times and the event list must stay the same length, since eventTime looks up by list
        // index. The time goes in first and is taken out again if no node can be made.
        times.push_back(time);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    Node* node = appendCopy(event);
    if (!node) times.pop_back();
    return node;
}

MidiFile::~MidiFile() {
    reset();
}

void MidiFile::reset() {
    division = 240000;
    format = 0;
    tempoList.clear();
    tracks.clear();
    notice.clear();
    lyrics.clear();
    markers.clear();
    cuePoints.clear();
    texts.clear();
    trackCount = 0;
}

bool MidiFile::readFile(const std::filesystem::path& path) {
    try {
        GP::FileStream file;
        if (!file.fileStorage.open(path, IStorage::ModeRead) || file.hasFailed()) return false;
        // The catch below also covers reading, so running out of memory while collecting texts or
        // tracks gives false.
        return read(file);
    } catch (const std::exception&) {
        return false;
    }
}

bool MidiFile::readTrack(GP::Stream& stream) {
    TrackReader reader(*this, stream);
    const bool ok = reader.read();
    std::unique_ptr<MidiTrack> track = reader.takeTrack();
    // Tracks without events are dropped, so tracks may hold fewer entries than trackCount. Tempo
    // and text events were stored in the file object while reading and are kept either way.
    if (ok && track && !track->empty()) tracks.push_back(std::move(track));
    return ok;
}

bool MidiFile::read(GP::Stream& stream) {
    reset();
    if (!stream.storage || stream.storage->state != IStorage::StateGood) return false;
    const int32_t savedOrder = stream.byteOrder;
    // Numbers in a Standard MIDI File are big-endian.
    stream.setByteOrder(GP::Stream::Reversed);
    // Each return inside the lambda comes back here, so the caller's byte order is restored after
    // a format error too.
    const bool ok = [&] {
        const uint32_t id = stream.readUInt32();
        const uint32_t length = stream.readUInt32();
        if (stream.hasFailed() || id != kChunkHeaderId || length != 6) return false;
        format = stream.readUInt16();
        trackCount = stream.readUInt16();
        division = stream.readUInt16();
        // Every delta is scaled by 240000 / division.
        if (stream.hasFailed() || format > 2 || trackCount == 0 || division == 0) return false;
        // The count was read from 16 bits, so this reserves at most 65,535 pointers.
        tracks.reserve(trackCount);
        for (uint32_t i = 0; i < trackCount; ++i)
            if (!readTrack(stream)) return false;
        return true;
    }();
    stream.setByteOrder(savedOrder);
    return ok;
}

} // namespace OV::MEDIA
