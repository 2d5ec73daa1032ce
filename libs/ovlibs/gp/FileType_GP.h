// Process-wide table of file types (display names and extensions) and groups of them. Types and
// groups are added at library start-up inside a registration that the library rolls back when it shuts
// down; start-up and shutdown run on the main thread, look-ups may run on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace OV::GP {

struct FileTypeGroup;

struct FileType {
    std::string singularName;
    std::string pluralName;
    // The group of the same names created together with the type.
    FileTypeGroup* ownGroup = nullptr;
    // Without the dot, in the order added; "*" for the catch-all types.
    std::vector<std::string> extensions;
};

struct FileTypeGroup {
    std::string singularName;
    std::string pluralName;
    std::vector<FileType*> members;
};

// All three are -1 when the token is void.
struct FileTypeRegistration {
    std::int32_t depth = -1;
    std::int32_t typeCount = -1;
    std::int64_t groupCount = -1;
};

// Slots of the well-known types and groups that initFileTypeNames fills.
inline constexpr int wellKnownFileTypeCount = 16;
inline constexpr int wellKnownFileTypeGroupCount = 5;

FileTypeRegistration beginFileTypeRegistration();
void endFileTypeRegistration(const FileTypeRegistration& token);
// Removes exactly what the registration added, provided it is the most recent one and closed; the token
// becomes void.
void rollbackFileTypeRegistration(FileTypeRegistration& token);

// These add only while the table is initialised and a registration is open; otherwise null.
FileTypeGroup* addFileTypeGroup(const char* singular, const char* plural);
FileType* addFileType(const char* singular, const char* plural, const char* extension);
// Extensions with a byte from 0x80 up are ignored.
void addFileTypeExtension(FileType* type, const char* extension);
void addFileTypeToGroup(FileType* type, FileTypeGroup* group);

bool initFileTypeNames();
void clearFileTypes();

// Null for an index outside the well-known slots, or a slot not filled.
FileType* wellKnownFileType(int index);
FileTypeGroup* wellKnownFileTypeGroup(int index);
FileType* fileTypeOrDefault(FileType* type);
FileTypeGroup* fileTypeGroupOrDefault(FileTypeGroup* group);
const char* fileTypeName(FileType* type);

// The type whose extension the path has, ignoring ASCII case; well-known type 0 when no type has it or the
// path has no extension; null when two types have it.
FileType* findFileTypeForPath(const std::filesystem::path& path);
bool fileTypeGroupContainsPath(const std::filesystem::path& path, FileTypeGroup* group);

} // namespace OV::GP
