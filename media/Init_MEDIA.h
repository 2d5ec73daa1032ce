// Start-up of the media library, called once during single-threaded start-up
// after the GUI library and before the XML layer.
#pragma once

namespace OV::MEDIA {

// Registers the WAVE decoder.
void initialize();

} // namespace OV::MEDIA
