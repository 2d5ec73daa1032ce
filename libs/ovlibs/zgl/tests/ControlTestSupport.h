// Fixtures of the control tests: picture strips of one solid colour per frame, put into a picture manager
// as if loaded so that controls acquire them through their owner form, the frame a pixel's colour names,
// and a listener that records what a control tells it.
#pragma once

#include "FormTestSupport.h"
#include "testing/GuiFormWindow.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace OV::ZGL::TESTS {

// Frame i's colour: red holds i, green and blue mark the strip, so no frame shares a colour with the
// backgrounds the tests use.
inline uint32_t frameColour(uint32_t i) {
    return 0xFF00A050u | (i << 16);
}

// The frame a colour names, -1 for any other colour.
inline int32_t frameOf(uint32_t rgb) {
    return (rgb & 0xFFFFu) == 0xA050u ? static_cast<int32_t>((rgb >> 16) & 0xFF) : -1;
}

// Lists the picture under a fresh id with its frame count and alpha flag, held as if loaded; the id.
inline uint32_t addPicture(PictureManager& pictures, std::unique_ptr<UIA::Picture> picture, bool alpha) {
    static uint32_t nextId = 61000;
    const uint32_t id = nextId++;
    auto entry = pictures.createEntry();
    entry->alphaFromImage = false;
    entry->setFrameCount(picture->frameCount);
    entry->setHasAlpha(alpha);
    entry->setResource(std::move(picture));
    pictures.entries.emplace(id, std::move(entry));
    return id;
}

// `frames` frames, frame i filled with frameColour(i).
inline std::unique_ptr<UIA::Picture> colourStrip(int32_t frameWidth, int32_t frameHeight, uint32_t frames) {
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < frames; ++i)
        colours.push_back(frameColour(i));
    auto strip = std::make_unique<UIA::Picture>();
    TESTING::makeColourStrip(*strip, frameWidth, frameHeight, colours);
    return strip;
}

// A colour strip listed in the manager; with alpha its picture has the alpha flag (its pixels stay
// opaque). The id.
inline uint32_t addStrip(PictureManager& pictures, int32_t frameWidth, int32_t frameHeight, uint32_t frames,
                         bool alpha = false) {
    return addPicture(pictures, colourStrip(frameWidth, frameHeight, frames), alpha);
}

// What a listener heard: the event, the record's code and, for 100001, the value in its row field.
struct Note {
    uint32_t event;
    int32_t code;
    int32_t value;
    friend bool operator==(const Note&, const Note&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Note& n) {
    return out << "{" << n.event << ", " << n.code << ", " << n.value << "}";
}

struct RecordingListener : ControlListener {
    bool onControlEvent(uint32_t, uint32_t eventId, ControlEventData* data) override {
        notes.push_back({eventId, data != nullptr ? data->code : 0,
                         eventId == ControlEvent::changed && data != nullptr ? data->row : -1});
        return answer;
    }
    std::vector<Note> notes;
    bool answer = false;
};

// An open form with a resource manager in a host without window.
struct OwnerForm {
    explicit OwnerForm(int32_t w = 200, int32_t h = 150) {
        EXPECT_TRUE(resources.open(0, 0));
        form.setResourceManager(&resources);
        form.setSize(w, h);
        host.addForm(&form, {0, 0, w, h}, true);
        form.open();
    }
    ~OwnerForm() {
        form.deleteAllControls();
        host.removeForm(&form);
    }
    PictureManager& pictures() { return *resources.pictureManager(); }
    ResourceManager resources;
    TestHost host;
    Form form;
};

} // namespace OV::ZGL::TESTS
