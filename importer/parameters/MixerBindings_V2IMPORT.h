// Bindings of the registration rows of the mixer, its channels and the channel stages: the aux
// stage's pre-fader switch rewires its strip, the channel's on/off switch is the layer's flag, the
// selection properties' descriptors are members of their objects, and the mixer's focus setters
// only keep the value.
#pragma once

#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"
#include "importer/parameters/RegistrationBindings_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

template <> struct RegistrationBindings<AuxStage> {
    static auto preFaderMode(AuxStage& self) {
        return [&self](bool) { self.preFaderChanged(); };
    }
};

template <> struct RegistrationBindings<ChannelInputStage> {};
template <> struct RegistrationBindings<ChannelOutputStage> {};
template <> struct RegistrationBindings<MixerChannelStructure> {};

template <> struct RegistrationBindings<MixerChannelModule> {
    static auto channelOn(MixerChannelModule& self) {
        return [&self](bool on) {
            if (self.isOn() != on) self.setOn(on);
        };
    }
    static const VariablePropertiesBase<int>& mergedPages(MixerChannelModule& self) {
        return self.mergedPages();
    }
};

template <> struct RegistrationBindings<MixerModule> {
    static auto ignoreFocus(MixerModule&) {
        return [](int) {};
    }
    static const VariablePropertiesBase<int>& selectedChannel(MixerModule& self) {
        return self.selectedChannel();
    }
};

} // namespace OV::V2IMPORT::DESC
