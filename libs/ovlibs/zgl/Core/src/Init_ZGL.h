// The control library's start and end: its own control types in the factory, and the region node pool
// that controls and forms draw with. Main thread, at start-up (after the application framework, before
// forms load) and at shutdown (after the windows are gone).
#pragma once

namespace OV::ZGL {

// Registers the library's control types; a second call without `unregisterControlTypes` ends the
// process. False when the region node pool could not be had (the library is shut down again).
bool registerControlTypes();
// Empties the form-class and control-type tables and gives the region node pool back.
void unregisterControlTypes();
// Whether the library's types are registered.
bool controlTypesRegistered();

} // namespace OV::ZGL
