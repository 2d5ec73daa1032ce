// The engine's data lock: readers, the exclusive holder, and a release on another thread.
#include "product-administration/engine/SpinReadWriteLock_RD3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using OV::RD3::SpinReadWriteLock;

TEST(DataLock, WithoutWaitReadersAndWritersAreRefusedAtOnce) {
    SpinReadWriteLock lock;
    ASSERT_TRUE(lock.lockExclusive(false));
    // Refused rather than waited for: nobody else would ever release it here.
    EXPECT_FALSE(lock.lockShared(false));
    EXPECT_FALSE(lock.lockExclusive(false));
    lock.unlockExclusive();
    EXPECT_TRUE(lock.lockShared(false));
    lock.unlockShared();
}

TEST(DataLock, ReadersNestAndKeepTheWriterOut) {
    SpinReadWriteLock lock;
    ASSERT_TRUE(lock.lockShared(false));
    ASSERT_TRUE(lock.lockShared(false));
    EXPECT_EQ(lock.readerCount(), 2);
    EXPECT_FALSE(lock.lockExclusive(false));
    lock.unlockShared();
    EXPECT_FALSE(lock.lockExclusive(false));
    lock.unlockShared();
    EXPECT_TRUE(lock.lockExclusive(false));
    lock.unlockExclusive();
    // A release without a reader leaves the count at zero.
    lock.unlockShared();
    EXPECT_EQ(lock.readerCount(), 0);
}

TEST(DataLock, ExclusiveSideTakenOnOneThreadIsReleasedOnAnother) {
    SpinReadWriteLock lock;
    ASSERT_TRUE(lock.lockExclusive(false));
    std::atomic<bool> readerIn{false};
    std::thread reader([&] {
        readerIn = lock.lockShared(true);
        lock.unlockShared();
    });
    std::thread scan([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(readerIn.load());
        lock.unlockExclusive();
    });
    scan.join();
    reader.join();
    EXPECT_TRUE(readerIn.load());
    EXPECT_FALSE(lock.isExclusivelyLocked());
    EXPECT_EQ(lock.readerCount(), 0);
}

TEST(DataLock, ManyThreadsNeverSeeAReaderBesideTheWriter) {
    SpinReadWriteLock lock;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                if (t == 0) {
                    if (!lock.lockExclusive(true)) continue;
                    if (inside.fetch_add(100) != 0) overlap = true;
                    inside.fetch_sub(100);
                    lock.unlockExclusive();
                } else {
                    if (!lock.lockShared(false)) continue;
                    if (inside.fetch_add(1) >= 100) overlap = true;
                    inside.fetch_sub(1);
                    lock.unlockShared();
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlap.load());
    EXPECT_EQ(lock.readerCount(), 0);
    EXPECT_FALSE(lock.isExclusivelyLocked());
}
