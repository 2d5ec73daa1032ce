// Loading shared libraries at run time and finding their functions by name, for libraries the program
// may run without (the JACK client library). Any thread; the loader serialises itself.
#pragma once

#include <string>

namespace OV::PLATFORM {

// A loaded library; null when it could not be loaded.
using LibraryHandle = void*;

// Loads the library by path or soname (a name without "/" is searched the loader's way); its symbols stay
// local to it and are bound on load. Null on failure, with the loader's reason in lastLibraryError.
LibraryHandle openLibrary(const char* path);
// Loads the library from an open descriptor (through /proc/self/fd), so the file loaded is the one the
// caller opened and checked, whatever its path names by now; as openLibrary otherwise. The descriptor stays
// the caller's to close.
LibraryHandle openLibraryDescriptor(int descriptor);
// The address of the named symbol, or null (also for a null handle or name).
void* findLibrarySymbol(LibraryHandle library, const char* name);
// Marks a loaded library to stay mapped until the program ends, whatever references are dropped later
// (for libraries that do not clean up when unloaded). False for a null handle or when the loader refused.
bool keepLibraryMapped(LibraryHandle library);
// Drops one reference taken by openLibrary; a null handle is ignored. False when the loader refused.
bool closeLibrary(LibraryHandle library);
// The loader's text for the latest failure on this thread; empty when there was none.
std::string lastLibraryError();

} // namespace OV::PLATFORM
