// Serialised file references: where a file, or an item inside a container file, lies, as sound documents
// and the sound database store it. Older references name a volume, folder, file name and extension in
// the notation of the system that wrote them (Windows, classic colon-separated or slash-separated);
// newer ones a URL. Stateless; safe on any thread.
//
// Windows notation is read as written there and then made local: the system drive (C:, which is where
// classic and slash-separated references land) is this machine's root, so C:\Samples\Kick.wav becomes
// /Samples/Kick.wav. A path on another drive letter or a network share cannot be resolved here and is kept
// in its Windows notation (E:\Audio\x), which names no file on this system but still tells the user where
// the file was.
#pragma once

#include "gp/Stream_GP.h"
#include "gp/TextConversion_GP.h"

#include <filesystem>
#include <string>

namespace OV::GP {

struct FileReference {
    std::filesystem::path path; // empty when the reference gives none
    std::string subpath;        // the item address inside a container file, empty when none
    // The code page of the reference's narrow texts (a TextEncoding): Mac Roman for the classic colon
    // notation, ANSI otherwise. Narrow texts stored beside a reference were written in the same one.
    int encoding = kEncodingAnsi;
};

// Reads one reference in the stream's byte order. Never fails: a short or bad stream leaves the fields
// read so far, anything unreadable gives empty fields.
FileReference readFileReference(Stream& stream);

// The narrow text as UTF-16 through the file-system library's default conversion, which is UTF-8 here;
// malformed bytes are dropped.
std::u16string toWideString(const std::string& text);

namespace DETAIL {

// The local form of a path in Windows notation, as described above.
std::filesystem::path localPathFromWindowsPath(const std::string& windowsPath);

// The local path of a file URL; false for other URLs and for file URLs that hold no usable path.
bool pathFromFileUrl(const std::string& url, std::filesystem::path& path);

} // namespace DETAIL

} // namespace OV::GP
