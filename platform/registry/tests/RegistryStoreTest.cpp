// Tests of the registry store: exact value bytes, case rules, views, read-only hives, several processes.
#include "platform/registry/RegistryStore.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace OV::PLATFORM;
namespace fs = std::filesystem;

// Narrows each int to one byte, so a test can mix characters, hex and decimal numbers in one list.
// A number outside 0 to 255 would keep just its low eight bits: 256 would become 0.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list)
        out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Binary mode and a plain copy of the stream keep zero bytes and line ends as they are, so two
// results can be compared as exact file contents. A file that cannot be opened gives an empty
// string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the sqlite3 command-line tool read-only on a file and returns what it prints.
std::string sqliteTool(const fs::path& file, const std::string& sql) {
    // The path stands in single quotes and the SQL in double quotes, so queries may use
    // single-quoted literals but must not contain double quotes, dollar signs or backticks, which
    // the shell would interpret. Error output is merged in, so a failing query shows up in the
    // text the test compares.
    std::string command = "sqlite3 -readonly '" + file.string() + "' \"" + sql + "\" 2>&1";
    std::string out;
    // When the pipe cannot be opened the result stays empty, which matches none of the expected
    // outputs here, since those end in at least a newline.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> chunk{};
        size_t n = 0;
        while ((n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
            out.append(chunk.data(), n);
        pclose(pipe);
    }
    return out;
}

// Gives each test its own folder with one file path per hive. Tests that open a store by path use
// these fields; tests that go through forHive or a key handle reach the same files through the two
// environment variables, so both routes must name the same paths.
class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Readable by the unprivileged child of the permission tests.
        temp.openToOthers();
        userFile = folder / "user" / "registry.db";
        machineFile = folder / "machine" / "registry.db";
        // The last argument replaces a value already set in the environment. Without it, a
        // variable set by the caller would send the handle tests to another hive file.
        setenv("OV_REGISTRY_USER", userFile.c_str(), 1);
        setenv("OV_REGISTRY_MACHINE", machineFile.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("OV_REGISTRY_USER");
        unsetenv("OV_REGISTRY_MACHINE");
        std::error_code error;
        // Gives the owner full rights on the machine folder again, so its contents can be removed
        // with the temporary folder. The error_code overload is needed because tests that touch
        // just the user hive have no machine folder, and the other overload would throw.
        fs::permissions(folder / "machine", fs::perms::owner_all, error);
    }

    // Must stay declared before the reference below it, because members are initialized in order
    // of declaration and the reference is bound to a path inside this object.
    OV::TESTING::TempFolder temp{"registry-store"};
    const fs::path& folder = temp.path();
    fs::path userFile;
    fs::path machineFile;
};

// Writes each value through one store, then checks it twice: through a second store and through
// the sqlite3 tool, which bypasses the store's own reading code. An error made the same way in
// writing and reading would therefore still show. The cases include zero bytes, high bytes, empty
// data, an unusual type number and the unnamed value.
TEST_F(RegistryStoreTest, EveryValueTypeKeepsItsExactBytes) {
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<uint8_t> data;
        // Expected output of SQLite's hex(): two upper-case digits per byte in stored order. The
        // Dword bytes 78 56 34 12 are the number 0x12345678 with its lowest byte first.
        const char* hex;
    };
    const std::vector<Case> cases = {
        {"Text", REG_SZ, bytes({'H', 0, 'i', 0, 0, 0}), "480069000000"},
        {"Expand", REG_EXPAND_SZ, bytes({'%', 0, 'A', 0, '%', 0, 0, 0}), "2500410025000000"},
        {"Multi", REG_MULTI_SZ, bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}), "61000000620000000000"},
        {"Blob", REG_BINARY, bytes({0x00, 0xFF, 0x00, 0x80}), "00FF0080"},
        {"Dword", REG_DWORD, bytes({0x78, 0x56, 0x34, 0x12}), "78563412"},
        {"Qword", REG_QWORD, bytes({1, 2, 3, 4, 5, 6, 7, 0x88}), "0102030405060788"},
        {"Empty", REG_BINARY, {}, ""},
        {"Odd", 0x7FFFFFFFu, bytes({0xAB}), "AB"},
        {"", REG_SZ, bytes({'d', 0, 0, 0}), "64000000"},
    };
    auto store = RegistryStore::open(userFile);
    ASSERT_TRUE(store->isWritable());
    ASSERT_EQ(store->createKey("Software\\Orvalis"), RegistryStatus::Ok);
    for (const Case& c : cases)
        ASSERT_EQ(store->setValue("Software\\Orvalis", c.name, c.type, c.data), RegistryStatus::Ok) << c.name;

    // A second connection reads what the first committed.
    auto again = RegistryStore::open(userFile);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryValue value;
        ASSERT_EQ(again->queryValue("Software\\Orvalis", c.name, value), RegistryStatus::Ok);
        EXPECT_EQ(value.type, c.type);
        EXPECT_EQ(value.data, c.data);
        // Joins type and data into one line; the Odd case, for instance, must print 2147483647:AB.
        // The query filters by value name and not by key, so each name in the table of cases must
        // be unique in the file.
        std::string sql =
            "SELECT type || ':' || hex(data) FROM vals WHERE name = '" + std::string(c.name) + "'";
        EXPECT_EQ(sqliteTool(userFile, sql), std::to_string(c.type) + ":" + c.hex + "\n");
    }
}

