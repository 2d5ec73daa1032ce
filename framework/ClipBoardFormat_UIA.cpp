// Clipboard format handles, the Qt-input flag, the three formats, dragged-object type ids and the
// current drag object. Main thread.
#include "framework/ClipBoardFormat_UIA.h"

#include "gp/FilePath_GP.h"
#include "gp/TextConversion_GP.h"
#include "gp/Uuid_GP.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <fmt/format.h>

#include <map>

namespace OV::UIA {

namespace {

// Writes the id as lower-case hex, two digits a byte. Hyphens go in before bytes 4, 6, 8 and 10,
// which gives a 16-byte id the grouping 8-4-4-4-12.
QString uuidText() {
    const GP::Uuid id = GP::newUuid();
    std::string text;
    for (size_t i = 0; i < id.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += fmt::format("{:02x}", id[i]);
    }
    return QString::fromStdString(text);
}

// Built in this order: file list, internal, text; the MIME handle of each kind first.
struct Handles {
    QClipBoardFormatHandle fileListMime{QStringLiteral("text/uri-list")};
    ClipBoardFormatHandle fileListNative{QStringLiteral("orvalis.filelist")};
    // Both internal names carry an id made anew in each process, because the data under them is an
    // object address that means nothing elsewhere. The two calls yield different ids, so the MIME
    // name and the native name cannot be derived from each other.
    QClipBoardFormatHandle internalMime{QStringLiteral("raw/x-ov-internal-clipboard-") + uuidText()};
    ClipBoardFormatHandle internalNative{QStringLiteral("orvalis.") + uuidText()};
    QClipBoardFormatHandle textMime{QStringLiteral("text/plain")};
    ClipBoardFormatHandle textNative{QStringLiteral("orvalis.unicodetext")};
};

// A function-local static, so it is constructed on first use. The handles register their names
// during static initialisation, when a namespace-scope map might not be constructed yet.
std::map<QString, uint16_t>& registeredNativeFormats() {
    static std::map<QString, uint16_t> formats;
    return formats;
}

const Handles& handles() {
    static const Handles all;
    return all;
}

// The handles exist before main, as every format object expects.
[[maybe_unused]] const Handles& handlesAtStart = handles();

// Read at two moments: a format picks its MIME or native handle from it at construction, and each
// clipboard access tests it again. Changing it does not switch the handle of a format that already
// exists.
bool qtInput = false;

// The window is 0 whenever there is no object; setCurrentDragObject keeps the two in step.
struct DragObjectState {
    std::shared_ptr<DragDropData> object;
    uint64_t sourceWindow = 0;
};

DragObjectState& dragObjectState() {
    static DragObjectState state;
    return state;
}

// Fills exactly eight bytes, working from the last back to the first: 0x1234 leaves six zero
// bytes, then 12 34.
void putBigEndian(uint8_t* out, uint64_t value) {
    for (int i = 7; i >= 0; --i, value >>= 8)
        out[i] = static_cast<uint8_t>(value);
}

// The same eight bytes in the opposite order: 0x1234 becomes 34 12, then six zero bytes.
void putLittleEndian(uint8_t* out, uint64_t value) {
    for (int i = 0; i < 8; ++i, value >>= 8)
        out[i] = static_cast<uint8_t>(value);
}

} // namespace

ClipBoardFormatHandle::ClipBoardFormatHandle(const QString& nativeName) : name_(nativeName) {
    if (nativeName == QLatin1String("orvalis.unicodetext"))
        nativeId_ = 13;
    else if (nativeName == QLatin1String("orvalis.filelist"))
        nativeId_ = 15;
    else
        nativeId_ = DETAIL::registerNativeFormat(nativeName);
}

// Either a shared non-empty name or a shared native id is enough. Two empty names do not match by
// name, and ids count only when both handles have one.
bool ClipBoardFormatHandle::equals(const ClipBoardFormatHandle& other) const {
    const QString mine = name();
    if (!mine.isEmpty() && mine == other.name()) return true;
    return nativeId_.has_value() && other.nativeId_.has_value() && *nativeId_ == *other.nativeId_;
}

bool isQtInputActive() {
    return qtInput;
}

void markQtInput() {
    qtInput = true;
}

void markNativeInput() {
    qtInput = false;
}

namespace DETAIL {

// Both arms refer to handles in static storage, so callers may keep the reference and nothing is
// copied.
const ClipBoardFormatHandle& textFormatHandle(bool qt) {
    return qt ? static_cast<const ClipBoardFormatHandle&>(handles().textMime) : handles().textNative;
}

const ClipBoardFormatHandle& fileListFormatHandle(bool qt) {
    return qt ? static_cast<const ClipBoardFormatHandle&>(handles().fileListMime) : handles().fileListNative;
}

const ClipBoardFormatHandle& internalFormatHandle(bool qt) {
    return qt ? static_cast<const ClipBoardFormatHandle&>(handles().internalMime) : handles().internalNative;
}

// A known name gets its earlier id back, even when the range is full. Entries are never removed,
// so the map's size works as the counter: the first new name gets 0xC000, the second 0xC001.
uint16_t registerNativeFormat(const QString& name) {
    auto& formats = registeredNativeFormats();
    if (auto it = formats.find(name); it != formats.end()) return it->second;
    // Registered ids lie in 0xC000..0xFFFF; a full range registers nothing (0).
    const size_t next = 0xC000 + formats.size();
    if (next > 0xFFFF) return 0;
    formats.emplace(name, static_cast<uint16_t>(next));
    return static_cast<uint16_t>(next);
}

// A null object ends the current drag and sets the window to 0, whatever was passed. `previous`
// gives up its share only on return, when the new state is in place.
void setCurrentDragObject(std::shared_ptr<DragDropData> object, uint64_t sourceWindow) {
    DragObjectState& state = dragObjectState();
    // The old object may run code of its own when released: the state is settled first.
    std::shared_ptr<DragDropData> previous = std::move(state.object);
    state.object = std::move(object);
    state.sourceWindow = state.object != nullptr ? sourceWindow : 0;
}

// This is a reference to the live state, which the next setCurrentDragObject changes. Copy the
// pointer to keep the object alive beyond that.
const std::shared_ptr<DragDropData>& currentDragObject() {
    return dragObjectState().object;
}

uint64_t currentDragSourceWindow() {
    return dragObjectState().sourceWindow;
}

} // namespace DETAIL

void ClipBoardFormat::writeToClipBoard() const {
    if (!isQtInputActive()) return;
    if (QGuiApplication::instance() == nullptr) return;
    // The clipboard takes ownership of the new QMimeData, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(toMimeData(), QClipboard::Clipboard);
}

bool ClipBoardFormat::readFromClipBoard() {
    if (!isQtInputActive()) return false;
    if (QGuiApplication::instance() == nullptr) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    // The type must match the handle's name exactly, including case. On a mismatch the format
    // keeps its earlier contents.
    if (data == nullptr || !data->formats().contains(handle().name(), Qt::CaseSensitive)) return false;
    fromMimeData(data);
    return true;
}

// --- Text ---------------------------------------------------------------------------------------------

TextClipBoardFormat::TextClipBoardFormat()
    : RawDataClipBoardFormat(DETAIL::textFormatHandle(isQtInputActive())) {}

void TextClipBoardFormat::setText(const std::string& utf8) {
    text_ = GP::toWide(utf8);
}

std::string TextClipBoardFormat::text() const {
    return GP::toUtf8(text_);
}

// Joins byte pairs, low byte first, up to a zero unit or the end: 41 00 42 00 00 00 reads as "AB".
// An odd last byte is ignored, and empty input gives empty text and still true.
bool TextClipBoardFormat::readRaw(const uint8_t* bytes, size_t size) {
    text_.clear();
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == 0) break;
        text_ += unit;
    }
    return true;
}

