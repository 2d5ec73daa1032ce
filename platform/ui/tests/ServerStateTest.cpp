// What the X-server queries answer where the program has no connection to a server (no GUI application,
// or another platform): nothing, and the keymap falls back to the system's layout.
#include "platform/ui/KeyMap.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/RawMotion.h"
#include "platform/ui/WindowStack.h"

#include <gtest/gtest.h>

namespace {

using namespace OV::PLATFORM;

TEST(ServerState, WithoutAConnectionEveryQueryAnswersNothingAndTheKeymapFallsBack) {
    KeyMap live;
    EXPECT_FALSE(live.loadFromServer());
    EXPECT_FALSE(live.isLoaded());
    EXPECT_TRUE(live.loadLive());
    EXPECT_TRUE(live.isLoaded());

    EXPECT_TRUE(stackingOrder().empty());
    const WindowLayerTraits traits = layerTraits(0x200001);
    EXPECT_FALSE(traits.keptAbove || traits.utility || traits.takesNoFocus);
    EXPECT_FALSE(altHeldDown());
    EXPECT_FALSE(RawMotion::start([](double, double) {}));
    EXPECT_FALSE(RawMotion::running());
}

} // namespace
