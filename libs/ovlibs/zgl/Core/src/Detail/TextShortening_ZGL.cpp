// The shortening modes of text items.
#include "zgl/Core/src/Detail/TextShortening_ZGL.h"

#include "gp/FilePath_GP.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace OV::ZGL::DETAIL {
namespace {

// Cuts one line of text down to a pixel width. shortenText returns a line that fits as it is, and
// otherwise lets a Shortener make the cut that the mode asks for. The end, start and middle cuts
// take a first guess from the font and then move the cut by single code points, measuring the
// joined text each time, because its width need not be the sum of its parts. The path cut leaves
// out whole folders and falls back to cutStart when that cannot work. The known folder table is
// built once and serves the path modes that write such folders as short names.
constexpr char separator = '/';

// The start of the code point before p (p > begin).
const char* previousCodePoint(const char* begin, const char* p) {
    // Steps back over UTF-8 continuation bytes, whose top bits are 10, and stops at begin even in
    // malformed text. From the end of a two-byte character it goes back two bytes.
    do {
        --p;
    } while (p > begin && (static_cast<uint8_t>(*p) & 0xC0) == 0x80);
    return p;
}

const char* nextCodePoint(const char* p, const char* end) {
    decodeUtf8(p, end);
    return p;
}

// Serves one shortening: w is the limit and e the width of the ellipsis alone. The font and the
// ellipsis characters are borrowed and must outlive the object.
class Shortener {
public:
    Shortener(BasicFont& font, int32_t width, std::string_view ellipsis)
        : font(font), w(width), ellipsis(ellipsis), e(measure(ellipsis)) {}

    int64_t measure(std::string_view s) { return font.rangeWidth(s.data(), s.data() + s.size()); }

    // The width of the parts written one after the other, as the font measures the joined text.
    template <typename... Parts> int64_t joined(Parts... parts) {
        scratch.clear();
        (scratch.append(parts), ...);
        return measure(scratch);
    }

    std::string cutEnd(std::string_view text) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        // Room for the ellipsis is set aside unless it is wider than the limit: a limit of 100 and
        // an ellipsis of 12 leave 88 for the text.
        const char* head = font.fitRange(begin, end, w < e ? w : w - e, true);
        auto headView = [&](const char* to) {
            return std::string_view(begin, static_cast<size_t>(to - begin));
        };
        // The guess can miss either way, so code points are dropped while the result is too wide,
        // or else added for as long as the next one fits.
        if (joined(headView(head), ellipsis) > w) {
            while (head > begin && joined(headView(head), ellipsis) > w)
                head = previousCodePoint(begin, head);
        } else {
            while (head < end) {
                const char* next = nextCodePoint(head, end);
                if (joined(headView(next), ellipsis) > w) break;
                head = next;
            }
        }
        return std::string(headView(head)).append(ellipsis);
    }

    std::string cutStart(std::string_view text) {
        const char* begin = text.data();
        const char* end = begin + text.size();
        // An ellipsis wider than the whole limit is left out, and the end of the text is returned
        // without one.
        const bool withEllipsis = e <= w;
        const int64_t used = withEllipsis ? e : 0;
        const int64_t d = measure(text);
        const char* tail = font.fitRange(begin, end, std::max<int64_t>(0, d - w - used), true);
        auto tailView = [&](const char* from) {
            return std::string_view(from, static_cast<size_t>(end - from));
        };
        if (!withEllipsis) return std::string(tailView(tail));
        if (joined(ellipsis, tailView(tail)) > w) {
            while (tail < end && joined(ellipsis, tailView(tail)) > w)
                tail = nextCodePoint(tail, end);
        } else {
            while (tail > begin) {
                const char* before = previousCodePoint(begin, tail);
                if (joined(ellipsis, tailView(before)) > w) break;
                tail = before;
            }
        }
        return std::string(ellipsis).append(tailView(tail));
    }

    std::string cutMiddle(std::string_view text) {
        // With no room for the ellipsis there are no two halves to keep.
        if (w < e) return cutEnd(text);
        const char* begin = text.data();
        const char* end = begin + text.size();
        const int64_t d = measure(text);
        // A head width of 0 would fit the whole text; it fits nothing.
        const int64_t headWidth = (w - e) / 2;
        const char* head = headWidth > 0 ? font.fitRange(begin, end, headWidth, true) : begin;
        // The tail may not begin before the head ends, or characters between them would appear
        // twice.
        const char* tail = std::max(head, font.fitRange(begin, end, d - (w + e) / 2, true));
        const std::string_view headPart(begin, static_cast<size_t>(head - begin));
        auto tailView = [&](const char* from) {
            return std::string_view(from, static_cast<size_t>(end - from));
        };
        // Only the tail is adjusted; the head stays as first measured, so spare pixels go to the
        // tail.
        if (joined(headPart, ellipsis, tailView(tail)) > w) {
            while (tail < end && joined(headPart, ellipsis, tailView(tail)) > w)
                tail = nextCodePoint(tail, end);
        } else {
            while (tail > head) {
                const char* before = previousCodePoint(head, tail);
                if (joined(headPart, ellipsis, tailView(before)) > w) break;
                tail = before;
            }
        }
        return std::string(headPart).append(ellipsis).append(tailView(tail));
    }

