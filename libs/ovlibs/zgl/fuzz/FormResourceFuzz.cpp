// Fuzz entry: arbitrary bytes as an FRM form record, read through the control factory, then written
// back. The form's and the background's versions are folded into the range the readers accept, since a
// newer version ends the process by design; the controls are of a fuzz class whose record carries the
// base control record behind a length, with its version folded the same way. Any crash, read past the
// data, leak or unbounded loop is a finding. Seeds come from the form's own writer.
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::FormResourceFuzz {

using Bytes = std::vector<uint8_t>;

namespace {

void foldVersion(uint8_t* bytes, size_t size, size_t offset, uint32_t limit) {
    if (size < offset + 4) return;
    const uint32_t v =
        bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | uint32_t(bytes[offset + 3]) << 24;
    const uint32_t folded = v % (limit + 1);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(folded >> (8 * i));
}

struct ReadStream : GP::MemoryStream {
    ReadStream(const uint8_t* data, size_t size) {
        memoryStorage.openBuffer(GP::IStorage::ModeRead, data, size);
    }
};

struct WriteStream : GP::MemoryStream {
    WriteStream() { memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256); }
};

// Its record: uint32 length, then the base control record of that length.
class FuzzControl : public ZGL::Control {
public:
    static const char* typeName() { return "FuzzControl"; }
    static ZGL::Control* create() { return new FuzzControl; }

    bool readFromResource(GP::Stream& stream) override {
        const uint32_t length = stream.readUInt32();
        if (stream.hasFailed() || length > 4096) return false;
        std::vector<uint8_t> record(length);
        if (stream.read(record.data(), length) != length) return false;
        foldVersion(record.data(), record.size(), 0, recordVersion);
        ReadStream inner(record.data(), record.size());
        return ZGL::Control::readFromResource(inner) && !stream.hasFailed();
    }
    bool writeToResource(GP::Stream& stream) override {
        WriteStream inner;
        ZGL::Control::writeToResource(inner);
        const auto length = static_cast<uint32_t>(inner.memoryStorage.getPosition());
        stream.writeUInt32(length);
        stream.write(inner.memoryStorage.data(), length);
        return !stream.hasFailed();
    }
};

void registerOnce() {
    static const bool done = [] {
        ZGL::registerControlClass(&FuzzControl::typeName, &FuzzControl::create);
        return true;
    }();
    (void)done;
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    registerOnce();
    Bytes bytes(data, data + size);
    foldVersion(bytes.data(), bytes.size(), 0, ZGL::Form::recordVersion);
    if (bytes.size() >= 4 && bytes[0] != 1) foldVersion(bytes.data(), bytes.size(), 4, 1);
    ReadStream in(bytes.data(), bytes.size());
    ZGL::Form form;
    form.readFromResource(in);
    if (form.controls.size() > bytes.size()) __builtin_trap();
    WriteStream out;
    form.writeToResource(out);
    return 0;
}

std::vector<Bytes> seeds() {
    registerOnce();
    std::vector<Bytes> out;
    auto written = [](ZGL::Form& form) {
        WriteStream s;
        form.writeToResource(s);
        return Bytes(s.memoryStorage.data(), s.memoryStorage.data() + s.memoryStorage.getPosition());
    };
    {
        ZGL::Form form;
        form.name = "Seed";
        form.setSize(320, 240);
        form.setResizable(true, {100, 80});
        for (int32_t i = 0; i < 3; ++i) {
            ZGL::Control* c = ZGL::createControl("FuzzControl");
            c->setId(i + 1);
            c->rect = {i * 10, 0, i * 10 + 8, 8};
            c->hintText = "tip";
            c->className = i == 1 ? "SomeClass" : "";
            form.addControl(c);
        }
        out.push_back(written(form));
    }
    {
        ZGL::Form form;
        form.setBackgroundKind(2);
        form.background.picture.id = 12;
        out.push_back(written(form));
    }
    // Version 1: a picture id and no controls.
    out.push_back({1, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0});
    return out;
}

} // namespace OV::FUZZ::FormResourceFuzz
