// Version fields and version texts.
#include "ov-sound/VersionField_SOUND.h"

#include "gp/Stream_GP.h"

namespace OV::SOUND {

std::string versionText(const GP::Version& version, int components) {
    std::string text = std::to_string(version.major);
    if (components >= 2) text += "." + std::to_string(version.minor);
    if (components >= 3) text += "." + std::to_string(version.patch);
    if (components >= 4) {
        if (!version.preRelease.empty() || !version.metadata.empty()) {
            text += "-";
            for (size_t i = 0; i < version.preRelease.size(); ++i) {
                if (i != 0) text += ".";
                text += version.preRelease[i];
            }
            if (components >= 5) text += "+" + version.metadata;
        } else {
            text += "." + std::to_string(version.build);
        }
    }
    return text;
}

bool readVersionField(GP::Stream& stream, GP::Version& version) {
    const uint32_t word = stream.readUInt32();
    if (stream.hasFailed() || word != 1) return false;
    const std::string text = stream.readWideString();
    if (stream.hasFailed()) return false;
    // The caller's version is touched only here, after both the marker word and the text have been
    // read, so each false result leaves it unchanged.
    version = GP::parseVersionString(text);
    return true;
}

bool writeVersionField(GP::Stream& stream, const GP::Version& version) {
    stream.writeUInt32(1);
    // Four components are written, so build metadata does not survive a round trip through this
    // field.
    stream.writeWideString(versionText(version, 4));
    return !stream.hasFailed();
}

} // namespace OV::SOUND
