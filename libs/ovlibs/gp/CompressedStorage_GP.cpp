// Compressed document reader and writer.
#include "gp/CompressedStorage_GP.h"

#include "gp/Stream_GP.h"
#include "gp/ZLibStorage_GP.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace OV::GP {

namespace {

// The extra element holds the terminator. Copies and comparisons use exactly headerTextSize bytes,
// so the terminator never reaches the document.
constexpr char headerTextValue[CompressedStorage::headerTextSize + 1] = "#OV#CS#Document#";
// Upper limit for a seek target, and for the size of a relative offset before it is added.
constexpr int64_t largestPosition = std::numeric_limits<int32_t>::max();

// Order 1 puts the lowest byte first, any other value the highest. Assembling from single bytes
// makes the result independent of the host's byte order and alignment. The bytes 02 00 00 00 are 2
// in order 1 and 0x02000000 otherwise.
uint32_t get32(const uint8_t* bytes, int32_t order) {
    if (order == 1) {
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    }
    return static_cast<uint32_t>(bytes[3]) | static_cast<uint32_t>(bytes[2]) << 8 |
           static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[0]) << 24;
}

void put32(uint8_t* bytes, uint32_t value, int32_t order) {
    for (int i = 0; i < 4; ++i) {
        const int shift = 8 * (order == 1 ? i : 3 - i);
        bytes[i] = static_cast<uint8_t>(value >> shift);
    }
}

bool sameBytes(const uint8_t* bytes, const char* text) {
    return std::memcmp(bytes, text, 4) == 0;
}

} // namespace

CompressedStorage::CompressedStorage() = default;

CompressedStorage::~CompressedStorage() {
    endDocument();
}

// All or nothing: a short read counts as failure, which is what a fixed-size header record needs.
bool CompressedStorage::readTarget(void* buffer, uint64_t size) {
    return target->read(buffer, size) == size;
}

// Any earlier document is ended first, which also completes its open chunk. The new target is only
// borrowed, so it must stay alive until endDocument or the destructor has run. A read-only target
// has its first chunk opened at once, so byte order and header are known on return; an empty one
// therefore fails. In the other modes that look is left to later calls.
bool CompressedStorage::create(Stream* stream, std::string_view typeName, uint32_t version,
                               IStorage* newTarget) {
    if (target != nullptr || isOpen()) endDocument();
    if (newTarget == nullptr) return false;

    target = newTarget;
    ownsTarget = false;
    position = 0;
    chunkOpenForWriting = false;
    chunkOpenForReading = false;
    writtenInChunk = 0;
    chunkTag = defaultChunkTag;
    byteOrder = 1;
    headerDone = false;
    headerRead = false;
    anyChunkHeaderRead = false;

    header = DocumentHeader{};
    header.tag = documentTag;
    header.headerVersion = 2;
    std::memcpy(header.text, headerTextValue, headerTextSize);
    // A name longer than typeNameSize is cut. The same cut form is copied to expectedTypeName, so
    // a long name still matches a document that was written with it.
    std::memcpy(header.typeName, typeName.data(), std::min<size_t>(typeName.size(), typeNameSize));
    header.version = version;
    // Reading a document overwrites header with what the target holds. This copy lets getByteOrder
    // put the caller's header back when the look finds no document.
    preparedHeader = header;
    std::memcpy(expectedTypeName, header.typeName, typeNameSize);
    expectedVersion = version;

    method = methodZlib;
    mode = target->mode;
    state = target->state;
    // The document may begin anywhere in the target. A backward seek returns to this spot, and
    // only here is a header block accepted.
    documentStart = target->isOpen() ? target->tell() : 0;
    if (documentStart < 0) state = StateError;

    if (mode == ModeRead && isUsable()) {
        if (startReadChunk() != HeaderResult::Ok) state = StateError;
        if (stream != nullptr) stream->setByteOrder(byteOrder);
    }
    return state != StateClosed && state != StateError;
}

