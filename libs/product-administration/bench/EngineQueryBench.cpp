// Speed of the engine's product queries and of the category cache. Goals: productGetContentDir uncontended
// under 2 us; getRelevantProducts over 1,000 installed products under 1 ms; a category cache over a
// categories.db of 10,000 items (half of them enciphered) built in under 250 ms.
#include "EngineBenchSupport.h"

#include "product-administration/client/Error_PA.h"
#include "product-administration/db/JSONDistDBCategoryCache_RD3.h"
#include "product-administration/engine/Engine_RD3.h"
#include "product-administration/engine/SQLiteConnection_RD3.h"
#include "product-administration/engine/TaskScheduler_RD3.h"
#include "product-administration/engine/TextCipher_RD3.h"
#include "product-administration/resources/ResourceFinder_RD3.h"
#include "product-administration/resources/ResourceSeed_RD3.h"

#include <benchmark/benchmark.h>

namespace {

// Times two product queries against an engine that has scanned a temporary machine, and the
// building of a category cache from a generated SQLite file. Preparation is done before each
// timing loop: ScannedEngine sets up the machine, the engine and the scan for the query benches,
// and writeCategoryDatabase writes the items for the cache bench. Each loop also checks its
// result, so a failing call is reported as an error and not as a fast time.
constexpr int kProducts = 1000;
constexpr int kItems = 10000;
constexpr uint32_t kHostApp = 7;

// The engine after a complete scan of 1,000 content products relevant to application 7.
class ScannedEngine {
public:
    ScannedEngine() : machine(kProducts, "    <Relevance><Application>7</Application></Relevance>\n") {
        // The chain stops at the first step that fails and leaves ok false, which makes the
        // benches skip before their loops.
        ok = engine.init() == 0 && engine.addClient(&client) == 0;
        int id = 0;
        ok = ok && engine.startCompleteScan(&client, id, true) == OV::PA::ErrorNone;
    }
    ~ScannedEngine() {
        // The client is taken out before the engine shuts down, while both still exist; the
        // members are destroyed after this body.
        engine.removeClient(&client);
        engine.deInit();
        OV::RD3::TaskScheduler::instance().stop(true);
    }
    // Must stay the first member: its constructor sets the folders and hives in the environment
    // before Engine::instance() is called, and it is destroyed last.
    EngineBenchSupport::Machine machine;
    OV::RD3::Engine& engine = OV::RD3::Engine::instance();
    EngineBenchSupport::Client client;
    bool ok = false;
};

void BM_ProductGetContentDir(benchmark::State& state) {
    ScannedEngine scanned;
    if (!scanned.ok) {
        state.SkipWithError("scan failed");
        return;
    }
    // Looks up product 500, whose UPID is 000001f4-0000-4000-8000-0000000001f4, as 500 is 1f4 in
    // hexadecimal.
    const OV::RD3::UPID upid = OV::RD3::toUPID(EngineBenchSupport::upidText(kProducts / 2));
    std::filesystem::path dir;
    for (auto _ : state) {
        if (scanned.engine.productGetContentDir(upid, dir, false) != OV::PA::ErrorNone)
            state.SkipWithError("no content folder");
        benchmark::DoNotOptimize(dir);
    }
}
BENCHMARK(BM_ProductGetContentDir)->Unit(benchmark::kMicrosecond);

void BM_GetRelevantProducts(benchmark::State& state) {
    ScannedEngine scanned;
    if (!scanned.ok) {
        state.SkipWithError("scan failed");
        return;
    }
    std::vector<OV::RD3::UPID> upids;
    for (auto _ : state) {
        scanned.engine.getRelevantProducts(kHostApp, OV::GP::Version(2, 0, 0, 0), upids, false);
        // The vector is reused, so the exact count also shows that results do not pile up from one
        // call to the next.
        if (upids.size() != kProducts) state.SkipWithError("not every product is relevant");
    }
}
BENCHMARK(BM_GetRelevantProducts)->Unit(benchmark::kMicrosecond);

// categories.db with 10,000 instrument items in 20 categories, every second one enciphered as the content
// tool stores it.
std::filesystem::path writeCategoryDatabase(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "categories.db";
    OV::RD3::SQLiteConnection db;
    db.open(file, OV::RD3::SQLiteConnection::kReadWrite | OV::RD3::SQLiteConnection::kCreate);
    db.execute("CREATE TABLE Categories (CategoryID INTEGER, CategoryName TEXT)");
    for (const char* table :
         {"Projects", "Groups", "Instruments", "FX", "Sounds", "Samples", "Loops", "Oneshots"})
        db.execute(fmt::format("CREATE TABLE [{}] (Item TEXT, CategoryID INTEGER, seqidx INTEGER)", table));
    // One transaction for the 10,020 inserts; without it SQLite would commit each one on its own.
    db.execute("BEGIN");
    for (int c = 0; c < 20; ++c)
        db.execute("INSERT INTO Categories VALUES (?1, ?2)",
                   {std::to_string(c), fmt::format("Category {}", c)});
    for (int i = 0; i < kItems; ++i) {
        const std::string name = fmt::format("Item {:05}", i);
        // Even items get 0 and stay plain. An odd item gets its own number, from which its key is
        // derived: item 7 is stored enciphered in category 7 with seqidx 7. The row keeps seqidx
        // so that a reader can derive the same key.
        const int seqidx = i % 2 == 0 ? 0 : i;
        const std::string stored =
            seqidx == 0 ? name
                        : OV::RD3::cipherTextWithKey(
                              name,
                              std::to_string(*OV::RD3::randomSequenceValue(
                                  OV::RD3::categoryItemPosition(seqidx), OV::RD3::resourceCipherSeed)),
                              false);
        db.execute("INSERT INTO Instruments VALUES (?1, ?2, ?3)",
                   {stored, std::to_string(i % 20), std::to_string(seqidx)});
    }
    db.execute("COMMIT");
    db.close();
    return file;
}

void BM_BuildCategoryCache(benchmark::State& state) {
    OV::TESTING::TempFolder folder("pa-category-bench");
    const std::filesystem::path file = writeCategoryDatabase(folder.path());
    for (auto _ : state) {
        // Built anew in each pass, so the time covers construction, the query and the destruction
        // of the cache.
        OV::RD3::JSONDistDBCategoryCache cache(folder.path(), file);
        std::vector<std::string> products;
        if (cache.getVendorProducts(2, products, false) != OV::PA::ErrorNone || products.size() != kItems)
            state.SkipWithError("not every item was read");
    }
}
BENCHMARK(BM_BuildCategoryCache)->Unit(benchmark::kMillisecond);

} // namespace
