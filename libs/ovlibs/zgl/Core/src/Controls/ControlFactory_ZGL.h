// The control factory: the process-wide table of type and class names with the functions that create
// their controls. Filled on the main thread at start-up, read while forms load.
#pragma once

#include <string>

namespace OV::ZGL {

class Control;

using ControlCreateFunction = Control* (*)();
using ControlTypeNameFunction = const char* (*)();

// Appends an entry; names may repeat (the first one wins).
void registerControlType(const std::string& name, ControlCreateFunction create);
// Registers the name the type-name function gives.
void registerControlClass(ControlTypeNameFunction typeName, ControlCreateFunction create);
// A new control of the first entry with exactly that name, its type name set to it; null when none has it.
Control* createControl(const std::string& name);
// Destroys every entry and gives the table's storage back (the library's shutdown).
void clearControlTypes();

} // namespace OV::ZGL