    std::string cutPath(std::string_view line, uint32_t mode) {
        std::string s = mode == ElidePathKnownFolders || mode == ElidePathKnownFoldersNoTrailingSeparator
                            ? replaceKnownFolder(line)
                            : std::string(line);
        if ((mode == ElidePathNoTrailingSeparator || mode == ElidePathKnownFoldersNoTrailingSeparator) &&
            !s.empty() && s.back() == separator)
            s.pop_back();
        // Writing the short folder name or dropping the last separator may already be enough, and
        // then no ellipsis is added.
        if (measure(s) <= w) return s;
        if (w < e) return cutStart(s);
        size_t first = s.find(separator);
        size_t last = s.rfind(separator);
        // A separator at the end of the text does not start a component: for /usr/share/ the last
        // one counted is the one before share. The test for 0 keeps last - 1 from wrapping round.
        if (last != std::string::npos && last + 1 == s.size())
            last = last == 0 ? std::string::npos : s.rfind(separator, last - 1);
        if (first == std::string::npos || last == std::string::npos || first >= last) return cutStart(s);
        // Keeps the text up to and including separator f and from separator l on. With "..." as
        // ellipsis, /usr/share/docs/a.txt starts as /.../a.txt and can grow to /.../docs/a.txt and
        // then /usr/.../docs/a.txt.
        auto candidate = [&](size_t f, size_t l) {
            return std::string(s, 0, f + 1).append(ellipsis).append(s, l, std::string::npos);
        };
        std::string best = candidate(first, last);
        int64_t bestWidth = measure(best);
        if (bestWidth > w) return cutStart(s);
        bool atEnd = true;
        // Takes back one folder at a time, at the end and the front in turn. It stops within 10
        // pixels of the limit, when no separators are left between, or at the first candidate that
        // is too wide, without trying the other side.
        while (bestWidth < w - 10) {
            size_t f = first, l = last;
            if (atEnd)
                l = s.rfind(separator, last - 1);
            else
                f = s.find(separator, first + 1);
            if (l == std::string::npos || f == std::string::npos || f >= l) break;
            std::string grown = candidate(f, l);
            const int64_t grownWidth = measure(grown);
            if (grownWidth > w) break;
            first = f;
            last = l;
            best = std::move(grown);
            bestWidth = grownWidth;
            atEnd = !atEnd;
        }
        return best;
    }

private:
    BasicFont& font;
    int64_t w;
    std::string_view ellipsis;
    // Has to be declared after font: members are initialised in this order, and measure() already
    // uses the font.
    int64_t e;
    std::string scratch;
};

} // namespace

const std::map<std::string, std::string>& knownFolderNames() {
    static const std::map<std::string, std::string> table = [] {
        std::map<std::string, std::string> names;
        const std::function<std::filesystem::path()> folders[] = {GP::getProgramFilesCommonFolder,
                                                                  GP::getHomeFolder, GP::getDocumentsFolder,
                                                                  GP::getMusicFolder, GP::getPicturesFolder};
        for (const auto& folder : folders) {
            std::string path;
            // A folder whose lookup throws is left out, and the others still get their entries.
            try {
                path = GP::fromPathString(folder().lexically_normal());
            } catch (const std::exception&) {
                continue;
            }
            // The size test keeps a root path from becoming empty; it is skipped below because
            // nothing follows its separator.
            while (path.size() > 1 && path.back() == separator)
                path.pop_back();
            const size_t cut = path.rfind(separator);
            const std::string last = cut == std::string::npos ? path : path.substr(cut + 1);
            if (last.empty()) continue;
            names.emplace(path, "[" + last + "]");
        }
        return names;
    }();
    return table;
}

std::string replaceKnownFolder(std::string_view text) {
    std::string result(text);
    for (const auto& [key, name] : knownFolderNames()) {
        // The keys are in ascending order and a prefix never sorts after the text, so the first
        // greater key ends the search. Of two matching keys the longer comes later and overwrites
        // the result.
        if (std::string_view(key) > text) break;
        if (!text.starts_with(key)) continue;
        // /data/Music matches /data/Music/a but not /data/Musical.
        if (text.size() > key.size() && text[key.size()] != separator) continue;
        result = name;
        result.append(text.substr(key.size()));
    }
    return result;
}

std::string_view shortenText(BasicFont& font, std::string_view line, int32_t width, std::string_view ellipsis,
                             uint32_t mode, std::string& storage) {
    const char* begin = line.data();
    const char* end = begin + line.size();
    if (font.rangeWidth(begin, end) <= width) return line;
    // Only the first line is drawn; the rest never takes part in the shortening.
    const std::string_view first = line.substr(0, std::min(line.find('\n'), line.size()));
    Shortener shortener(font, width, ellipsis);
    switch (mode) {
    case ElideStart:
        storage = shortener.cutStart(first);
        break;
    case ElidePath:
    case ElidePathKnownFolders:
    case ElidePathNoTrailingSeparator:
    case ElidePathKnownFoldersNoTrailingSeparator:
        storage = shortener.cutPath(first, mode);
        break;
    case ElideMiddle:
        storage = shortener.cutMiddle(first);
        break;
    // ElideEnd and values outside the enum end up here.
    default:
        storage = shortener.cutEnd(first);
        break;
    }
    return storage;
}

} // namespace OV::ZGL::DETAIL