TEST_F(RegistryStoreTest, LargeValuesRoundTripAndOversizedOnesAreRefused) {
    auto store = RegistryStore::open(userFile);
    std::vector<uint8_t> large(300000);
    // The bytes run 3, 10, 17 and so on, cut to eight bits. As 7 is odd, each run of 256 bytes
    // holds every byte value once, so lost, swapped or shifted bytes are likely to break the
    // comparison.
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<uint8_t>(i * 7 + 3);
    ASSERT_EQ(store->setValue("", "Large", REG_BINARY, large), RegistryStatus::Ok);
    RegistryValue value;
    ASSERT_EQ(store->queryValue("", "Large", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data, large);

    // One byte over the limit, written under the name of the value stored above. The refusal must
    // come before anything is changed: the old value is still there with its 300000 bytes.
    std::vector<uint8_t> oversized(RegistryStore::kMaxValueBytes + 1);
    EXPECT_EQ(store->setValue("", "Large", REG_BINARY, oversized), RegistryStatus::TooLarge);
    ASSERT_EQ(store->queryValue("", "Large", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data.size(), large.size());
}

// Lookup ignores case, while the spelling of the first creation is what is stored and listed. The
// test covers both halves for keys and for values, and counts rows to show that other spellings
// add none.
TEST_F(RegistryStoreTest, NamesInAnyCaseFindTheSameKeyAndValue) {
    auto store = RegistryStore::open(userFile);
    bool created = false;
    ASSERT_EQ(store->createKey("Software\\Orvalis\\Halvion", &created), RegistryStatus::Ok);
    EXPECT_TRUE(created);
    for (const char* spelling :
         {"SOFTWARE\\ORVALIS\\HALVION", "software\\orvalis\\halvion", "SoFtWaRe\\oRvAlIs\\hAlViOn"}) {
        EXPECT_EQ(store->keyExists(spelling), RegistryStatus::Ok) << spelling;
        // The flag is still true from the first creation, so the check below proves that createKey
        // sets it to false for an existing key and does not merely leave it alone.
        ASSERT_EQ(store->createKey(spelling, &created), RegistryStatus::Ok);
        EXPECT_FALSE(created) << spelling;
    }
    // The first letter takes two bytes in UTF-8, so this passes only if case folding reaches
    // beyond ASCII.
    ASSERT_EQ(store->createKey("Software\\Überschall"), RegistryStatus::Ok);
    EXPECT_EQ(store->keyExists("SOFTWARE\\üBERSCHALL"), RegistryStatus::Ok);

    std::vector<std::string> names;
    ASSERT_EQ(store->subKeyNames("software", names), RegistryStatus::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"Orvalis", "Überschall"}));
    // Row 1 is the root key and is skipped. Creating a path adds one row for each missing level,
    // here Software, Orvalis and Halvion, and the later Überschall adds one more under the
    // existing Software.
    EXPECT_EQ(sqliteTool(userFile, "SELECT group_concat(name, '/') FROM keys WHERE id > 1 ORDER BY id"),
              "Software/Orvalis/Halvion/Überschall\n");

    const auto one = bytes({1, 0, 0, 0});
    const auto two = bytes({2, 0, 0, 0});
    ASSERT_EQ(store->setValue("Software\\Orvalis\\Halvion", "SampleRate", REG_DWORD, one),
              RegistryStatus::Ok);
    // Meant to hit the value written just above: the data changes from 1 to 2, yet the listing
    // below still shows one name, in its first spelling.
    ASSERT_EQ(store->setValue("SOFTWARE\\ORVALIS\\HALVION", "SAMPLERATE", REG_DWORD, two),
              RegistryStatus::Ok);
    RegistryValue value;
    ASSERT_EQ(store->queryValue("software\\orvalis\\halvion", "samplerate", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data, two);
    // The vector still holds the sub-key names from before. The exact comparison that follows
    // shows that the call replaces the contents and does not append to them.
    ASSERT_EQ(store->valueNames("Software\\Orvalis\\Halvion", names), RegistryStatus::Ok);
    EXPECT_EQ(names, std::vector<std::string>{"SampleRate"});
}

TEST_F(RegistryStoreTest, InvalidNamesAreRefused) {
    auto store = RegistryStore::open(userFile);
    // The loop includes its upper bound, so the path gets one level more than allowed. With a
    // limit of 3 it would be k\k\k\k, four levels. The first level has no separator, as a leading
    // one would be refused for a different reason.
    std::string deep;
    for (size_t i = 0; i <= RegistryStore::kMaxDepth; ++i)
        deep += i == 0 ? "k" : "\\k";
    // In order: an empty level in the middle, at the start and at the end; a level of 256
    // characters; a UTF-8 sequence cut off after its first byte; a zero byte inside the name; and
    // too many levels. The explicit length 5 keeps the zero byte and the x after it in the string.
    const std::vector<std::string> badPaths = {
        "a\\\\b", "\\a", "a\\", std::string(256, 'x'), "bad\xC3", std::string("nul\0x", 5), deep,
    };
    for (const std::string& path : badPaths) {
        EXPECT_EQ(store->createKey(path), RegistryStatus::InvalidName) << path;
        EXPECT_EQ(store->keyExists(path), RegistryStatus::InvalidName) << path;
    }
    // The longest level accepted, the counterpart of the 256 characters refused above. Together
    // they pin the limit from both sides, as the next checks do for value names.
    EXPECT_EQ(store->createKey(std::string(255, 'x')), RegistryStatus::Ok);
    // Without the length 3 the string would end before the zero byte and be the valid name "a".
    EXPECT_EQ(store->setValue("", std::string("a\0b", 3), REG_DWORD, bytes({0, 0, 0, 0})),
              RegistryStatus::InvalidName);
    EXPECT_EQ(store->setValue("", std::string(RegistryStore::kMaxValueNameUnits + 1, 'v'), REG_NONE, {}),
              RegistryStatus::InvalidName);
    EXPECT_EQ(store->setValue("", std::string(RegistryStore::kMaxValueNameUnits, 'v'), REG_NONE, {}),
              RegistryStatus::Ok);
    // The name is valid, so the answer is NotFound and not InvalidName. It also shows that setting
    // a value does not create the key for it.
    EXPECT_EQ(store->setValue("Missing", "x", REG_NONE, {}), RegistryStatus::NotFound);
}

TEST_F(RegistryStoreTest, EnumerationAndDeletion) {
    auto store = RegistryStore::open(userFile);
    // Root itself is not created by a call of its own: createKey makes the missing parents. The
    // keys are made out of alphabetical order so that the listing below can show sorting.
    for (const char* key : {"Root\\beta\\deep\\deeper", "Root\\Alpha", "Root\\gamma"})
        ASSERT_EQ(store->createKey(key), RegistryStatus::Ok);
    for (const char* name : {"z", "a", "M"})
        ASSERT_EQ(store->setValue("Root", name, REG_DWORD, bytes({0, 0, 0, 0})), RegistryStatus::Ok);
    ASSERT_EQ(store->setValue("Root\\beta\\deep", "v", REG_SZ, bytes({0, 0})), RegistryStatus::Ok);

    std::vector<std::string> names;
    ASSERT_EQ(store->subKeyNames("Root", names), RegistryStatus::Ok);
    // Sub-keys come back sorted by name, although beta was created before Alpha. Values, checked
    // next, come back in the order they were first written: z, a, M.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    ASSERT_EQ(store->valueNames("Root", names), RegistryStatus::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"z", "a", "M"}));
    EXPECT_EQ(store->subKeyNames("Nowhere", names), RegistryStatus::NotFound);

    ASSERT_EQ(store->deleteTree("ROOT\\BETA"), RegistryStatus::Ok);
    EXPECT_EQ(store->keyExists("Root\\beta\\deep"), RegistryStatus::NotFound);
    EXPECT_EQ(store->deleteTree("Root\\beta"), RegistryStatus::NotFound);
    // Seven keys existed: the root, Root, beta, deep, deeper, Alpha and gamma. Deleting beta takes
    // three of them, which leaves 4. The value under deep goes too, which leaves the 3 values of
    // Root, so no rows of deleted keys stay behind.
    EXPECT_EQ(sqliteTool(userFile, "SELECT count(*) FROM keys; SELECT count(*) FROM vals"), "4\n3\n");

    EXPECT_EQ(store->deleteValue("Root", "A"), RegistryStatus::Ok);
    EXPECT_EQ(store->deleteValue("Root", "a"), RegistryStatus::NotFound);
    ASSERT_EQ(store->valueNames("Root", names), RegistryStatus::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"z", "M"}));
    // The empty path is the root of the hive. It cannot be deleted even in a writable store.
    EXPECT_EQ(store->deleteTree(""), RegistryStatus::AccessDenied);
}

