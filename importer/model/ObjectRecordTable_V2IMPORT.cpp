// The record table: one row per creatable module class. A row is SimplestObjectRecordImpl<type id,
// class> for a class without codes, or NoRTObjectRecordImpl<type id, class, object code, group code>;
// the class name of a coded row comes from the module-type names. Rows register in the order they
// stand here, the rows without codes first.
#include "importer/model/ObjectRecordTable_V2IMPORT.h"

#include "gp/FourCC_GP.h"
#include "importer/framework/ObjectRecordImpl_V2IMPORT.h"
#include "importer/model/ChannelStages_V2IMPORT.h"
#include "importer/model/ExternalPlugInModule_V2IMPORT.h"
#include "importer/model/InternalEffectModules_V2IMPORT.h"
#include "importer/model/MIDI_FilterModules_V2IMPORT.h"
#include "importer/model/MIDI_MapperModule_V2IMPORT.h"
#include "importer/model/MIDI_NoteModules_V2IMPORT.h"
#include "importer/model/MIDI_PlayerModule_V2IMPORT.h"
#include "importer/model/MainModule_V2IMPORT.h"
#include "importer/model/MixerChannel_V2IMPORT.h"
#include "importer/model/MixerModule_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

namespace {

template <class... Rows> struct ObjectRecordRows {
    static void registerAll(ObjectFactory& factory) { (registerRow<Rows>(factory), ...); }

    template <class Row> static void registerRow(ObjectFactory& factory) {
        if constexpr (requires { Row::recordObjectCode; })
            factory.registerRecord<Row>();
        else
            factory.addRecord(new Row);
    }
};

// A MIDI sound module's row: its object code is its reader's, its group 'midi'.
template <class MidiModule>
using MidiRecord = NoRTObjectRecordImpl<MidiModule::factoryTypeId, MidiModule, MidiModule::objectCodeValue,
                                        midiModuleGroupCode>;

// An internal effect's row: its codes come from the effect table.
template <class Effect>
using EffectRecord =
    NoRTObjectRecordImpl<Effect::effectTypeId, Effect,
                         internalEffects[internalEffectIndex(Effect::effectTypeId)].objectCodeValue(),
                         internalEffectGroupCode>;

using RecordTable = ObjectRecordRows<
    // Without codes.
    SimplestObjectRecordImpl<1, MainModule>,
    SimplestObjectRecordImpl<ChannelInputStage::factoryTypeId, ChannelInputStage>,
    SimplestObjectRecordImpl<ChannelOutputStage::factoryTypeId, ChannelOutputStage>,
    SimplestObjectRecordImpl<AuxStage::factoryTypeId, AuxStage>,
    SimplestObjectRecordImpl<5, MIDI_FilterModuleVariablesAsParameters>,
    SimplestObjectRecordImpl<6, MIDI_FilterModuleVariablesAsProperties>,
    SimplestObjectRecordImpl<7, MIDI_ModifierModuleVariablesAsParameters>,
    SimplestObjectRecordImpl<8, MIDI_ModifierModuleVariablesAsProperties>,
    SimplestObjectRecordImpl<MixerChannelModule::factoryTypeId, MixerChannelModule>,
    // With codes.
    NoRTObjectRecordImpl<ExternalPlugInModule::factoryTypeId, ExternalPlugInModule,
                         ExternalPlugInModule::plugInObjectCode, ExternalPlugInModule::plugInObjectCode>,
    NoRTObjectRecordImpl<MixerModule::factoryTypeId, MixerModule, GP::fourCC("vsnd"), GP::fourCC("vsnd")>,
    MidiRecord<MIDI_PlayerStructureModule>, MidiRecord<MIDI_ArpeggiatorModule>,
    MidiRecord<MIDI_StepSequencerModule>, MidiRecord<MIDI_MapperStructureModule>, EffectRecord<Chorus1Module>,
    EffectRecord<Chorus2Module>, EffectRecord<Delay1Module>, EffectRecord<Delay2Module>,
    EffectRecord<EarlyReflectionsModule>, EffectRecord<Reverb1Module>, EffectRecord<Reverb2Module>,
    EffectRecord<EasyCompressorModule>, EffectRecord<MultiCompressorModule>, EffectRecord<LimiterModule>,
    EffectRecord<GraphicEQModule>, EffectRecord<ParamEQModule>, EffectRecord<MultimodeFilterModule>,
    EffectRecord<FilterbankModule>, EffectRecord<EnsembleModule>, EffectRecord<FreqShifterModule>,
    EffectRecord<StereoMixModule>, EffectRecord<LoFiModule>, EffectRecord<VitaVerbModule>,
    EffectRecord<CabinetSatModule>, EffectRecord<DistortionModule>, EffectRecord<HarmonicShaperModule>,
    EffectRecord<PatternDelayModule>, EffectRecord<PhaserModule>, EffectRecord<FlangerModule>,
    EffectRecord<RotorModule>, EffectRecord<AMModulatorModule>, EffectRecord<GrainShifterModule>,
    EffectRecord<GateModule>, EffectRecord<ExpanderModule>, EffectRecord<AutoFilterModule>,
    EffectRecord<MicConditionerModule>, MidiRecord<MIDI_FilterSoundModule>,
    MidiRecord<MIDI_ModifierSoundModule>, MidiRecord<MIDI_ProgramChangeSoundModule>,
    EffectRecord<InverterModule>>;

} // namespace

void registerObjectRecords(ObjectFactory& factory, Engine* engine) {
    factory.setEngine(engine);
    RecordTable::registerAll(factory);
}

} // namespace OV::V2IMPORT::DESC
