// Plug-in modules.
#include "importer/model/PlugInModule_V2IMPORT.h"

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
    if (text == soundInfo().name) return;
    SND::SoundInfo info = soundInfo();
    info.name = text;
    setSoundInfo(info);
}

void PlugInModule::getName(std::string& text) const {
    text = soundInfo().name;
}

void PlugInModule::registerParameters() {
    Module::registerParameters();
    SoundModule::registerParameters();
}

} // namespace OV::V2IMPORT::DESC