// Consumes eight bytes, a four-byte tag and a four-byte version, and takes the byte order from the
// tag's spelling. No bytes at all is End, one to three bytes is Bad.
CompressedStorage::HeaderResult CompressedStorage::readTag(bool& isDocumentTag, uint32_t& version) {
    if (!target->isUsable()) return HeaderResult::Bad;
    uint8_t raw[4];
    const int64_t at = target->tell();
    const uint64_t got = target->read(raw, 4);
    if (got == 0) {
        // A clean end: the refused read must not leave the target failed for the next look.
        target->seek64(at, FromStart);
        return HeaderResult::End;
    }
    if (got < 4) return HeaderResult::Bad;

    uint8_t versionBytes[4];
    if (sameBytes(raw, "-VO-") || sameBytes(raw, "-OV-")) {
        // The older intro: a one-byte version and three reserved bytes.
        if (!readTarget(versionBytes, 4)) return HeaderResult::Bad;
        byteOrder = sameBytes(raw, "-VO-") ? 1 : 2;
        isDocumentTag = false;
        version = versionBytes[0];
        return HeaderResult::Ok;
    }
    int32_t order;
    const bool documentTagBytes = sameBytes(raw, "-vo-") || sameBytes(raw, "-ov-");
    // A tag stored as a 32-bit number comes out reversed when the low byte is written first, so
    // the spelling reveals the order: "atad" means 1 and "data" means 2.
    if (sameBytes(raw, "-vo-") || sameBytes(raw, "atad")) {
        order = 1;
    } else if (sameBytes(raw, "-ov-") || sameBytes(raw, "data")) {
        order = 2;
    } else {
        return HeaderResult::Bad;
    }
    if (!readTarget(versionBytes, 4)) return HeaderResult::Bad;
    byteOrder = order;
    isDocumentTag = documentTagBytes;
    // Some writers of the other order left the version 1 unreversed.
    version = get32(versionBytes, 1);
    // In order 2 the bytes 01 00 00 00 are accepted as version 1 as they stand. The bytes 00 00 00
    // 02 first read as 0x02000000, which is not 1, and are read again in the right order as 2.
    if (order == 2 && version != 1) version = get32(versionBytes, 2);
    return HeaderResult::Ok;
}

// Parses the header and leaves the target at the first stored byte, without setting up a payload.
// That lets seek64 and skipChunk pass over a chunk without decompressing it. On success
// chunkOpenForReading is set while payload is still null, so the caller must next call openPayload
// or closeReadChunk. chunkStart counts content bytes, chunkHeaderPos is a place in the target.
CompressedStorage::HeaderResult CompressedStorage::readChunkHeader() {
    chunkStart = position;
    chunkHeaderPos = target->tell();
    if (chunkHeaderPos < 0) return HeaderResult::Bad;

    bool isDocumentTag = false;
    uint32_t version = 0;
    HeaderResult result = readTag(isDocumentTag, version);
    if (result != HeaderResult::Ok) return result;

    if (isDocumentTag) {
        // Only the document's first bytes may hold a header block.
        if (chunkHeaderPos != documentStart) return HeaderResult::Bad;
        // Eight bytes less than the full block, because readTag has already taken the tag and
        // version.
        uint8_t block[headerBlockSize - 8];
        if (!readTarget(block, sizeof block)) return HeaderResult::Bad;
        header.tag = documentTag;
        header.headerVersion = version;
        std::memcpy(header.text, block, headerTextSize);
        std::memcpy(header.typeName, block + headerTextSize, typeNameSize);
        header.version = get32(block + headerTextSize + typeNameSize, byteOrder);
        headerDone = true;
        headerRead = true;
        // Moves past the header block to the chunk's own intro, since closeReadChunk adds the
        // header length and stored size to this position.
        chunkHeaderPos = target->tell();
        if (chunkHeaderPos < 0) return HeaderResult::Bad;
        // A header block is always followed by a chunk.
        result = readTag(isDocumentTag, version);
        if (result != HeaderResult::Ok || isDocumentTag) return HeaderResult::Bad;
    }

    // Filled as a local and copied only once every check has passed, so a bad record does not
    // replace the description of the previous chunk.
    ChunkHeader read;
    if (version == 1) {
        uint8_t record[oldChunkHeaderSize - 8];
        if (!readTarget(record, sizeof record)) return HeaderResult::Bad;
        // In this layout the first byte is the method, 0 for raw and 1 for zlib. There is no tag
        // field, so the default tag stands in.
        if (record[0] > 1) return HeaderResult::Bad;
        read.tag = defaultChunkTag;
        read.method = record[0] == 0 ? methodNone : methodZlib;
        read.storedSize = get32(record + 4, byteOrder);
        read.uncompressedSize = get32(record + 8, byteOrder);
        chunkHeaderLength = oldChunkHeaderSize;
    } else if (version == 2) {
        uint8_t record[chunkHeaderSize - 8];
        if (!readTarget(record, sizeof record)) return HeaderResult::Bad;
        read.tag = get32(record, byteOrder);
        read.method = get32(record + 4, byteOrder);
        read.storedSize = get32(record + 8, byteOrder);
        read.uncompressedSize = get32(record + 12, byteOrder);
        if (read.method != methodNone && read.method != methodZlib) return HeaderResult::Bad;
        chunkHeaderLength = chunkHeaderSize;
    } else {
        return HeaderResult::Bad;
    }
    chunkHeader = read;
    // Also becomes the method for later writes, until setCompressionMethod changes it.
    method = read.method;
    chunkOpenForReading = true;
    anyChunkHeaderRead = true;
    return HeaderResult::Ok;
}

