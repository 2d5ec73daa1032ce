// The ALSA library's error handler, replaced by one that writes into the program's trace.
#include "drivers/AlsaErrorTrace_ZSA.h"

#include "gp/DebugTrace_GP.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace OV::ZSA {

namespace {
// ALSA calls it on the thread that met the error, the audio thread too: the text is made on the stack.
void traceAlsaError(const char* file, int line, const char* function, int error, const char* format, ...) {
    char text[512];
    int used =
        std::snprintf(text, sizeof text, "%s:%d (%s) ", file ? file : "?", line, function ? function : "?");
    if (used < 0) used = 0;
    if (std::size_t(used) < sizeof text) {
        va_list arguments;
        va_start(arguments, format);
        const int written = std::vsnprintf(text + used, sizeof text - std::size_t(used), format, arguments);
        va_end(arguments);
        if (written > 0) used = std::min<int>(used + written, int(sizeof text) - 1);
    }
    if (error != 0 && std::size_t(used) < sizeof text)
        used += std::max(
            0, std::snprintf(text + used, sizeof text - std::size_t(used), ": %s", snd_strerror(error)));
    GP::debugTrace(alsaTraceChannel,
                   std::string_view(text, std::min<std::size_t>(std::size_t(used), sizeof text - 1)));
}
} // namespace

void routeAlsaErrorsToTrace() {
    static std::once_flag installed;
    std::call_once(installed, [] { snd_lib_error_set_handler(&traceAlsaError); });
}

} // namespace OV::ZSA
