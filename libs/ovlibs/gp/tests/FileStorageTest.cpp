/*
 * Checks opening, positions, error states, locks and the 32-bit position limit of a file storage
 * against real files. Content is usually prepared with writeFile and, after the storage has been
 * closed, compared through readFile, so both ends bypass the class under test. Each test builds
 * its own storage and follows its state: a failed open or a short read leaves an error behind,
 * which an absolute seek clears after a read and a close or a new open clears after an open. The
 * lock tests set two storages on one file against each other, in one case with a second thread.
 */
#include "gp/FileStorage_GP.h"

#include "StorageTestSupport.h"

#include <boost/filesystem/exception.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>

using OV::GP::FileStorage;
using OV::GP::IStorage;
using OvGpStorageTests::TempFolder;

namespace {

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the next line opens it.
void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// A missing file reads as "", just like an empty one, so a test that cares about the difference
// has to check for existence separately.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileStorage, OpenModes) {
    TempFolder folder;
    writeFile(folder / "existing", "0123456789");

    FileStorage storage;
    EXPECT_FALSE(storage.open(folder / "missing", IStorage::ModeRead));
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_TRUE(storage.isOpen()) << "a failed open stays in state 3";
    storage.close();
    EXPECT_EQ(storage.state, IStorage::StateClosed);

    EXPECT_FALSE(storage.open(folder.path(), IStorage::ModeRead)) << "a directory does not open";
    // A mode number of 7 is refused even though the file exists.
    EXPECT_FALSE(storage.open(folder / "existing", 7));

    // The storage is opened again without a close after the failures, and below while it is still
    // open; both must work.
    ASSERT_TRUE(storage.open(folder / "existing", IStorage::ModeRead));
    EXPECT_EQ(storage.getSizeAtOpen(), 10u);
    EXPECT_EQ(storage.write("x", 1), 0u) << "a read-only file takes no bytes";

    // Mode 3 keeps an existing file and writes it from its start.
    ASSERT_TRUE(storage.open(folder / "existing", IStorage::ModeReadWrite));
    EXPECT_EQ(storage.write("ab", 2), 2u);
    // Closed before the comparison so that bytes still held in a buffer reach the file. Only the
    // first two of the ten bytes have changed.
    storage.close();
    EXPECT_EQ(readFile(folder / "existing"), "ab23456789");

    // Mode 3 creates a missing file, mode 2 truncates.
    ASSERT_TRUE(storage.open(folder / "created", IStorage::ModeReadWrite));
    storage.close();
    EXPECT_TRUE(std::filesystem::exists(folder / "created"));
    ASSERT_TRUE(storage.open(folder / "existing", IStorage::ModeWrite));
    // The size is taken after truncation, so it is 0 and not the 10 bytes the file had before.
    EXPECT_EQ(storage.getSizeAtOpen(), 0u);
    storage.close();
    EXPECT_EQ(readFile(folder / "existing"), "");
}

TEST(FileStorage, ReadsSeeksAndStates) {
    TempFolder folder;
    writeFile(folder / "f", "0123456789");
    FileStorage storage;
    ASSERT_TRUE(storage.open(folder / "f", IStorage::ModeRead));

    storage.seek64(0, IStorage::FromEnd);
    EXPECT_EQ(storage.tell64(), 10);
    // Four bytes before the end of ten is position 6. Reading exactly up to the end is not an
    // error; only asking for more is.
    storage.seek64(-4, IStorage::FromEnd);
    char out[8] = {};
    EXPECT_EQ(storage.read(out, 4), 4u);
    EXPECT_EQ(std::string(out, 4), "6789");
    EXPECT_NE(storage.state, IStorage::StateError);

    // A short read is an error, and relative seeks are refused until an absolute one.
    EXPECT_EQ(storage.read(out, 1), 0u);
    EXPECT_EQ(storage.state, IStorage::StateError);
    // Without the error this would move to 7. It is ignored, so the position stays at 10 until the
    // absolute seek below clears the error.
    storage.seek64(-3, IStorage::FromCurrent);
    EXPECT_EQ(storage.tell64(), 10);
    storage.seek64(1, IStorage::FromStart);
    EXPECT_EQ(storage.state, IStorage::StateGood);
    EXPECT_EQ(storage.read(out, 2), 2u);
    EXPECT_EQ(std::string(out, 2), "12");

    // A position before the start is refused and sets the error state, even though the storage was
    // in good state.
    storage.seek64(-1, IStorage::FromStart);
    EXPECT_EQ(storage.state, IStorage::StateError);
}

TEST(FileStorage, FlushTakesTheSizeAgain) {
    TempFolder folder;
    FileStorage storage;
    ASSERT_TRUE(storage.open(folder / "f", IStorage::ModeWrite));
    storage.write("abcdef", 6);
    // The size is a snapshot and does not follow writes: still 0 after six bytes, and 6 only once
    // flush has taken it anew.
    EXPECT_EQ(storage.getSizeAtOpen(), 0u);
    storage.flush();
    EXPECT_EQ(storage.getSizeAtOpen(), 6u);
}

