// The panels reach the text-entry dialog only through the function the application installs: without
// one a question is never confirmed and leaves the proposal alone; with one the request reaches it whole
// and its answer comes back.
#include "synth/panels/EnterString_HALVION.h"

#include <gtest/gtest.h>

namespace OV::HALVION {
namespace {

struct Seen {
    int calls = 0;
    std::string prompt;
    std::string title;
};
Seen seen;

void see(const EnterStringRequest& request) {
    ++seen.calls;
    seen.prompt = request.prompt;
    seen.title = request.record.titleText();
}

bool confirmWithName(EnterStringRequest& request) {
    see(request);
    request.text = "Bright Pad";
    return true;
}

bool cancel(EnterStringRequest& request) {
    see(request);
    request.text.clear();
    return false;
}

TEST(EnterString, AsksOnlyThroughTheInstalledFunction) {
    struct Case {
        const char* what;
        EnterStringFunction function;
        bool confirmed;
        const char* text;
        int calls;
    } cases[] = {
        {"none installed", nullptr, false, "Preset 1", 0},
        {"the user confirms", &confirmWithName, true, "Bright Pad", 1},
        {"the user cancels", &cancel, false, "", 1},
    };
    for (const auto& c : cases) {
        seen = {};
        EXPECT_EQ(setEnterStringFunction(c.function), nullptr) << c.what;
        EnterStringRequest request;
        request.prompt = "Enter a name for this preset.";
        request.text = "Preset 1";
        request.record.setTitle("Save Preset");
        EXPECT_EQ(enterString(request), c.confirmed) << c.what;
        EXPECT_EQ(request.text, c.text) << c.what;
        EXPECT_EQ(seen.calls, c.calls) << c.what;
        if (c.calls != 0) {
            EXPECT_EQ(seen.prompt, "Enter a name for this preset.") << c.what;
            EXPECT_EQ(seen.title, "Save Preset") << c.what;
        }
        EXPECT_EQ(setEnterStringFunction(nullptr), c.function) << c.what << ": the one it replaces";
        EXPECT_EQ(enterStringFunction(), nullptr) << c.what;
    }
}

} // namespace
} // namespace OV::HALVION
