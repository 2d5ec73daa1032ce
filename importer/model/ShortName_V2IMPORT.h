// Shortening of display names for the short names of controller assignments: words split at
// separators and lower-to-upper changes, vowels taken from the word ends first, word starts kept.
// Any thread (the character sets are built once, under the runtime's static initialisation).
#pragma once

#include <cstddef>
#include <string>

namespace OV::V2IMPORT::DESC {

// Rewrites text in place to at most maxLength characters where the vowel passes allow; with
// hardCuts also removes other letters from the word ends and finally cuts what is left.
void makeUniqueShortName(std::string& text, std::size_t maxLength, bool hardCuts);

} // namespace OV::V2IMPORT::DESC
