// Start-up of the media library.
#include "media/Init_MEDIA.h"

#include "media/CodecRegistry_MEDIA.h"
#include "media/WaveDecoderStream_MEDIA.h"

namespace OV::MEDIA {

void initialize() {
    registerCodec("Wave Audio File", "wav", true, &createWaveDecoderStream, 128);
}

} // namespace OV::MEDIA
