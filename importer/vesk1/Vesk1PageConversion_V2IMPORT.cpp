// The targets first-version controller destinations name: a kind word, a channel key and an
// index resolved against the channels the conversion made.
#include "gp/FourCC_GP.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/SlotBase_V2IMPORT.h"
#include "importer/vesk1/Vesk1Conversion_V2IMPORT.h"

namespace OV::V2IMPORT::EAL {

namespace {

constexpr std::uint32_t bypassId = DESC::bypassParameterId;
constexpr std::uint32_t playerCode = GP::fourCC("play");
constexpr std::uint32_t modifierCode = GP::fourCC("mmod");
constexpr std::uint32_t programChangeCode = GP::fourCC("mpch");

DESC::VariableBase* parameterOf(const Module& module, std::uint32_t id) {
    return module ? module.object()->findParameter(id) : nullptr;
}

// The first module with the object code among the channel's body slots before its main slot
// (all of them when the channel has no main-slot module).
Module moduleBeforeMainSlot(const ChannelRecord& record, std::uint32_t objectCode) {
    DESC::Structure* strip = record.channel ? record.channel.object()->structure() : nullptr;
    if (!strip) return Module();
    const std::size_t body = strip->countChildrenOfKind2();
    std::size_t end = body;
    if (record.modules[0])
        for (std::size_t n = 0; n < body; ++n)
            if (strip->moduleOfSlot(n) == record.modules[0].object()) {
                end = n;
                break;
            }
    Module found;
    Module(record.channel.object()).findModuleByObjectCode(end, found, objectCode);
    return found;
}

DESC::VariableBase* engineTarget(DESC::Engine* engine, std::uint32_t b) {
    // The presets manager registers neither parameter 0 nor 1: kinds 36 and 37 find nothing.
    if (b == 33 && engine && engine->mainModule()) return engine->mainModule()->findParameter(0);
    return nullptr;
}

} // namespace

DESC::VariableBase* Module::findVesk1Target(std::uint32_t b, std::uint32_t a, std::uint32_t c,
                                            const VESK1::Vesk1ConversionContext& context) const {
    if (b == 33 || b == 36 || b == 37) return engineTarget(object_ ? object_->engine() : nullptr, b);
    const auto mapped = context.channelMap.find(a);
    if (mapped == context.channelMap.end() || !mapped->second) return nullptr;
    const Channel& channel = mapped->second;
    const ChannelRecord* record = context.recordOf(channel);
    auto channelParameter = [&](std::uint32_t id) -> DESC::VariableBase* {
        return channel.object()->findParameter(id);
    };
    switch (b) {
    case 0:
        return channelParameter(DESC::stageVolumeId);
    case 1:
        return channelParameter(DESC::stagePanId);
    case 2: {
        DESC::MixerChannelStructure* strip = channel.object()->channelStructure();
        if (!strip || c >= strip->auxSends().size() || !strip->auxSends()[c]->module()) return nullptr;
        return strip->auxSends()[c]->module()->findParameter(DESC::stageVolumeId);
    }
    case 5:
        return channelParameter(DESC::stageMuteId);
    case 6:
        return channelParameter(DESC::channelSoloId);
    case 7:
        return channelParameter(DESC::channelOnId);
    case 9:
        return record ? parameterOf(record->modules[0], bypassId) : nullptr;
    case 10:
        // c counts the inserts from 0.
        return record && c < 4 ? parameterOf(record->modules[c + 1], bypassId) : nullptr;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: {
        if (!record) return nullptr;
        const Module& module = record->modules[b - 11];
        std::uint32_t id = 0;
        return module && module.mapParameterIndex(c, id) ? parameterOf(module, id) : nullptr;
    }
    case 16:
        return channelParameter(DESC::stageInputVolumeId);
    case 17:
        return record ? parameterOf(moduleBeforeMainSlot(*record, playerCode), 1000300) : nullptr;
    case 18:
        return record ? parameterOf(moduleBeforeMainSlot(*record, modifierCode), 1000200) : nullptr;
    case 19:
        return record ? parameterOf(moduleBeforeMainSlot(*record, playerCode), 1000306) : nullptr;
    case 20:
        return record ? parameterOf(moduleBeforeMainSlot(*record, playerCode), 1000305) : nullptr;
    case 22:
        return record ? parameterOf(moduleBeforeMainSlot(*record, programChangeCode), 1001302) : nullptr;
    case 27:
        return record ? parameterOf(moduleBeforeMainSlot(*record, programChangeCode), 1001301) : nullptr;
    default:
        return nullptr;
    }
}

} // namespace OV::V2IMPORT::EAL
