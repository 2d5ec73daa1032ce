// Shortening one line of text to a width with an ellipsis: cut at the end, at the start, in the middle,
// or as a path (folders left out from the middle, the user's known folders written as their bracketed
// names). Main thread.
#pragma once

#include "zgl/Resource/src/Fonts/BasicFont_ZGL.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace OV::ZGL::DETAIL {

enum ElideMode : uint32_t {
    ElideEnd = 0,
    ElideStart = 1,
    ElidePath = 2,
    ElidePathKnownFolders = 3,
    ElidePathNoTrailingSeparator = 4,
    ElidePathKnownFoldersNoTrailingSeparator = 5,
    ElideMiddle = 6,
};

// The line (up to its first newline) shortened with `ellipsis` to at most `width` pixels of `font`; a line
// that fits comes back unchanged. The result is `line` itself or lives in `storage`.
std::string_view shortenText(BasicFont& font, std::string_view line, int32_t width, std::string_view ellipsis,
                             uint32_t mode, std::string& storage);

// The known folders (common program files, Profile, Documents, Music, Pictures) without a trailing
// separator, each mapped to its last path component in square brackets; built on first use.
const std::map<std::string, std::string>& knownFolderNames();

// The text with a known folder at its start written as its bracketed name (the longest match wins; a
// folder matches only whole path components).
std::string replaceKnownFolder(std::string_view text);

} // namespace OV::ZGL::DETAIL