// First checks the path mapping by itself, then shows through handles that the two views of one
// path hold separate values, and that the mapped key can also be reached by its full path.
TEST_F(RegistryStoreTest, TheThirtyTwoBitViewIsASeparateKey) {
    struct Case {
        RegistryHive hive;
        RegistryView view;
        const char* path;
        const char* expected;
    };
    // The extra level goes in after the first one, and just for the 32-bit view of the machine
    // hive. The first level must equal Software as a whole, in any case, so SoftwareX stays as it
    // is. A path that already contains the extra level is not given a second one, and the caller's
    // spelling is kept.
    const std::vector<Case> cases = {
        {RegistryHive::Machine, RegistryView::Bits32, "Software\\Orvalis", "Software\\WOW6432Node\\Orvalis"},
        {RegistryHive::Machine, RegistryView::Bits32, "SOFTWARE", "SOFTWARE\\WOW6432Node"},
        {RegistryHive::Machine, RegistryView::Bits32, "software\\wow6432node\\X", "software\\wow6432node\\X"},
        {RegistryHive::Machine, RegistryView::Bits32, "System\\X", "System\\X"},
        {RegistryHive::Machine, RegistryView::Bits32, "SoftwareX\\Y", "SoftwareX\\Y"},
        {RegistryHive::Machine, RegistryView::Bits64, "Software\\Orvalis", "Software\\Orvalis"},
        {RegistryHive::User, RegistryView::Bits32, "Software\\Orvalis", "Software\\Orvalis"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(registryViewPath(c.hive, c.view, c.path), c.expected) << c.path;

    RegistryKeyHandle wide;
    RegistryKeyHandle narrow;
    ASSERT_EQ(RegistryKeyHandle::create(RegistryHive::Machine, "Software\\Orvalis\\Halvion",
                                        RegistryView::Bits64, RegistryAccess::ReadWrite, wide),
              RegistryStatus::Ok);
    ASSERT_EQ(RegistryKeyHandle::create(RegistryHive::Machine, "Software\\Orvalis\\Halvion",
                                        RegistryView::Bits32, RegistryAccess::ReadWrite, narrow),
              RegistryStatus::Ok);
    ASSERT_EQ(wide.setValue("Bits", REG_DWORD, bytes({64, 0, 0, 0})), RegistryStatus::Ok);
    // Same path and same value name as the write above. If both views led to one key, this would
    // replace the 64 and the first read below would return 32.
    ASSERT_EQ(narrow.setValue("Bits", REG_DWORD, bytes({32, 0, 0, 0})), RegistryStatus::Ok);

    RegistryValue value;
    ASSERT_EQ(wide.queryValue("Bits", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data[0], 64);
    ASSERT_EQ(narrow.queryValue("Bits", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data[0], 32);
    RegistryKeyHandle direct;
    // The 64-bit view leaves the path alone, so spelling out the extra level leads to the key that
    // the 32-bit handle wrote. The different case of the level does not matter.
    ASSERT_EQ(RegistryKeyHandle::open(RegistryHive::Machine, "Software\\Wow6432Node\\Orvalis\\Halvion",
                                      RegistryView::Bits64, RegistryAccess::Read, direct),
              RegistryStatus::Ok);
    ASSERT_EQ(direct.queryValue("bits", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data[0], 32);
    // The user hive was not touched.
    RegistryKeyHandle user;
    EXPECT_EQ(RegistryKeyHandle::open(RegistryHive::User, "Software\\Orvalis\\Halvion", RegistryView::Bits64,
                                      RegistryAccess::Read, user),
              RegistryStatus::NotFound);
}

// Access belongs to the handle and not to the store: the reader is refused while the writer
// succeeds on the same key. The second half shows that a handle finds its key by path on each call
// and is not tied to the key that existed when it was opened.
TEST_F(RegistryStoreTest, HandlesKeepTheirAccessAndFollowTheirPath) {
    RegistryKeyHandle reader;
    EXPECT_EQ(RegistryKeyHandle::open(RegistryHive::User, "Software\\A", RegistryView::Bits64,
                                      RegistryAccess::Read, reader),
              RegistryStatus::NotFound);
    // A failed open leaves the handle closed, so a caller can test the handle as well as the
    // status.
    EXPECT_FALSE(reader.isOpen());
    bool created = false;
    RegistryKeyHandle writer;
    ASSERT_EQ(RegistryKeyHandle::create(RegistryHive::User, "Software\\A", RegistryView::Bits64,
                                        RegistryAccess::ReadWrite, writer, &created),
              RegistryStatus::Ok);
    EXPECT_TRUE(created);
    ASSERT_EQ(RegistryKeyHandle::open(RegistryHive::User, "software\\a", RegistryView::Bits64,
                                      RegistryAccess::Read, reader),
              RegistryStatus::Ok);
    EXPECT_EQ(reader.setValue("x", REG_DWORD, bytes({1, 0, 0, 0})), RegistryStatus::AccessDenied);
    EXPECT_EQ(reader.deleteValue("x"), RegistryStatus::AccessDenied);
    ASSERT_EQ(writer.setValue("x", REG_DWORD, bytes({1, 0, 0, 0})), RegistryStatus::Ok);

    // A key deleted behind an open handle is missing for it, and found again once it is made again.
    RegistryKeyHandle parent;
    ASSERT_EQ(RegistryKeyHandle::open(RegistryHive::User, "Software", RegistryView::Bits64,
                                      RegistryAccess::ReadWrite, parent),
              RegistryStatus::Ok);
    // The name is relative to the parent handle's key, so this removes Software\A, which both
    // reader and writer still have open.
    ASSERT_EQ(parent.deleteSubKeyTree("A"), RegistryStatus::Ok);
    RegistryValue value;
    EXPECT_EQ(reader.queryValue("x", value), RegistryStatus::NotFound);
    // Writing through the old handle does not bring the deleted key back. Making it again takes an
    // explicit create.
    EXPECT_EQ(writer.setValue("x", REG_DWORD, bytes({2, 0, 0, 0})), RegistryStatus::NotFound);
    ASSERT_EQ(RegistryKeyHandle::create(RegistryHive::User, "Software\\A", RegistryView::Bits64,
                                        RegistryAccess::Read, reader),
              RegistryStatus::Ok);
    // The writer was opened before the deletion and has not been reopened; it works because a key
    // exists at its path again.
    EXPECT_EQ(writer.setValue("x", REG_DWORD, bytes({2, 0, 0, 0})), RegistryStatus::Ok);
    writer.close();
    EXPECT_FALSE(writer.isOpen());
    // A closed handle answers NotFound and not AccessDenied, the same status as a handle whose key
    // has gone.
    EXPECT_EQ(writer.setValue("x", REG_DWORD, bytes({3, 0, 0, 0})), RegistryStatus::NotFound);
}

TEST_F(RegistryStoreTest, AStoreOpenedWithoutWriteAccessReadsButNeverWrites) {
    {
        auto store = RegistryStore::open(machineFile);
        ASSERT_EQ(store->createKey("Software\\Orvalis"), RegistryStatus::Ok);
        ASSERT_EQ(store->setValue("Software\\Orvalis", "Seed", REG_DWORD, bytes({9, 0, 0, 0})),
                  RegistryStatus::Ok);
    }
    // Taken after the block above has let go of its writable store. Comparing these bytes at the
    // end shows that neither the reads nor the refused writes altered the file in any way.
    const std::string before = readFile(machineFile);
    auto store = RegistryStore::open(machineFile, false);
    EXPECT_FALSE(store->isWritable());
    RegistryValue value;
    ASSERT_EQ(store->queryValue("software\\orvalis", "seed", value), RegistryStatus::Ok);
    EXPECT_EQ(value.data, bytes({9, 0, 0, 0}));
    EXPECT_EQ(store->setValue("Software\\Orvalis", "Seed", REG_DWORD, bytes({1, 0, 0, 0})),
              RegistryStatus::AccessDenied);
    EXPECT_EQ(store->createKey("Software\\New"), RegistryStatus::AccessDenied);
    EXPECT_EQ(store->deleteValue("Software\\Orvalis", "Seed"), RegistryStatus::AccessDenied);
    EXPECT_EQ(store->deleteTree("Software"), RegistryStatus::AccessDenied);
    EXPECT_EQ(readFile(machineFile), before);
}

// Runs `check` in a child process without root rights (as "nobody" when the tests run as root); the child's
// exit code is the number of failed expectations, which it prints.
int runUnprivileged(const std::function<int()>& check) {
    pid_t child = fork();
    if (child == 0) {
        // The group must be given up first: once the user id has been dropped, the process has no
        // right to change its group. Exit code 100 reports that dropping the rights failed, so the
        // check does not run with root rights by mistake.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        // Leaves with _exit so that the child does not run the parent's exit handlers or the
        // fixture's destructors, which would act on the temporary folder the parent is still
        // using.
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that did not exit normally, for instance one ended by a signal, gives 200, so a
    // crash also counts as failure. An exit status carries eight bits, so a check must return a
    // small count: 256 would arrive as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(RegistryStoreTest, AMachineHiveThatMayNotBeWrittenRefusesWrites) {
    {
        auto store = RegistryStore::open(machineFile);
        ASSERT_EQ(store->createKey("Software\\Orvalis\\Halvion"), RegistryStatus::Ok);
        ASSERT_EQ(store->setValue("Software\\Orvalis\\Halvion", "Seed", REG_DWORD, bytes({5, 0, 0, 0})),
                  RegistryStatus::Ok);
    }
    // Group and others may now read the file but not change it, and may not create files in its
    // folder. SQLite needs both rights to write, since it places its rollback journal beside the
    // database.
    chmod(machineFile.c_str(), 0644);
    chmod(machineFile.parent_path().c_str(), 0755);
    const std::string before = readFile(machineFile);
    int failures = runUnprivileged([] {
        int failed = 0;
        // A failed gtest expectation would be recorded in the child's memory and lost when it
        // exits. The child therefore counts failures itself, prints each one and hands the count
        // back through its exit code.
        auto expect = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failed;
            }
        };
        // The path comes from the environment variable set in the fixture, which the forked child
        // inherits.
        auto store = RegistryStore::forHive(RegistryHive::Machine);
        expect(!store->isWritable(), "hive is read-only");
        RegistryValue value;
        expect(store->queryValue("Software\\Orvalis\\Halvion", "Seed", value) == RegistryStatus::Ok &&
                   value.data == bytes({5, 0, 0, 0}),
               "the stored value reads");
        RegistryKeyHandle key;
        expect(RegistryKeyHandle::create(RegistryHive::Machine, "Software\\Orvalis\\Halvion",
                                         RegistryView::Bits64, RegistryAccess::ReadWrite,
                                         key) == RegistryStatus::AccessDenied,
               "opening for writing is denied");
        // Read access to a missing key gives NotFound and not AccessDenied: on a hive that cannot
        // be written, create behaves like open.
        expect(RegistryKeyHandle::create(RegistryHive::Machine, "Software\\Orvalis\\Other",
                                         RegistryView::Bits64, RegistryAccess::Read,
                                         key) == RegistryStatus::NotFound,
               "a missing key is not created");
        expect(RegistryKeyHandle::create(RegistryHive::Machine, "Software\\Orvalis\\Halvion",
                                         RegistryView::Bits64, RegistryAccess::Read,
                                         key) == RegistryStatus::Ok,
               "an existing key opens for reading");
        expect(store->setValue("Software\\Orvalis\\Halvion", "Seed", REG_DWORD, bytes({6, 0, 0, 0})) ==
                   RegistryStatus::AccessDenied,
               "a write is denied");
        return failed;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readFile(machineFile), before);
}

TEST_F(RegistryStoreTest, AMissingHiveInAFolderThatCannotBeMadeIsEmptyAndReadOnly) {
    // A regular file takes the place of the folder, so the folder cannot be created even by root,
    // whom permission bits would not stop.
    std::ofstream(folder / "plain-file") << "x";
    auto store = RegistryStore::open(folder / "plain-file" / "registry.db");
    EXPECT_FALSE(store->isWritable());
    // Without a file not even the root key exists, so reads report a missing key while writes are
    // denied. An empty store path, checked last, refuses writes in the same way.
    EXPECT_EQ(store->keyExists(""), RegistryStatus::NotFound);
    EXPECT_EQ(store->createKey("Software"), RegistryStatus::AccessDenied);
    EXPECT_EQ(RegistryStore::open(fs::path())->createKey("Software"), RegistryStatus::AccessDenied);
}

// A lock held longer than SQLite's own wait neither empties a store that is being opened nor loses a write.
TEST_F(RegistryStoreTest, AHiveLockedLongerThanTheBusyTimeoutIsWaitedFor) {
    RegistryStore::open(userFile)->createKey("Software");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(userFile.c_str(), &other), SQLITE_OK);
    // An exclusive transaction keeps other connections from reading as well as writing, so opening
    // the store below meets the lock straight away, before any value is written.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2600));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto store = RegistryStore::open(userFile);
    EXPECT_TRUE(store->isWritable());
    EXPECT_EQ(store->setValue("Software", "AfterLock", REG_DWORD, bytes({1, 0, 0, 0})), RegistryStatus::Ok);
    // The connection is used by the thread until its COMMIT is done, so the join must come before
    // the close.
    release.join();
    sqlite3_close(other);
    RegistryValue value;
    EXPECT_EQ(RegistryStore::open(userFile)->queryValue("Software", "AfterLock", value), RegistryStatus::Ok);
}

TEST_F(RegistryStoreTest, TheHiveStoreFollowsItsVariable) {
    auto first = RegistryStore::forHive(RegistryHive::User);
    EXPECT_EQ(first->file(), userFile);
    // Compares pointers: as long as the variable is unchanged, callers share one store object.
    // Once the variable names another file, the next call returns a store for that file, which
    // opening has created.
    EXPECT_EQ(RegistryStore::forHive(RegistryHive::User), first);
    const fs::path other = folder / "other" / "registry.db";
    setenv("OV_REGISTRY_USER", other.c_str(), 1);
    auto second = RegistryStore::forHive(RegistryHive::User);
    EXPECT_EQ(second->file(), other);
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(RegistryStore::hiveFile(RegistryHive::Machine), machineFile);
}

// Four processes add 150 values each to the same ten keys. Each child checks its own writes at
// once, and the parent then reads everything again and counts the rows, so lost writes and
// duplicate keys both show.
TEST_F(RegistryStoreTest, ProcessesWritingOneHiveTogetherLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 150;
    // Creates the file before the children start. The returned store is not kept, because an
    // SQLite connection must not be carried across a fork.
    RegistryStore::open(userFile);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t child = fork();
        if (child == 0) {
            // Each child has its own connection; none is inherited from the parent.
            auto store = RegistryStore::open(userFile);
            int failed = 0;
            for (int i = 0; i < kValuesEach; ++i) {
                // All processes create the same keys and write their own values next to each other.
                std::string key = "Software\\Shared\\K" + std::to_string(i % 10);
                // Differs for each process and index, so a value that ended up under another name
                // would be noticed. For p = 2 and i = 7 it is 200007, or 0x30D47, stored as 47 0D
                // 03 00.
                uint32_t number = static_cast<uint32_t>(p * 100000 + i);
                std::vector<uint8_t> data = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                                             static_cast<uint8_t>(number >> 16),
                                             static_cast<uint8_t>(number >> 24)};
                if (store->createKey(key) != RegistryStatus::Ok) ++failed;
                if (store->setValue(key, "P" + std::to_string(p) + "V" + std::to_string(i), REG_DWORD,
                                    data) != RegistryStatus::Ok)
                    ++failed;
                RegistryValue back;
                // Reads back with lower-case letters what was written with upper-case ones, while
                // the other processes are still writing.
                if (store->queryValue(key, "p" + std::to_string(p) + "v" + std::to_string(i), back) !=
                        RegistryStatus::Ok ||
                    back.data != data)
                    ++failed;
            }
            // Reports just 0 or 1. The count itself could reach 450, three for each of 150 rounds,
            // and an exit status keeps eight bits, so 256 failures would look like none.
            _exit(failed > 0 ? 1 : 0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto store = RegistryStore::open(userFile);
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValuesEach; ++i) {
            RegistryValue value;
            std::string key = "Software\\Shared\\K" + std::to_string(i % 10);
            ASSERT_EQ(store->queryValue(key, "P" + std::to_string(p) + "V" + std::to_string(i), value),
                      RegistryStatus::Ok);
            uint32_t number = static_cast<uint32_t>(p * 100000 + i);
            // The bytes are promoted to int before shifting, hence the cast on the other side. The
            // largest number is 300149, so the top byte is 0 and the shift by 24 cannot overflow.
            EXPECT_EQ(value.data[0] | value.data[1] << 8 | value.data[2] << 16 | value.data[3] << 24,
                      static_cast<int>(number));
        }
    }
    // The 13 keys are the root, Software, Shared and K0 to K9. A higher count would mean that two
    // processes had both inserted the same key.
    EXPECT_EQ(
        sqliteTool(userFile, "SELECT count(*) FROM keys; SELECT count(*) FROM vals; PRAGMA integrity_check"),
        "13\n" + std::to_string(kProcesses * kValuesEach) + "\nok\n");
}

// The files beside the store whose names say they are a damaged store moved aside.
std::vector<fs::path> damagedCopies(const fs::path& file) {
    // Collects names such as registry.db.damaged- followed by anything, except those ending in
    // -journal, which are SQLite's companion files and not copies of the store. The folder must
    // exist, or the directory iterator throws.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (const std::string name = entry.path().filename().string();
            name.rfind(file.filename().string() + ".damaged-", 0) == 0 && !name.ends_with("-journal"))
            found.push_back(entry.path());
    return found;
}

// A store of several pages, so that damage can fall after the first.
void fillStore(const fs::path& file) {
    auto store = RegistryStore::open(file);
    // A failing ASSERT returns from this helper but not from the test that called it, and it
    // compiles here because the function returns void.
    ASSERT_EQ(store->createKey("Software\\Orvalis"), RegistryStatus::Ok);
    // Sixty values of 1000 bytes make at least 60000 bytes, well past the 8192 that the damage
    // cases reach into.
    const std::vector<uint8_t> data(1000, 0x5A);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(store->setValue("Software\\Orvalis", "v" + std::to_string(i), REG_BINARY, data),
                  RegistryStatus::Ok);
}

TEST_F(RegistryStoreTest, ADamagedStoreIsMovedAsideWithItsBytesAndANewOneMade) {
    // The cases range from damage visible in the first bytes to damage behind an intact header:
    // the garbage covers bytes 4096 to 8191, so it is found only by checking more than the start
    // of the file.
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage; // applied to the bytes of a filled store
    } cases[] = {
        {"not a database", [](std::string& b) { b = std::string(4096, 'Z'); }},
        {"truncated to half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"truncated inside the first page", [](std::string& b) { b.resize(700); }},
        {"header zeroed", [](std::string& b) { std::fill(b.begin(), b.begin() + 100, '\0'); }},
        {"a page of garbage", [](std::string& b) { std::fill(b.begin() + 4096, b.begin() + 8192, '\x7F'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty place, so the single copy expected later cannot be one
        // left by the case before.
        fs::remove_all(userFile.parent_path());
        fillStore(userFile);
        std::string damaged = readFile(userFile);
        // The garbage case writes up to offset 8192, so a shorter file would make it run past the
        // end of the string.
        ASSERT_GT(damaged.size(), 8192u);
        c.damage(damaged);
        // The temporary stream is closed at the end of this statement, so the damaged bytes are in
        // the file before the store is opened.
        std::ofstream(userFile, std::ios::binary | std::ios::trunc) << damaged;

        auto store = RegistryStore::open(userFile);
        EXPECT_TRUE(store->wasReset());
        EXPECT_TRUE(store->isWritable());
        const auto copies = damagedCopies(userFile);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(store->damagedFile(), copies[0]);
        EXPECT_EQ(readFile(copies[0]), damaged);
        // The new store holds nothing of the old and keeps what is written now.
        RegistryValue value;
        EXPECT_EQ(store->queryValue("Software\\Orvalis", "v1", value), RegistryStatus::NotFound);
        EXPECT_EQ(store->setValue("", "After", REG_DWORD, bytes({1, 0, 0, 0})), RegistryStatus::Ok);
        EXPECT_EQ(sqliteTool(userFile, "PRAGMA integrity_check"), "ok\n");
        // Lets go of the first store, so the open below starts from the file and not beside a
        // store that is still in use.
        store.reset();
        // Told once: the next open finds a good store.
        auto again = RegistryStore::open(userFile);
        EXPECT_FALSE(again->wasReset());
        EXPECT_EQ(again->queryValue("", "After", value), RegistryStatus::Ok);
        EXPECT_EQ(damagedCopies(userFile).size(), 1u);
    }
    // A good store is never moved.
    fs::remove_all(userFile.parent_path());
    fillStore(userFile);
    EXPECT_FALSE(RegistryStore::open(userFile)->wasReset());
    EXPECT_TRUE(damagedCopies(userFile).empty());
}

TEST_F(RegistryStoreTest, ADamagedStoreThatMayNotBeReplacedIsLeftAloneAndNotWritable) {
    // No store has been opened yet, so the folder has to be made by hand before the damaged file
    // can be put there.
    fs::create_directories(userFile.parent_path());
    std::ofstream(userFile, std::ios::binary) << std::string(4096, 'Z');
    const std::string before = readFile(userFile);
    // Opened without write access it is not replaced.
    auto readOnly = RegistryStore::open(userFile, false);
    EXPECT_FALSE(readOnly->isWritable());
    EXPECT_FALSE(readOnly->wasReset());
    EXPECT_EQ(readOnly->createKey("Software"), RegistryStatus::AccessDenied);
    EXPECT_EQ(readFile(userFile), before);

    // In a folder the user may not write, neither.
    chmod(userFile.c_str(), 0644);
    chmod(userFile.parent_path().c_str(), 0755);
    // A lambda cannot capture a member by name, so a local copy is handed to the child.
    const fs::path file = userFile;
    const int failures = runUnprivileged([file] {
        int failed = 0;
        auto expect = [&](bool ok, const char* what) {
            if (!ok) {
                std::fprintf(stderr, "failed: %s\n", what);
                ++failed;
            }
        };
        auto store = RegistryStore::open(file);
        expect(!store->isWritable(), "not writable");
        expect(!store->wasReset(), "not reset");
        expect(store->setValue("", "x", REG_DWORD, bytes({1, 0, 0, 0})) == RegistryStatus::AccessDenied,
               "refuses writes");
        return failed;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readFile(userFile), before);
    EXPECT_TRUE(damagedCopies(userFile).empty());
}

} // namespace

namespace {

// The value names of a key as another process sees the file: only what was committed.
std::string committedNames(const fs::path& file) {
    // The inner query sorts by id, so the names are joined in the order they were written. With no
    // rows group_concat gives NULL, which the tool prints as an empty line, so "\n" means that
    // nothing is committed yet.
    return sqliteTool(file, "SELECT group_concat(name, ',') FROM (SELECT name FROM vals ORDER BY id);");
}

} // namespace

// Follows one group from its first write to its commit and compares two views at each stage: what
// the store itself reads, and what a separate sqlite3 process sees in the file.
TEST_F(RegistryStoreTest, AWriteGroupCommitsItsWritesOnceAndEachStaysWholeOnItsOwn) {
    auto store = RegistryStore::open(machineFile);
    ASSERT_EQ(store->createKey("Software\\Orvalis\\Bench"), RegistryStatus::Ok);
    const fs::path file = machineFile;
    {
        RegistryWriteGroup group(store);
        ASSERT_TRUE(group.isGathering());
        struct Write {
            const char* key;
            const char* name;
            RegistryStatus status;
        };
        // A write to a key that is not there fails alone; the writes around it stand.
        const Write writes[] = {{"Software\\Orvalis\\Bench", "ContentDir", RegistryStatus::Ok},
                                {"Software\\Orvalis\\Missing", "ContentDir", RegistryStatus::NotFound},
                                {"Software\\Orvalis\\Bench", "ContentVersion", RegistryStatus::Ok},
                                {"Software\\Orvalis\\Bench", "", RegistryStatus::Ok}};
        for (const Write& w : writes)
            EXPECT_EQ(store->setValue(w.key, w.name, REG_SZ, bytes({'a', 0})), w.status) << w.name;
        // The group's thread reads what it wrote; other processes see none of it until the commit.
        RegistryValue value;
        EXPECT_EQ(store->queryValue("software\\orvalis\\bench", "contentversion", value), RegistryStatus::Ok);
        EXPECT_EQ(store->createKey("Software\\Orvalis\\Bench\\Sub"), RegistryStatus::Ok);
        EXPECT_EQ(store->keyExists("Software\\Orvalis\\Bench\\Sub"), RegistryStatus::Ok);
        EXPECT_EQ(committedNames(file), "\n");
        {
            // A nested group leaves the commit to the outer one.
            RegistryWriteGroup inner(store);
            EXPECT_TRUE(inner.isGathering());
            // Removes the unnamed value that the outer group has written but not committed, which
            // is why it is absent from the final list of names.
            EXPECT_EQ(store->deleteValue("Software\\Orvalis\\Bench", ""), RegistryStatus::Ok);
            EXPECT_EQ(inner.commit(), RegistryStatus::Ok);
        }
        // The inner commit returned Ok, yet the file still shows nothing: ending a nested group
        // does not end the transaction.
        EXPECT_EQ(committedNames(file), "\n");
        EXPECT_EQ(group.commit(), RegistryStatus::Ok);
        EXPECT_EQ(committedNames(file), "ContentDir,ContentVersion\n");
        EXPECT_EQ(group.commit(), RegistryStatus::Ok) << "once ended, a group stays ended";
    }
    // The key created inside the group was committed along with the values.
    EXPECT_EQ(sqliteTool(file, "SELECT count(*) FROM keys WHERE name = 'Sub';"), "1\n");
}

TEST_F(RegistryStoreTest, OtherThreadsWriteAfterTheGroupAndAStoreThatCannotBeWrittenFormsNone) {
    auto store = RegistryStore::open(machineFile);
    ASSERT_EQ(store->createKey("Software\\Orvalis"), RegistryStatus::Ok);
    std::atomic<bool> written{false};
    // Declared outside the block so that it can be joined after the group has ended. Joining it
    // inside would hang, as the thread waits for the group and the group would wait for the
    // thread.
    std::thread other;
    {
        // This group is not committed by an explicit call; leaving the block ends it, and the list
        // of names further down shows that its write was kept.
        RegistryWriteGroup group(store);
        ASSERT_EQ(store->setValue("Software\\Orvalis", "First", REG_SZ, bytes({'1', 0})), RegistryStatus::Ok);
        other = std::thread([&] {
            written =
                store->setValue("Software\\Orvalis", "Second", REG_SZ, bytes({'2', 0})) == RegistryStatus::Ok;
        });
        // The other thread waits for the group; it could only write into the group's transaction.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The flag is set only after setValue has returned, so false here means that the other
        // thread's write has not gone through while the group is open.
        EXPECT_FALSE(written.load());
    }
    other.join();
    EXPECT_TRUE(written.load());
    EXPECT_EQ(committedNames(machineFile), "First,Second\n");

    auto readOnly = RegistryStore::open(machineFile, false);
    // A group on a read-only store gathers nothing. Writes still get their usual AccessDenied from
    // the store, and commit returns Ok because there is nothing to commit. A null store, tried
    // last, also gives a group that gathers nothing.
    RegistryWriteGroup none(readOnly);
    EXPECT_FALSE(none.isGathering());
    EXPECT_EQ(readOnly->setValue("Software\\Orvalis", "Third", REG_SZ, bytes({'3', 0})),
              RegistryStatus::AccessDenied);
    EXPECT_EQ(none.commit(), RegistryStatus::Ok);
    RegistryWriteGroup empty(nullptr);
    EXPECT_FALSE(empty.isGathering());
}
