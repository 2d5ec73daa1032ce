// Costs of container lookups: a name scan over a large table, an id found through the id map, and
// item bytes read in small pieces through an item storage across part files.
#include "gp/FileContainerItemStorage_GP.h"
#include "gp/FileContainerStorage_GP.h"

#include "../tests/StorageTestSupport.h"
#include "testing/ContainerFixture.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

using namespace OV::GP;
using namespace OvGpContainerTests;

namespace {

// A container of `count` items in one id-mapped block, written once per process.
const std::filesystem::path& largeContainer(int count) {
    // The first call fixes the file for the whole process; a later call with another count would
    // still get that file. Both callers here ask for 5000 items.
    static OvGpStorageTests::TempFolder folder;
    static std::filesystem::path path;
    if (path.empty()) {
        Block block{0, true, false, {}};
        for (int i = 0; i < count; ++i) {
            // Ids run 1, 4, 7 and so on, so an id never equals its entry's index. The last of 5000
            // is 4999 * 3 + 1 = 14998, the id the map benchmark looks up.
            block.entries.push_back(
                {"Sound " + std::to_string(i), static_cast<uint32_t>(i * 3 + 1), 1, "data"});
        }
        path = folder / "Large.dat";
        writeFile(path, headerRecord(2, 0, 1, 0) + tocBlock(block));
    }
    return path;
}

// Looks for the last name, "Sound 4999", so a front-to-back scan has to pass all the others first.
// Each lookup counts as 5000 items, which makes the reported rate one of entries, not of lookups.
void BM_FindByNameScan(benchmark::State& state) {
    const int count = 5000;
    FileContainerStorage container;
    container.open(largeContainer(count), "", IStorage::ModeRead);
    const std::string last = "Sound " + std::to_string(count - 1);
    FileContainerParser::ItemDescription item;
    for (auto _ : state)
        benchmark::DoNotOptimize(container.findItemByName(last, FileContainerParser::anyVersion, item));
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_FindByNameScan);

void BM_FindByIdThroughMap(benchmark::State& state) {
    const int count = 5000;
    FileContainerStorage container;
    container.open(largeContainer(count), "", IStorage::ModeRead);
    FileContainerParser::ItemDescription item;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            container.findItemById((count - 1) * 3 + 1, FileContainerParser::anyVersion, item));
    }
}
BENCHMARK(BM_FindByIdThroughMap);

// Cuts one container image into four files and reads a 1 MiB item across the cuts. The third
// argument of headerRecord matches the number of files: 4 here, 1 for the single large file.
void BM_ReadItemAcrossParts(benchmark::State& state) {
    OvGpStorageTests::TempFolder folder;
    const size_t itemSize = 1 << 20;
    const Bytes whole =
        headerRecord(2, 0, 4, 0) + tocBlock({0, false, false, {{"Sample", 1, 1, pattern(itemSize, 1)}}});
    const size_t quarter = whole.size() / 4;
    writeFile(folder / "Parts.dat", whole.substr(0, quarter));
    writeFile(folder / "Parts.part1", whole.substr(quarter, quarter));
    writeFile(folder / "Parts.part2", whole.substr(2 * quarter, quarter));
    // Runs to the end of the image, so it also takes the up to 3 bytes that the division by 4
    // leaves over.
    writeFile(folder / "Parts.part3", whole.substr(3 * quarter));
    FileContainerItemStorage item;
    item.open(folder / "Parts.dat", "<Sample", IStorage::ModeRead, 0);
    std::vector<uint8_t> piece(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // The inner loop stops at the end of the item, so each iteration has to go back to its
        // start.
        item.seek64(0, IStorage::FromStart);
        for (size_t done = 0; done < itemSize; done += piece.size())
            item.read(piece.data(), piece.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(itemSize));
}
// Both sizes divide 1 MiB evenly, into 16384 and 256 reads. A size that does not would ask for
// bytes beyond the item in its last read.
BENCHMARK(BM_ReadItemAcrossParts)->Arg(64)->Arg(4096);

} // namespace
