// Defaults of the instrument interface (see header).
#include "abFramework/IInstrument_AB.h"

#include "abFramework/InterfaceBase_AB.h"
#include "gp/StringUtilities_GP.h"

#include <fmt/printf.h>

#include <cstdint>

namespace OV::AB {

namespace {

// Changed and read on the main thread only.
int64_t liveInstruments = 0;

// Picks the longest form that fits a one-digit number. For "In " with longFrom 4, a limit of 4 or
// more gives "In 1", 3 gives "In1", 2 gives "I1" and 1 gives "1". For "Out " with longFrom 5,
// limits 3 and 2 both give "O1".
std::string portName(const char* longPrefix, const char* shortPrefix, const char* letter, int32_t maxLength,
                     size_t longFrom, uint32_t port) {
    // Widened before the addition, so the highest port 4294967295 becomes 4294967296 instead of
    // wrapping round to 0.
    const std::string number = std::to_string(uint64_t(port) + 1);
    if (maxLength >= int32_t(longFrom)) return longPrefix + number;
    if (maxLength == int32_t(longFrom) - 1) return shortPrefix + number;
    if (maxLength >= 2) return letter + number;
    return number;
}

} // namespace

// Keeps the owner as a plain pointer and never deletes it. The block lists start empty and the
// host fills them later.
IInstrument::IInstrument(InterfaceBase* owner, int32_t count) : host(owner), parameterCount(count) {
    inputBlocks.clear();
    outputBlocks.clear();
    ++liveInstruments;
}

IInstrument::~IInstrument() {
    --liveInstruments;
    inputBlocks.clear();
    outputBlocks.clear();
}

bool IInstrument::init() {
    return true;
}
// From here on the notifications below are dropped, because each tests `host` first, and the port
// queries answer as they do without a host.
void IInstrument::exit() {
    host = nullptr;
}
void IInstrument::spare8() {}
void IInstrument::spare9() {}
void IInstrument::resetFromHost() {}
bool IInstrument::supportsSampleRate(uint32_t) {
    return true;
}
bool IInstrument::spare12() {
    return true;
}
int32_t IInstrument::getLatency() {
    return 0;
}
int32_t IInstrument::spare14() {
    return -1;
}

bool IInstrument::getInputPortInfo(uint32_t port, PortInfo& info) {
    // The condition covers the whole test: layout 1 needs a host with exactly one input, while
    // several inputs or no host at all give 2. It is set before the name check, so a caller that
    // wants no name still gets it.
    info.channelLayout = host && host->inputCount == 1 ? 1 : 2;
    if (info.maxNameLength <= 0) return true;
    // "In 10" for a limit of 4 is five characters: the number is never cut.
    info.name = portName("In ", "In", "I", info.maxNameLength, 4, port);
    return true;
}

bool IInstrument::getOutputPortInfo(uint32_t port, PortInfo& info) {
    info.channelLayout = host && host->outputCount == 1 ? 1 : 2;
    if (info.maxNameLength <= 0) return true;
    info.name = portName("Out ", "Out", "O", info.maxNameLength, 5, port);
    return true;
}

int32_t IInstrument::getProgram() {
    return 0;
}
void IInstrument::selectProgram(int32_t, int32_t) {}
void IInstrument::getProgramName(int32_t, std::string& out) {
    out = "<empty>";
}
void IInstrument::spare20() {}
int32_t IInstrument::spare21() {
    return 0;
}
void IInstrument::spare22() {}
void IInstrument::getProgramListName(int32_t, std::string& out) {
    out = "<empty>";
}
void IInstrument::spare24() {}

void IInstrument::getParameterName(uint32_t index, int32_t, std::string& out) {
    out = "Param " + std::to_string(uint64_t(index) + 1);
}

// The name comes from the virtual getParameterName, so overriding that alone is enough to change
// it here. Fields not set below, such as `kind` and `group`, keep what the caller put in.
void IInstrument::getParameterInfo(uint32_t index, ParameterInfo& info) {
    if (info.maxNameLength != 0) getParameterName(index, info.maxNameLength, info.name);
    info.unit.clear();
    info.flags[0] = 1;
    info.minimum = 0.0f;
    info.maximum = 1.0f;
    info.defaultValue = 0.5f;
    info.stepCount = 0;
    info.spareIntegers[0] = info.spareIntegers[1] = 0;
}

float IInstrument::getParameter(uint32_t) {
    return 0.0f;
}
void IInstrument::setParameter(uint32_t, float, int32_t) {}

// Shows the plain value, not the normalised one: with a range of 20 to 40, 0.25 becomes
// "25.000000".
bool IInstrument::getParameterValueText(uint32_t index, float normalised, std::string& out) {
    out = fmt::sprintf("%f", denormalize(index, normalised));
    return true;
}

bool IInstrument::parseParameterValueText(uint32_t index, const std::string& text, float& normalisedOut) {
    float value = 0.0f;
    // SIZE_MAX means that no number was read. A number outside the range is accepted and ends up
    // at the nearest end, because normalize clamps it.
    if (GP::parseFloat(text, value, 0) == SIZE_MAX) return false;
    normalisedOut = normalize(index, value);
    return true;
}

// Asks for the info with a name length of 0, so the base builds no name just to read the range.
// The result is not clamped: 1.5 on a range of 0 to 1 stays 1.5.
float IInstrument::denormalize(uint32_t index, float normalised) {
    ParameterInfo info;
    getParameterInfo(index, info);
    return info.minimum + normalised * (info.maximum - info.minimum);
}

float IInstrument::normalize(uint32_t index, float plain) {
    ParameterInfo info;
    getParameterInfo(index, info);
    const float range = info.maximum - info.minimum;
    // An empty range has no position to report; dividing would give infinity or NaN.
    if (!(range != 0.0f)) return 0.0f;
    // For a range of 20 to 40, a plain 25 gives 5 / 20 = 0.25, and 50 gives 1.5, which is cut to
    // 1.
    const float y = (plain - info.minimum) / range;
    if (y < 0.0f) return 0.0f;
    if (y > 1.0f) return 1.0f;
    return y;
}

float IInstrument::spare33() {
    return 0.0f;
}
bool IInstrument::spare34() {
    return false;
}
bool IInstrument::spare35() {
    return false;
}
bool IInstrument::saveState(GP::Stream&) {
    return false;
}
bool IInstrument::loadState(GP::Stream&) {
    return false;
}
int32_t IInstrument::saveProgramState(GP::Stream&) {
    return resultUnsupported;
}
int32_t IInstrument::loadProgramState(GP::Stream&) {
    return resultUnsupported;
}
bool IInstrument::spare40() {
    return false;
}
bool IInstrument::spare41() {
    return false;
}
bool IInstrument::spare42() {
    return false;
}
bool IInstrument::spare43() {
    return false;
}
bool IInstrument::spare44() {
    return false;
}
bool IInstrument::getControllerMetadata(std::vector<uint8_t>&) {
    return false;
}
void IInstrument::setAggregatedDevice(ZSA::AudioDevice*) {}

// Passes the value on as given; neither the index nor the range is checked here. Without a host
// the report is silently lost.
void IInstrument::notifyParameterChanged(uint32_t index, float normalised, int32_t origin) {
    if (host) host->parameterChanged(index, normalised, origin);
}
void IInstrument::beginParameterEdit(uint32_t index, int32_t flag) {
    if (host) host->beginParameterEdit(index, flag);
}
void IInstrument::endParameterEdit(uint32_t index, int32_t flag) {
    if (host) host->endParameterEdit(index, flag);
}

int64_t IInstrument::liveInstrumentCount() {
    return liveInstruments;
}

} // namespace OV::AB