CompressedStorage::HeaderResult CompressedStorage::startReadChunk() {
    const HeaderResult result = readChunkHeader();
    if (result != HeaderResult::Ok) return result;
    if (!openPayload(false)) {
        // readChunkHeader has already marked the chunk as open; without this reset read would go
        // on to use a null payload.
        chunkOpenForReading = false;
        return HeaderResult::Bad;
    }
    return HeaderResult::Ok;
}

// Stacks the layers for one chunk, starting at the target's current position: the window over the
// target and, for zlib, a ZLibStorage over the window. payload points at the top layer and owns
// nothing. A chunk being read uses the method from its header, one being written uses the current
// setting.
bool CompressedStorage::openPayload(bool forWriting) {
    dropPayload();
    const int64_t start = target->tell();
    if (start < 0) return false;
    // The stored length of a chunk being written is unknown until completeChunk measures it, so 0
    // is passed.
    const uint64_t length = forWriting ? 0 : chunkHeader.storedSize;
    if (!window.open(static_cast<uint64_t>(start), length, target, false)) return false;
    const uint32_t chunkMethod = forWriting ? method : chunkHeader.method;
    if (chunkMethod == methodNone) {
        payload = &window;
        return true;
    }
    if (chunkMethod == methodZlib) {
        auto zlib = std::make_unique<ZLibStorage>();
        if (zlib->open(&window, level, forWriting ? 0 : chunkHeader.uncompressedSize)) {
            zlibPayload = std::move(zlib);
            payload = zlibPayload.get();
            return true;
        }
    }
    window.close();
    return false;
}

void CompressedStorage::dropPayload() {
    // The zlib layer works through the window, so it has to go before the window is closed.
    zlibPayload.reset();
    payload = nullptr;
    window.close();
}

// Moves the target to the next chunk but leaves position alone, which the callers set themselves.
// For a header at 100 with a length of 24 and 50 stored bytes, the target goes to 174, however
// much of the payload was read.
void CompressedStorage::closeReadChunk() {
    dropPayload();
    if (!chunkOpenForReading) return;
    chunkOpenForReading = false;
    // A zlib payload may stop short of its trailer, and a raw one may store more than it holds:
    // the next chunk starts where the stored bytes end.
    target->seek64(chunkHeaderPos + chunkHeaderLength + chunkHeader.storedSize, FromStart);
}

