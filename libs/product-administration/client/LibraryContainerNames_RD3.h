// The container file names of older content libraries, each with the product number it belongs to: a
// container whose own product information cannot be read is mapped to its product by its file name. The
// installed table is read once, on first use, from the common program files folder and never changed
// afterwards, so it is safe to read from any thread.
#pragma once

#include "product-administration/client/SNPID_PA.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace OV::RD3 {

class LibraryContainerNames {
public:
    // Tables larger than this are refused: the installed one holds a few dozen rows.
    static constexpr std::uintmax_t maxFileSize = 1 << 20;

    // <common program files>/Orvalis/Regdesk/LibraryContainers.txt
    static std::filesystem::path installedTablePath();

    // Rows: a product number (decimal, or hexadecimal after "0x"), a tab, and the container's file name with
    // its ".qbx" extension. Blank lines and lines starting with "#" are skipped. A row whose number is not a
    // product number, whose name is not a ".qbx" file name, or whose name is already in the table, is
    // rejected and counted.
    void parse(std::string_view text);
    // False, leaving the table empty, when the file cannot be read or exceeds maxFileSize.
    bool load(const std::filesystem::path& file);

    // The product of a container file name (compared exactly); 0 when the name is not in the table.
    PA::SNPID snpidOf(std::string_view fileName) const;
    // The container names of a product, in file-name order.
    std::vector<std::string> namesOf(PA::SNPID snpid) const;

    std::size_t size() const { return byName.size(); }
    std::size_t rejectedRows() const { return rejected; }

private:
    std::map<std::string, PA::SNPID, std::less<>> byName;
    std::size_t rejected = 0;
};

// The installed table, read on first use; empty when its file is missing or unreadable.
const LibraryContainerNames& libraryContainerNames();

} // namespace OV::RD3
