// Start and end of the XML layer: the Xerces platform is initialised once
// during single-threaded start-up and terminated at shutdown.
#pragma once

#include <string>

namespace OV::OVXML {

void initialize();
void terminate();
bool isInitialized();

namespace DETAIL {
// Error record of a failed parse, under the log category "ovxml".
void logReadError(const std::string& message);
// Ends the process for a state the layer cannot continue from.
[[noreturn]] void stopFatally(const char* file, int line);
} // namespace DETAIL

} // namespace OV::OVXML
