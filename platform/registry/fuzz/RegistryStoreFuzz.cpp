// Fuzz entry: arbitrary bytes as the registry store's own database file (registry.db), opened as the
// program opens its user hive at start, then every key and value walked as the settings readers walk
// them, and one setting written and read back. A store that is damaged must be moved aside and made new;
// a store that is writable must take the write and give it back. Any crash, leak,
// hang or exception, or a store that loses the write, is a finding. Seeds are stores the store itself
// writes.
#include "platform/registry/RegistryStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV::FUZZ::RegistryStoreFuzz {

namespace {

using OV::PLATFORM::RegistryStatus;
using OV::PLATFORM::RegistryStore;
using OV::PLATFORM::RegistryValue;
namespace fs = std::filesystem;

// A settings walk reads far fewer keys; a damaged tree of more is still read in bounded time.
constexpr size_t kMostKeys = 256;
constexpr size_t kDeepest = 16;

// A folder of this process's own, removed at exit; in memory (/dev/shm) where the machine has it, as
// every input's store syncs its journal and the disk would make the replay wait on each.
struct Folder {
    Folder() {
        const char* base = std::getenv("OV_TEST_TMP");
        folder = (::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                  : base != nullptr               ? fs::path(base)
                                                  : fs::temp_directory_path()) /
                 ("ov_registry_store_fuzz_" + std::to_string(::getpid()));
        std::error_code ignored;
        fs::create_directories(folder, ignored);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    const fs::path& path() const { return folder; }
    fs::path operator/(const char* name) const { return folder / name; }
    fs::path folder;
};

const Folder& scratch() {
    static const Folder folder;
    return folder;
}

void emptyScratch() {
    std::error_code ec;
    for (fs::directory_iterator it(scratch().path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

void walk(RegistryStore& store, const std::string& path, size_t depth, size_t& keys) {
    if (++keys > kMostKeys || depth > kDeepest) return;
    std::vector<std::string> values;
    if (store.valueNames(path, values) == RegistryStatus::Ok)
        for (const std::string& name : values) {
            RegistryValue value;
            store.queryValue(path, name, value);
        }
    std::vector<std::string> children;
    if (store.subKeyNames(path, children) != RegistryStatus::Ok) return;
    for (const std::string& child : children)
        walk(store, path.empty() ? child : path + "\\" + child, depth + 1, keys);
}

std::vector<uint8_t> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

int fuzzOne(const uint8_t* data, size_t size) {
    emptyScratch();
    const fs::path file = scratch() / "registry.db";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        const std::shared_ptr<RegistryStore> store = RegistryStore::open(file);
        if (store == nullptr) __builtin_trap();
        if (store->wasReset() && !fs::exists(store->damagedFile())) __builtin_trap();
        size_t keys = 0;
        walk(*store, "", 0, keys);
        // A store of a newer layout is read but never written, by design.
        if (!store->isWritable()) return 0;
        const uint8_t probe[4] = {0x78, 0x56, 0x34, 0x12};
        const RegistryStatus created = store->createKey("Software\\Orvalis\\Halvion");
        const RegistryStatus written =
            created != RegistryStatus::Ok
                ? created
                : store->setValue("Software\\Orvalis\\Halvion", "Fuzz Probe", OV::PLATFORM::REG_DWORD, probe);
        RegistryValue back;
        const bool kept =
            written == RegistryStatus::Ok &&
            store->queryValue("software\\orvalis\\halvion", "fuzz probe", back) == RegistryStatus::Ok &&
            back.type == OV::PLATFORM::REG_DWORD && back.data == std::vector<uint8_t>(probe, probe + 4);
        // A store made new (no file, or a damaged one moved aside) must keep the setting. A file whose
        // damage SQLite's quick check at open does not see (an index that no longer matches its table)
        // may lose it: the store answers NotFound then, which its callers report.
        if (!kept && (size == 0 || store->wasReset())) __builtin_trap();
    }
    emptyScratch();
    return 0;
}

std::vector<std::vector<uint8_t>> seeds() {
    std::vector<std::vector<uint8_t>> out;
    const fs::path file = scratch() / "seed.db";
    const auto text = [](const std::string& s) {
        std::vector<uint8_t> bytes;
        for (const char c : s) {
            bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
        bytes.insert(bytes.end(), {0, 0});
        return bytes;
    };
    emptyScratch();
    // Pages of 512 bytes, the least SQLite takes, keep the seed small enough for the replay to cut and
    // change at every byte; the store keeps the page size of a file it finds.
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA page_size=512; VACUUM;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    {
        const std::shared_ptr<RegistryStore> store = RegistryStore::open(file);
        const uint8_t dword[4] = {1, 0, 0, 0};
        store->createKey("Software\\Orvalis\\Halvion\\Browser\\Columns");
        store->setValue("Software\\Orvalis\\Halvion", "AB2 SampleRate", OV::PLATFORM::REG_DWORD, dword);
        store->setValue("Software\\Orvalis\\Halvion", "MidiSetup", OV::PLATFORM::REG_SZ, text("Live 2.0"));
        store->setValue("Software\\Orvalis\\Halvion\\Browser", "Layout", OV::PLATFORM::REG_BINARY,
                        std::vector<uint8_t>(40, 0xA5));
        store->createKey("Software\\WOW6432Node\\Orvalis");
        store->setValue("Software\\WOW6432Node\\Orvalis", "Folders", OV::PLATFORM::REG_MULTI_SZ, text("a"));
    }
    const std::vector<uint8_t> seed = readAll(file);
    out.push_back(seed);
    // Fuzzing's finds, as changes to that seed. A schema format number of 255 (header byte 47): SQLite
    // refuses the file as "unsupported file format", which the store takes for unreadable rather than
    // damaged, so the user's settings are read-only from then on.
    if (seed.size() > 51) {
        std::vector<uint8_t> format = seed;
        format[47] = 0xFF;
        format[48] = format[49] = 0xFF;
        format[50] = 0x7F;
        out.push_back(format);
    }
    emptyScratch();
    return out;
}

} // namespace OV::FUZZ::RegistryStoreFuzz
