// The replay program of the fuzz entries: each seed whole, every prefix of it (a file cut short at
// each byte), every small 32-bit word of it (a count, mode, type or version) set to the ends of
// int32, and a fixed series of byte flips per seed, through its entry. Any crash, sanitizer
// report or leak ends the program with an error; under the sanitizer build this is CI's fuzzing.
// The flips come from a fixed-seed generator, so a failure repeats on every run. When an input
// ends the program (a signal, or a sanitizer's report), it is written to fuzz-crash-<entry>.bin in
// the working folder first, for --input. The entries' scratch files live in memory where the machine
// has a memory file system (below).
//
//   ov_fuzz_replay [--entry NAME] [--flips N]     replay (N flips per seed, 2000 unless given)
//   ov_fuzz_replay --write-seeds DIR              DIR/<entry>/seed-<n>, a corpus for libFuzzer
//   ov_fuzz_replay --entry NAME --input FILE      one input, as libFuzzer found it
#include "testing/fuzz/FuzzReplay.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using OV::FUZZ::Bytes;
using OV::FUZZ::Entry;

// The input under way, for the crash report; plain globals, as a signal handler reads them.
const uint8_t* currentData = nullptr;
size_t currentSize = 0;
char crashPath[256] = "fuzz-crash.bin";

void saveCurrentInput() {
    static volatile sig_atomic_t saved = 0;
    if (saved) return;
    saved = 1;
    const int fd = ::open(crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < currentSize) {
        const ssize_t n = ::write(fd, currentData + done, currentSize - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    static const char note[] = "\nfuzz replay: the failing input is in ";
    ssize_t ignored = ::write(2, note, sizeof note - 1);
    ignored = ::write(2, crashPath, std::strlen(crashPath));
    ignored = ::write(2, "\n", 1);
    (void)ignored;
}

extern "C" void onFatalSignal(int signal) {
    saveCurrentInput();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Values that sit at the edges of the types readers decode.
constexpr uint8_t edgeBytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};

void run(const Entry& entry, const Bytes& input) {
    // A copy of exactly the input's size, so a read one byte past its end is seen by ASan.
    const auto copy = std::make_unique<uint8_t[]>(input.size());
    if (!input.empty()) std::memcpy(copy.get(), input.data(), input.size());
    currentData = copy.get();
    currentSize = input.size();
    entry.fuzzOne(input.empty() ? nullptr : copy.get(), input.size());
    currentData = nullptr;
    currentSize = 0;
}

// One mutation: 1-4 bytes set to an edge value, flipped in one bit or set at random; now and then
// a run of four bytes (a 32-bit size or count) set to an edge value.
Bytes flipped(const Bytes& seed, std::mt19937& random) {
    Bytes out = seed;
    if (out.empty()) return out;
    std::uniform_int_distribution<size_t> at(0, out.size() - 1);
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t i = at(random);
        switch (random() % 4) {
        case 0:
            out[i] = edgeBytes[random() % std::size(edgeBytes)];
            break;
        case 1:
            out[i] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 2:
            out[i] = static_cast<uint8_t>(random());
            break;
        default: {
            const uint8_t v = edgeBytes[random() % std::size(edgeBytes)];
            for (size_t k = i; k < out.size() && k < i + 4; ++k)
                out[k] = v;
        }
        }
    }
    return out;
}

// The seed with the little-endian word at `at` replaced.
Bytes withWord(const Bytes& seed, size_t at, uint32_t word) {
    Bytes out = seed;
    for (size_t b = 0; b < 4; ++b)
        out[at + b] = static_cast<uint8_t>(word >> (8 * b));
    return out;
}

bool readFile(const char* path, Bytes& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int writeSeeds(const std::filesystem::path& folder) {
    for (const Entry& entry : OV::FUZZ::entries()) {
        const auto dir = folder / entry.name;
        std::filesystem::create_directories(dir);
        int n = 0;
        for (const Bytes& seed : entry.seeds()) {
            std::ofstream out(dir / ("seed-" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()), static_cast<std::streamsize>(seed.size()));
        }
        std::printf("%s: %d seeds\n", entry.name, n);
    }
    return 0;
}

// The entries write each input to a file and open it as the program does (a database and its log, a
// file replaced with its syncs), so on a disk an input waits on syncs and inode work that the reads
// never see: two thirds of AnalyticsFilesFuzz's time and half of CategoriesJsonFuzz's went to waiting.
// A folder of this process in /dev/shm, when that is a writable memory file system, takes the place of
// the test folder (OV_TEST_TMP) and of TMPDIR for the run; the files and calls are the same. Else the
// entries write where they did.
class MemoryScratch {
public:
    MemoryScratch() {
        constexpr long tmpfsMagic = 0x01021994;
        struct statfs info {};
        if (::statfs("/dev/shm", &info) != 0 || info.f_type != tmpfsMagic || ::access("/dev/shm", W_OK) != 0)
            return;
        char pattern[] = "/dev/shm/ov-fuzz-replay-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        ::setenv("OV_TEST_TMP", pattern, 1);
        ::setenv("TMPDIR", pattern, 1);
    }
    ~MemoryScratch() {
        if (folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    MemoryScratch(const MemoryScratch&) = delete;
    MemoryScratch& operator=(const MemoryScratch&) = delete;

private:
    std::filesystem::path folder;
};

} // namespace

// AddressSanitizer calls this before it ends the program.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

// UBSan ends the program through abort, so the signal handler saves the input, and shows where.
extern "C" const char* __ubsan_default_options() {
    return "abort_on_error=1:print_stacktrace=1";
}

int main(int argc, char** argv) {
    for (int signal : {SIGSEGV, SIGILL, SIGABRT, SIGFPE, SIGBUS})
        std::signal(signal, onFatalSignal);
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(saveCurrentInput);
    const char* only = nullptr;
    const char* input = nullptr;
    long flips = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--write-seeds" && i + 1 < argc) return writeSeeds(argv[++i]);
        if (arg == "--entry" && i + 1 < argc)
            only = argv[++i];
        else if (arg == "--flips" && i + 1 < argc)
            flips = std::strtol(argv[++i], nullptr, 10);
        else if (arg == "--input" && i + 1 < argc)
            input = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--entry NAME] [--flips N] [--input FILE] | --write-seeds DIR\n",
                         argv[0]);
            return 2;
        }
    }

    // Before any entry makes its scratch folder (each makes its own on first use); what they leave goes
    // with this folder.
    const MemoryScratch scratch;
    int ran = 0;
    for (const Entry& entry : OV::FUZZ::entries()) {
        if (only && std::strcmp(only, entry.name) != 0) continue;
        ++ran;
        std::snprintf(crashPath, sizeof crashPath, "fuzz-crash-%s.bin", entry.name);
        if (input) {
            Bytes bytes;
            if (!readFile(input, bytes)) {
                std::fprintf(stderr, "cannot read %s\n", input);
                return 2;
            }
            run(entry, bytes);
            std::printf("%s: %s read\n", entry.name, input);
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        const std::vector<Bytes> seeds = entry.seeds();
        if (seeds.empty()) {
            std::fprintf(stderr, "%s: no seeds\n", entry.name);
            return 1;
        }
        long runs = 0;
        std::mt19937 random(0x5EED0000u + static_cast<unsigned>(ran));
        for (const Bytes& seed : seeds) {
            for (size_t n = 0; n <= seed.size(); ++n, ++runs)
                run(entry, Bytes(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(n)));
            // Stored numbers that readers use in arithmetic: each word holding 1-255 at the ends of
            // its range, where random flips seldom land.
            for (size_t at = 0; at + 4 <= seed.size(); ++at) {
                const uint32_t word =
                    seed[at] | seed[at + 1] << 8 | seed[at + 2] << 16 | uint32_t(seed[at + 3]) << 24;
                if (word < 1 || word > 255) continue;
                for (const uint32_t extreme : {0x80000000u, 0x7FFFFFFFu}) {
                    run(entry, withWord(seed, at, extreme));
                    ++runs;
                }
            }
            for (long f = 0; f < flips; ++f, ++runs)
                run(entry, flipped(seed, random));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-28s %zu seeds, %ld inputs, %.2f s\n", entry.name, seeds.size(), runs, seconds);
        std::fflush(stdout);
    }
    if (only && ran == 0) {
        std::fprintf(stderr, "no entry %s\n", only);
        return 2;
    }
    return 0;
}