TEST(FileStorage, OnlyARegularFileOpensAsOne) {
    TempFolder folder;
    writeFile(folder / "file", "0123");
    // The FIFO has no process at its other end, so a plain blocking open for reading would never
    // return.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_symlink(folder / "file", folder / "link to file");
    std::filesystem::create_symlink(folder / "fifo", folder / "link to fifo");
    // Links are followed, and what they lead to decides: the link to the file opens, the link to
    // the FIFO does not. /dev/null exists and is readable but is no regular file.
    const struct {
        std::filesystem::path path;
        bool opens;
    } cases[] = {
        {folder / "file", true},          {folder / "link to file", true}, {folder / "fifo", false},
        {folder / "link to fifo", false}, {folder / "folder", false},      {"/dev/null", false},
        {folder / "missing", false},
    };
    for (const auto& c : cases) {
        FileStorage storage;
        // A FIFO opened to wait for a writer would hang here.
        EXPECT_EQ(storage.openRegularFile(c.path), c.opens) << c.path;
        if (!c.opens) {
            EXPECT_EQ(storage.state, IStorage::StateError) << c.path;
            continue;
        }
        EXPECT_EQ(storage.getSizeAtOpen(), 4u);
        char bytes[4] = {};
        EXPECT_EQ(storage.read(bytes, 4), 4u);
        EXPECT_EQ(std::string(bytes, 4), "0123");
        EXPECT_EQ(storage.write("x", 1), 0u) << "opened for reading only";
    }
}

TEST(FileStorage, SizeQueryFailureRaisesTheFileSystemError) {
    FileStorage storage;
    try {
        // The device can be opened but has no file size, so the ordinary open throws where
        // openRegularFile returns false. After the exception the storage counts as closed, not as
        // failed.
        storage.open("/dev/null", IStorage::ModeRead);
        FAIL() << "no error raised";
    } catch (const boost::filesystem::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("boost::filesystem::file_size"), std::string::npos);
    }
    EXPECT_EQ(storage.state, IStorage::StateClosed);
}

TEST(FileStorage, ExclusiveLockKeepsOtherOpenersOut) {
    TempFolder folder;
    writeFile(folder / "f", "x");
    FileStorage holder;
    ASSERT_TRUE(holder.open(folder / "f", IStorage::ModeReadWrite, FileStorage::LockOrFail));
    EXPECT_TRUE(holder.isLocked());

    FileStorage other;
    // Both storages live in one process, so a lock owned by the process, such as a POSIX fcntl
    // lock, would not keep the second one out.
    EXPECT_FALSE(other.open(folder / "f", IStorage::ModeReadWrite, FileStorage::LockOrFail));
    EXPECT_EQ(other.state, IStorage::StateError);
    EXPECT_FALSE(other.open(folder / "f", IStorage::ModeRead, FileStorage::LockOrFail));
    // The lock binds only those who ask for one: an opener with NoLock gets in while the holder
    // still has it.
    EXPECT_TRUE(other.open(folder / "f", IStorage::ModeRead, FileStorage::NoLock));
    other.close();

    holder.close();
    EXPECT_TRUE(other.open(folder / "f", IStorage::ModeReadWrite, FileStorage::LockOrFail));
}

TEST(FileStorage, ReadOnlyLockExcludesWriters) {
    TempFolder folder;
    writeFile(folder / "f", "x");
    FileStorage reader;
    // A lock can be taken through a storage opened only for reading, and it refuses a writer just
    // as a writer's lock refuses a reader.
    ASSERT_TRUE(reader.open(folder / "f", IStorage::ModeRead, FileStorage::LockOrFail));
    FileStorage writer;
    EXPECT_FALSE(writer.open(folder / "f", IStorage::ModeWrite, FileStorage::LockOrFail));
}

TEST(FileStorage, WaitingLockIsGrantedWhenTheHolderCloses) {
    TempFolder folder;
    writeFile(folder / "f", "x");
    FileStorage holder;
    ASSERT_TRUE(holder.open(folder / "f", IStorage::ModeReadWrite, FileStorage::LockOrFail));
    // Closes the holder while the main thread waits inside open. From here until the join only
    // this thread may touch the holder, as nothing else synchronises access to it.
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        holder.close();
    });
    FileStorage waiter;
    // EXPECT and not ASSERT, because an early return would destroy a thread that has not been
    // joined, which ends the program.
    EXPECT_TRUE(waiter.open(folder / "f", IStorage::ModeReadWrite, FileStorage::LockAndWait));
    release.join();
}

TEST(FileStorage, ThirtyTwoBitPositionsStopAtTwoGibibytes) {
    TempFolder folder;
    writeFile(folder / "f", "abc");
    FileStorage storage;
    ASSERT_TRUE(storage.open(folder / "f", IStorage::ModeRead));

    // Seeking beyond the end of a three-byte file is allowed, so the limit can be tested without a
    // file of that size.
    storage.seek64(INT32_MAX, IStorage::FromStart);
    EXPECT_EQ(storage.tell(), INT32_MAX);

    // One byte further: the 32-bit tell fails instead of wrapping.
    storage.seek64(int64_t(INT32_MAX) + 1, IStorage::FromStart);
    EXPECT_EQ(storage.tell64(), int64_t(INT32_MAX) + 1);
    EXPECT_EQ(storage.tell(), -1);
    EXPECT_EQ(storage.state, IStorage::StateError);

    // A relative 32-bit seek across the limit fails and leaves the position.
    storage.seek(INT32_MAX - 10, IStorage::FromStart);
    EXPECT_EQ(storage.state, IStorage::StateGood);
    // 2147483637 + 100 = 2147483737 is above the limit of 2147483647, so the position must stay at
    // 2147483637.
    storage.seek(100, IStorage::FromCurrent);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.tell64(), INT32_MAX - 10);

    // The same from the end.
    storage.seek(0, IStorage::FromStart);
    // The end is at 3, so the sum is three above the limit. The position stays at the 0 set just
    // before.
    storage.seek(INT32_MAX, IStorage::FromEnd);
    EXPECT_EQ(storage.state, IStorage::StateError);
    EXPECT_EQ(storage.tell64(), 0);
}

} // namespace
