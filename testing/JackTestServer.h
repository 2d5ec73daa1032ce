// A JACK server of the test's own (the dummy backend at 48 kHz, 256 frames unless the test names another
// period) under a name no other test uses, started in the constructor and stopped by its pid in the
// destructor; a test may also stop it and start it again under the same name. The JACK command-line tools
// run against it, each opening its client in its turn (JackOpenTurn). Tests only.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OV::TESTING {

// A client's turn to open. JACK names the socket its server calls a client back on after the client's name
// and the user alone (/dev/shm/jack_<client>_<uid>_0), whatever the server: when two clients of one name open
// at once on two servers, the second takes over the first one's socket, and one or both are refused (the
// server logs "Cannot connect to client name", "Cannot notify add client" or "Broken pipe"; two loops of
// jack_lsp on two servers side by side lost 20 of 400 opens, none with different names). Tests run side by
// side, each with servers of its own and clients of the same names (the tools', the host's "Orvalis"), so
// every client a test opens takes its turn under one lock of all the user's test processes, held from before
// the open until the server has called the client back (jack_client_open has returned). Waits at most a
// minute, then goes on without it: a turn never given back slows the tests, it does not hang them.
// A lock file shared by every JACK test process of the user, whatever its build tree.
inline std::string userLockPath(const std::string& what) {
    return "/tmp/halvion-jack-test-" + std::to_string(getuid()) + "-" + what + ".lock";
}

class JackOpenTurn {
public:
    JackOpenTurn() {
        fd = open(lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        for (int waited = 0; fd >= 0 && !held && waited < 60000; waited += 10) {
            held = flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~JackOpenTurn() { release(); }
    JackOpenTurn(const JackOpenTurn&) = delete;
    JackOpenTurn& operator=(const JackOpenTurn&) = delete;
    // Ends the turn early, once the client is open.
    void release() {
        if (fd < 0) return;
        close(fd); // drops the lock
        fd = -1;
        held = false;
    }
    static std::string lockPath() { return userLockPath("open"); }

private:
    int fd = -1;
    bool held = false;
};

class JackTestServer {
public:
    // `tag` tells the tests apart in the server name; `frames` is the period.
    explicit JackTestServer(const std::string& tag, unsigned frames = 256) : period(std::to_string(frames)) {
        static std::atomic<int> serial{0};
        name = "halvion-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        takeSlot();
        restart();
    }

    // Starts the server again after stop() (or starts it when it did not come up); ready tells.
    bool restart() {
        ready = false;
        // JACK allows only a few servers per user at a time ("Too many servers already active"), and tests
        // run side by side: a server that did not come up is started again once others have ended.
        for (int attempt = 0; attempt < 60 && !ready; ++attempt) {
            if (attempt > 0) {
                stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(500 + 97 * ((getpid() + attempt) % 7)));
            }
            start();
            if (pid > 0) ready = run("jack_wait -w -t 30", nullptr, Turn::none) == 0;
        }
        return ready;
    }

    // Ends the server (SIGTERM, as `kill` sends it) and waits for its end.
    void stop() {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        ready = false;
    }

    ~JackTestServer() {
        stop();
        std::remove(logPath().c_str());
        if (slot >= 0) close(slot);
    }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    // Makes this server the default of the program's JACK clients.
    void makeDefault() const { setenv("JACK_DEFAULT_SERVER", name.c_str(), 1); }

    // How a tool takes its turn to open its client: for the whole of its run (the tools that open, ask
    // and end), or not at all (a caller that holds the turn already; jack_wait, which opens again until it
    // is let in).
    enum class Turn { whole, none };

    // A JACK tool against this server, e.g. "jack_lsp"; its exit status, and its output in `out`. A tool
    // that hangs is killed after 30 s.
    int run(const std::string& tool, std::string* out = nullptr, Turn turn = Turn::whole) const {
        const std::string wait = turn == Turn::whole ? "flock -w 60 '" + JackOpenTurn::lockPath() + "' " : "";
        const std::string command =
            "JACK_DEFAULT_SERVER='" + name + "' " + wait + "timeout -k 2 30 " + tool + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return -1;
        std::string text;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, n);
        const int status = pclose(pipe);
        if (out) *out = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What the server printed so far (kept until the server object goes, for a failing test to show).
    std::string log() const {
        std::string text;
        if (FILE* file = std::fopen(logPath().c_str(), "r")) {
            char buffer[4096];
            while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

    std::string name;
    std::string period;
    pid_t pid = -1;
    bool ready = false;

private:
    // At most kSlots test servers of this user run at once, across all test processes: each holds the lock
    // of one slot file while it lives. With more at once, clients on a loaded machine were refused by
    // servers that had come up.
    static constexpr int kSlots = 4;
    int slot = -1;
    void takeSlot() {
        for (int round = 0; slot < 0 && round < 6000; ++round) {
            for (int k = 0; k < kSlots && slot < 0; ++k) {
                const std::string path = userLockPath(std::to_string(k));
                const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0) continue;
                if (flock(fd, LOCK_EX | LOCK_NB) == 0)
                    slot = fd;
                else
                    close(fd);
            }
            if (slot < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // Beside the test's other files when the tests name a folder for them (the slot locks above stay in
    // /tmp: they are shared by every test process of the user, whatever its build tree).
    std::string logPath() const {
        const char* base = std::getenv("OV_TEST_TMP");
        return std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/" + name + ".log";
    }

    void start() {
        const std::string log = logPath();
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(log).parent_path(), ignored);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // A long client time-out: on a loaded machine (or under a sanitizer) a client that misses a few
        // cycles must not be thrown out of the graph or fail to open.
        const char* argv[] = {"jackd", "-n", name.c_str(), "-t", "10000",        "-d",
                              "dummy", "-r", "48000",      "-p", period.c_str(), nullptr};
        if (posix_spawnp(&pid, "jackd", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
};

} // namespace OV::TESTING
