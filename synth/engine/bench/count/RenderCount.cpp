// Instructions per voice-sample of the block render, counted by callgrind, beside the CPU time each
// case takes natively: the heavy and the light patch at qualities 0 and 2, 16 and 64 voices, on the
// four- and eight-lane vector paths where the processor has them (not on the AVX-512 path: valgrind,
// which makes every count here, runs no AVX-512 instruction; synth_engine_bench times that path), at
// 44.1 kHz in blocks of 64 frames, each as a played chord (notes started, envelopes, smoothers and ramps
// live, counted after three seconds of holding it) and frozen (the voices held without notes, the section
// smoothers still). Instruction counts do not move with the machine's load as times do, so they are what
// a change of the render is judged by.
//
//   synth_engine_count [text]     times every case (or those whose label holds `text`, such as
//                                 "heavy q2"), then runs itself under valgrind's callgrind (valgrind
//                                 must be on PATH) to count them, and prints one table
//   synth_engine_count --cachegrind [text]
//                                 counts the played cases as an outside check does: cachegrind's
//                                 total of a 3 s and of a 1 s run of the held chord, their difference
//                                 over the voice-samples between them
//   synth_engine_count --hold SECONDS text
//                                 plays the chord of the one played case whose label holds `text` for
//                                 SECONDS of audio and ends (what --cachegrind runs)
//
// Under callgrind the program instruments and counts only the measured blocks of each case
// (instrumentation and collection are switched around them) and dumps one profile per case; the outer
// run reads their totals.
#include "synth/engine/bench/RenderSetup.h"

#include <valgrind/callgrind.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace OV::HALVION;
namespace fs = std::filesystem;

constexpr float rate = 44100.0f;
constexpr uint32_t blockFrames = 64;
constexpr int warmBlocks = 200;
// Three seconds of the held chord: past its envelopes' attack, decay and loop (they hold their sustain)
// and its ramps' time.
constexpr int playedWarmBlocks = 3 * int(rate) / int(blockFrames);
constexpr int countedBlocks = 32;
constexpr int timedBlocks = 700; // about a second of audio
constexpr int timedRuns = 5;

struct Case {
    bool heavy;
    int32_t quality;
    int32_t voices;
    VectorPath path;
    TEST::Hold hold;
};

std::string label(const Case& c);

// Every case, or those whose label holds `filter`.
std::vector<Case> cases(const std::string& filter) {
    std::vector<Case> out;
    // Under valgrind the processor shows no AVX-512, so a run there would list other cases than the run
    // that starts it, and the counts would not match their labels.
    for (const VectorPath path : {VectorPath::fourLanes, VectorPath::eightLanes}) {
        if (!VoiceChain::supports(path)) continue;
        for (const bool heavy : {true, false})
            for (const int32_t quality : {0, 2})
                for (const int32_t voices : {16, 64})
                    for (const TEST::Hold hold : {TEST::Hold::played, TEST::Hold::frozen}) {
                        const Case c{heavy, quality, voices, path, hold};
                        if (label(c).find(filter) != std::string::npos) out.push_back(c);
                    }
    }
    return out;
}

std::string label(const Case& c) {
    static const char* const paths[] = {"sse4.1", "avx2", "avx512"};
    char text[64];
    std::snprintf(text, sizeof text, "%-5s q%d %2d voices %-6s %s", c.heavy ? "heavy" : "light", c.quality,
                  c.voices, paths[int(c.path)], c.hold == TEST::Hold::played ? "played" : "frozen");
    return text;
}

// The engine keeps the address of its instrument: the setup stays where it was made.
std::unique_ptr<TEST::RenderSetup> warmedUp(const Case& c) {
    auto setup = std::make_unique<TEST::RenderSetup>(
        rate, c.quality, TEST::PatchOptions{c.heavy, c.voices, 36}, c.path, blockFrames, c.hold);
    const int blocks = c.hold == TEST::Hold::played ? playedWarmBlocks : warmBlocks;
    for (int i = 0; i < blocks; ++i)
        setup->render();
    return setup;
}

