// The application's settings store: typed values under the product's key for the current user
// ("Software\Orvalis\<product>") and the machine ("SOFTWARE\Orvalis\<product>", 64-bit view, the 32-bit view
// read as fallback). Every value has a name and a scope:
//   0 the user key; 1 the machine key (writes refused while machine writes are disabled);
//   2 reads the user key, then the machine key; writes the machine key, elevated when needed, and skips a
//     write that would change nothing.
// Any other scope reads nothing (the default is returned) and writes nothing. Every function takes the
// registry lock for its whole run; safe on any thread but the audio thread.
#pragma once

#include <cstdint>
#include <string>

namespace OV::GP::Registry {

// Creates the back end and opens the product's keys, creating the user key on first start. Call once.
bool init(const std::string& productName);
// Flushes and deletes the back end; true also when there is none.
bool terminate();
void flush();

// Each read assigns the stored value to `out` and returns true, or assigns the default and returns false.
bool readString(const char* name, const char* defaultValue, std::string& out, int32_t scope);
bool readString(const char* name, const std::string& defaultValue, std::string& out, int32_t scope);
bool readInt(const char* name, int32_t defaultValue, int32_t& out, int32_t scope);
bool readUInt(const char* name, uint32_t defaultValue, uint32_t& out, int32_t scope);
bool readFloat(const char* name, float defaultValue, float& out, int32_t scope);
bool readBool(const char* name, bool defaultValue, bool& out, int32_t scope);

// True when written, or skipped because the machine already holds the value (scope 2).
bool writeCString(const char* name, const char* value, int32_t scope);
bool writeString(const char* name, const std::string& value, int32_t scope);
bool writeInt(const char* name, int32_t value, int32_t scope);
bool writeUInt(const char* name, uint32_t value, int32_t scope);
bool writeFloat(const char* name, float value, int32_t scope);
bool writeBool(const char* name, bool value, int32_t scope);

// Deletes from the user key (scope 0) or the 64-bit machine key (scopes 1 and 2).
bool deleteValue(const char* name, int32_t scope);

} // namespace OV::GP::Registry
