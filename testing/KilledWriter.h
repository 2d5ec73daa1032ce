// A writer killed at a random moment, as a program that crashes while it saves: `write(n)` runs over
// and over (n counting up from `first`) in a child process, which is killed after `after`. A write that
// fails on its own ends the child with status 3, which the result reports.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace OV::TESTING {

inline ::testing::AssertionResult killedWhileWriting(const std::function<bool(int)>& write,
                                                     std::chrono::microseconds after, int first = 0) {
    const pid_t child = ::fork();
    if (child < 0) return ::testing::AssertionFailure() << "no child process";
    if (child == 0) {
        for (int n = first;; ++n)
            if (!write(n)) ::_exit(3);
    }
    std::this_thread::sleep_for(after);
    ::kill(child, SIGKILL);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "the writer was lost";
    if (!WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the writer failed on its own, status " << status;
    return ::testing::AssertionSuccess();
}

} // namespace OV::TESTING
