// Start and end of the sound converter: the attribute vocabulary is built once on the main thread
// during start-up and emptied at exit, after every reader has stopped.
#pragma once

namespace OV::SND {

// Builds the taxonomy; answers true. A second start without Exit_SOUNDCONVERTER between is a fatal
// error.
bool Init_SOUNDCONVERTER();
// Empties the taxonomy tables and their category-name sets; the reverse index and the property values
// stay (a later start enters the same entries again).
void Exit_SOUNDCONVERTER();

} // namespace OV::SND
