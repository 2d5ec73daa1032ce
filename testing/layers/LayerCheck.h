// The library order check: the order (rows of libraries, top to bottom), the libraries the build made
// with their link dependencies and folders, and the two checks held against the order -- every link
// dependency goes to a library above, every file includes only its own library's headers or
// those of a library it depends on (directly or through others), and every file carries its library's mark.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::LAYERS {

struct LibraryOrder {
    struct Place {
        size_t row = 0;
        size_t column = 0;
        bool ordered = false; // the row lists its libraries in order: each may use those to its left
    };
    std::map<std::string, Place> places;
    std::set<std::pair<std::string, std::string>> allowed; // (from, to) edges allowed beside the rows
    std::vector<std::string> errors;                       // lines the parser could not read

    bool contains(const std::string& library) const { return places.count(library) != 0; }
    // May `from` link or include `to`?
    bool permits(const std::string& from, const std::string& to) const;
};

LibraryOrder parseLibraryOrder(const std::string& text);

struct Libraries {
    std::map<std::string, std::string> folders;                   // library -> folder ("" for none)
    std::map<std::string, std::vector<std::string>> dependencies; // library -> linked libraries
    std::vector<std::string> errors;

    // Every library `library` links, directly or through another.
    std::set<std::string> reachable(const std::string& library) const;
};

Libraries parseLibraries(const std::string& text);

// One line per link dependency against the order: "a -> b" plus why.
std::vector<std::string> checkLinks(const LibraryOrder& order, const Libraries& libraries);

// One line per include line against the dependencies: "<file>:<line>: includes <path> of <owner>".
// Files are those below each library's folder but not in tests/, bench/, fuzz/ or a folder of its
// own CMakeLists.txt; an included path is looked up beside the file, then below each include root.
std::vector<std::string> checkIncludes(const Libraries& libraries, const std::filesystem::path& root,
                                       const std::vector<std::filesystem::path>& includeRoots);

// The naming rule: each library's files are Name_MARK.cpp and Name_MARK.h with one of the library's
// marks ("mark LIBRARY MARK..."), or plain names without one ("plain LIBRARY..."); single files may
// keep another name ("except PATH : why", the path relative to the tree).
struct FileNames {
    std::map<std::string, std::set<std::string>> marks; // library -> its marks (none for plain names)
    std::set<std::string> exceptions;
    std::vector<std::string> errors;
};

FileNames parseFileNames(const std::string& text);

// Every library's own files (not tests/, bench/ or fuzz/, not a folder of its own CMakeLists.txt),
// relative to the tree, by library.
std::map<std::string, std::vector<std::filesystem::path>> ownFiles(const Libraries& libraries,
                                                                   const std::filesystem::path& root);

// One line per file against the naming rule, and per library without a naming line.
std::vector<std::string> checkFileNames(const FileNames& names, const Libraries& libraries,
                                        const std::filesystem::path& root);

// The file graph of one library folder (relative to the tree): a node per file name without its
// extension (Foo_MARK.h and Foo_MARK.cpp are one node), an edge from a file to each header of the
// folder it includes, by its path below the tree or beside it. Subfolders are not part of it. One
// line per cycle: "cycle: A -> B -> A", then the include line of each of its edges.
std::vector<std::string> checkFileCycles(const std::filesystem::path& root,
                                         const std::filesystem::path& folder);

// One line per own file of `library` whose includes, followed through the headers they include in turn,
// reach a file below `folder` (relative to the tree): "<file> reaches <header> through <a> -> ... ->
// <header>", the first chain found. Included paths are looked up as checkIncludes looks them up; paths
// outside the tree end the chain.
std::vector<std::string> checkReaches(const Libraries& libraries, const std::filesystem::path& root,
                                      const std::vector<std::filesystem::path>& includeRoots,
                                      const std::string& library, const std::filesystem::path& folder);

std::string readText(const std::filesystem::path& path);

} // namespace OV::LAYERS
