// The sound database's connection: its settings and the searches' functions, which ignore the case of
// every letter the foundation's case mapping knows.
#include "soundlib/VeskSQLite_SND.h"

#include "gp/TextConversion_GP.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace OV::SND {

namespace {

// The searches' folding: an ASCII text by its capitals alone, any other by the foundation's case mapping.
bool isAscii(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}
char asciiLower(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
}

// Whether the text, folded, contains the pattern (folded already by the caller). ASCII texts are
// compared byte by byte with their capitals folded on the way; others are folded into a buffer first.
bool foldedContains(const char* text, size_t length, std::string_view pattern, std::string& buffer) {
    if (pattern.empty()) return true;
    if (!isAscii(text, length)) {
        buffer.assign(text, length);
        OV::GP::toLowerRepairedUtf8(buffer);
        return buffer.find(pattern) != std::string::npos;
    }
    if (pattern.size() > length) return false;
    const char first = pattern[0];
    for (size_t at = 0; at + pattern.size() <= length; ++at) {
        if (asciiLower(text[at]) != first) continue;
        size_t k = 1;
        while (k < pattern.size() && asciiLower(text[at + k]) == pattern[k])
            ++k;
        if (k == pattern.size()) return true;
    }
    return false;
}

// The first argument's text of a function that takes at least `least` arguments; false, with the
// function's answer set (0, or out of memory), when it has none.
bool firstArgument(sqlite3_context* context, int count, sqlite3_value** values, int least,
                   std::string_view& out) {
    if (count < least || sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return false;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    if (text == nullptr) {
        sqlite3_result_error_nomem(context);
        return false;
    }
    out = std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(values[0])));
    return true;
}

// Runs a function's body inside SQLite's step: no exception may unwind through the library's C frames.
// Text that is not UTF-8 is folded, never thrown at; what is left is memory running out.
template <typename Body> void guarded(sqlite3_context* context, Body&& body) {
    try {
        body();
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& error) {
        sqlite3_result_error(context, error.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "The search function failed.", -1);
    }
}

// ov_contains(pattern, value, ...): 1 when one of the values (as text; NULL is no text) contains the
// pattern, both folded by the foundation's simple case mapping; the pattern comes folded.
void containsFoldedBody(sqlite3_context* context, int count, sqlite3_value** values) {
    std::string_view pattern;
    if (!firstArgument(context, count, values, 2, pattern)) return;
    thread_local std::string buffer;
    for (int i = 1; i < count; ++i) {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        if (text == nullptr) continue;
        if (foldedContains(text, static_cast<size_t>(sqlite3_value_bytes(values[i])), pattern, buffer)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

// Appends the value folded as ov_contains folds it: ASCII texts by their capitals, others by the case
// mapping. A NUL becomes the separator: no pattern holds a NUL, so none matches across one either way.
void appendFolded(const char* text, size_t length, std::string& out) {
    const size_t start = out.size();
    out.append(text, length);
    if (isAscii(text, length)) {
        for (size_t i = start; i < out.size(); ++i)
            out[i] = asciiLower(out[i]);
    } else {
        std::string folded(text, length);
        OV::GP::toLowerRepairedUtf8(folded);
        out.replace(start, length, folded);
    }
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] == '\0') out[i] = kSearchTextSeparator;
}

// ov_search_text(value, ...): the values folded and joined by the separator (NULL adds nothing).
void searchTextBody(sqlite3_context* context, int count, sqlite3_value** values) {
    thread_local std::string text;
    text.clear();
    for (int i = 0; i < count; ++i) {
        if (i > 0) text.push_back(kSearchTextSeparator);
        if (sqlite3_value_type(values[i]) == SQLITE_NULL) continue;
        const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        if (value == nullptr) {
            sqlite3_result_error_nomem(context);
            return;
        }
        appendFolded(value, static_cast<size_t>(sqlite3_value_bytes(values[i])), text);
    }
    sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// ov_holds(text, pattern, ...): 1 when the text holds every pattern, byte for byte.
void holdsAllBody(sqlite3_context* context, int count, sqlite3_value** values) {
    std::string_view text;
    if (!firstArgument(context, count, values, 1, text)) return;
    for (int i = 1; i < count; ++i) {
        const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        if (pattern == nullptr ||
            text.find(std::string_view(pattern, static_cast<size_t>(sqlite3_value_bytes(values[i])))) ==
                std::string_view::npos) {
            sqlite3_result_int(context, 0);
            return;
        }
    }
    sqlite3_result_int(context, 1);
}

void containsFolded(sqlite3_context* context, int count, sqlite3_value** values) {
    guarded(context, [&] { containsFoldedBody(context, count, values); });
}
void searchText(sqlite3_context* context, int count, sqlite3_value** values) {
    guarded(context, [&] { searchTextBody(context, count, values); });
}
void holdsAll(sqlite3_context* context, int count, sqlite3_value** values) {
    guarded(context, [&] { holdsAllBody(context, count, values); });
}

} // namespace

void VeskSQLite::open(const std::string& path) {
    CppSQLite3DB::open(path);
    execDML("PRAGMA temp_store = MEMORY;");
    // Writes go to a log beside the file: a search reads on while a scan writes and commits, and a scan
    // never waits for a search to end. Every connection, in this process or another, shares the log through
    // its index file. A commit then needs no sync of its own (the log is synced when it is copied back), and
    // a killed process still loses no committed row. A file that cannot be switched (read-only, locked by
    // another connection, not a database) keeps its mode; its open answers for it on the first statement.
    // The switch needs the file to itself for a moment: it is tried once, without waiting for another
    // connection's lock, and the next open tries again.
    int wait = 0;
    try {
        wait = execScalar("PRAGMA busy_timeout;");
    } catch (const CppSQLite3Exception&) {
    }
    sqlite3_busy_timeout(handle(), 0);
    try {
        execQuery("PRAGMA journal_mode = WAL;");
    } catch (const CppSQLite3Exception&) {
    }
    sqlite3_busy_timeout(handle(), wait);
    try {
        execDML("PRAGMA synchronous = NORMAL;");
    } catch (const CppSQLite3Exception&) {
    }
    // Reads of the list's rows map the file instead of copying its pages through read calls.
    execQuery("PRAGMA mmap_size = 268435456;");
    int rc = SQLITE_OK;
    const std::pair<const char*, void (*)(sqlite3_context*, int, sqlite3_value**)> functions[] = {
        {kContainsFunction, containsFolded}, {kSearchTextFunction, searchText}, {kHoldsFunction, holdsAll}};
    for (const auto& [name, function] : functions)
        if (rc == SQLITE_OK)
            rc = sqlite3_create_function_v2(handle(), name, -1,
                                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                            function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        close();
        throw CppSQLite3Exception(rc, "Could not register the case folding of searches");
    }
}

} // namespace OV::SND
