// Short names: split into at most 32 words, then removal passes column by column from the right.
#include "importer/model/ShortName_V2IMPORT.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace OV::V2IMPORT::DESC {
namespace {

constexpr std::size_t maxWords = 32;

struct CharacterSets {
    std::string separators = " :,.;(){}[]";
    std::string lowerVowels = "aeiou";
    std::string upperVowels = "AEIOU";
    std::string lowerLetters = "abcdefghijklmnopqrstuvwxyz";
    std::string upperLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Kept with the others although no pass consults it.
    std::string digits = "0123456789";
};

const CharacterSets& sets() {
    static const CharacterSets instance;
    return instance;
}

bool inSet(const std::string& set, char c) {
    return set.find(c) != std::string::npos;
}

// One removal pass over the words: set null removes any character. Answers the kept count.
std::size_t removalPass(std::array<std::string, maxWords>& words, std::size_t lastWord,
                        const std::string* set, std::size_t count, std::size_t maxLength) {
    // Callers must pass a count above maxLength; otherwise this unsigned subtraction wraps and the
    // pass would strip far too much.
    std::size_t excess = count - maxLength;
    std::size_t longest = 0;
    for (std::size_t w = 0; w <= lastWord; ++w)
        longest = std::max(longest, words[w].size());
    // For "Filter Cutoff" with maxLength 8, 12 letters give an excess of 4. Taking lower vowels,
    // column 4 makes "Filtr", column 3 "Cutff", and column 1 "Ctff" and then "Fltr", which leaves
    // 8 letters: "FltrCtff".
    for (std::size_t column = longest; column-- > 0;) {
        // Within a column the last word gives up a letter first, so earlier words stay whole
        // longer.
        for (std::size_t w = lastWord + 1; w-- > 0;) {
            std::string& word = words[w];
            if (column >= word.size()) continue;
            // Column 0 is exempt, so every non-empty word keeps its first character even in the
            // pass that removes anything.
            if (column == 0 || excess == 0) continue;
            if (set) {
                std::size_t at = column;
                while (at < word.size() && !inSet(*set, word[at]))
                    ++at;
                if (at < word.size()) {
                    word.erase(at, 1);
                    --excess;
                }
            } else {
                word.erase(column, 1);
                --excess;
            }
        }
    }
    std::size_t kept = 0;
    for (std::size_t w = 0; w <= lastWord; ++w)
        kept += words[w].size();
    return kept;
}

} // namespace

void makeUniqueShortName(std::string& text, std::size_t maxLength, bool hardCuts) {
    const CharacterSets& s = sets();
    std::array<std::string, maxWords> words;
    std::size_t current = 0;
    std::size_t count = 0;
    enum { other, lower, upper } previous = other;
    for (char c : text) {
        if (inSet(s.separators, c)) {
            // Once the last word slot is in use, the next word boundary drops the rest of the
            // text.
            if (current >= maxWords - 1) break;
            // Runs of separators and leading ones create no empty words.
            if (!words[current].empty()) ++current;
            previous = other;
        } else if (inSet(s.lowerLetters, c)) {
            words[current] += c;
            ++count;
            previous = lower;
        } else if (inSet(s.upperLetters, c)) {
            // "MidiCC" splits into "Midi" and "CC", while "FMOsc" stays one word. A digit resets
            // the state, so "Osc2Pitch" stays whole too.
            if (previous == lower) {
                if (current >= maxWords - 1) break;
                if (!words[current].empty()) ++current;
            }
            words[current] += c;
            ++count;
            previous = upper;
        } else {
            words[current] += c;
            ++count;
            previous = other;
        }
    }
    // Each pass runs only if the one before left too much. count excludes separators, so it equals
    // the length of the joined result.
    if (count > maxLength) count = removalPass(words, current, &s.lowerVowels, count, maxLength);
    if (count > maxLength) count = removalPass(words, current, &s.upperVowels, count, maxLength);
    if (hardCuts && count > maxLength) count = removalPass(words, current, nullptr, count, maxLength);
    std::string joined;
    // Words are joined without separators even when nothing had to be shortened: "Cut Off" becomes
    // "CutOff".
    for (std::size_t w = 0; w <= current; ++w)
        joined += words[w];
    // Still needed after the hard pass, which cannot go below one letter per word: five words with
    // maxLength 3 leave five initials, cut here to three.
    if (hardCuts && joined.size() > maxLength) joined.resize(maxLength);
    text = std::move(joined);
}

} // namespace OV::V2IMPORT::DESC
