// Fuzz entry: arbitrary bytes as a selector or value edit record (behind a fixed base record, versions folded
// into the range the readers accept, since a newer version ends the process by design), then as a script of
// mouse, wheel, key, text and timer events sent to the control on an open form. Any crash, read past the
// data, leak or unbounded loop is a finding; malformed UTF-8 in an edited text raises the text library's
// conversion error by design. Seeds come from the controls' own writers.
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace OV::FUZZ::ValueControlsFuzz {

using Bytes = std::vector<uint8_t>;

namespace {

enum Target : uint8_t { Selector, ValueEdit, TargetCount };

void foldVersion(Bytes& bytes, size_t offset, uint32_t limit) {
    if (bytes.size() < offset + 4) return;
    const uint32_t v =
        bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | uint32_t(bytes[offset + 3]) << 24;
    const uint32_t folded = v % (limit + 1);
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(folded >> (8 * i));
}

Bytes baseRecord() {
    ZGL::Control base;
    base.rect = {10, 10, 60, 111};
    GP::MemoryStream stream;
    stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
    base.writeToResource(stream);
    return Bytes(stream.memoryStorage.data(),
                 stream.memoryStorage.data() + stream.memoryStorage.getPosition());
}

struct Stream : GP::MemoryStream {
    explicit Stream(const Bytes& bytes) {
        memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    }
};

// Six bytes an event: kind, x, y, button or key, action or text length, modifiers.
void runScript(ZGL::Form& form, ZGL::Control& control, const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 6 <= size; i += 6) {
        const uint8_t* e = data + i;
        const uint32_t modifiers =
            (e[5] & 1 ? UIA::Modifier::shift : 0) | (e[5] & 2 ? UIA::Modifier::ctrl : 0);
        UIA::MouseEventData mouse;
        mouse.x = e[1] - 20;
        mouse.y = e[2] - 20;
        mouse.modifiers = modifiers;
        try {
            switch (e[0] % 6) {
            case 0:
                mouse.buttonOrDelta = e[3] % 2 + 1;
                mouse.actionOrVertical = e[4] % 3 + 1;
                control.handleEvent(UIA::EventId::mouseButton, &mouse);
                break;
            case 1:
                control.handleEvent(UIA::EventId::mouseMove, &mouse);
                break;
            case 2:
                mouse.buttonOrDelta = (static_cast<int8_t>(e[3])) * 15;
                control.handleEvent(UIA::EventId::mouseWheel, &mouse);
                break;
            case 3: {
                UIA::KeyEventData key;
                key.keyCode = (e[3] % 20 == 19 ? uint32_t{'C'} + e[4] % 22 : e[3] % 20) | modifiers;
                control.handleEvent(UIA::EventId::keyDown, &key);
                break;
            }
            case 4: {
                UIA::TextEventData text;
                text.text.assign(reinterpret_cast<const char*>(e + 1), e[4] % 4);
                control.handleEvent(UIA::EventId::text, &text);
                break;
            }
            default:
                if (e[3] % 4 == 0) control.setEnabled(!control.enabled);
                form.onEvent(UIA::EventId::timer, nullptr);
                break;
            }
        } catch (const std::out_of_range&) {
            // Malformed UTF-8 from the record's text met the strict caret steps.
        }
        if (control.editDepth < 0) __builtin_trap();
    }
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto target = static_cast<Target>(data[0] % TargetCount);
    const size_t recordLength = std::min<size_t>(data[1], size - 2);
    Bytes record(data + 2, data + 2 + recordLength);
    // Version, then (selector 11 and 12) the background's version after the picture reference; (value edit)
    // the text panel's, its panel's and its text item's versions.
    if (target == Selector) {
        foldVersion(record, 0, ZGL::SelectorControl::selectorRecordVersion);
        foldVersion(record, 12, ZGL::DETAIL::PanelItem::recordVersion);
    } else {
        foldVersion(record, 0, ZGL::ValueEditControl::valueEditRecordVersion);
        foldVersion(record, 4, ZGL::DETAIL::TextPanelItem::recordVersion);
        foldVersion(record, 8, ZGL::DETAIL::PanelItem::recordVersion);
        foldVersion(record, 28, ZGL::DETAIL::TextItem::recordVersion);
    }
    Bytes bytes = baseRecord();
    bytes.insert(bytes.end(), record.begin(), record.end());
    ZGL::Form form;
    form.setSize(200, 200);
    form.open();
    ZGL::Control* control = target == Selector ? static_cast<ZGL::Control*>(new ZGL::SelectorControl)
                                               : static_cast<ZGL::Control*>(new ZGL::ValueEditControl);
    Stream stream(bytes);
    if (!control->readFromResource(stream)) {
        delete control;
        return 0;
    }
    form.addControl(control);
    runScript(form, *control, data + 2 + recordLength, size - 2 - recordLength);
    form.deleteAllControls();
    return 0;
}

std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    const size_t base = baseRecord().size();
    auto seed = [&](uint8_t target, ZGL::Control& control, const Bytes& script) {
        GP::MemoryStream stream;
        stream.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
        control.writeToResource(stream);
        const uint8_t* written = stream.memoryStorage.data();
        Bytes record(written + base, written + stream.memoryStorage.getPosition());
        Bytes b{target, static_cast<uint8_t>(record.size())};
        b.insert(b.end(), record.begin(), record.end());
        b.insert(b.end(), script.begin(), script.end());
        return b;
    };
    // Press, drags, release, a wheel notch, keys, ticks, a double click.
    const Bytes knobScript = {0, 40, 90, 0,  0,  0, 1, 40, 60, 0,  0,  1,  1,  40, 200, 0,
                              0, 0,  0,  40, 60, 0, 1, 0,  2,  40, 60, 8,  0,  0,  3,   0,
                              0, 10, 0,  0,  5,  0, 0, 1,  0,  0,  0,  40, 60, 0,  2,   0};
    ZGL::SelectorControl knob;
    knob.minimum = -1.0f;
    knob.steps = 64;
    knob.keyboardEnabled = true;
    out.push_back(seed(Selector, knob, knobScript));
    knob.dragMode = ZGL::SelectorControl::CircularDrag;
    knob.stripKnob = true;
    out.push_back(seed(Selector, knob, knobScript));
    // A double click to type, text, caret keys, Ctrl keys, Backspace, Enter; a drag; ticks.
    const Bytes fieldScript = {0, 40, 40, 0,  0, 0, 0, 40,  40,  0, 1, 0, 0, 40, 40, 0,  0, 0,
                               0, 40, 40, 0,  2, 0, 4, '1', '2', 0, 2, 0, 3, 0,  0,  16, 0, 1,
                               3, 0,  0,  19, 0, 2, 3, 0,   0,   2, 0, 0, 3, 0,  0,  5,  0, 0,
                               0, 40, 40, 0,  0, 0, 1, 40,  90,  0, 0, 1, 5, 0,  0,  1,  0, 0};
    ZGL::ValueEditControl field;
    field.textEditable = true;
    field.keyboardEnabled = true;
    field.item.setText("12.5");
    out.push_back(seed(ValueEdit, field, fieldScript));
    field.dragScaling = 2;
    field.valueType = ZGL::ValueEditControl::IntValue;
    out.push_back(seed(ValueEdit, field, fieldScript));
    // Fuzzing's finds: number formats that made Boost.Format write past its buffer and take a width of
    // 2^64 - 3.5e9, each in a float and an integer field.
    for (const char* format : {"%_TTTT%%T%T%%", "%18446744070000000g"})
        for (const uint32_t type : {ZGL::ValueEditControl::FloatValue, ZGL::ValueEditControl::IntValue}) {
            field.numberFormat = format;
            field.valueType = type;
            out.push_back(seed(ValueEdit, field, fieldScript));
        }
    return out;
}

} // namespace OV::FUZZ::ValueControlsFuzz
