// Builds a table archive from files added by their path inside it ("wt/0/wtinfo.txt"), in the layout
// the archive reader expects. The build-time table generator writes "tables.dat" with it; tests make
// their fixtures with it. Entries keep the order in which they were first added.
#pragma once

#include "gp/IStorage_GP.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace OV::HALVION {

class MonolythArchiveWriter {
public:
    MonolythArchiveWriter();
    ~MonolythArchiveWriter();
    MonolythArchiveWriter(const MonolythArchiveWriter&) = delete;
    MonolythArchiveWriter& operator=(const MonolythArchiveWriter&) = delete;

    // Adds (or replaces) a file; the directories on its path are made as needed. False for an empty
    // name component or when a component names an existing entry of the other kind.
    bool addFile(std::string_view path, std::vector<uint8_t> bytes);
    bool addFile(std::string_view path, std::string_view text);
    // Adds an empty directory (and its parents); true when it exists afterwards.
    bool addDirectory(std::string_view path);

    // The whole archive: header, directory and data. False when it would not fit the 32-bit offsets.
    bool encode(std::vector<uint8_t>& out) const;
    bool writeTo(OV::GP::IStorage& storage) const;
    // Writes to `path.tmp` and renames, so that a reader never sees a half-written archive.
    bool writeFile(const std::filesystem::path& path) const;

private:
    struct Node;
    Node* walk(std::string_view path, bool lastIsDirectory);

    std::unique_ptr<Node> root;
};

} // namespace OV::HALVION
