// The media library's codec lists.
#include "media/CodecRegistry_MEDIA.h"

#include <cctype>
#include <locale>

namespace OV::MEDIA {
namespace {

std::vector<CodecInfo>& decoders() {
    // Built on the first call, so registration does not depend on the order in which globals are
    // initialised.
    static std::vector<CodecInfo> list;
    return list;
}

std::vector<CodecInfo>& encoders() {
    static std::vector<CodecInfo> list;
    return list;
}

} // namespace

void registerCodec(const char* description, const char* extension, bool isDecoder, DecoderFactory factory,
                   uint32_t attributes) {
    CodecInfo info;
    // A null description is stored as empty text; a null extension also ends up empty, because the
    // loop below tests the pointer first.
    info.description = description ? description : "";
    // A default-constructed locale is the current global one; "wav" is stored as "WAV".
    const std::locale locale;
    for (const char* c = extension; c && *c; ++c)
        info.extension.push_back(std::toupper(*c, locale));
    info.factory = factory;
    info.attributes = attributes;
    (isDecoder ? decoders() : encoders()).push_back(std::move(info));
}

const std::vector<CodecInfo>& decoderCodecs() {
    return decoders();
}

const std::vector<CodecInfo>& encoderCodecs() {
    return encoders();
}

} // namespace OV::MEDIA
