// The sound document of the sound library: one sound file loaded from and saved to a sound container (its
// first preset's state chunks and sound information), its metadata held as the values of one row of the
// database's main table, the row read and written by the file's path, the modification-time check that
// lets the scans pass over unchanged files, the container read for a file's metadata, and the list of
// state chunks inside a preset's payload. One thread at a time: the user-interface thread for the
// instrument's document, the scan thread for the database's scanning document.
#pragma once

#include "soundlib/PresetManagerDB_SND.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OV::GP {
class CompressedFileStream;
class CompressedStorage;
class Stream;
} // namespace OV::GP
namespace OV::SOUND {
class HPreset;
class Repository;
class SoundInfoData;
} // namespace OV::SOUND

namespace OV::SND {

// Four-character codes: the first character is the most significant byte.
constexpr uint32_t fourCC(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

class DBSoundFile : public DBPresetQueryBase {
public:
    // Answers of the load and save operations.
    enum FileResult : uint32_t {
        FileDone = 0,
        FileNotADocument = 1,   // cannot be opened as an older sound document
        FileNewerDocument = 2,  // an older sound document of a newer version than this one reads
        FileOtherDocument = 3,  // another kind of document, or a required chunk is missing
        FileCannotWrite = 4,    // the file cannot be opened for writing
        FileNotAccepted = 6,    // cannot be read, or is not accepted
        FileNothingWritten = 7, // empty file name, no container or preset, a write step failed
        FileRowNotWritten = 8,  // the file was written but its row was not
        FileReadOnly = 9,       // the file is read-only and was left as it is
    };

    static constexpr uint32_t kDocumentVersion = 305;
    static constexpr uint32_t kCreatorCode = 0x2D4F562D;      // "-OV-"
    static constexpr uint32_t kChunkCompression = 0x7A6C6962; // 'zlib'
    // The count of a chunk list above this was written in the other byte order.
    static constexpr uint32_t kMaxChunkCount = 0x1000000;
    // "????-??-?? ??:??:??"; the escapes keep "??-" from being read as a trigraph.
    static constexpr const char* kUnknownFileTime = "???\?-?\?-?? ??:??:??";

    explicit DBSoundFile(PresetManagerDB* database = nullptr);
    ~DBSoundFile() override;
    DBSoundFile(const DBSoundFile&) = delete;
    DBSoundFile& operator=(const DBSoundFile&) = delete;

    // Takes the database's columns and connection and the values of a new sound.
    void attachDatabase(PresetManagerDB* database);
    // The values a new sound starts with (version, tempo, ports, name, colour, device type).
    void setNewSoundValues();
    // The sound's colour as its sound information carries it: the place of its first colour tag in the
    // "Color" column's value list (1 "Blue" to 10 "White"), 0 for none. "White", which the database holds
    // for a sound without a colour of its own, is none, so a sound nobody coloured keeps the number 0.
    static int32_t colourNumber(const std::vector<std::string>& names);
    // The colour tag of a colour number; empty for 0 and for any number outside the list.
    static std::string colourName(int32_t number);
    PresetManagerDB* getDatabaseObject() const { return database; }

    bool openContainer();
    bool closeContainer();
    OV::SOUND::Repository* getContainer() const { return container.get(); }
    // Makes a container read elsewhere the document's own.
    void adoptContainer(std::unique_ptr<OV::SOUND::Repository> repository);

    // A fresh, empty sound: a new container and every column value cleared.
    void clearValues() override;
    bool addOrUpdateFile(const std::filesystem::path& path) override;

    virtual uint32_t getDocumentVersion() const { return kDocumentVersion; }
    virtual const char* getDocumentTypeName() const { return "#OV#ToneCasing#Sound#"; }
    virtual const char* getDocumentTypeId() const { return "com.orvalis.ToneCasing.sound"; }
    virtual uint32_t getCreatorCode() const { return kCreatorCode; }
    virtual uint32_t getTypeCode() const;
    // Whether an older sound document with these codes may be read.
    virtual bool checkDocumentCodes(uint32_t creatorCode, uint32_t typeCode, uint32_t extra) const;

    // Reads a sound container file and takes the sound out of its first preset. With resetFirst the
    // document starts empty and the file's row comes in before the file's own metadata overrides it.
    // Every reader here opens regular files only, and never waits: a FIFO, a device or a folder under a
    // sound's name is not accepted.
    virtual uint32_t loadFromFile(const std::filesystem::path& path, bool resetFirst);
    // Writes the sound as a sound container file (the old file is replaced only once the new one is
    // complete), then its row.
    virtual uint32_t saveToFile(const std::filesystem::path& path);
    // Writes the container with the sound put into its first preset (made when there is none).
    virtual uint32_t saveToStream(OV::GP::Stream& stream, int32_t kind);
    // Takes the sound out of a loaded container: state chunks, columns, kept modes and type tree.
    virtual uint32_t readPreset(OV::SOUND::Repository& repository, int32_t kind, bool flag);
    // Puts the sound into a preset: its state chunks now, its columns written over the preset's sound
    // information (what the columns do not hold, its properties among it, is kept).
    virtual uint32_t writePreset(OV::SOUND::Repository& repository, const OV::SOUND::HPreset& preset,
                                 int32_t kind);
    // A sound container file as loadFromFile does, anything else as an older sound document; a sound read
    // from an older document has no file of its own (DocPath empty) until it is saved.
    virtual uint32_t loadSupportedFile(const std::filesystem::path& path, bool resetFirst);
    // An older sound document from its opening chunk 'ssnd': the codes, the 'info' chunk (read into the
    // columns with readInfo, else skipped), then every state chunk to readStateChunk until 'SSND'.
    virtual uint32_t readSoundDocument(OV::GP::CompressedStorage& storage, OV::GP::Stream& stream,
                                       int32_t kind, bool readInfo);
    // The sound information of an older sound document's info chunk into the columns.
    virtual bool readInfoChunk(OV::GP::Stream& stream);
    virtual void onOlderDocumentLoading(uint32_t creatorCode, uint32_t typeCode, int32_t kind);
    virtual void onOlderDocumentLoaded(uint32_t creatorCode, uint32_t typeCode, int32_t kind);
    virtual void onDocumentLoading(OV::SOUND::Repository& repository, int32_t kind, bool flag);
    virtual void onDocumentLoaded(OV::SOUND::Repository& repository);

    // The columns into a flat sound-information record (fields without a column keep their value).
    virtual bool getSoundInfoData(OV::SOUND::SoundInfoData& record);
    // The columns from a flat sound-information record.
    virtual bool setSoundInfoData(const OV::SOUND::SoundInfoData& record);
    // An enum-set column gets the record's attributes that are among its values; whether there were any.
    bool setTaxonomyColumn(const OV::SOUND::SoundInfoData& record, const std::string& column);

    // The first preset of the container, or a new one under its root.
    bool getOrCreatePreset(OV::SOUND::Repository& repository, OV::SOUND::HPreset& out);
    static bool readPresetSoundInfo(OV::SOUND::Repository& repository, const OV::SOUND::HPreset& preset,
                                    OV::SOUND::SoundInfoData& out);
    // Keeps the preset's modes and Type > SubType tree, which the row cannot hold, for the next save.
    bool keepTypeTree(OV::SOUND::Repository& repository, const OV::SOUND::HPreset& preset);
    const std::set<std::string>& getKeptModes() const { return keptModes; }
    const std::map<std::string, std::set<std::string>>& getKeptTypes() const { return keptTypes; }
    uint32_t getChunkCompression() const { return chunkCompression; }

    // The state chunks of the preset payload for a kind (0 the sound, 1 the instrument's whole state, 2 the
    // host's save in save mode).
    virtual void getStateChunkIds(std::vector<uint32_t>& ids, int32_t kind);
    virtual bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind);
    virtual bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind, uint64_t size);
    // The payload's chunk list: kind 0 is the one 'prst' chunk; kinds 1 and 2 a count, then per chunk its
    // 64-bit length, its id and its bytes. Reading moves to every chunk's end by its length, so a chunk that
    // is not understood is skipped; a length beyond the payload or a failed stream ends the list with false.
    bool readPresetChunks(OV::GP::Stream& stream, uint64_t size, int32_t kind);
    bool writePresetChunks(OV::GP::Stream& stream, int32_t kind);

