// Reading the container-name table of older content libraries.
#include "product-administration/client/LibraryContainerNames_RD3.h"

#include "gp/FilePath_GP.h"
#include "product-administration/client/Constants_PA.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace OV::RD3 {

namespace {

// A name longer than this is no file name on the file systems we run on.
constexpr std::size_t maxFileNameBytes = 255;

bool parseNumber(std::string_view text, unsigned& number) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size();
}

bool isContainerFileName(std::string_view name) {
    constexpr std::string_view extension = ".qbx";
    if (name.size() <= extension.size() || name.size() > maxFileNameBytes) return false;
    if (name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos)
        return false;
    return name.substr(name.size() - extension.size()) == extension;
}

} // namespace

std::filesystem::path LibraryContainerNames::installedTablePath() {
    return GP::getProgramFilesCommonMakerFolder() / std::string(PA::registrationAppFolderName) /
           "LibraryContainers.txt";
}

void LibraryContainerNames::parse(std::string_view text) {
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        const std::size_t tab = line.find('\t');
        unsigned number = 0;
        const std::string_view name =
            tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        const bool numberRead = tab != std::string_view::npos && parseNumber(line.substr(0, tab), number);
        // The number goes through the product number's own bound: one beyond "ZZZ" is no product.
        const PA::SNPID snpid(numberRead ? number : 0u);
        if (!snpid.isValid() || !isContainerFileName(name) ||
            !byName.emplace(std::string(name), snpid).second)
            ++rejected;
    }
}

bool LibraryContainerNames::load(const std::filesystem::path& file) {
    byName.clear();
    rejected = 0;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > maxFileSize) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    parse(text);
    return true;
}

PA::SNPID LibraryContainerNames::snpidOf(std::string_view fileName) const {
    const auto found = byName.find(fileName);
    return found != byName.end() ? found->second : PA::SNPID();
}

std::vector<std::string> LibraryContainerNames::namesOf(PA::SNPID snpid) const {
    std::vector<std::string> names;
    if (!snpid.isValid()) return names;
    for (const auto& [name, number] : byName)
        if (number == snpid) names.push_back(name);
    return names;
}

const LibraryContainerNames& libraryContainerNames() {
    static const LibraryContainerNames table = [] {
        LibraryContainerNames names;
        try {
            names.load(LibraryContainerNames::installedTablePath());
        } catch (const std::filesystem::filesystem_error&) {
            // No common program files folder: the table stays empty and every name gives 0.
        }
        return names;
    }();
    return table;
}

} // namespace OV::RD3
