// End to end through the WinMidi driver: a note played into a scripted MIDI input port arrives on the
// provider's thread, is stamped with its arrival time and reaches the instrument at that time's offset.
#include "HostTestSupport.h"

#include "abFramework/TimeMicroseconds_AB.h"
#include "drivers/WinMidiDriver_ZSA.h"
#include "platform/midi/ScriptedMidiPorts.h"

namespace OV::AB::TEST {
namespace {

using AudioHostWinMidi = HostFixture;

TEST_F(AudioHostWinMidi, AScriptedInputsNoteReachesTheInstrumentAtItsOffset) {
    auto ports = std::make_shared<PLATFORM::ScriptedMidiPorts>();
    ports->addPort(PLATFORM::MidiDirection::input, "Keyboard");
    auto owned = std::make_unique<ZSA::WinMidiDriver>(&host, ports);
    ZSA::WinMidiDriver* driver = owned.get();
    host.midiDrivers.push_back(std::move(owned));
    ASSERT_TRUE(driver->initialize());
    ASSERT_EQ(driver->inputDevices.size(), 1u);
    ZSA::WinMidiInputDevice* keyboard = driver->inputDevices[0];
    EXPECT_EQ(keyboard->getDisplayName(), "WinMidi Input Keyboard");
    ASSERT_TRUE(keyboard->open());
    ASSERT_TRUE(keyboard->start());

    const int64_t before = int64_t(ZSA::getTimeMicroseconds());
    ports->sendShort(0, 0x643C90);
    ports->flush();
    const int64_t after = int64_t(ZSA::getTimeMicroseconds());
    // Blocks of 256 frames at 48 kHz, the first starting 2500 µs before the note was sent, one after the
    // other until the note has come. How long the provider's thread takes to deliver it depends on the
    // machine; wherever its stamp falls, it plays in that block at the stamp's offset.
    const int64_t first = before - 2500;
    auto blockAt = [first](int n) { return first + int64_t(n) * 256 * 1000000 / 48000; };
    ASSERT_TRUE(device->playBlock(blockAt(-1), blockAt(0)));
    for (int n = 0; n < 200 && recorder->events().empty(); ++n)
        ASSERT_TRUE(device->playBlock(blockAt(n), blockAt(n + 1)));
    const auto seen = recorder->events();
    ASSERT_EQ(seen.size(), 1u);
    // Not in the block before it was sent.
    ASSERT_GE(seen[0].block, 1u);
    EXPECT_EQ(seen[0].status, 0x90);
    EXPECT_EQ(seen[0].data1, 0x3C);
    // The offset gives the stamp back to within a frame (about 21 µs).
    const int64_t stamp = blockAt(int(seen[0].block) - 1) + int64_t(seen[0].time) * 1000000 / 48000;
    EXPECT_GE(stamp, before - 21);
    EXPECT_LE(stamp, after + 21);
    keyboard->stop();
    keyboard->close();
}

} // namespace
} // namespace OV::AB::TEST
