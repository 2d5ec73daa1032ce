// The instrument base in a test process: a host that records what the instrument tells it, a test product
// with its own state chunks ('prst', 'intc', 'guis') and entry payloads, the message-box and file-dialog
// hooks, a timer manager ticked by the test, the asynchronous-event registry, and temporary settings,
// documents, factory and database folders.
#pragma once

#include "SoundFileFixture.h"
#include "abFramework/InterfaceBase_AB.h"
#include "framework/AsyncEventTarget_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/FileDialog_UIA.h"
#include "gp/FileType_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/ItemIterator_SOUND.h"
#include "ov-sound/ResultCode_SOUND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/Instrument_SND.h"
#include "soundlib/PAClient_SND.h"
#include "soundlib/SoundContent_SND.h"

#include <QCoreApplication>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace OV::SND::TESTS {

class RecordingHost : public OV::AB::InterfaceBase {
public:
    RecordingHost() : InterfaceBase(2, 2) {}
    void programChanged() override { ++refreshes; }
    void programListChanged(int32_t index) override { programNames.push_back(index); }
    bool dispatch(int32_t kind, void* record) override {
        if (kind != kHostDataControllerAssignments) return InterfaceBase::dispatch(kind, record);
        const auto* data = static_cast<const HostDataRecord*>(record);
        ++dataCalls;
        this->data.assign(data->bytes, data->bytes + data->length);
        return true;
    }
    int refreshes = 0;
    std::vector<int32_t> programNames;
    int dataCalls = 0;
    std::vector<uint8_t> data;
};

// The product: three chunks of one 32-bit value each, payloads that copy the preset stream's bytes.
class TestInstrument : public Instrument {
public:
    using Payload = std::vector<uint8_t>;
    using Instrument::Instrument;
    ~TestInstrument() override { clearProgramList(); }

    // No sound here: the audio side does nothing.
    void process() override {}
    void activate() override {}
    void channelEnablesChanged() override {}
    void setSampleRate(uint32_t) override {}
    void reset() override {}

    bool writeStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind) override {
        if (uint32_t* value = productValue(id)) {
            stream.writeUInt32(*value);
            return true;
        }
        return Instrument::writeStateChunk(id, stream, kind);
    }
    bool readStateChunk(uint32_t id, OV::GP::Stream& stream, int32_t kind, uint64_t size) override {
        if (uint32_t* value = productValue(id)) {
            if (size != 4) return false;
            *value = stream.readUInt32();
            return !stream.hasFailed();
        }
        return Instrument::readStateChunk(id, stream, kind, size);
    }
    void* makeEntryPayload(OV::GP::Stream& stream, uint64_t size) override {
        auto payload = std::make_unique<Payload>(size);
        if (stream.read(payload->data(), size) != size) return nullptr;
        return payload.release();
    }
    void applyEntryPayload(void* payload, int32_t mode) override { applied.emplace_back(payload, mode); }
    void freeEntryPayload(void* payload) override {
        delete static_cast<Payload*>(payload);
        ++freed;
    }
    void onSoundChanged() override { ++soundChanges; }
    bool loadProductState(OV::GP::Stream&) override {
        ++productStateLoads;
        return false;
    }
    void initContent() override {
        ++contentStarts;
        Instrument::initContent();
    }

    uint32_t engineState = 0x11111111;
    uint32_t settings = 0x22222222;
    uint32_t gui = 0x33333333;
    std::vector<std::pair<void*, int32_t>> applied;
    int freed = 0;
    int soundChanges = 0;
    int contentStarts = 0;
    int productStateLoads = 0;

private:
    uint32_t* productValue(uint32_t id) {
        if (id == fourCC("prst")) return &engineState;
        if (id == fourCC("intc")) return &settings;
        if (id == fourCC("guis")) return &gui;
        return nullptr;
    }
};

// What the hooks were asked, and the answers the file dialog gives in turn ("" cancels).
struct Dialogs {
    inline static std::vector<std::string> messages;
    inline static std::vector<OV::UIA::FileDialogRequest> requests;
    inline static std::deque<std::string> answers;

    static int32_t messageBox(const OV::GP::MessageBoxRequest& request) {
        messages.emplace_back(request.text);
        return OV::GP::kAnswerOk;
    }
    static bool fileDialog(OV::UIA::FileDialogRequest& request) {
        requests.push_back(request);
        if (answers.empty()) return false;
        const std::string answer = answers.front();
        answers.pop_front();
        if (answer.empty()) return false;
        request.chosenPath = QString::fromStdString(answer);
        return true;
    }
    static void reset() {
        messages.clear();
        requests.clear();
        answers.clear();
    }
};

// Posted events need a Qt application object for their wake-up; the test drains the queue itself.
// The object is kept to the end of the process, never destroyed among the exit handlers: a GUI test
// of the same program that finds it parents Qt's input devices to it (a synthesised wheel event
// makes the primary pointing device), and those must not be deleted after Qt's GUI library has torn
// down its device list.
inline void ensureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "ov_soundlib_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
}

