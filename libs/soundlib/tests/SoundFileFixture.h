// Sound container files for the tests, made by the container library, and a shell for the date and touch
// tools that check and set their times.
#pragma once

#include "DatabaseFileFixture.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"

namespace OV::SND::TESTS {

// A sound container file with one preset, made by the container library.
inline void writeSoundFile(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    OV::SOUND::Repository repository;
    std::unique_ptr<OV::SOUND::Item> preset = std::make_unique<OV::SOUND::Preset>();
    ASSERT_TRUE(repository.getRoot()->addChild(preset));
    ASSERT_EQ(repository.writeToFile(file), 0u);
}

inline std::string shell(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace OV::SND::TESTS
