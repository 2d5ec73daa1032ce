// Instructions per voice-sample of the block render, counted by callgrind, beside the CPU time each
// case takes natively: the heavy and the light patch at qualities 0 and 2, 16 and 64 held voices, on
// every vector path the processor has, at 44.1 kHz in blocks of 64 frames. Instruction counts do not
// move with the machine's load as times do, so they are what a change of the render is judged by.
//
//   synth_engine_count [text]     times every case (or those whose label holds `text`, such as
//                                 "heavy q2"), then runs itself under valgrind's callgrind (valgrind
//                                 must be on PATH) to count them, and prints one table
//
// Under callgrind the program counts only the measured blocks of each case (collection is toggled
// around them) and dumps one profile per case; the outer run reads their totals.
#include "synth/engine/bench/RenderSetup.h"

#include <valgrind/callgrind.h>

#include <sys/wait.h>
#include <unistd.h>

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
constexpr int countedBlocks = 32;
constexpr int timedBlocks = 700; // about a second of audio
constexpr int timedRuns = 5;

struct Case {
    bool heavy;
    int32_t quality;
    int32_t voices;
    VectorPath path;
};

std::string label(const Case& c);

// Every case, or those whose label holds `filter`.
std::vector<Case> cases(const std::string& filter) {
    std::vector<Case> out;
    for (const VectorPath path : {VectorPath::fourLanes, VectorPath::eightLanes, VectorPath::sixteenLanes}) {
        if (!VoiceChain::supports(path)) continue;
        for (const bool heavy : {true, false})
            for (const int32_t quality : {0, 2})
                for (const int32_t voices : {16, 64}) {
                    const Case c{heavy, quality, voices, path};
                    if (label(c).find(filter) != std::string::npos) out.push_back(c);
                }
    }
    return out;
}

std::string label(const Case& c) {
    static const char* const paths[] = {"sse4.1", "avx2", "avx512"};
    char text[64];
    std::snprintf(text, sizeof text, "%-5s q%d %2d voices %-6s", c.heavy ? "heavy" : "light", c.quality,
                  c.voices, paths[int(c.path)]);
    return text;
}

// The engine keeps the address of its instrument: the setup stays where it was made.
std::unique_ptr<TEST::RenderSetup> warmedUp(const Case& c) {
    auto setup = std::make_unique<TEST::RenderSetup>(
        rate, c.quality, TEST::PatchOptions{c.heavy, c.voices, 36}, c.path, blockFrames);
    for (int i = 0; i < warmBlocks; ++i)
        setup->render();
    return setup;
}

// Inside callgrind: one profile per case, holding only its measured blocks.
int countCases(const std::string& filter) {
    const auto all = cases(filter);
    for (size_t i = 0; i < all.size(); ++i) {
        const auto setup = warmedUp(all[i]);
        CALLGRIND_TOGGLE_COLLECT;
        for (int b = 0; b < countedBlocks; ++b)
            setup->render();
        CALLGRIND_TOGGLE_COLLECT;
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

// Runs this program under callgrind and answers each case's instruction total, by case number.
bool count(const std::string& filter, std::map<size_t, double>& totals) {
    char folderName[] = "/tmp/synth-engine-count-XXXXXX";
    if (mkdtemp(folderName) == nullptr) return false;
    const fs::path folder = folderName;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string out = "--callgrind-out-file=" + (folder / "count.%p").string();
    const pid_t child = fork();
    if (child == 0) {
        execlp("valgrind", "valgrind", "--tool=callgrind", "--collect-atstart=no", "--quiet", out.c_str(),
               self.c_str(), filter.c_str(), static_cast<char*>(nullptr));
        std::perror("synth_engine_count: cannot run valgrind");
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    for (const auto& entry : fs::directory_iterator(folder)) {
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
    fs::remove_all(folder);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string filter = argc > 1 ? argv[1] : "";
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
    std::printf("%-30s %22s %22s\n", "case (44.1 kHz, 64 frames)", "instructions/voice-sample",
                "CPU ms/voice-second");
    for (size_t i = 0; i < all.size(); ++i) {
        const double voiceSamples = double(all[i].voices) * countedBlocks * blockFrames;
        std::printf("%-30s %22.1f %22.3f\n", label(all[i]).c_str(), totals[i] / voiceSamples, times[i]);
    }
    return 0;
}
