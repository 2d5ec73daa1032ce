// Plug-in modules.
#include "importer/model/PlugInModule_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "gp/Stream_GP.h"
#include "importer/framework/SoundFile_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

void PlugInModule::attach(ThroughputLayer* parentSlot) {
    attachModule(this);
    Module::attach(parentSlot);
}

void PlugInModule::deinit() {
    ThroughputLayer::deinit();
    SoundModule::deinit();
}

void PlugInModule::setName(const std::string& text) {
    // An unchanged name stops here, so storing the same text again causes no announcement.
    if (text == soundInfo().name) return;
    // Works on a copy of the whole sound information, so its other fields survive the rename.
    SND::SoundInfo info = soundInfo();
    info.name = text;
    setSoundInfo(info);
}

void PlugInModule::getName(std::string& text) const {
    text = soundInfo().name;
}

bool PlugInModule::read(GP::Stream& stream, std::uint32_t flags) {
    const std::uint32_t tag = stream.readUInt32();
    const std::uint32_t version = stream.readUInt32();
    // Each call reads a tag and version of its own, ahead of the part that flags selects.
    if (stream.hasFailed() || tag != GP::fourCC("plmd") || version > 2) return false;
    if (!readLayerState(stream, flags)) return false;
    // Versions 0 and 1 end after the layer state; trying to read controls from them would consume
    // bytes of whatever follows.
    return version < 2 || readControls(stream, flags);
}

bool PlugInModule::readFromDocument(SoundFile& context) {
    ISoundFileReader* reader = documentReader();
    // The nested document is read from the context's own storage and stream, so both must be set.
    if (!reader || !context.storage || !context.stream) return false;
    return readDocument(context, *context.storage, *context.stream, *reader) == eLoadRead;
}

void PlugInModule::registerParameters() {
    Module::registerParameters();
    SoundModule::registerParameters();
}

} // namespace OV::V2IMPORT::DESC
