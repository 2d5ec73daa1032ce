// Fuzz entry: arbitrary bytes as a monolith container file, its information part read by the store the way
// the container reading does it (the part as a product-hints document, its version text, then the
// single-product read). Seeds are containers laid out by the test fixture builder around documents of one
// and of two products.
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "testing/ContainerFixture.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace OV::FUZZ::MonolithInfoFuzz {

namespace {

const char* const oneProduct =
    "<ProductHints spec=\"1.0\"><Product version=\"2\"><Name>Library</Name>"
    "<UPID>a0000000-0000-4000-8000-000000000001</UPID><Type>content</Type><SNPID>123</SNPID>"
    "<RegKey>Library</RegKey></Product></ProductHints>";
const char* const twoProducts =
    "<ProductHints spec=\"1.0\"><Product version=\"1\"><Name>First</Name><Type>content</Type></Product>"
    "<Product version=\"1\"><Name>Second</Name><Type>app</Type></Product></ProductHints>";

// One file per process, rewritten for every input and removed at exit.
const std::filesystem::path& inputFile() {
    struct Input {
        Input() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "pa-fuzz-monolith-XXXXXX").string();
            const int descriptor = ::mkstemp(pattern.data());
            if (descriptor >= 0) ::close(descriptor);
            path = pattern;
        }
        ~Input() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Input input;
    return input.path;
}

std::vector<uint8_t> container(const std::string& info, const std::string& version) {
    namespace C = OvGpContainerTests;
    const auto size = static_cast<uint32_t>(info.size());
    const C::Bytes bytes = C::headerRecord(1, 0, size, size, version) + info +
                           C::tocBlock({0, false, false, {{"Sound", 1, 1, "sound bytes"}}});
    return {bytes.begin(), bytes.end()};
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    {
        std::ofstream out(inputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    OV::RD3::ProductInfoDB store;
    pugi::xml_document document;
    OV::GP::Version version;
    if (store.readMonolithInfo(inputFile(), document, version)) {
        OV::RD3::ProductInfo* info = nullptr;
        store.readProductInfos(document, {}, &info, true, false);
    }
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    return {container(oneProduct, "1.2.3"), container(twoProducts, ""), container(oneProduct, "4.0.0.7")};
}

} // namespace OV::FUZZ::MonolithInfoFuzz
