// Start and end of the XML layer.
#include "ovxml/v1/Init_OVXML.h"

#include "gp/DebugTrace_GP.h"
#include "gp/FatalError_GP.h"
#include "gp/InternedName_GP.h"

#include <spdlog/logger.h>

#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLException.hpp>

namespace OV::OVXML {
namespace {
bool initialised = false;
}

void initialize() {
    if (initialised) {
        // A second start is a programming error the process cannot continue from.
        OV::GP::reportFatalError("Init_XML", 36, nullptr);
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

void logReadError(const std::string& message) {
    static const OV::GP::InternedName category = OV::GP::internName("ovxml");
    if (auto logger = OV::GP::findLogger(category))
        logger->error("exception during Document::read: {}", message);
}

} // namespace DETAIL

} // namespace OV::OVXML
