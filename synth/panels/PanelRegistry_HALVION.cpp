// The editor's panel classes by name.
#include "synth/panels/PanelRegistry_HALVION.h"
#include "synth/panels/CenterSubform_HALVION.h"

#include "synth/panels/ADShapeSelect_HALVION.h"
#include "synth/panels/ADShapeSubform_HALVION.h"
#include "synth/panels/AmpSubform_HALVION.h"
#include "synth/panels/BypassSubform_HALVION.h"
#include "synth/panels/CVXMacroSubform_HALVION.h"
#include "synth/panels/CVXMainSubform_HALVION.h"
#include "synth/panels/DelaySyncSubform_HALVION.h"
#include "synth/panels/EnvelopeADSRDisplayControl_HALVION.h"
#include "synth/panels/EnvelopeSubform_HALVION.h"
#include "synth/panels/FXDelayStackSubform_HALVION.h"
#include "synth/panels/FXSubform_HALVION.h"
#include "synth/panels/FaderSaturnIndicator_HALVION.h"
#include "synth/panels/FeedbackSubform_HALVION.h"
#include "synth/panels/FiltermodulSubform_HALVION.h"
#include "synth/panels/FiltersSubform_HALVION.h"
#include "synth/panels/FlowSubform_HALVION.h"
#include "synth/panels/GlobalSubform_HALVION.h"
#include "synth/panels/InsertSubform_HALVION.h"
#include "synth/panels/KTRSubform_HALVION.h"
#include "synth/panels/LFOShapeSelect_HALVION.h"
#include "synth/panels/LFOShapeSubform_HALVION.h"
#include "synth/panels/LFOSubform_HALVION.h"
#include "synth/panels/MacroSubforms_HALVION.h"
#include "synth/panels/MasterSubform_HALVION.h"
#include "synth/panels/Mix2F1Subform_HALVION.h"
#include "synth/panels/ModulationOnlySubform_HALVION.h"
#include "synth/panels/ModulationSubform_HALVION.h"
#include "synth/panels/ModulatorIOSubform_HALVION.h"
#include "synth/panels/MotionSpeedSyncSubform_HALVION.h"
#include "synth/panels/MotionSwitchSubform_HALVION.h"
#include "synth/panels/NoiseSubform_HALVION.h"
#include "synth/panels/OscPitchSubform_HALVION.h"
#include "synth/panels/PerformerSubform_HALVION.h"
#include "synth/panels/PiecewiseLinearCurveControl_HALVION.h"
#include "synth/panels/PitchSubform_HALVION.h"
#include "synth/panels/PitchValueControl_HALVION.h"
#include "synth/panels/SaturnSubforms_HALVION.h"
#include "synth/panels/SelectModulatorSubform_HALVION.h"
#include "synth/panels/ShapeControls_HALVION.h"
#include "synth/panels/StackSelectorSubform_HALVION.h"
#include "synth/panels/StackSubform_HALVION.h"
#include "synth/panels/StepEditors_HALVION.h"
#include "synth/panels/StepperSubform_HALVION.h"
#include "synth/panels/VoiceSubform_HALVION.h"
#include "synth/panels/WTOscSubform_HALVION.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Forms/FormContainer_ZGL.h"

