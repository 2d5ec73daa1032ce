// A private ALSA configuration for one test: XDG_CONFIG_HOME points at a temporary folder whose
// alsa/asoundrc makes `default` ALSA's own `file` plug-in (raw format) over a `null` PCM, so what is played
// ends up in a file and no sound card is ever opened. ALSA's cached configuration is dropped on both ends,
// so the next PCM opened reads the configuration in force. Header-only, for test programs.
#pragma once

#include "testing/TempFolder.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace OV::TESTING {

class AlsaFilePcm {
public:
    // With `captured`, capture from `default` reads those bytes (the plug-in's input file); with a
    // `description`, `default` carries it as its hint.
    explicit AlsaFilePcm(const std::vector<uint8_t>& captured = {}, const std::string& description = {})
        : folder_("ov-alsa") {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) previous_ = old;
        std::filesystem::create_directories(folder_ / "alsa");
        output_ = folder_ / "played.raw";
        std::ofstream rc(folder_ / "alsa" / "asoundrc");
        rc << "pcm.!default {\n"
           << "    type file\n"
           << "    slave.pcm { type null }\n"
           << "    file \"" << output_.string() << "\"\n"
           << "    format \"raw\"\n";
        if (!captured.empty()) {
            const std::filesystem::path input = folder_ / "captured.raw";
            std::ofstream(input, std::ios::binary)
                .write(reinterpret_cast<const char*>(captured.data()), std::streamsize(captured.size()));
            rc << "    infile \"" << input.string() << "\"\n";
        }
        if (!description.empty()) rc << "    hint.description \"" << description << "\"\n";
        rc << "}\n";
        rc.close();
        ::setenv("XDG_CONFIG_HOME", folder_.path().c_str(), 1);
        snd_config_update_free_global();
    }
    ~AlsaFilePcm() {
        if (previous_)
            ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        snd_config_update_free_global();
    }
    AlsaFilePcm(const AlsaFilePcm&) = delete;
    AlsaFilePcm& operator=(const AlsaFilePcm&) = delete;

    // Every byte played through `default` so far (complete once the PCM is closed).
    std::vector<uint8_t> played() const {
        std::ifstream in(output_, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path& output() const { return output_; }

private:
    TempFolder folder_;
    std::filesystem::path output_;
    std::optional<std::string> previous_;
};

} // namespace OV::TESTING
