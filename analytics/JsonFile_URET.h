// Reading and writing one JSON document as a file: the analytics' data file of unsent events. Called on
// the main thread at the start and the end of a session.
#pragma once

#include <cpprest/json.h>

#include <filesystem>

namespace ov::uret {

// Throws std::invalid_argument "file: <path> does not exist." for a missing file and std::runtime_error
// "stream: contains invalid data." for text that is no JSON document (numbers are read in the C locale
// whatever the process locale is) or a file larger than the cap.
web::json::value readJsonFile(const std::filesystem::path& path);

// Throws std::invalid_argument "<path> is not a valid filename." for a relative path. The text goes to a
// temporary file beside the target, which then replaces it; when that fails the old file stays and nothing
// is reported. The file is the user's alone (0600), whatever the umask and whatever it was before.
void writeJsonFile(const std::filesystem::path& path, const web::json::value& value);

// Makes the file when it is missing, and leaves it readable and writable by the user alone (0600). False
// when it can be neither made nor opened.
bool makePrivateFile(const std::filesystem::path& path);

// The largest data file read.
inline constexpr std::uintmax_t kJsonFileLimit = 64ull * 1024 * 1024;

} // namespace ov::uret
