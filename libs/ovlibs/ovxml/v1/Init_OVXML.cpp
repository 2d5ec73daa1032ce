// Start and end of the XML layer.
#include "ovxml/v1/Init_OVXML.h"

#include <cstdio>
#include <cstdlib>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

namespace OV::OVXML {
namespace {
bool initialised = false;
}

void initialize() {
    if (initialised) {
        // A second start is a programming error the process cannot continue from.
        DETAIL::stopFatally("Init_XML", 36);
    }
    try {
        xercesc::XMLPlatformUtils::Initialize("en_US", nullptr, nullptr, nullptr);
    } catch (const xercesc::XMLException&) {
    }
    initialised = true;
}

void terminate() {
    if (!initialised) return;
    initialised = false;
    xercesc::XMLPlatformUtils::Terminate();
}

bool isInitialized() {
    return initialised;
}

namespace DETAIL {

void stopFatally(const char* file, int line) {
    std::fprintf(stderr, "Error %s:%d\n", file, line);
    std::fflush(stderr);
    std::_Exit(1);
}

void logReadError(const std::string& message) {
    (void)message;
}

} // namespace DETAIL

} // namespace OV::OVXML