// Inside callgrind: one profile per case, holding only its measured blocks.
int countCases(const std::string& filter) {
    const auto all = cases(filter);
    for (size_t i = 0; i < all.size(); ++i) {
        const auto setup = warmedUp(all[i]);
        CALLGRIND_START_INSTRUMENTATION;
        CALLGRIND_TOGGLE_COLLECT;
        for (int b = 0; b < countedBlocks; ++b)
            setup->render();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_STOP_INSTRUMENTATION;
        const std::string name = "case " + std::to_string(i);
        CALLGRIND_DUMP_STATS_AT(name.c_str());
    }
    return 0;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU milliseconds one voice costs per second of audio, the fastest of a few runs.
double millisecondsPerVoiceSecond(const Case& c) {
    const auto setup = warmedUp(c);
    double best = 1e30;
    for (int run = 0; run < timedRuns; ++run) {
        const double start = threadSeconds();
        for (int b = 0; b < timedBlocks; ++b)
            setup->render();
        best = std::min(best, threadSeconds() - start);
    }
    const double audioSeconds = double(timedBlocks) * blockFrames / rate;
    return best * 1e3 / (audioSeconds * c.voices);
}

// Runs valgrind with `arguments` and waits for it; true when it ended with status 0.
bool runValgrind(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    static char name[] = "valgrind";
    argv.push_back(name);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp("valgrind", argv.data());
        std::perror("synth_engine_count: cannot run valgrind");
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string self() {
    return fs::read_symlink("/proc/self/exe").string();
}

struct TemporaryFolder {
    TemporaryFolder() {
        char name[] = "/tmp/synth-engine-count-XXXXXX";
        if (mkdtemp(name) != nullptr) path = name;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Runs this program under callgrind and answers each case's instruction total, by case number.
bool count(const std::string& filter, std::map<size_t, double>& totals) {
    const TemporaryFolder folder;
    if (folder.path.empty()) return false;
    if (!runValgrind({"--tool=callgrind", "--collect-atstart=no", "--instr-atstart=no", "--quiet",
                      "--callgrind-out-file=" + (folder.path / "count.%p").string(), self(), filter}))
        return false;
    for (const auto& entry : fs::directory_iterator(folder.path)) {
        std::ifstream in(entry.path());
        std::string line;
        long caseNumber = -1;
        while (std::getline(in, line)) {
            static const std::string trigger = "desc: Trigger: Client Request: case ";
            if (line.rfind(trigger, 0) == 0) caseNumber = std::stol(line.substr(trigger.size()));
            if (line.rfind("totals: ", 0) == 0 && caseNumber >= 0)
                totals[size_t(caseNumber)] = std::stod(line.substr(8));
        }
    }
    return true;
}

// Blocks of 64 frames in `seconds` of audio.
int blocksIn(double seconds) {
    return int(seconds * rate / blockFrames + 0.5);
}

// The played chord of `c` from its first note for `seconds` of audio, its setup's blocks included.
int hold(const Case& c, double seconds) {
    TEST::RenderSetup setup(rate, c.quality, TEST::PatchOptions{c.heavy, c.voices, 36}, c.path, blockFrames,
                            TEST::Hold::played);
    double power = 0.0;
    for (int b = 21; b < blocksIn(seconds); ++b) {
        setup.render();
        for (uint32_t i = 0; i < blockFrames; ++i)
            power += double(setup.left[i]) * setup.left[i] + double(setup.right[i]) * setup.right[i];
    }
    // What was played, so that a silent chord shows.
    std::printf("%s: %.1f s, RMS %.4f\n", label(c).c_str(), seconds,
                std::sqrt(power / (2.0 * blockFrames * std::max(blocksIn(seconds) - 21, 1))));
    return 0;
}

// Cachegrind's instruction total of the whole run of `hold(c, seconds)`, or a negative number.
double cachegrindTotal(const Case& c, double seconds) {
    const TemporaryFolder folder;
    if (folder.path.empty()) return -1.0;
    const fs::path out = folder.path / "count";
    if (!runValgrind({"--tool=cachegrind", "--cache-sim=no", "--quiet",
                      "--cachegrind-out-file=" + out.string(), self(), "--hold", std::to_string(seconds),
                      label(c)}))
        return -1.0;
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary: ", 0) == 0) return std::stod(line.substr(9));
    return -1.0;
}

// The played cases as the outside check counts them: a 3 s and a 1 s run, their difference over the
// voice-samples between them.
int countLikeOutside(const std::string& filter) {
    std::printf("%-37s %26s\n", "played chord (44.1 kHz, 64 frames)",
                "instructions/voice-sample (3 s - 1 s)");
    for (const Case& c : cases(filter)) {
        if (c.hold != TEST::Hold::played) continue;
        const double shortRun = cachegrindTotal(c, 1.0);
        const double longRun = cachegrindTotal(c, 3.0);
        if (shortRun < 0.0 || longRun < 0.0) {
            std::fprintf(stderr, "synth_engine_count: the cachegrind runs of %s failed\n", label(c).c_str());
            return 1;
        }
        const double voiceSamples = double(c.voices) * (blocksIn(3.0) - blocksIn(1.0)) * blockFrames;
        std::printf("%-37s %26.1f\n", label(c).c_str(), (longRun - shortRun) / voiceSamples);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--hold") {
        std::vector<Case> matching;
        for (const Case& c : argc > 3 ? cases(argv[3]) : std::vector<Case>{})
            if (c.hold == TEST::Hold::played) matching.push_back(c);
        const double seconds = argc > 2 ? std::atof(argv[2]) : 0.0;
        if (matching.size() != 1 || !(seconds > 0.0)) {
            std::fprintf(stderr, "synth_engine_count: --hold SECONDS text, text naming one played case\n");
            return 2;
        }
        return hold(matching[0], seconds);
    }
    if (first == "--cachegrind") return countLikeOutside(argc > 2 ? argv[2] : "");
    const std::string& filter = first;
    if (RUNNING_ON_VALGRIND) return countCases(filter);
    const auto all = cases(filter);
    std::vector<double> times;
    for (const Case& c : all)
        times.push_back(millisecondsPerVoiceSecond(c));
    std::map<size_t, double> totals;
    if (!count(filter, totals) || totals.size() != all.size()) {
        std::fprintf(stderr, "synth_engine_count: the callgrind run gave %zu of %zu counts\n", totals.size(),
                     all.size());
        return 1;
    }
    std::printf("%-37s %26s %20s\n", "case (44.1 kHz, 64 frames)", "instructions/voice-sample",
                "CPU ms/voice-second");
    for (size_t i = 0; i < all.size(); ++i) {
        const double voiceSamples = double(all[i].voices) * countedBlocks * blockFrames;
        std::printf("%-37s %26.1f %20.3f\n", label(all[i]).c_str(), totals[i] / voiceSamples, times[i]);
    }
    return 0;
}
