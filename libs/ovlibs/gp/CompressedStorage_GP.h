// A compressed document on a target storage: an optional 60-byte header block naming the
// document's type and version, then tagged chunks whose payloads are stored raw or as one zlib
// stream each. Owners read and write the content through a stream as one run of bytes; the
// storage cuts it into chunks (a new one at each tag or method change) and puts it together again.
// Positions are 32-bit: documents stay below 2 GiB.
#pragma once

#include "gp/FourCC_GP.h"
#include "gp/IStorage_GP.h"
#include "gp/RangeLimitingStorage_GP.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace OV::GP {

class Stream;
class ZLibStorage;

class CompressedStorage : public IStorage {
public:
    // Codes are written in native (little-endian) order, so "data" is stored as the bytes "atad".
    static constexpr uint32_t methodNone = fourCC("none");
    static constexpr uint32_t methodZlib = fourCC("zlib");
    // Stored as the bytes "crng".
    static constexpr uint32_t defaultChunkTag = fourCC("gnrc");
    // Stored as the bytes "-vo-".
    static constexpr uint32_t documentTag = fourCC("-ov-");
    // Stored as the bytes "atad".
    static constexpr uint32_t chunkIntro = fourCC("data");

    static constexpr uint32_t headerBlockSize = 60;
    static constexpr uint32_t chunkHeaderSize = 24;
    static constexpr uint32_t oldChunkHeaderSize = 20;
    static constexpr uint32_t typeNameSize = 32;
    static constexpr uint32_t headerTextSize = 16;

    enum HeaderCheck : int32_t {
        HeaderMatches = 1,
        OldHeader = 0,
        NoHeader = -1,
        UnknownHeaderVersion = -2,
        OtherDocumentType = -3,
        NewerDocument = -4,
    };

    struct ChunkHeader {
        uint32_t tag = 0;
        uint32_t method = 0;
        uint32_t storedSize = 0;
        uint32_t uncompressedSize = 0;
    };

    struct DocumentHeader {
        uint32_t tag = 0;
        uint32_t headerVersion = 0;
        char text[headerTextSize] = {};
        char typeName[typeNameSize] = {};
        uint32_t version = 0;
    };

    CompressedStorage();
    ~CompressedStorage() override;

    // Starts a document on `target` (mode 2) or opens one (mode 1: the first chunk header is read
    // at once and `stream` takes the document's byte order). The type name is cut at 32 bytes.
    bool create(Stream* stream, std::string_view typeName, uint32_t version, IStorage* target);
    // 1 match, 0 old header version 1, -1 no readable header, -2 another header version, -3 another
    // document type, -4 a newer document. `version` gets the document's version for 1, -3 and -4.
    int32_t checkDocumentHeader(uint32_t& version);
    // 1 as stored, 2 byte-reversed.
    int32_t getByteOrder();
    // Tag of the current chunk, reading the next chunk header when none is open; methodNone when
    // there is no further chunk (and state 3 when the next header is damaged).
    uint32_t getChunkTag();
    // Uncompressed size of the chunk getChunkTag reported; 0 when there is none.
    uint32_t getChunkSize();
    // Moves past the current (or next) chunk without inflating it.
    void skipChunk();
    // Completes the open chunk when the method changes; answers the method in force.
    uint32_t setCompressionMethod(uint32_t method);
    // Completes the open chunk; the next chunk carries `tag`.
    bool setChunkTag(uint32_t tag);
    // Completes the open chunk, deletes an owned target and closes the storage.
    void endDocument();

    void setOwnsTarget(bool owns) { ownsTarget = owns; }
    IStorage* getTarget() const { return target; }
    const DocumentHeader& getDocumentHeader() const { return header; }

    uint64_t read(void* buffer, uint64_t size) override;
    uint64_t write(const void* buffer, uint64_t size) override;
    int64_t tell64() override;
    // From the start or the current position only. Forward seeks inside a chunk inflate and discard;
    // others walk the chunk headers from the document's start.
    void seek64(int64_t offset, int32_t origin) override;

private:
    enum class HeaderResult { Ok, End, Bad };

    HeaderResult readTag(bool& isDocumentTag, uint32_t& version);
    HeaderResult readChunkHeader();
    // Reads the next chunk header and opens its payload.
    HeaderResult startReadChunk();
    bool openPayload(bool forWriting);
    void dropPayload();
    // Drops the payload of the chunk being read and puts the target at the chunk's end.
    void closeReadChunk();
    bool completeChunk();
    bool readTarget(void* buffer, uint64_t size);
    bool readable() const { return target != nullptr && (target->mode & ModeRead) != 0; }

    RangeLimitingStorage window;
    IStorage* target = nullptr;
    bool ownsTarget = false;
    IStorage* payload = nullptr;
    std::unique_ptr<ZLibStorage> zlibPayload;
    bool chunkOpenForWriting = false;
    int64_t chunkHeaderPos = 0;
    uint64_t chunkStart = 0;
    ChunkHeader chunkHeader;
    uint32_t chunkHeaderLength = chunkHeaderSize;
    uint32_t method = methodNone;
    int32_t level = 9;
    uint64_t writtenInChunk = 0;
    bool chunkOpenForReading = false;
    bool headerDone = false;
    uint64_t position = 0;
    uint32_t chunkTag = defaultChunkTag;
    DocumentHeader header;
    // The header made by create, for writing after a look that found no document.
    DocumentHeader preparedHeader;
    int32_t byteOrder = 1;
    char expectedTypeName[typeNameSize] = {};
    uint32_t expectedVersion = 0;
    // Whether a header block came from the target (not just the one prepared for writing).
    bool headerRead = false;
    bool anyChunkHeaderRead = false;
    // Where the document begins on the target; walks from the start go back here.
    int64_t documentStart = 0;
};

} // namespace OV::GP