// The block must hold rawSize() bytes. It is zeroed first, so whatever lies past the text reads as
// zero, the unit at which readRaw stops.
void TextClipBoardFormat::writeRaw(uint8_t* block) const {
    const size_t size = rawSize();
    std::fill(block, block + size, uint8_t{0});
    for (size_t i = 0; i < text_.size(); ++i) {
        block[2 * i] = static_cast<uint8_t>(text_[i]);
        block[2 * i + 1] = static_cast<uint8_t>(text_[i] >> 8);
    }
}

void TextClipBoardFormat::fromMimeData(const QMimeData* data) {
    setText(GP::toUtf8(data->text().toStdU16String()));
}

QMimeData* TextClipBoardFormat::toMimeData() const {
    auto* data = new QMimeData;
    data->setText(QString::fromStdU16String(text_));
    return data;
}

// --- File list ----------------------------------------------------------------------------------------

FileListClipBoardFormat::FileListClipBoardFormat()
    : ClipBoardFormat(DETAIL::fileListFormatHandle(isQtInputActive())) {}

// Replaces the earlier list, keeping the order of the URLs. Entries that are not local files are
// skipped, so the list may end up empty although readFromClipBoard answers true.
void FileListClipBoardFormat::fromMimeData(const QMimeData* data) {
    paths_.clear();
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        paths_.push_back(GP::toPathString(path.toStdString()));
    }
}

