// Speed of the product-information store on a folder of 1,000 documents of one product each. Goals: a first
// load in under 0.5 s, and an update-mode reload of the unchanged folder in under 20 ms (one time-stamp
// query per file).
#include "product-administration/productinfo/ProductInfoDB_RD3.h"

#include "testing/TempFolder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fstream>

namespace {

constexpr int kDocuments = 1000;

// A folder of documents shaped like installed product information: numbers, registry keys, relevance.
const std::filesystem::path& documentFolder() {
    static OV::TESTING::TempFolder folder("pa-bench");
    static const bool written = [] {
        for (int i = 0; i < kDocuments; ++i) {
            std::ofstream out(folder / fmt::format("Product {:04}.xml", i));
            out << fmt::format(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProductHints version=\"1\" spec=\"1.0\">\n"
                "  <Product version=\"3\">\n    <Name>Product {0}</Name>\n"
                "    <UPID>{0:08x}-0000-4000-8000-00000000{0:04x}</UPID>\n    <Type>content</Type>\n"
                "    <SNPID>{1}</SNPID>\n    <RegKey>Product {0}</RegKey>\n    <AuthSystem>1</AuthSystem>\n"
                "    <Company>Orvalis</Company>\n    <Vendor>Orvalis</Vendor>\n"
                "    <Relevance minVersion=\"1.0\"><Application nativeContent=\"true\">7</Application>"
                "<Application maxVersion=\"2.0\">12</Application></Relevance>\n"
                "  </Product>\n</ProductHints>\n",
                i, OV::PA::SNPID(static_cast<unsigned>(0x100 + i)).toString());
        }
        return true;
    }();
    (void)written;
    return folder.path();
}

void BM_LoadFolder(benchmark::State& state) {
    const auto& folder = documentFolder();
    for (auto _ : state) {
        OV::RD3::ProductInfoDB store;
        store.loadProductInfosFromDirectory(folder, OV::RD3::ProductInfoDB::UpdateMode);
        if (store.size() != kDocuments) state.SkipWithError("not every document was added");
        benchmark::DoNotOptimize(store.size());
    }
}
BENCHMARK(BM_LoadFolder)->Unit(benchmark::kMillisecond);

void BM_UnchangedReload(benchmark::State& state) {
    const auto& folder = documentFolder();
    OV::RD3::ProductInfoDB store;
    store.loadProductInfosFromDirectory(folder, OV::RD3::ProductInfoDB::UpdateMode);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            store.loadProductInfosFromDirectory(folder, OV::RD3::ProductInfoDB::UpdateMode));
    if (store.size() != kDocuments) state.SkipWithError("not every document was added");
}
BENCHMARK(BM_UnchangedReload)->Unit(benchmark::kMillisecond);

} // namespace