class SilentTimerBridge : public OV::UIA::AbstractEventTimerManagerOsBridge {
public:
    void start(int32_t) override {}
    void stop() override {}
    void* captureThreadDpiContext() override { return nullptr; }
};

class InstrumentFixture : public DatabaseFile {
protected:
    std::filesystem::path documents = folder / "documents";
    std::filesystem::path common = folder / "common";
    std::filesystem::path userRoot = documents / "Orvalis" / "Halvion";
    std::filesystem::path userSounds = userRoot / "Sounds";
    SoundConverterStart soundConverter;
    uint32_t hostProduct = 0;
    std::unique_ptr<OV::UIA::EventTimerManager> timers;
    RecordingHost host;

    void SetUp() override {
        DatabaseFile::SetUp();
        ::setenv("OV_REGISTRY_USER", (folder / "user" / "registry.db").c_str(), 1);
        ::setenv("OV_REGISTRY_MACHINE", (folder / "machine" / "registry.db").c_str(), 1);
        ::setenv("OV_FOLDER_DOCUMENTS", documents.c_str(), 1);
        ::setenv("OV_FOLDER_PROGRAM_FILES_COMMON_X86", common.c_str(), 1);
        hostProduct = OV::SOUND::getHostIdentity().productId;
        OV::SOUND::getHostIdentity().productId = 7;
        ASSERT_TRUE(OV::GP::Registry::init("Halvion"));
        ASSERT_TRUE(OV::GP::initFileTypeNames());
        ASSERT_TRUE(Init_SND());
        clearContentFolders();
        Instrument::startOverAsNewProcess();
        Dialogs::reset();
        OV::GP::setMessageBoxHook(&Dialogs::messageBox);
        OV::UIA::setFileDialogHook(&Dialogs::fileDialog);
        timers = std::make_unique<OV::UIA::EventTimerManager>(std::make_unique<SilentTimerBridge>(),
                                                              [] { return int64_t{0}; });
        ensureQtApplication();
        ASSERT_TRUE(OV::UIA::createAsyncEventWindow(false));
    }
    void TearDown() override {
        OV::UIA::destroyAsyncEventWindow();
        timers.reset();
        OV::UIA::setFileDialogHook(nullptr);
        OV::GP::setMessageBoxHook(nullptr);
        Instrument::startOverAsNewProcess();
        clearContentFolders();
        if (isInitialised_SND()) Exit_SND();
        OV::GP::clearFileTypes();
        OV::GP::Registry::terminate();
        OV::SOUND::getHostIdentity().productId = hostProduct;
        for (const char* name : {"OV_REGISTRY_USER", "OV_REGISTRY_MACHINE", "OV_FOLDER_DOCUMENTS",
                                 "OV_FOLDER_PROGRAM_FILES_COMMON_X86"})
            ::unsetenv(name);
        DatabaseFile::TearDown();
    }

    // An instrument started the way the product starts it, with the content started at once.
    std::unique_ptr<TestInstrument> started() {
        auto instrument = std::make_unique<TestInstrument>(&host, 0);
        instrument->setRecentFilesEnabled(true);
        EXPECT_TRUE(instrument->init());
        return instrument;
    }

    static std::string text(const DBPresetQueryBase& document, const char* column) {
        std::string out;
        const_cast<DBPresetQueryBase&>(document).getText(column, out);
        return out;
    }
};

// Little-endian bytes, field by field.
class Bytes {
public:
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& u32be(uint32_t v) {
        for (int i = 3; i >= 0; --i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& u64be(uint64_t v) {
        for (int i = 7; i >= 0; --i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // A 32-bit count of UTF-16 units, then the units (ASCII text here).
    Bytes& wide(const std::string& text) {
        u32(static_cast<uint32_t>(text.size()));
        for (char c : text) {
            data.push_back(static_cast<uint8_t>(c));
            data.push_back(0);
        }
        return *this;
    }
    // A 32-bit byte count, then the bytes as they are.
    Bytes& str(const std::string& text) {
        u32(static_cast<uint32_t>(text.size()));
        data.insert(data.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& bytes) {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& entry(const std::string& name, const std::string& path) { return u32(3).wide(name).wide(path); }
    std::vector<uint8_t> data;
};

// A memory stream over a copy of the bytes, for reading.
class ReadStream : public OV::GP::MemoryStream {
public:
    explicit ReadStream(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {
        static_cast<OV::GP::MemoryStorage*>(storage)->openBuffer(OV::GP::IStorage::ModeRead,
                                                                 this->bytes.data(), this->bytes.size());
    }

private:
    std::vector<uint8_t> bytes;
};

// A growing memory stream for writing; bytes() is what was written.
class WriteStream : public OV::GP::MemoryStream {
public:
    WriteStream() { memory().open(OV::GP::IStorage::ModeReadWrite, 4096, 4096); }
    std::vector<uint8_t> bytes() {
        const auto size = static_cast<size_t>(memory().tell64());
        return {memory().data(), memory().data() + size};
    }
    OV::GP::MemoryStorage& memory() { return *static_cast<OV::GP::MemoryStorage*>(storage); }
};

} // namespace OV::SND::TESTS
