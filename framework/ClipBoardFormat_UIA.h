// Clipboard and drag formats: the six process-wide format handles (a MIME and a native one per kind),
// the flag that says whether the latest input came through Qt, the three format classes (text, file
// list, the in-process object record) with their byte layouts, the ids of dragged object types and
// the object of the drag in progress. Every surface here is a Qt surface, so the transfers themselves
// always run through Qt's MIME data; the native handles and blocks keep the layout other code shares.
// Main thread.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QMimeData;

namespace OV::UIA {

class ClipBoardFormatHandle {
public:
    ClipBoardFormatHandle() = default;
    // A native handle: the standard ids for the text and file-list names, else an id registered in
    // this process for the name.
    explicit ClipBoardFormatHandle(const QString& nativeName);
    virtual ~ClipBoardFormatHandle() = default;
    ClipBoardFormatHandle(const ClipBoardFormatHandle&) = delete;
    ClipBoardFormatHandle& operator=(const ClipBoardFormatHandle&) = delete;

    // What handles are compared by and MIME data is addressed with.
    virtual QString name() const { return name_; }
    std::optional<uint16_t> nativeId() const { return nativeId_; }

    // Equal when this one's name is not empty and both names are equal, else when both have a native
    // id and the ids are equal.
    bool equals(const ClipBoardFormatHandle& other) const;

private:
    std::optional<uint16_t> nativeId_;
    QString name_;
};

class QClipBoardFormatHandle : public ClipBoardFormatHandle {
public:
    explicit QClipBoardFormatHandle(const QString& mimeType) : mimeType_(mimeType) {}
    QString name() const override { return mimeType_; }

private:
    QString mimeType_;
};

// The latest input came through Qt (true) or a native window.
bool isQtInputActive();
void markQtInput();
void markNativeInput();

namespace DETAIL {
// The process-wide handles of one side.
const ClipBoardFormatHandle& textFormatHandle(bool qt);
const ClipBoardFormatHandle& fileListFormatHandle(bool qt);
const ClipBoardFormatHandle& internalFormatHandle(bool qt);
// The id a native name is registered under in this process (0xC000 upwards, as registered clipboard
// formats are numbered); the same name always gets the same id.
uint16_t registerNativeFormat(const QString& name);
} // namespace DETAIL

class ClipBoardFormat {
public:
    virtual ~ClipBoardFormat() = default;

    virtual void fromMimeData(const QMimeData* data) = 0;
    // New MIME data holding the payload; the caller owns it.
    virtual QMimeData* toMimeData() const = 0;

    const ClipBoardFormatHandle& handle() const { return *handle_; }

    // Puts the payload on the system clipboard (Qt's, in clipboard mode). Nothing on the native side,
    // which has no clipboard here.
    void writeToClipBoard() const;
    // Fills the payload when the system clipboard offers this format's name; false (payload unchanged)
    // otherwise.
    bool readFromClipBoard();

protected:
    explicit ClipBoardFormat(const ClipBoardFormatHandle& handle) : handle_(&handle) {}

private:
    const ClipBoardFormatHandle* handle_;
};

// A format whose native payload is one contiguous block of bytes.
class RawDataClipBoardFormat : public ClipBoardFormat {
public:
    virtual bool readRaw(const uint8_t* bytes, size_t size) = 0;
    // Fills a block of rawSize() bytes.
    virtual void writeRaw(uint8_t* block) const = 0;
    virtual size_t rawSize() const = 0;

protected:
    using ClipBoardFormat::ClipBoardFormat;
};

class TextClipBoardFormat : public RawDataClipBoardFormat {
public:
    TextClipBoardFormat();
    explicit TextClipBoardFormat(const std::string& utf8) : TextClipBoardFormat() { setText(utf8); }

    // Invalid UTF-8 sequences are skipped.
    void setText(const std::string& utf8);
    std::string text() const;
    const std::u16string& units() const { return text_; }

    // The units up to the first 0 unit, at most size / 2 of them.
    bool readRaw(const uint8_t* bytes, size_t size) override;
    // Little-endian units and one 0 unit.
    void writeRaw(uint8_t* block) const override;
    size_t rawSize() const override { return 2 * text_.size() + 2; }
    void fromMimeData(const QMimeData* data) override;
    QMimeData* toMimeData() const override;

private:
    std::u16string text_;
};

class FileListClipBoardFormat : public ClipBoardFormat {
public:
    FileListClipBoardFormat();
    explicit FileListClipBoardFormat(std::vector<std::filesystem::path> paths) : FileListClipBoardFormat() {
        paths_ = std::move(paths);
    }

    // Only local-file URLs count; other URLs and empty paths are skipped.
    void fromMimeData(const QMimeData* data) override;
    QMimeData* toMimeData() const override;

    const std::vector<std::filesystem::path>& paths() const { return paths_; }
    void setPaths(std::vector<std::filesystem::path> paths) { paths_ = std::move(paths); }

private:
    std::vector<std::filesystem::path> paths_;
};

// The base of every object dragged inside the program; typeId is the id its class got from
// dragDropTypeId.
class DragDropData {
public:
    virtual ~DragDropData() = default;
    uint64_t typeId = 0;
};

// The id of a dragged object type: distinct per name within the process, counting up from the 64-bit
// FNV-1a hash of "Orvalis".
uint64_t dragDropTypeId(const char* name);

// Points at a live object of this process: object and source window are addresses, meaningful only
// here (the MIME name carries a fresh UUID per process, so no other process recognises it).
class InternalClipBoardFormat : public RawDataClipBoardFormat {
public:
    InternalClipBoardFormat();
    // Records the object's address and hands the object to the current-drag-object holder, which keeps
    // it alive until the drag ends.
    InternalClipBoardFormat(std::shared_ptr<DragDropData> object, uint64_t sourceWindow);

    // Object and source window, little-endian; false for fewer than 16 bytes.
    bool readRaw(const uint8_t* bytes, size_t size) override;
    void writeRaw(uint8_t* block) const override;
    size_t rawSize() const override { return 16; }
    // Two big-endian 64-bit values; missing bytes read as 0.
    void fromMimeData(const QMimeData* data) override;
    QMimeData* toMimeData() const override;

    uint64_t object() const { return object_; }
    uint64_t sourceWindow() const { return sourceWindow_; }

private:
    uint64_t object_ = 0;
    uint64_t sourceWindow_ = 0;
};

namespace DETAIL {
// The object of the drag in progress, with the source window its drag named; replacing it releases the
// previous one, an empty pointer ends it.
void setCurrentDragObject(std::shared_ptr<DragDropData> object, uint64_t sourceWindow = 0);
const std::shared_ptr<DragDropData>& currentDragObject();
uint64_t currentDragSourceWindow();
} // namespace DETAIL

} // namespace OV::UIA