namespace OV::HALVION {

namespace {

// Ties the names used in form resources to the functions that build the panels and custom
// controls. Two constant tables hold the pairs, and registerPanelClasses walks them once, panels
// first, to hand each row to the toolkit. Nothing is built here: the toolkit gets the functions
// and the objects come later. A new panel or control takes its header and one row in the matching
// table. One class may stand in several rows under different names, as MacroControlWideSubform
// does with its compact form, as long as each row has the function that belongs to its name.
struct PanelClass {
    // The result of className(), taken when the table is filled. Only the pointer is kept, so the
    // text has to live as long as the program; a string literal, as NoiseSubform and
    // OscPitchSubform return, does.
    const char* name;
    // A plain function pointer, so a panel's create must be static and take no arguments. In
    // panels such as NoiseSubform it returns a bare new object, which the caller has to take over.
    // It only constructs: looking up controls and binding parameters wait for the panel's setUp,
    // so a constructor must not count on its controls.
    ZGL::FormCreateFunction create;
};

// In the order of the names table; each panel class adds its row where its name stands.
const PanelClass panelClasses[] = {
    {ADShapeSubform::className(), &ADShapeSubform::create},
    {AmpSubform::className(), &AmpSubform::create},
    {BypassSubform::className(), &BypassSubform::create},
    {CenterSubform::className(), &CenterSubform::create},
    {CVXMacroSubform::className(), &CVXMacroSubform::create},
    {CVXMainSubform::className(), &CVXMainSubform::create},
    {DelaySyncSubform::className(), &DelaySyncSubform::create},
    {EnvelopeSubform::className(), &EnvelopeSubform::create},
    {FeedbackSubform::className(), &FeedbackSubform::create},
    {FiltermodulSubform::className(), &FiltermodulSubform::create},
    {FiltersSubform::className(), &FiltersSubform::create},
    {FXDelayStackSubform::className(), &FXDelayStackSubform::create},
    {FXSubform::className(), &FXSubform::create},
    {GlobalSubform::className(), &GlobalSubform::create},
    {InsertSubform::className(), &InsertSubform::create},
    {FlowSubform::className(), &FlowSubform::create},
    {KTRSourceSubform::className(), &KTRSourceSubform::create},
    {KTRSubform::className(), &KTRSubform::create},
    {LFOShapeSubform::className(), &LFOShapeSubform::create},
    {LFOSubform::className(), &LFOSubform::create},
    {MacroControlSubform::className(), &MacroControlSubform::create},
    {MacroControlWideSubform::className(), &MacroControlWideSubform::create},
    {MacroControlWideSubform::compactClassName(), &MacroControlWideSubform::createCompact},
    {MacroSelectorSubform::className(), &MacroSelectorSubform::create},
    {MasterSubform::className(), &MasterSubform::create},
    {Mix2F1Subform::className(), &Mix2F1Subform::create},
    {ModulationOnlySubform::className(), &ModulationOnlySubform::create},
    {ModulationSubform::className(), &ModulationSubform::create},
    {ModulatorIOSubform::className(), &ModulatorIOSubform::create},
    {MotionSpeedSubform::className(), &MotionSpeedSubform::create},
    {MotionSpeedSyncSubform::className(), &MotionSpeedSyncSubform::create},
    {MotionStackSubform::className(), &MotionStackSubform::create},
    {MotionSwitchSubform::className(), &MotionSwitchSubform::create},
    {MotionSyncSubform::className(), &MotionSyncSubform::create},
    {NoiseSubform::className(), &NoiseSubform::create},
    {OscPitchSubform::className(), &OscPitchSubform::create},
    {PerformerDragElementSubform::className(), &PerformerDragElementSubform::create},
    {PerformerDragShapeSubform::className(), &PerformerDragShapeSubform::create},
    {PerformerElementSubform::className(), &PerformerElementSubform::create},
    {PerformerShapeSubform::className(), &PerformerShapeSubform::create},
    {PerformerSpeedDragSubform::className(), &PerformerSpeedDragSubform::create},
    {PerformerSubform::className(), &PerformerSubform::create},
    {PitchSubform::className(), &PitchSubform::create},
    {Saturn1Subform::className(), &Saturn1Subform::create},
    {Saturn2Subform::className(), &Saturn2Subform::create},
    {SaturnFaderOrSubform::className(), &SaturnFaderOrSubform::create},
    {SaturnFaderSubform::className(), &SaturnFaderSubform::create},
    {SaturnOrSubform::className(), &SaturnOrSubform::create},
    {Saturn3Subform::className(), &Saturn3Subform::create},
    {SelectModulatorSubform::className(), &SelectModulatorSubform::create},
    {StackSelectorSubform::className(), &StackSelectorSubform::create},
    {StackSubform::className(), &StackSubform::create},
    {StepperElementSubform::className(), &StepperElementSubform::create},
    {StepperShapeSubform::className(), &StepperShapeSubform::create},
    {StepperSubform::className(), &StepperSubform::create},
    {VoiceSubform::className(), &VoiceSubform::create},
    {WTOscSubform::className(), &WTOscSubform::create},
};

// The counterpart of PanelClass for single controls. Both members are functions, so filling this
// table calls nothing and needs only addresses. A custom control without a row is not registered
// by this call, even if its header is included above.
struct ControlClass {
    // The address of typeName itself, not its result, which is why the rows have no parentheses
    // after it, unlike the panel rows. OscPitchSubform calls the same function when it reports a
    // missing read-out or bar, so the reported name and the registered one cannot drift apart.
    ZGL::ControlTypeNameFunction name;
    // Must come from the same class as the name beside it. The compiler does not catch a mix-up,
    // since the functions in this column share one signature. OscPitchSubform, for one, looks up
    // its read-outs as PitchValueControl, and an object of another class built under that name
    // would not serve it.
    ZGL::ControlCreateFunction create;
};

// The custom controls, built in place of the standard control a resource names them on.
const ControlClass controlClasses[] = {
    {&ADShapeSelect::typeName, &ADShapeSelect::create},
    {&EnvelopeADSRDisplayControl::typeName, &EnvelopeADSRDisplayControl::create},
    {&FaderSaturnIndicator::typeName, &FaderSaturnIndicator::create},
    {&LFOShapeSelect::typeName, &LFOShapeSelect::create},
    {&PiecewiseLinearCurveControl::typeName, &PiecewiseLinearCurveControl::create},
    {&PitchValueControl::typeName, &PitchValueControl::create},
    {&ShapeControl::typeName, &ShapeControl::create},
    {&ShapeSwitch::typeName, &ShapeSwitch::create},
    {&StepAmountControl::typeName, &StepAmountControl::create},
};

} // namespace

// Call it from start-up code, not from another source file's static initialiser. The panel names
// come from function calls, so the language does not promise that the table is filled before this
// file's own initialisers have run. The function keeps no record of having run; a second call
// would hand over every row again.
void registerPanelClasses() {
    // The loop takes its length from the array, so a new row needs no count changed elsewhere.
    for (const PanelClass& c : panelClasses)
        ZGL::registerFormType(c.name, c.create);
    // Passes the name function on uncalled, where the panel loop above passes finished text. Forms
    // hold these controls, so this loop too must be done before the first form is built.
    for (const ControlClass& c : controlClasses)
        ZGL::registerControlClass(c.name, c.create);
}

} // namespace OV::HALVION
