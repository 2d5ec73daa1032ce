// Number texts shared by the sound information records and the importer's value texts. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace OV::SND {

// The decimal text of *value as a default string stream writes it. The text is emptied first and
// receives the number only when the stream stayed good; ok (when given) tells whether it did.
void uintToText(const std::uint32_t* value, std::string& text, bool* ok = nullptr);

// value = the unsigned number a stream extractor reads from the text (leading white space skipped),
// 0 for an empty text or one with a byte outside 1..127. wholeText (when given) tells whether a
// number was read and only white space follows it.
void textToUint(const std::string& text, std::uint32_t& value, bool* wholeText = nullptr);

} // namespace OV::SND