// Finishes the chunk being written: flushes the payload, measures it and fills in the header. With
// no such chunk it returns true at once, so read, seek64, the setters and endDocument can call it
// unconditionally. The target must still stand at the end of the written bytes.
bool CompressedStorage::completeChunk() {
    if (!chunkOpenForWriting) return true;
    // Cleared before anything can fail, so a failed completion is not attempted a second time.
    chunkOpenForWriting = false;
    bool good = true;
    if (zlibPayload) {
        // The state has to be looked at first, because the reset below destroys the object.
        good = zlibPayload->state != StateError;
        // Ending the zlib stream writes its last bytes and trailer through the window.
        zlibPayload.reset();
    }
    payload = nullptr;
    window.close();
    if (target->state == StateError) good = false;

    const int64_t end = target->tell();
    if (end < 0 || end < chunkHeaderPos + static_cast<int64_t>(chunkHeaderSize)) {
        state = StateError;
        return false;
    }
    // Measured from the target, so the bytes written while ending the zlib stream are included. A
    // header at 100 and an end at 174 give 174 - 100 - 24 = 50.
    const uint64_t stored = static_cast<uint64_t>(end - chunkHeaderPos) - chunkHeaderSize;
    // Both header fields are 32 bits wide; a larger chunk cannot be described and puts the
    // document in the error state.
    if (stored > UINT32_MAX || writtenInChunk > UINT32_MAX) good = false;

    uint8_t bytes[chunkHeaderSize];
    put32(bytes, chunkIntro, byteOrder);
    put32(bytes + 4, 2, byteOrder);
    put32(bytes + 8, chunkTag, byteOrder);
    put32(bytes + 12, method, byteOrder);
    put32(bytes + 16, static_cast<uint32_t>(stored), byteOrder);
    put32(bytes + 20, static_cast<uint32_t>(writtenInChunk), byteOrder);
    // Overwrites the placeholder left by write, then returns to the end so that the next chunk is
    // appended. This needs a target that can seek.
    target->seek64(chunkHeaderPos, FromStart);
    const uint64_t written = target->write(bytes, chunkHeaderSize);
    target->seek64(end, FromStart);
    if (written != chunkHeaderSize || !target->isUsable()) good = false;
    if (!good) state = StateError;
    return good;
}

// A chunk begins with the first non-empty write and grows over further writes until completeChunk
// ends it. A document that never receives a byte therefore leaves neither header block nor chunk
// in the target.
uint64_t CompressedStorage::write(const void* buffer, uint64_t size) {
    if (!isUsable() || target == nullptr) return 0;
    if (size == 0) return 0;
    if (!chunkOpenForWriting) {
        // Puts the target at the end of the chunk's stored bytes, so the new header does not land
        // in the middle of a payload.
        if (chunkOpenForReading) closeReadChunk();
        // Once per document. A header block that was read also sets this flag, so writing after
        // reading does not add a second one.
        if (!headerDone) {
            uint8_t block[headerBlockSize];
            put32(block, header.tag, byteOrder);
            put32(block + 4, header.headerVersion, byteOrder);
            std::memcpy(block + 8, header.text, headerTextSize);
            std::memcpy(block + 8 + headerTextSize, header.typeName, typeNameSize);
            put32(block + 8 + headerTextSize + typeNameSize, header.version, byteOrder);
            if (target->write(block, headerBlockSize) != headerBlockSize) {
                state = StateError;
                return 0;
            }
            headerDone = true;
        }
        chunkHeaderPos = target->tell();
        chunkStart = position;
        // Holds the header's place, since the sizes are known only after the payload. The window
        // opened next starts right behind it.
        const uint8_t placeholder[chunkHeaderSize] = {};
        if (chunkHeaderPos < 0 || target->write(placeholder, chunkHeaderSize) != chunkHeaderSize ||
            !openPayload(true)) {
            state = StateError;
            return 0;
        }
        writtenInChunk = 0;
        chunkOpenForWriting = true;
    }
    const uint64_t written = payload->write(buffer, size);
    writtenInChunk += written;
    position += written;
    // The bytes that did get through are still counted and returned, but the document is in error
    // from here on.
    if (written < size) state = StateError;
    return written;
}

