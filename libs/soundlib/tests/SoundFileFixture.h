// Sound container files for the tests, made by the container library, and a shell for the date and touch
// tools that check and set their times.
#pragma once

#include "DatabaseFileFixture.h"
#include "ov-sound/Preset_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/RepositoryRoot_SOUND.h"
#include "ov-sound/Repository_SOUND.h"
#include "ov-sound/SoundInfoData_SOUND.h"

namespace OV::SND::TESTS {

// A sound container file with one complete preset, made by the container library: its sound information
// (named after the file unless the metadata has a name) and a 'prst' payload of one 32-bit value.
inline void writeSoundFile(const std::filesystem::path& file, OV::SOUND::SoundMetadata metadata = {},
                           uint32_t payload = 0x50525354) {
    std::filesystem::create_directories(file.parent_path());
    using OV::SOUND::Repository;
    Repository repository;
    const OV::SOUND::HPreset preset = Repository::addNewPreset(repository, Repository::getRoot(repository));
    ASSERT_TRUE(preset.isValid());
    if (metadata.name.empty()) metadata.name = file.stem().string();
    Repository::setPresetSoundInfo(repository, preset, metadata);
    ASSERT_TRUE(Repository::writePresetChunk(
        repository, preset,
        [payload](OV::GP::Stream& stream) {
            stream.writeUInt32(payload);
            return true;
        },
        false));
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
