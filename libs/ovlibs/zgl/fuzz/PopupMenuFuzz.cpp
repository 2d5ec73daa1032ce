// Fuzz entry: arbitrary bytes as a popup menu record (behind a fixed base record; the version folded into
// 0-1, since a newer one ends the process by design), a sub-menu attached to one of the read entries, then a
// script of presses, releases, moves, wheel turns, timer ticks, capture ends, hint queries and scroll
// settings sent to the menu on an open form. Any crash, read past the data, leak or unbounded loop is a
// finding. Seeds come from the record's own fields.
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::PopupMenuFuzz {

using Bytes = std::vector<uint8_t>;

namespace {

Bytes baseRecord() {
    ZGL::Control base;
    base.rect = {10, 10, 150, 150};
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

// Five bytes an event: kind, x, y, button or flags, action.
void runScript(ZGL::Form& form, ZGL::PopupMenu& menu, const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const uint8_t* e = data + i;
        UIA::MouseEventData mouse;
        mouse.x = e[1] - 20;
        mouse.y = e[2] - 20;
        mouse.modifiers = (e[3] & 0x80) != 0 ? 0x20000000u : 0u;
        switch (e[0] % 8) {
        case 0:
            mouse.buttonOrDelta = e[3] % 2 + 1;
            mouse.actionOrVertical = e[4] % 2 + 1;
            form.handleMouseEvent(UIA::EventId::mouseButton, &mouse);
            break;
        case 1:
            form.handleMouseEvent(UIA::EventId::mouseMove, &mouse);
            break;
        case 2:
            mouse.buttonOrDelta = static_cast<int8_t>(e[3]) * 3;
            mouse.actionOrVertical = 1;
            form.handleMouseEvent(UIA::EventId::mouseWheel, &mouse);
            break;
        case 3: {
            UIA::EventData none;
            menu.handleEvent(ZGL::ControlEvent::changed, &none);
            break;
        }
        case 4: {
            ZGL::HintQueryEventData query;
            query.x = mouse.x;
            query.y = mouse.y;
            menu.handleEvent(ZGL::ControlEvent::hintQuery, &query);
            break;
        }
        case 5:
            menu.maximumHeight = e[3] % 4 == 0 ? -1 : e[3];
            menu.fixedWidth = e[4] % 4 == 0 ? -1 : e[4];
            menu.openMode = e[3] % 4;
            break;
        case 6:
            if (ZGL::PopupMenu::current != nullptr)
                ZGL::PopupMenu::closeCurrentPopup();
            else
                menu.open({mouse.x, mouse.y}, nullptr, false, (e[3] & 1) != 0);
            break;
        default: {
            UIA::EventData tick;
            form.onEvent(UIA::EventId::timer, &tick);
            break;
        }
        }
    }
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t recordLength = std::min<size_t>(data[0], size - 1);
    Bytes record(data + 1, data + 1 + recordLength);
    if (record.size() >= 4) {
        const uint32_t v = record[0] | record[1] << 8 | record[2] << 16 | uint32_t(record[3]) << 24;
        const uint32_t folded = v % 2;
        for (int i = 0; i < 4; ++i)
            record[static_cast<size_t>(i)] = static_cast<uint8_t>(folded >> (8 * i));
    }
    Bytes bytes = baseRecord();
    bytes.insert(bytes.end(), record.begin(), record.end());
    ZGL::Form form;
    form.setSize(200, 120);
    form.open();
    auto* menu = new ZGL::PopupMenu;
    Stream stream(bytes);
    menu->readFromResource(stream);
    menu->setFontId(0);
    menu->id = 5;
    if (menu->itemCount() > 0) {
        auto* sub = new ZGL::PopupMenu;
        for (int k = 0; k < 30; ++k)
            sub->addItem("deep", nullptr, k);
        sub->addSeparator();
        menu->attachSubMenu(menu->itemCount() / 2, sub);
        menu->setItemCheck(0, 2);
    }
    form.addControl(menu);
    runScript(form, *menu, data + 1 + recordLength, size - 1 - recordLength);
    UIA::Picture picture;
    if (picture.resize(200, 120, false)) menu->draw(picture);
    ZGL::PopupMenu::closeCurrentPopup();
    form.deleteAllControls();
    return 0;
}

std::vector<Bytes> seeds() {
    std::vector<Bytes> out;
    auto seed = [&](const Bytes& record, const Bytes& script) {
        Bytes b{static_cast<uint8_t>(record.size())};
        b.insert(b.end(), record.begin(), record.end());
        b.insert(b.end(), script.begin(), script.end());
        return b;
    };
    auto u32 = [](Bytes& b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // A right press opening the menu, ticks, moves over rows and into the sub-menu, wheel turns, a thumb
    // press and drag, releases on rows and outside, the capture's end.
    const Bytes script = {0,  50, 50, 1,  0,    7,  0,  0,  0,  0,    7,   0,   0,  0,  0,  7,  0,
                          0,  0,  0,  1,  40,   40, 0,  0,  1,  40,   60,  0,   0,  1,  90, 70, 0,
                          0,  2,  40, 40, 0xF8, 0,  2,  40, 40, 0x88, 0,   0,   50, 30, 0,  0,  1,
                          50, 90, 0,  0,  0,    50, 90, 0,  1,  0,    200, 200, 0,  1,  3,  0,  0,
                          0,  0,  6,  30, 30,   1,  0,  5,  0,  200,  0,   0,   6,  30, 30, 0,  0};
    Bytes record;
    u32(record, 1);
    u32(record, 4);
    for (const char* text : {"One", "Two", "", "Three"}) {
        const std::string t(text);
        record.push_back(t.empty() ? 1 : 0);
        if (t.empty()) continue;
        u32(record, static_cast<uint32_t>(t.size()));
        record.insert(record.end(), t.begin(), t.end());
        u32(record, 7);
    }
    out.push_back(seed(record, script));
    Bytes many;
    u32(many, 1);
    u32(many, 40);
    for (int k = 0; k < 40; ++k) {
        many.push_back(k % 7 == 3 ? 1 : 0);
        if (k % 7 == 3) continue;
        u32(many, 1);
        many.push_back(static_cast<uint8_t>('a' + k % 26));
        u32(many, static_cast<uint32_t>(k));
    }
    out.push_back(seed(Bytes(many.begin(), many.begin() + std::min<size_t>(many.size(), 255)), script));
    return out;
}

} // namespace OV::FUZZ::PopupMenuFuzz
