// The names the editor's form resources give their panel classes, and the one call that registers them.
// Main thread, once at start-up.
#pragma once

namespace OV::HALVION {

// Registers every panel class built so far under its resource name, in the table's order. A name a
// resource uses before its class is registered shows a plain form, which its container skips. Then the
// custom control classes, before any form resource loads.
void registerPanelClasses();

} // namespace OV::HALVION
