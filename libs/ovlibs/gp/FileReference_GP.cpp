// Reading serialised file references and making their paths local.
#include "gp/FileReference_GP.h"

#include "gp/FilePath_GP.h"
#include "gp/TextConversion_GP.h"

#include <algorithm>

namespace OV::GP {

namespace {

// Legacy path notations (the style byte).
constexpr uint8_t kStyleWindows = 1;
constexpr uint8_t kStyleColons = 2;
constexpr uint8_t kStyleSlashes = 3;

// The URL text ends at a zero byte or after this many bytes.
constexpr size_t kMaxUrlBytes = 4095;

// The drive that references from other systems are placed on. Windows puts them on the drive of its own
// folder; this system has no such folder, and C: is what Windows falls back to. It stands for the root.
constexpr char kSystemDriveLetter = 'C';

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool equalsAsciiNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// Joins with a backslash unless the part brings its own separator or the path ends at a separator or at a
// drive's colon (so E: and Audio give E:Audio, as Windows joins them).
void joinWindowsPath(std::string& path, const std::string& part) {
    const bool needsSeparator = !path.empty() && !isSeparator(path.back()) && path.back() != ':' &&
                                (part.empty() || !isSeparator(part.front()));
    if (needsSeparator) path.push_back('\\');
    path += part;
}

// Replaces the extension of the last element the way the path library does on Windows: an element that
// is "." or "..", or whose only dot is its first character, has none; the new one gets a dot in front
// unless it brings one.
void replaceWindowsExtension(std::string& path, const std::string& extension) {
    size_t start = 0;
    for (size_t i = 0; i < path.size(); ++i)
        if (isSeparator(path[i]) || (i == 1 && path[i] == ':')) start = i + 1;
    const std::string_view element = std::string_view(path).substr(start);
    if (element != "." && element != "..") {
        const size_t dot = element.rfind('.');
        if (dot != std::string_view::npos && dot != 0) path.resize(start + dot);
    }
    if (extension.front() != '.') path.push_back('.');
    path += extension;
}

// %XX escapes to bytes; a malformed escape stays as written. False for an escaped zero byte, which no
// path may hold.
bool percentDecode(std::string_view text, std::string& out) {
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            const char byte = static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            if (byte == '\0') return false;
            out.push_back(byte);
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return true;
}

std::string readUrlText(Stream& stream) {
    std::string text;
    while (text.size() < kMaxUrlBytes) {
        const int32_t state = stream.getState();
        if (state != IStorage::StateGood && state != IStorage::StateEnd) break;
        char byte = 0;
        if (stream.read(&byte, 1) != 1 || byte == '\0') break;
        text.push_back(byte);
    }
    return text;
}

FileReference readUrlReference(Stream& stream, int8_t kind) {
    FileReference reference;
    std::string text = readUrlText(stream);
    if (kind == 0) return reference;
    // The item address starts at the first "<" of the last path element; file names cannot hold one.
    const size_t lastSlash = text.rfind('/');
    const size_t subpathStart = text.find('<', lastSlash == std::string::npos ? 0 : lastSlash + 1);
    if (subpathStart != std::string::npos) {
        reference.subpath = text.substr(subpathStart);
        text.resize(subpathStart);
    }
    DETAIL::pathFromFileUrl(sanitizeUtf8(text), reference.path);
    return reference;
}

} // namespace

std::u16string toWideString(const std::string& text) {
    return toWide(text);
}

namespace DETAIL {

std::filesystem::path localPathFromWindowsPath(const std::string& windowsPath) {
    size_t rest = 0;
    if (windowsPath.size() >= 2 && windowsPath[1] == ':' &&
        (windowsPath[0] == kSystemDriveLetter || windowsPath[0] == kSystemDriveLetter + ('a' - 'A'))) {
        rest = 2;
    } else if (windowsPath.empty() || !isSeparator(windowsPath[0]) ||
               (windowsPath.size() >= 2 && isSeparator(windowsPath[1]))) {
        // Another drive, a network share or a relative name: nothing here to resolve it to.
        return toPathString(windowsPath);
    }
    // A rooted path without a drive is on the current drive, which is the system drive.
    std::string local = "/";
    while (rest < windowsPath.size() && isSeparator(windowsPath[rest]))
        ++rest;
    for (; rest < windowsPath.size(); ++rest)
        local.push_back(windowsPath[rest] == '\\' ? '/' : windowsPath[rest]);
    return toPathString(local);
}

bool pathFromFileUrl(const std::string& url, std::filesystem::path& path) {
    path.clear();
    if (url.size() < 5 || !equalsAsciiNoCase(std::string_view(url).substr(0, 5), "file:")) return false;
    std::string_view rest = std::string_view(url).substr(5);
    std::string_view host;
    if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
        const size_t slash = rest.find('/', 2);
        host = rest.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    std::string decoded;
    if (!percentDecode(rest, decoded)) return false;
    decoded = sanitizeUtf8(decoded);

    if (!host.empty() && !equalsAsciiNoCase(host, "localhost")) {
        // A share on another machine, kept in Windows notation.
        std::string share = "\\\\" + std::string(host);
        for (char c : decoded)
            share.push_back(c == '/' ? '\\' : c);
        path = toPathString(share);
        return true;
    }
    // A drive letter, as in file:///C:/Sounds (or the older C| form).
    const std::string_view view = decoded;
    size_t drive = std::string_view::npos;
    if (view.size() >= 3 && view[0] == '/' && isAsciiLetter(view[1]) && (view[2] == ':' || view[2] == '|'))
        drive = 1;
    else if (view.size() >= 2 && isAsciiLetter(view[0]) && (view[1] == ':' || view[1] == '|'))
        drive = 0;
    if (drive != std::string_view::npos) {
        std::string windowsPath{view[drive], ':'};
        for (char c : view.substr(drive + 2))
            windowsPath.push_back(c == '/' ? '\\' : c);
        path = localPathFromWindowsPath(windowsPath);
        return true;
    }
    if (decoded.empty() || decoded[0] != '/') return false;
    path = toPathString(decoded);
    return true;
}

} // namespace DETAIL

FileReference readFileReference(Stream& stream) {
    const uint32_t version = stream.readUInt32();
    uint8_t style = stream.readUInt8();
    const auto kind = static_cast<int8_t>(stream.readUInt8());
    if (version >= 3) return readUrlReference(stream, kind);

    FileReference reference;
    if (kind == 0) return reference;
    std::string volume, folder, name, extension;
    switch (kind) {
    case 1:
        volume = stream.readString();
        folder = stream.readString();
        name = stream.readString();
        extension = stream.readString();
        break;
    case 2:
        volume = stream.readString();
        folder = stream.readString();
        break;
    case 3:
        volume = stream.readString();
        break;
    default:
        break;
    }
    // The first two versions wrote slash-separated references with colons.
    if (version <= 1 && style == kStyleSlashes) style = kStyleColons;

    int encoding = kEncodingAnsi;
    if (style != kStyleWindows) {
        volume = std::string{kSystemDriveLetter, ':'};
        if (style == kStyleColons) {
            std::replace(folder.begin(), folder.end(), ':', '\\');
            encoding = kEncodingMacRoman;
        } else if (style == kStyleSlashes) {
            std::replace(folder.begin(), folder.end(), '/', '\\');
        }
    }
    std::string windowsPath = multiByteToWide(volume, encoding);
    if (!folder.empty()) {
        joinWindowsPath(windowsPath, multiByteToWide(folder, encoding));
        if (!name.empty()) {
            joinWindowsPath(windowsPath, multiByteToWide(name, encoding));
            if (!extension.empty()) replaceWindowsExtension(windowsPath, toUtf8(toWideString(extension)));
        }
    }
    reference.path = DETAIL::localPathFromWindowsPath(windowsPath);
    reference.encoding = encoding;
    return reference;
}

} // namespace OV::GP