    // The database row of the current DocPath into the columns.
    virtual bool loadRow();
    // Inserts or updates the row of the current DocPath; a file outside the content folders has none, a
    // row of a newer document version is never overwritten.
    virtual bool writeRow();
    // Re-reads the file's metadata into its row when its modification time differs from the stored one.
    virtual bool updateFromFile(const std::filesystem::path& path);
    // Only the metadata of a sound container file into the columns.
    bool readContainerInfo(const std::filesystem::path& path);
    // Only the metadata of an older sound document into the columns.
    bool readSoundDocumentInfo(const std::filesystem::path& path);

    static bool isSoundContainerFile(const std::filesystem::path& path);
    // Opens an older sound document for reading: 0 done, 1 it cannot be opened as a compressed document (or
    // is no regular file), 2
    // it is of a newer version than this document reads, 3 it is another kind of document.
    uint32_t openSoundDocument(const std::filesystem::path& path, OV::GP::CompressedFileStream& stream) const;
    // The file's last-write time in UTC as "YYYY-MM-DD hh:mm:ss", or kUnknownFileTime.
    static bool formatFileTime(PresetManagerDB* database, const std::filesystem::path& path,
                               std::string& out);

    // The product's type code and the older type codes whose documents are read too (process-wide, set at
    // start).
    static void setProductTypeCode(uint32_t code);
    static void addAcceptedCreatorCode(uint32_t typeCode);

protected:
    // The values of the opening chunk 'ssnd'; false for a version above 2, a short chunk or codes that are
    // not accepted.
    bool readDocumentCodes(OV::GP::Stream& stream, uint32_t& creatorCode, uint32_t& typeCode,
                           uint32_t& extra);

private:
    // The columns from the record an older document's info chunk converts to. Its bank names start at
    // entry 0, where a container's bank path names the product; they move behind the product's entry, so
    // the bank name reaches the column that reads entry 1.
    bool setOlderSoundInfoData(const OV::SOUND::SoundInfoData& converted);
    VeskSQLite* rowConnection() const;
    // The first steps of every save: a container with a preset, fully loaded, holding the sound.
    uint32_t preparePresetForWrite(int32_t kind);
    void setPathColumns(const std::filesystem::path& path);

    std::unique_ptr<OV::SOUND::Repository> container;
    PresetManagerDB* database = nullptr;
    uint32_t chunkCompression = kChunkCompression;
    std::set<std::string> keptModes;
    std::map<std::string, std::set<std::string>> keptTypes;
};

} // namespace OV::SND
