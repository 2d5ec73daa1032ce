// Fuzz entry: arbitrary bytes as a tree view record (behind a fixed base record; the version folded into 0-4,
// the versions without nested item records, since a newer nested version ends the process by design), then
// as a script of mouse, drag, wheel and timer events sent to the tree, which holds a few folders, on an open
// form. Any crash, read past the data, leak or unbounded loop is a finding. Seeds come from the tree's own
// record fields.
#include "framework/DragDrop_UIA.h"
#include "gp/MemoryStream_GP.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace OV::FUZZ::TreeRecordFuzz {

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
void runScript(ZGL::Form& form, ZGL::TreeControl& tree, const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const uint8_t* e = data + i;
        UIA::MouseEventData mouse;
        mouse.x = e[1] - 20;
        mouse.y = e[2] - 20;
        mouse.modifiers = (e[3] & 0x80) != 0 ? 1u << 28 : 0u;
        switch (e[0] % 8) {
        case 0:
            mouse.buttonOrDelta = e[3] % 2 + 1;
            mouse.actionOrVertical = e[4] % 3 + 1;
            tree.handleEvent(UIA::EventId::mouseButton, &mouse);
            break;
        case 1:
            tree.handleEvent(UIA::EventId::mouseMove, &mouse);
            break;
        case 2:
            mouse.buttonOrDelta = static_cast<int8_t>(e[3]) * 15;
            mouse.actionOrVertical = 1;
            tree.handleEvent(UIA::EventId::mouseWheel, &mouse);
            break;
        case 3: {
            tree.acceptsDrops = (e[3] & 1) != 0;
            UIA::DragOverEventData over;
            over.x = mouse.x;
            over.y = mouse.y;
            over.allowedEffects = e[4] & 7;
            tree.handleEvent(UIA::EventId::dragOver, &over);
            break;
        }
        case 4: {
            UIA::DragEventData drop;
            drop.x = mouse.x;
            drop.y = mouse.y;
            tree.handleEvent(e[3] % 2 == 0 ? UIA::EventId::drop : UIA::EventId::dragLeave, &drop);
            break;
        }
        case 5:
            tree.handleEvent(UIA::EventId::mouseLeave, &mouse);
            break;
        case 6:
            tree.dragSource = (e[3] & 1) != 0;
            tree.allExpanded = (e[3] & 2) != 0;
            tree.showRoot = (e[3] & 4) == 0;
            tree.fullRowHit = (e[3] & 8) != 0;
            tree.collapseSubtree(tree.root()->children.empty() ? nullptr
                                                               : tree.root()->children[e[4] % 3].get());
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
        const uint32_t folded = v % 5;
        for (int i = 0; i < 4; ++i)
            record[static_cast<size_t>(i)] = static_cast<uint8_t>(folded >> (8 * i));
    }
    Bytes bytes = baseRecord();
    bytes.insert(bytes.end(), record.begin(), record.end());
    ZGL::Form form;
    form.setSize(200, 200);
    form.open();
    auto* tree = new ZGL::TreeControl;
    Stream stream(bytes);
    if (!tree->readFromResource(stream)) {
        delete tree;
        return 0;
    }
    for (int f = 0; f < 3; ++f) {
        ZGL::TreeControl::Node* folder =
            tree->addNode(tree->root(), "Folder " + std::to_string(f), nullptr, true);
        folder->expanded = f != 1;
        folder->collapsedFrame = f - 1;
        for (int e = 0; e < 4; ++e)
            tree->addNode(folder, "Entry " + std::to_string(e), e, true);
    }
    form.addControl(tree);
    runScript(form, *tree, data + 1 + recordLength, size - 1 - recordLength);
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
    // Clicks on rows and icons, a double click, a drag, drag-overs near the edges, a drop, ticks, leave.
    const Bytes script = {0, 60, 40, 0,  0, 0, 60, 40, 0,  1,  0,  34, 51, 0,  0, 0, 60, 62, 0x80,
                          0, 0,  60, 62, 0, 2, 1,  70, 70, 0,  0,  3,  60, 32, 1, 3, 3,  60, 165,
                          1, 1,  7,  0,  0, 0, 0,  4,  60, 40, 0,  0,  6,  0,  0, 7, 1,  2,  0,
                          0, 3,  0,  5,  0, 0, 0,  0,  0,  60, 40, 0,  3,  7,  0, 0, 0,  0};
    Bytes v1;
    u32(v1, 1);
    out.push_back(seed(v1, script));
    Bytes v4;
    u32(v4, 4);
    v4.push_back(1);
    for (uint32_t v : {1u, 3u, 4u, 0u, 0xFF203040u, 0xFF000000u, 0x80FFFFFFu, 0u})
        u32(v4, v);
    v4.push_back(0);
    u32(v4, 1);
    u32(v4, 0);
    out.push_back(seed(v4, script));
    return out;
}

} // namespace OV::FUZZ::TreeRecordFuzz