// Delivers content across chunk borders. With chunks of 100 and 50 bytes, a read of 120 from the
// start takes 100 from the first, closes it, opens the second and takes 20. A chunk still being
// written is completed first, since both directions share the target and the window.
uint64_t CompressedStorage::read(void* buffer, uint64_t size) {
    if (!isUsable() || target == nullptr) return 0;
    if (!completeChunk()) {
        state = StateError;
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    while (delivered < size) {
        if (!chunkOpenForReading) {
            const HeaderResult result = startReadChunk();
            // The end of the document shows as a short count; a damaged header as an error.
            if (result == HeaderResult::End) break;
            if (result == HeaderResult::Bad) {
                state = StateError;
                break;
            }
        }
        const uint64_t chunkEnd = chunkStart + chunkHeader.uncompressedSize;
        // Reached for a chunk whose content is empty: it is closed and the loop looks at the next
        // header.
        if (position >= chunkEnd) {
            closeReadChunk();
            continue;
        }
        // Content without stored bytes cannot be delivered.
        if (chunkHeader.storedSize == 0) {
            state = StateError;
            break;
        }
        const uint64_t wanted = std::min(chunkEnd - position, size - delivered);
        const uint64_t got = payload->read(out + delivered, wanted);
        delivered += got;
        position += got;
        // Closing on the last byte rather than at the next read makes getChunkTag move on to the
        // following chunk.
        if (position >= chunkEnd) closeReadChunk();
        // A chunk that delivers less than its header promises is damaged.
        if (got < wanted) {
            state = StateError;
            break;
        }
    }
    return delivered;
}

// Counts uncompressed content from the start of the document, not the place in the target.
int64_t CompressedStorage::tell64() {
    return isOpen() ? static_cast<int64_t>(position) : -1;
}

void CompressedStorage::seek64(int64_t offset, int32_t origin) {
    if (state == StateClosed || target == nullptr) return;
    int64_t wanted;
    if (origin == FromStart) {
        wanted = offset;
    } else if (origin == FromCurrent) {
        if (!isUsable()) return;
        // The offset is limited before the addition, so the sum cannot overflow. An oversized one
        // becomes -1 and fails the range check below, as does a step back past the start.
        wanted = offset > largestPosition || offset < -largestPosition
                     ? -1
                     : static_cast<int64_t>(position) + offset;
    } else {
        return;
    }
    // Must precede any move of the target, because completeChunk takes the target's current
    // position as the chunk's end.
    if (!completeChunk()) {
        state = StateError;
        return;
    }
    if (wanted < 0 || wanted > largestPosition) {
        state = StateError;
        return;
    }
    const uint64_t p = static_cast<uint64_t>(wanted);
    if (p == position) return;

    // The only case that keeps the open payload: a forward move inside the chunk skips p -
    // position bytes of it.
    if (p > position && chunkOpenForReading && p < chunkStart + chunkHeader.uncompressedSize) {
        payload->seek64(static_cast<int64_t>(p - position), FromCurrent);
        if (payload->state == StateError) {
            state = StateError;
            return;
        }
        position = p;
        return;
    }
    // Even a step back within the same chunk comes here. The walk below then parses the document
    // header again, as the target is back at documentStart.
    if (p < position) {
        // Walk again from the document's start.
        dropPayload();
        chunkOpenForReading = false;
        target->seek64(documentStart, FromStart);
        position = 0;
    } else if (chunkOpenForReading) {
        // Past the open chunk: continue from its end.
        const uint64_t chunkEnd = chunkStart + chunkHeader.uncompressedSize;
        closeReadChunk();
        position = chunkEnd;
    }
    // Goes from header to header and opens only the chunk that contains p. With three chunks of
    // 100 bytes and p = 250, two are passed over and the third is opened and moved to 50. Running
    // out of chunks before p is an error.
    while (position < p) {
        if (readChunkHeader() != HeaderResult::Ok) {
            state = StateError;
            return;
        }
        const uint64_t size = chunkHeader.uncompressedSize;
        // Strictly greater, so a p on a chunk border passes the chunk and ends the loop with none
        // open. The next read opens what follows, and a seek to the exact end of the content
        // succeeds.
        if (position + size > p) {
            if (!openPayload(false)) {
                chunkOpenForReading = false;
                state = StateError;
                return;
            }
            payload->seek64(static_cast<int64_t>(p - position), FromStart);
            if (payload->state == StateError) {
                state = StateError;
                return;
            }
            position = p;
            return;
        }
        closeReadChunk();
        position += size;
        // A failed move inside closeReadChunk shows only in the target's state, so it is checked
        // before the next header is parsed.
        if (target->state == StateError) {
            state = StateError;
            return;
        }
    }
}

// Drops what is left of the open chunk or, with none open, passes the next one by its header
// alone. Either way position lands on the chunk's end. With no further chunk the document goes
// into the error state.
void CompressedStorage::skipChunk() {
    if (!isOpen() || !readable()) return;
    if (!completeChunk()) {
        state = StateError;
        return;
    }
    if (!chunkOpenForReading && readChunkHeader() != HeaderResult::Ok) {
        state = StateError;
        return;
    }
    const uint64_t chunkEnd = chunkStart + chunkHeader.uncompressedSize;
    closeReadChunk();
    position = chunkEnd;
    if (target->state == StateError) state = StateError;
}

// Opens the next chunk if none is open and leaves it open, so a following read continues with its
// content. methodNone doubles as the answer for no chunk; reaching the end of the document is not
// an error here.
uint32_t CompressedStorage::getChunkTag() {
    if (!isOpen() || target == nullptr) return methodNone;
    if (chunkOpenForReading) return chunkHeader.tag;
    if (!readable()) return methodNone;
    if (isUsable() && completeChunk()) {
        const HeaderResult result = startReadChunk();
        if (result == HeaderResult::Ok) return chunkHeader.tag;
        if (result == HeaderResult::Bad) state = StateError;
    }
    return methodNone;
}

// Does not look ahead: between chunks it gives 0 until getChunkTag or a read has opened the next
// one.
uint32_t CompressedStorage::getChunkSize() {
    return chunkOpenForReading ? chunkHeader.uncompressedSize : 0;
}

int32_t CompressedStorage::getByteOrder() {
    // Looks into the target only while nothing has been read or written yet; afterwards the known
    // order is returned.
    if (readable() && !anyChunkHeaderRead && isUsable() && !chunkOpenForWriting && !headerDone) {
        const HeaderResult result = startReadChunk();
        if (result != HeaderResult::Ok && mode != ModeRead) {
            // A read-write target may not hold a document yet (one is about to be written): the
            // look leaves it as it was.
            dropPayload();
            chunkOpenForReading = false;
            anyChunkHeaderRead = false;
            headerRead = false;
            headerDone = false;
            // The look may have filled header from the target, and the first write would store
            // that in place of the caller's header.
            header = preparedHeader;
            byteOrder = 1;
            position = 0;
            target->seek64(documentStart, FromStart);
        } else if (result == HeaderResult::Bad) {
            state = StateError;
        }
    }
    return byteOrder;
}

// The tests run from general to specific, and version stays 0 unless the text and the header
// version are both right. If nothing was read before, the first chunk is opened and left open for
// the next read.
int32_t CompressedStorage::checkDocumentHeader(uint32_t& version) {
    version = 0;
    if (!headerRead && !anyChunkHeaderRead && readable() && isUsable() && !headerDone) {
        const HeaderResult result = startReadChunk();
        if (result == HeaderResult::Bad) state = StateError;
        if (result != HeaderResult::Ok) return NoHeader;
    }
    // A document without a header block names no type.
    if (!headerRead) return NoHeader;
    if (header.headerVersion == 1) return OldHeader;
    if (std::memcmp(header.text, headerTextValue, headerTextSize) != 0) return NoHeader;
    if (header.headerVersion != 2) return UnknownHeaderVersion;
    version = header.version;
    if (std::memcmp(header.typeName, expectedTypeName, typeNameSize) != 0) return OtherDocumentType;
    // An older document is accepted. Expecting 3, a document of version 2 matches, while one of
    // version 4 gives NewerDocument with version set to 4.
    if (expectedVersion < header.version) return NewerDocument;
    return HeaderMatches;
}

// Returns the method in force afterwards, so an unsupported request is recognised by the old value
// coming back.
uint32_t CompressedStorage::setCompressionMethod(uint32_t newMethod) {
    if (newMethod == method || (newMethod != methodNone && newMethod != methodZlib)) return method;
    // Has to happen before the change: completeChunk writes the current method into the header,
    // and a chunk's payload is in one method throughout.
    if (!completeChunk()) state = StateError;
    method = newMethod;
    return method;
}

bool CompressedStorage::setChunkTag(uint32_t tag) {
    // The bytes written so far belong to the old tag, so their chunk is completed first. Setting
    // the same tag again also ends the chunk.
    const bool completed = completeChunk();
    if (!completed) state = StateError;
    chunkTag = tag;
    return completed;
}

// Shared by create and the destructor, and harmless without a document. The open chunk is
// completed and the payload dropped while the target still exists, since both work through it;
// only then is an owned target deleted.
void CompressedStorage::endDocument() {
    if (target != nullptr) {
        completeChunk();
        dropPayload();
        if (ownsTarget) delete target;
    }
    target = nullptr;
    ownsTarget = false;
    chunkOpenForReading = false;
    chunkOpenForWriting = false;
    headerDone = false;
    headerRead = false;
    anyChunkHeaderRead = false;
    position = 0;
    method = methodNone;
    mode = ModeNone;
    state = StateClosed;
}

} // namespace OV::GP