QMimeData* FileListClipBoardFormat::toMimeData() const {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const std::filesystem::path& path : paths_)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(GP::fromPathString(path))));
    data->setUrls(urls);
    return data;
}

// --- Dragged objects ----------------------------------------------------------------------------------

uint64_t dragDropTypeId(const char* name) {
    // Ids follow the order in which names are first asked for, so they are stable only within one
    // run and must not be stored.
    static std::map<std::string, uint64_t> ids;
    static uint64_t counter = [] {
        // A 64-bit FNV-1a hash sets the starting point. It is not handed out itself: the first
        // name gets the hash plus one.
        uint64_t hash = 0xCBF29CE484222325ull;
        for (const char c : std::string_view("Orvalis")) {
            hash ^= static_cast<uint8_t>(c);
            hash *= 0x100000001B3ull;
        }
        return hash;
    }();
    // A null name shares the id of the empty name; a std::string cannot be built from null.
    const std::string key = name != nullptr ? name : "";
    if (auto it = ids.find(key); it != ids.end()) return it->second;
    ++counter;
    ids.emplace(key, counter);
    return counter;
}

InternalClipBoardFormat::InternalClipBoardFormat()
    : RawDataClipBoardFormat(DETAIL::internalFormatHandle(isQtInputActive())) {}

InternalClipBoardFormat::InternalClipBoardFormat(std::shared_ptr<DragDropData> object, uint64_t sourceWindow)
    : InternalClipBoardFormat() {
    // The address must be taken before the move below, which leaves `object` null. This format
    // keeps only the number, while the shared ownership passes to the drag state.
    object_ = reinterpret_cast<uintptr_t>(object.get());
    sourceWindow_ = sourceWindow;
    DETAIL::setCurrentDragObject(std::move(object), sourceWindow);
}

// Fewer than 16 bytes are refused before either field changes; bytes past the sixteenth are
// ignored.
bool InternalClipBoardFormat::readRaw(const uint8_t* bytes, size_t size) {
    if (size < 16) return false;
    object_ = 0;
    sourceWindow_ = 0;
    // Runs from the highest byte down, so that the first byte ends up lowest: 34 12 and six zeros
    // give 0x1234.
    for (int i = 7; i >= 0; --i) {
        object_ = object_ << 8 | bytes[i];
        sourceWindow_ = sourceWindow_ << 8 | bytes[8 + i];
    }
    return true;
}

void InternalClipBoardFormat::writeRaw(uint8_t* block) const {
    putLittleEndian(block, object_);
    putLittleEndian(block + 8, sourceWindow_);
}

// The MIME form is big-endian, unlike the raw block. Short data is padded with zeros at the end,
// not refused, so missing data sets both fields to 0.
void InternalClipBoardFormat::fromMimeData(const QMimeData* data) {
    const QByteArray bytes = data->data(handle().name());
    uint8_t raw[16] = {};
    std::copy_n(reinterpret_cast<const uint8_t*>(bytes.constData()), std::min<qsizetype>(bytes.size(), 16),
                raw);
    object_ = 0;
    sourceWindow_ = 0;
    for (int i = 0; i < 8; ++i) {
        object_ = object_ << 8 | raw[i];
        sourceWindow_ = sourceWindow_ << 8 | raw[8 + i];
    }
}

// Must keep the byte order and layout that fromMimeData reads: object first, window from byte 8.
// QByteArray copies the bytes, so the local buffer may go; the caller owns the result.
QMimeData* InternalClipBoardFormat::toMimeData() const {
    uint8_t raw[16];
    putBigEndian(raw, object_);
    putBigEndian(raw + 8, sourceWindow_);
    auto* data = new QMimeData;
    data->setData(handle().name(), QByteArray(reinterpret_cast<const char*>(raw), 16));
    return data;
}

} // namespace OV::UIA
