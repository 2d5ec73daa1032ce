// The embedded resource sets as the program registers them: registration and its guard, what each set's
// resource manager finds, the names and ids of every entry against the lists of the sets, the forms read and
// written back by the library, the glyph strips, and an independent reader of the tables in Python.
#include "framework/PictureScale_UIA.h"
#include "gp/EmbeddedResource_GP.h"
#include "gp/LocalizedStrings_GP.h"
#include "gp/MemoryStream_GP.h"
#include "gp/Region_GP.h"
#include "testing/ShellWord.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ScopeControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/ShadeAreaControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/Fonts/FontManager_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"
#include "zgl/tests/ZglTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace OV::ZGL {
namespace {

using TESTING::shellWord;

struct Named {
    int32_t id;
    const char* name;
};

// Written from the lists of the four sets (FRM entries in registration order).
const Named mainPicture[] = {{1, "IDP_T4_BG_DSP_02"},
                             {2, "IDP_T4_ROUTING_BTN_MIX_IN"},
                             {3, "IDP_T4_GRF_TRIANGLE_R"},
                             {4, "IDP_T4_GRF_BYP_CABEL_CROSSING"},
                             {5, "IDP_KEYBOARD"},
                             {6, "IDP_T4_BG_AMP"},
                             {7, "IDP_T4_BG_FEEDBACK"},
                             {8, "IDP_T4_FNT_W_0_5_1"},
                             {9, "IDP_T4_BG_FX1"},
                             {10, "IDP_T4_GRF_ROUTING"},
                             {11, "IDP_T4_BG_INSERT1"},
                             {12, "IDP_T4_BG_INSERT2"},
                             {13, "IDP_T4_BG_MACROCONTROL"},
                             {14, "IDP_BUTTON"},
                             {15, "IDP_T4_BG_MASTER"},
                             {16, "IDP_T4_BG_MODOSC"},
                             {17, "IDP_T4_BG_NOISE"},
                             {18, "IDP_T4_BG_OSC1"},
                             {19, "IDP_T4_BG_OSC2"},
                             {20, "IDP_T4_BG_OSC3"},
                             {21, "IDP_T4_BTN_MNU"},
                             {22, "IDP_T4_BTN_SIDECHAIN"},
                             {23, "IDP_T4_BTN_SIDECHAIN_ENABLE"},
                             {24, "IDP_T4_FDR_03"},
                             {25, "IDP_T4_FDR_BG"},
                             {26, "IDP_T4_BG_FILTER_1"},
                             {27, "IDP_T4_FDR_BG_MOD"},
                             {28, "IDP_T4_FDR_SCALE"},
                             {29, "IDP_T4_FDR_SCALE_DSP"},
                             {30, "IDP_T4_FDR_SCALE_FILTER_XFADE"},
                             {31, "IDP_T4_FNT_B_SHADOW"},
                             {32, "IDP_T4_BG_FILTER_2"},
                             {33, "IDP_T4_FNT_BIG_B"},
                             {34, "IDP_T4_FNT_BIG_W"},
                             {35, "IDP_T4_FNT_W_0_5"},
                             {36, "IDP_T4_FDR_DSP_GREY_H"},
                             {37, "IDP_T4_GRF_ARROW_V"},
                             {38, "IDP_T4_GRF_POINTLINE_H"},
                             {39, "IDP_T4_GRF_POINTLINE_V"},
                             {40, "IDP_T4_GRF_TRENNER_MNU"},
                             {41, "IDP_T4_GRF_LFO_ARROW"},
                             {42, "IDP_T4_KNB_26A"},
                             {43, "IDP_T4_KNB_BG_2MOD"},
                             {44, "IDP_T4_FNT_W_0_5_2"},
                             {45, "IDP_T4_KNB_BG_3MOD"},
                             {46, "IDP_T4_KNB_BLACK"},
                             {47, "IDP_T4_KNB_MODIND_39"},
                             {48, "IDP_T4_KNB_MODIND_39_MASK"},
                             {49, "IDP_T4_KNB_MODIND_47"},
                             {50, "IDP_T4_KNB_MODIND_47_MASK"},
                             {51, "IDP_T4_KNB_MODIND_55"},
                             {52, "IDP_T4_KNB_MODIND_55_MASK"},
                             {53, "IDP_T4_MOD_BG"},
                             {54, "IDP_T4_MTR"},
                             {55, "IDP_T4_MTR_BG"},
                             {56, "IDP_T4_VAL_PITCH_BG"},
                             {57, "IDP_T4_FNT_W_0_5_3"},
                             {58, "IDP_T4_FNT_W_0_5_4"},
                             {59, "IDP_T4_KNB_MODIND_39_1"},
                             {60, "IDP_T4_KNB_MODIND_39_2"},
                             {61, "IDP_T4_KNB_MODIND_39_3"},
                             {62, "IDP_T4_KNB_MODIND_39_4"},
                             {63, "IDP_T4_KNB_MODIND_47_1"},
                             {64, "IDP_T4_KNB_MODIND_47_2"},
                             {65, "IDP_T4_KNB_MODIND_47_3"},
                             {66, "IDP_T4_KNB_MODIND_47_4"},
                             {67, "IDP_T4_KNB_MODIND_55_1"},
                             {68, "IDP_T4_KNB_MODIND_55_2"},
                             {69, "IDP_T4_KNB_MODIND_55_3"},
                             {70, "IDP_T4_KNB_MODIND_55_4"},
                             {71, "IDP_T4_GRF_ARROW_L"},
                             {72, "IDP_T4_BTN_OFF"},
                             {73, "IDP_T4_BTN_OSC1"},
                             {74, "IDP_T4_BTN_OSC2"},
                             {75, "IDP_T4_BTN_MODOSC_FOCUS"},
                             {76, "IDP_T4_BTN_OSC3"},
                             {77, "IDP_T4_KNB2D_BG_1MOD"},
                             {78, "IDP_T4_BTN_DSP_HEADER_SWITCH_TRIG"},
                             {79, "IDP_T4_BTN_DSP_SWITCH_19_TRIG"},
                             {80, "IDP_T4_BTN_DSP_SWITCH_TRIG"},
                             {81, "IDP_T4_FNT_W_0_5_DSP_HEADER_230"},
                             {82, "IDP_ARROW_LBL"},
                             {83, "IDP_BATCHCONV_BG"},
                             {84, "IDP_T4_KNB_MODIND_PEAKMAX"},
                             {85, "IDP_T4_KNB_MODIND_PEAKMAX_1"},
                             {86, "IDP_T4_KNB_MODIND_PEAKMAX_2"},
                             {87, "IDP_T4_KNB_MODIND_PEAKMAX_3"},
                             {88, "IDP_T4_GRF_UPDATE_ANIM_GREY"},
                             {89, "IDP_T4_KNB_MODIND_PEAKMAX_4"},
                             {90, "IDP_T4_KNB_MODIND_PEAKMIN"},
                             {91, "IDP_T4_KNB_MODIND_PEAKMIN_1"},
                             {92, "IDP_T4_KNB_MODIND_PEAKMIN_2"},
                             {93, "IDP_T4_KNB_MODIND_PEAKMIN_3"},
                             {94, "IDP_T4_FDR_MODIND_PEAK"},
                             {95, "IDP_T4_KNB_MODIND_PEAKMIN_4"},
                             {96, "IDP_T4_FDR_MODIND_PEAK_1"},
                             {97, "IDP_T4_FDR_MODIND_PEAK_2"},
                             {98, "IDP_T4_FDR_MODIND_PEAK_3"},
                             {99, "IDP_T4_FDR_MODIND_PEAK_4"},
                             {100, "IDP_T4_KNB_MACRO"},
                             {101, "IDP_T4_KNB_DSP"},
                             {102, "IDP_T4_FDR_DSP_H"},
                             {103, "IDP_T4_FDR_DSP_V"},
                             {104, "IDP_T4_KNB_DSP_MODIND"},
                             {105, "IDP_T4_KNB_DSP_MODIND_MASK"},
                             {106, "IDP_T4_BG_DSP"},
                             {107, "IDP_T4_BG_DSP_GROUP"},
                             {108, "IDP_T4_BG_DSP_TABLEHEAD"},
                             {109, "IDP_T4_BG_DSP_TABLEHEAD_BUTTON"},
                             {110, "IDP_T4_BG_DSP_GROUP_CUTL"},
                             {111, "IDP_T4_BG_DSP_GROUP_CUTR"},
                             {112, "IDP_T4_BG_DSP_TABLEHEAD_BUTTON_CUTL"},
                             {113, "IDP_T4_BG_DSP_TABLEHEAD_BUTTON_CUTR"},
                             {114, "IDP_T4_BG_DSP_TABLEHEAD_CUTL"},
                             {115, "IDP_T4_BG_DSP_TABLEHEAD_CUTR"},
                             {116, "IDP_T4_GRF_UPDATE_ANIM_WHITE"},
                             {117, "IDP_T4_GRF_PIANO"},
                             {118, "IDP_T4_GRF_PIANO_POINTLINE"},
                             {119, "IDP_T4_GRF_CURSOR_MACRO"},
                             {120, "IDP_T4_BTN_DSP_HEADERPULLDOWN_BLANK"},
                             {121, "IDP_T4_FNT_W_0_5_DSP"},
                             {122, "IDP_T4_FNT_W_0_5_DSP_HEADER"},
                             {123, "IDP_T4_FNT_W_0_5_DSP_HEADER_BRIGHT"},
                             {124, "IDP_T4_BTN_DSP_SWITCH"},
                             {125, "IDP_T4_BG_DSP_DISPLAYBORDER"},
                             {126, "IDP_T4_BG_DSP_DISPLAYBORDER_END"},
                             {127, "IDP_T4_BTN_HEADER_VIEW_CANCEL_BATCHC"},
                             {128, "IDP_T4_BG_DSP_DISPLAYBORDER_LINEV"},
                             {129, "IDP_T4_BTN_HEADER_VIEW_OK_BATCHCONV"},
                             {130, "IDP_T4_DSP_HEADER_CVX"},
                             {131, "IDP_T4_GRF_DSP_PHASEARROW"},
                             {132, "IDP_T4_BG_HEADER_CVX"},
                             {133, "IDP_T4_BG_DSP_LFO_DISPLAY"},
                             {134, "IDP_T4_BTN_DSP_PULLDOWN"},
                             {135, "IDP_T4_BTN_DSP_CURVE1"},
                             {136, "IDP_T4_BTN_DSP_CURVE2"},
                             {137, "IDP_T4_BTN_DSP_CURVE3"},
                             {138, "IDP_T4_BTN_DSP_CURVE4"},
                             {139, "IDP_T4_BTN_DSP_HEADER_SWITCH"},
                             {140, "IDP_HALVION_CVX_MACRO_BG"},
                             {141, "IDP_T4_KNB_DSP_MODIND_1"},
                             {142, "IDP_T4_KNB_DSP_MODIND_2"},
                             {143, "IDP_T4_KNB_DSP_MODIND_3"},
                             {144, "IDP_T4_KNB_DSP_MODIND_4"},
                             {145, "IDP_T4_BG_DSP_RAND_L"},
                             {146, "IDP_T4_BG_DSP_RAND_R"},
                             {147, "IDP_T4_BG_DSP_RAND_BOTTOM"},
                             {148, "IDP_T4_BG_DSP_PERF_AMPFADE"},
                             {149, "IDP_T4_BG_DSP_PERF"},
                             {150, "IDP_HALVION_CVX_KNB"},
                             {151, "IDP_T4_BTN_DSP_STEPTABLEHEAD"},
                             {152, "IDP_T4_FNT_W_0_5_DSP_OFF"},
                             {153, "IDP_T4_BTN_DSP_STEP_SWITCH"},
                             {154, "IDP_HALVION_CVX_MAIN_SUB_BG"},
                             {155, "IDP_T4_FDR_SCALE_DSP_PERF"},
                             {156, "IDP_FONT_BLACK"},
                             {157, "IDP_T4_BG_DSP_PERF_CRVSEL"},
                             {158, "IDP_T4_BG_FLOW_DUMMY"},
                             {159, "IDP_T4_BTN_ARROW_R"},
                             {160, "IDP_FONT_BLACK_SMALL"},
                             {161, "IDP_DIALOG_BACKGROUND"},
                             {162, "IDP_T4_BG_DSP_DSP_BG"},
                             {163, "IDP_T4_BTN_DSP_OFFON_BIG"},
                             {164, "IDP_T4_GRF_DSP_TRENNER_H"},
                             {165, "IDP_T4_FNT_W_0_5_DSP_DISPLAY"},
                             {166, "IDP_T4_BG_DSP_SOFTLABEL"},
                             {167, "IDP_T4_FDR_DSP_BG_H"},
                             {168, "IDP_T4_FNT_BIG_B_DISPLAY"},
                             {169, "IDP_T4_BG_CW_TAB1"},
                             {170, "IDP_T4_BG_CW_TAB2"},
                             {171, "IDP_T4_BG_CW_TAB3"},
                             {172, "IDP_T4_BG_CW_TAB4"},
                             {173, "IDP_T4_BG_CW_TAB5"},
                             {174, "IDP_T4_BG_CW_TAB6"},
                             {175, "IDP_HALVION_CVX_KNB_UNASSIGNED"},
                             {176, "IDP_T4_BG_CW_TAB_BOTTOM"},
                             {177, "IDP_T4_BG_CW_TAB_EXT"},
                             {178, "IDP_T4_BTN_MOD_SOURCE_AT"},
                             {179, "IDP_T4_BTN_MOD_SOURCE_AT_CRS"},
                             {180, "IDP_T4_BTN_MOD_SOURCE_BLUE"},
                             {181, "IDP_T4_BTN_MOD_SOURCE_BLUE_CRS"},
                             {182, "IDP_T4_BTN_MOD_SOURCE_GREEN"},
                             {183, "IDP_T4_BTN_MOD_SOURCE_GREEN_CRS"},
                             {184, "IDP_T4_BTN_MOD_SOURCE_KTR"},
                             {185, "IDP_T4_BTN_MOD_SOURCE_KTR_CRS"},
                             {186, "IDP_T4_BTN_MOD_SOURCE_TRR"},
                             {187, "IDP_T4_BTN_MOD_SOURCE_TRR_CRS"},
                             {188, "IDP_T4_BTN_MOD_SOURCE_VEL"},
                             {189, "IDP_T4_BTN_MOD_SOURCE_VEL_CRS"},
                             {190, "IDP_T4_MOD_PITCH_BG"},
                             {191, "IDP_T4_FNT_W_0_5_0"},
                             {192, "IDP_T4_FDR_PITCH_MODIND_PEAK"},
                             {193, "IDP_T4_FDR_PITCH_MODIND_PEAK_1"},
                             {194, "IDP_T4_FDR_PITCH_MODIND_PEAK_2"},
                             {195, "IDP_T4_FDR_PITCH_MODIND_PEAK_3"},
                             {196, "IDP_T4_FDR_PITCH_MODIND_PEAK_4"},
                             {197, "IDP_T4_BTN_MODUL_BYPASS"},
                             {198, "IDP_HALVION_LOGO"},
                             {199, "IDP_T4_BG_MACROCONTROL_BIG"},
                             {200, "IDP_T4_FNT_MOD_TAB_DISABLED"},
                             {201, "IDP_T4_BG_DSP_STEP_LINIE"},
                             {202, "IDP_T4_BG_DSP_STEP"},
                             {203, "IDP_T4_BG_DSP_PERF_STEP2_SEP"},
                             {204, "IDP_T4_BG_DSP_PERF_STEP2_SEP_SOLID"},
                             {205, "IDP_T4_GRF_MACRO_NO1"},
                             {213, "IDP_T4_BTN_DSP_SWITCH_19"},
                             {214, "IDP_T4_BTN_DSP_LOOPMARKER"},
                             {215, "IDP_T4_BTN_DSP_PULLDOWN_15"},
                             {218, "IDP_T4_BG_DSP_PITCH_DISPLAY"},
                             {219, "IDP_T4_FDR_DSP_PLAIN_H"},
                             {220, "IDP_T4_BTN_DSP_ENV_DRAG"},
                             {221, "IDP_T4_GRF_DSP_HEAD_INTERN_ENV"},
                             {223, "IDP_T4_BG_DSP_KTR"},
                             {224, "IDP_T4_FNT_W_0_5_DSP_BLACK"},
                             {225, "IDP_T4_BTN_WT"},
                             {227, "IDP_T4_BTN_KTR_SET"},
                             {229, "IDP_T4_KNB_MACRO_UNASSIGNED"},
                             {231, "IDP_T4_BG_FX"},
                             {232, "IDP_T4_BG_HEADER"},
                             {233, "IDP_T4_DSP_HEADER_BG"},
                             {234, "IDP_T4_DSP_HEADER"},
                             {236, "IDP_T4_BTN_ARROW_L"},
                             {237, "IDP_T4_BTN_HEADER_NEXT"},
                             {238, "IDP_T4_BTN_HEADER_PREV"},
                             {239, "IDP_T4_BTN_HEADER_SAVE"},
                             {240, "IDP_T4_BTN_HEADER_SAVE_AS"},
                             {241, "IDP_T4_BTN_HEADER_VIEW_BROWSER"},
                             {242, "IDP_T4_BTN_HEADER_VIEW_ATTRIBUTES"},
                             {243, "IDP_T4_BTN_HEADER_VIEW_SYNTH"},
                             {244, "IDP_T4_LOGO_OV"},
                             {245, "IDP_T4_BTN_HEADER_LIST_SELECT"},
                             {246, "IDP_T4_BTN_HEADER_PANIC"},
                             {247, "IDP_T4_KTR_HANDLE_BRIGHT"},
                             {248, "IDP_T4_KNB_26BIG"},
                             {250, "IDP_T4_MACRO_KNB_LABELBG"},
                             {251, "IDP_T4_BTN_TAB_FX1"},
                             {252, "IDP_T4_KNB_26BIG_SCALE"},
                             {253, "IDP_T4_BTN_TAB_EQ"},
                             {254, "IDP_T4_BG_MACRO_ASSIGN_BIG_L"},
                             {255, "IDP_T4_KTR_HANDLE_DARK"},
                             {256, "IDP_T4_FNT_W_0_5_HEADER"},
                             {257, "IDP_T4_KTR_HANDLE_FADER_BRIGHT"},
                             {258, "IDP_T4_KTR_HANDLE_FADER_DARK"},
                             {259, "IDP_T4_BG_MACRO_ASSIGN_BIG_R"},
                             {260, "IDP_T4_KNB_BLACK_SCALE"},
                             {261, "IDP_T4_KNB_26BIGUNASSIGNED"},
                             {263, "IDP_T4_BTN_TAB_FX2"},
                             {264, "IDP_T4_FDR_DSP_V_67"},
                             {265, "IDP_T4_FDR_DSP_H_91"},
                             {266, "IDP_DIALOGBUTTONTAB_ARROWTOP"},
                             {267, "IDP_HELP_BTN_48"},
                             {268, "IDP_FONT_TG_BC20_2"},
                             {269, "IDP_OVERLAY_BG"},
                             {270, "IDP_T4_BTN_SATURN_MODE"},
                             {271, "IDP_T4_BTN_SATURN_SOURCE"},
                             {272, "IDP_T4_BTN_DSP_ONOFF"},
                             {290, "IDP_T4_FNT_W_0_5_1_CONDENSED"},
                             {291, "IDP_T4_FNT_W_0_5_DSP_HEADER_CONDENSED"},
                             {292, "IDP_T4_FNT_W_0_5_CONDENSED"},
                             {293, "IDP_T4_FNT_W_0_5_1_CONDENSED_10"}};

const Named mainFonts[] = {{1, "IDFNT_FONT_BLACK_SMALL"},
                           {2, "IDFNT_FNT_BIG_B"},
                           {3, "IDFNT_FNT_B_SHADOW"},
                           {4, "IDFNT_FNT_W_0_5"},
                           {5, "IDFNT_FNT_W_0_5_1"},
                           {6, "IDFNT_FNT_W_0_5_2"},
                           {7, "IDFNT_FNT_W_0_5_3"},
                           {8, "IDFNT_FNT_W_0_5_4"},
                           {9, "IDFNT_FNT_BIG_W"},
                           {10, "IDFNT_FNT_W_0_5_DSP"},
                           {11, "IDFNT_FNT_W_0_5_DSP_HEADER_BRIGHT"},
                           {12, "IDFNT_FNT_W_0_5_DSP_HEADER"},
                           {13, "IDFNT_T4_FNT_W_0_5_DSP_OFF"},
                           {14, "IDFNT_FNT_W_0_5_DSP_DISPLAY"},
                           {15, "IDFNT_FNT_BIG_B_DISPLAY"},
                           {16, "IDFNT_FNT_W_0_5_0"},
                           {17, "IDFNT_T4_FNT_DSP_HEADER_230"},
                           {18, "IDFNT_FNT_W_0_5_5"},
                           {19, "IDFNT_FNT_W_0_5_DSP_BLACK"},
                           {20, "IDFNT_T4_FNT_W_0_5_HEADER"},
                           {21, "IDFNT_T4_FNT_MOD_TAB_DISABLED"},
                           {22, "IDFNT_FNT_W_0_5_1_CONDENSED"},
                           {23, "IDFNT_FNT_W_0_5_DSP_HEADER_CONDENSED"},
                           {24, "IDFNT_FNT_W_0_5_CONDENSED"},
                           {25, "IDFNT_FNT_W_0_5_1_CONDENSED_10"},
                           {156, "IDFNT_FONT_BLACK"},
                           {157, "IDFNT_FONT_OVERLAY_48"}};

const Named mainFrm[] = {{3, "IDF_WT_OSC_SUB"},
                         {4, "IDF_FILTERMODUL_SUB"},
                         {5, "IDF_FILTERS_SUB"},
                         {6, "IDF_FX_SUB"},
                         {7, "IDF_AMP_SUB"},
                         {9, "IDF_BYPASS_SUB"},
                         {10, "IDF_MASTER_SUB"},
                         {11, "IDF_INSERT_SUB"},
                         {12, "IDF_NOISE_SUB"},
                         {13, "IDF_FEEDBACK_SUB"},
                         {14, "IDF_MODULATION_OSC_SUB"},
                         {15, "IDF_OSCPITCH_SUB"},
                         {1, "IDF_FLOW_SUB"},
                         {16, "IDF_STACKSELECTOR_SUB"},
                         {18, "IDF_MIX2_F1_SUB"},
                         {19, "IDF_SATURN_SUB"},
                         {20, "IDF_OSCILLOSCOPE_SUB"},
                         {17, "IDF_VOICE_SUB"},
                         {22, "IDF_GLOBAL_SUB"},
                         {23, "IDF_PERFORMER_SUB"},
                         {24, "IDF_STACK_SUB"},
                         {25, "IDF_KTR_SUB"},
                         {26, "IDF_SATURN1_SUB"},
                         {27, "IDF_SATURN2_SUB"},
                         {28, "IDF_PERF_ELEMENT_SUB"},
                         {29, "IDF_PERFORMER_SHAPE_SUB"},
                         {30, "IDF_MOTION_SPEED_SYNC_SUB"},
                         {32, "IDF_LFO_SUB"},
                         {33, "IDF_STEPPER_SUB"},
                         {34, "IDF_STEPPER_SHAPE_SUB"},
                         {35, "IDF_STEPPER_ELEMENT_SUB"},
                         {31, "IDF_MOTION_SWITCH_SUB"},
                         {36, "IDF_SELECT_SRC_SUB"},
                         {37, "IDF_PERFORMER_DRAGSHAPES_SUB"},
                         {39, "IDF_PERF_DRAGELEMENT_SUB"},
                         {40, "IDF_LFO_SHAPE_SUB"},
                         {41, "IDF_AD_SHAPE_SUB"},
                         {42, "IDF_SELECT_MODULATOR_SUB"},
                         {2, "IDF_CENTER_SUB"},
                         {45, "IDF_ENVELOPE_SUB"},
                         {46, "IDF_PERFORMER_SPEED_DRAG_SUB"},
                         {47, "IDF_SATURNOR_SUB"},
                         {48, "IDF_MACRO_CONTROL_SUB"},
                         {8, "IDF_KTR_SOURCE_SUB"},
                         {49, "IDF_OSC_PHASE_SUB"},
                         {50, "IDF_SATURN_FADER_SUB"},
                         {51, "IDF_MODULATOR_ONLY_SUB"},
                         {52, "IDF_HALVION_HEADER_SUB"},
                         {53, "IDF_HALVION_MAIN_FORM"},
                         {38, "IDF_FADER_SUB_DSP"},
                         {54, "IDF_PERFORMER_MOTION_SUB"},
                         {55, "IDF_FADER_SUB_DSP_121"},
                         {21, "IDF_MOTION_STACK_SUB"},
                         {43, "IDF_MOTION_SPEED_SUB"},
                         {44, "IDF_MOTION_SYNC_SUB"},
                         {56, "IDF_MACRO_SELECTOR_SUB"},
                         {57, "IDF_MACRO_CONTROL_WIDE_SUB"},
                         {58, "IDF_FX_PARAM4_STACK_SUB"},
                         {59, "IDF_DELAY_SYNC_SUB"},
                         {60, "IDF_MACRO_SELECTOR_BIG_SUB"},
                         {62, "IDF_MACRO_PLUS_MASTER_SUB"},
                         {61, "IDF_MASTER_SUB2"},
                         {63, "IDF_MOD_IO_SUB"},
                         {65, "IDF_CVX_MACRO_SUB"},
                         {66, "IDF_CVX_MAIN_SUB"},
                         {67, "IDF_CVX_HEADER_SUB"},
                         {68, "IDF_CVX_MACRO_CONTROL_SUB"},
                         {69, "IDF_CVX_MACRO_KNOB_SUB"},
                         {70, "IDF_MESSAGE_OVERLAY_SUB"}};

const Named aboutPicture[] = {{10000, "IDP_ABOUT_FONT"},
                              {10001, "IDP_SPLASH_BG"},
                              {10002, "IDP_ABOUT_BG"},
                              {10003, "IDP_ABOUT_FONT_SECONDARY"},
                              {10004, "IDP_ABOUT_FONT_VERSIONNUMBER"},
                              {10005, "IDP_SPLASH_PROGRESS"}};

const Named aboutFonts[] = {{10000, "IDFNT_FONT_ABOUT"},
                            {10001, "IDFNT_FONT_ABOUT_SECONDARY"},
                            {10002, "IDFNT_FONT_ABOUT_VERSIONNO"}};

const Named aboutFrm[] = {{10001, "IDF_SPLASH_SCREEN"}, {10000, "IDF_ABOUT_SCREEN"}};

const Named dialogsPicture[] = {{1000, "IDP_DIALOGS_T4_FNT_DSP_OFF"},
                                {1001, "IDP_DIALOGS_T4_FNT_B_SHADOW"},
                                {1002, "IDP_DIALOGS_T4_BTN_DSP_SWITCH"},
                                {1003, "IDP_DIALOGS_T4_BTN_MNU"},
                                {1004, "IDP_DIALOGS_T4_DSP_HEADER_BG"},
                                {1005, "IDP_DIALOGS_T4_FNT_W_0_5_DSP_HEADER_BRIGHT"},
                                {1006, "IDP_DIALOGS_T4_DSP_HEADER"},
                                {1007, "IDP_DIALOGS_FONT_BLACK"},
                                {1008, "IDP_DIALOGS_FONT_BLACK_SMALL"},
                                {1009, "IDP_DIALOGS_T4_BTN_HEADER_VIEW_BROWSER"},
                                {1010, "IDP_DIALOGS_T4_BTN_HEADER_VIEW_GENERAL"},
                                {1011, "IDP_DIALOGS_T4_BTN_HEADER_VIEW_MIDI"},
                                {1012, "IDP_DIALOGS_T4_BTN_HEADER_VIEW_CANCEL"},
                                {1013, "IDP_DIALOGS_T4_BTN_HEADER_VIEW_OK"},
                                {1014, "IDP_DIALOGS_OPTIONS_BG"},
                                {1015, "IDP_DIALOGS_BTN_DELETE"},
                                {1016, "IDP_DIALOGS_BTN_LOAD"},
                                {1017, "IDP_DIALOGS_BTN_NEW"},
                                {1018, "IDP_DIALOGS_BTN_SAVE"},
                                {1019, "IDP_DIALOGS_T4_BG_BROWSER_SECTION"},
                                {1020, "IDP_DIALOGS_T4_FNT_HEADER"},
                                {1021, "IDP_DIALOGS_T4_FNT_WHITE"},
                                {1022, "IDP_DIALOGS_BTN_REBUILD_DB"},
                                {1023, "IDP_DIALOGS_BTN_SET"},
                                {1024, "IDP_DIALOGS_BTN_ADD"},
                                {1025, "IDP_DIALOGS_OPTIONS_MESSAGE_BG"}};

const Named dialogsFonts[] = {
    {1000, "IDFNT_DIALOGS_T4_FNT_OFF"},   {1001, "IDFNT_DIALOGS_FONT_BLACK_SMALL"},
    {1002, "IDFNT_DIALOGS_FNT_B_SHADOW"}, {1003, "IDFNT_DIALOGS_T4_FNT_HEADER"},
    {1004, "IDFNT_DIALOGS_T4_FNT_WHITE"}, {1005, "IDFNT_DIALOGS_FNT_W_0_5_DSP_HEADER_BRIGHT"},
    {1009, "IDFNT_DIALOGS_FONT_BLACK"}};

const Named dialogsFrm[] = {{1000, "IDF_DIALOGS_OPTIONS_DIALOG_FORM"},
                            {1002, "IDF_DIALOGS_GENERAL_SUB"},
                            {1003, "IDF_DIALOGS_MIDI_SUB"},
                            {1004, "IDF_DIALOGS_BROWSER_SUB"},
                            {1001, "IDF_DIALOGS_ENTER_STRING_FORM"}};

const Named browserPicture[] = {{6000, "IDP_SND_BUTTON_24X24_5S_A"},
                                {6001, "IDP_SND_TEXTEDIT_BG"},
                                {6002, "IDP_SND_BROWSER_BG"},
                                {6003, "IDP_SND_BROWSER_BUTTON_ARROW"},
                                {6004, "IDP_SND_BROWSER_BUTTON_BASIC"},
                                {6005, "IDP_SND_BROWSER_BUTTON_DIVIDER"},
                                {6006, "IDP_SND_BROWSER_NEST_BG"},
                                {6007, "IDP_SND_BROWSER_NEST_BUTTON_REFRESH"},
                                {6008, "IDP_SND_BROWSER_NEST_BUTTON_SEARCHFIELD"},
                                {6009, "IDP_SND_BROWSER_NEST_BUTTON_TOGGLE_LEFT"},
                                {6010, "IDP_SND_BROWSER_NEST_BUTTON_TOGGLE_RIGHT"},
                                {6011, "IDP_SND_BROWSER_PANERESIZE"},
                                {6012, "IDP_SND_BROWSER_SCRBAR_GREY_CORNER"},
                                {6013, "IDP_SND_BROWSER_SCRBAR_GREY_H"},
                                {6014, "IDP_SND_BROWSER_SCRBAR_GREY_HBG"},
                                {6015, "IDP_SND_BROWSER_SCRBAR_GREY_V"},
                                {6016, "IDP_SND_BROWSER_SCRBAR_GREY_VBG"},
                                {6017, "IDP_SND_BROWSER_SCRBAR_WHITE_CORNER"},
                                {6018, "IDP_SND_BROWSER_SCRBAR_WHITE_H"},
                                {6019, "IDP_SND_BROWSER_SCRBAR_WHITE_HBG"},
                                {6020, "IDP_SND_BROWSER_SCRBAR_WHITE_V"},
                                {6021, "IDP_SND_BROWSER_SCRBAR_WHITE_VBG"},
                                {6022, "IDP_SND_BROWSER_SOUNDLISTBUTTON"},
                                {6023, "IDP_SND_BROWSER_SOUNDLISTBUTTON_BOTTOM"},
                                {6024, "IDP_SND_BROWSER_SOUNDLISTBUTTON_TOP"},
                                {6025, "IDP_SND_BROWSER_NEST_BUTTON_SEARCHICON"},
                                {6026, "IDP_SND_FONT_BLACK"},
                                {6027, "IDP_SND_FONT_PX_BLACK_SMOOTH"},
                                {6028, "IDP_SND_SCROLL_HANDLE"},
                                {6029, "IDP_SND_BROWSER_PREHEARBUTTON"},
                                {6030, "IDP_SND_ATTRIBUTES_BG"},
                                {6031, "IDP_SND_ATTRIBUTES_RATING"},
                                {6032, "IDP_SND_ATTRIBUTES_REFRESH"},
                                {6033, "IDP_SND_ATTRIBUTES_MENU"},
                                {6034, "IDP_SND_ATTRIBUTE_FIELD"},
                                {6035, "IDP_SND_BUTTON_CLOSE"},
                                {6036, "IDP_SND_BROWSER_SEARCH_CLEAR"},
                                {6037, "IDP_SND_BROWSER_BUTTON_TOGGLELEFT_DARK"},
                                {6038, "IDP_SND_BROWSER_BUTTON_TOGGLERIGHT_DARK"},
                                {6039, "IDP_SND_MENU_PULLDOWN_TRANSPWHITE"},
                                {6040, "IDP_SND_SOUNDBUTTON_LEFT"},
                                {6041, "IDP_SND_SOUNDBUTTON_RIGHT"},
                                {6042, "IDP_SND_VENDORICON"},
                                {6043, "IDP_SND_BROWSERICONS_MAC"},
                                {6044, "IDP_SND_BROWSERLIST_BG"},
                                {6045, "IDP_SND_T4_BG_BROWSER"},
                                {6046, "IDP_SND_T4_BTN_BROWSER_SEARCH_CLEAR"},
                                {6047, "IDP_SND_T4_BG_BROWSER_SECTION"},
                                {6048, "IDP_SND_T4_BTN_BROWSER_SOUNDS_LEFT"},
                                {6049, "IDP_SND_T4_BTN_BROWSER_SOUNDS_RIGHT"},
                                {6050, "IDP_SND_T4_BTN_BROWSER_PC_ON"},
                                {6051, "IDP_SND_T4_BTN_BROWSER_RESET"},
                                {6052, "IDP_SND_T4_BTN_BROWSER_PROGRAMS"},
                                {6053, "IDP_SND_T4_BTN_BROWSER_EXPORT"},
                                {6054, "IDP_SND_T4_BTN_BROWSER_IMPORT"},
                                {6055, "IDP_SND_T4_GRF_BROWSER_TRENNER"},
                                {6056, "IDP_SND_T4_BTN_CLOSE"},
                                {6058, "IDP_SND_T4_BG_BROWSER_SECTION_M"},
                                {6059, "IDP_SND_T4_BG_BROWSER_SECTION_R"},
                                {6060, "IDP_SND_T4_BG_BROWSER_SCROLLBAR"},
                                {6061, "IDP_SND_T4_SCROLLBAR_BROWSER"},
                                {6062, "IDP_SND_T4_BG_ATB_META_INFO"},
                                {6063, "IDP_SND_T4_FNT_CONTRAST"},
                                {6064, "IDP_SND_T4_FNT_HEADER"},
                                {6065, "IDP_SND_T4_FNT_WHITE"},
                                {6066, "IDP_SND_T4_BG_SCROLL_CORNER"},
                                {6067, "IDP_SND_T4_FNT_BIG"},
                                {6068, "IDP_SND_T4_FNT_WHITE_35ALPHA"},
                                {6069, "IDP_SND_BROWSER_MOVER_FACE"},
                                {6070, "IDP_SND_T4_FNT_WHITE_CONDENSED"},
                                {6071, "IDP_SND_FONT_BLACK_CONDENSED"}};

const Named browserFonts[] = {{6000, "IDFNT_SND_HELV_10_BLACK"},
                              {6002, "IDFNT_SND_HELV_10_WHITE"},
                              {6003, "IDFNT_SND_HELV_10_GREY165"},
                              {6004, "IDFNT_SND_HELV_12_BLACK"},
                              {6005, "IDFNT_SND_HELV_12_WHITE"},
                              {6006, "IDFNT_SND_HELV_13_WHITE"},
                              {6007, "IDFNT_SND_PXL_SMOOTH_BLACK"},
                              {6009, "IDFNT_SND_FONT_BLACK"},
                              {6011, "IDFNT_SND_FONT_BIG"},
                              {6012, "IDFNT_SND_HELV_10_WHITE_TRANS"},
                              {6013, "IDFNT_SND_HELV_10_WHITE_CONDENSED"},
                              {6014, "IDFNT_SND_HELV_10_BLACK_CONDENSED"}};

const Named browserFrm[] = {{6001, "IDF_SND_BROWSER"},        {6003, "IDF_SND_BROWSER_MOVER"},
                            {6000, "IDF_SND_ATTRIBUTES"},     {6002, "IDF_SND_BROWSER_TREE"},
                            {6004, "IDF_SND_BROWSER_SEARCH"}, {6005, "IDF_SND_RESOURCE_CONTAINER"},
                            {6006, "IDF_SND_PROGRAMS"},       {6007, "IDF_SND_NEWFAVOURITEFOLDER"}};

struct SetCase {
    const char* what;
    uint32_t managerId;
    const char* pictureTable;
    const char* fontTable;
    std::span<const Named> pictures, fonts, forms;
};

const SetCase sets[] = {
    {"main", 1, "THE_PICTURE_MANAGER", "THE_FONT_MANAGER", mainPicture, mainFonts, mainFrm},
    {"about", 10000, "THE_ABOUT_PICTURE_MANAGER", "THE_ABOUT_FONT_MANAGER", aboutPicture, aboutFonts,
     aboutFrm},
    {"dialogs", 1000, "THE_DIALOGS_PICTURE_MANAGER", "THE_DIALOGS_FONT_MANAGER", dialogsPicture, dialogsFonts,
     dialogsFrm},
    {"sound browser", 6000, "THE_SND_PICTURE_MANAGER", "THE_SND_FONT_MANAGER", browserPicture, browserFonts,
     browserFrm},
};

// The audio and MIDI settings dialog's set, which its library registers apart from the four; its fonts are
// TrueType fonts over the program's embedded files 2 and 3 (DejaVu Sans Condensed).
const Named audioSettingsFrm[] = {
    {5001, "IDF_AB_SETUP_SOUNDCARD"}, {5008, "IDF_AB_SETUP_GENERIC"}, {5000, "IDF_AB_SETUP_MAIN"}};
const SetCase apartSets[] = {
    {"audio settings", 5000, "THE_AB_PICTURE_MANAGER", "THE_AB_FONT_MANAGER", {}, {}, audioSettingsFrm}};

} // namespace
} // namespace OV::ZGL

extern "C" {
extern const uint8_t ov_truetype_1[], ov_truetype_1_end[];
extern const uint8_t ov_truetype_2[], ov_truetype_2_end[];
}

namespace OV::ZGL {
namespace {

// The apart sets and the TrueType files their fonts draw with, as the program registers them, once.
void registerApartSets() {
    static const bool registered = [] {
        registerAudioSettingsResourceSet();
        auto file = [](int32_t id, const char* name, const uint8_t* begin, const uint8_t* end) {
            GP::registerResource(GP::internName("TTFd"), GP::internName(name), id,
                                 GP::EmbeddedResource{begin, static_cast<uint32_t>(end - begin)});
        };
        file(1, "standardj.ttf", ov_truetype_1, ov_truetype_1_end);
        file(2, "r039014j.ttf", ov_truetype_2, ov_truetype_2_end);
        file(3, "r039014c.ttf", ov_truetype_2, ov_truetype_2_end);
        return true;
    }();
    (void)registered;
}

GP::EmbeddedResource byId(const char* type, int32_t id) {
    return GP::findResourceById(GP::internName(type), id);
}
GP::EmbeddedResource byName(const char* name) {
    return GP::findResourceByName(GP::internName(name));
}

bool isGlyphStrip(std::string_view name) {
    return name.find("FNT") != std::string_view::npos || name.find("FONT") != std::string_view::npos;
}

class ResourceSetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(registerAllResourceSets()); }
};

TEST_F(ResourceSetsTest, RegistersOnceAndASecondRegistrationOfASetFailsAtItsFirstEntry) {
    // Every entry is taken already: a second run of any registrar would throw, so a quiet true proves that
    // nothing was registered again.
    EXPECT_NO_THROW(EXPECT_TRUE(registerAllResourceSets()));
    try {
        registerMainResourceSet();
        FAIL() << "registered the main set twice";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "resource already registered");
    }
    EXPECT_NO_THROW(EXPECT_TRUE(registerAllResourceSets())) << "the guard stays set";
}

// The English tables of the key names and the forms' texts load without a "cannot resolve" line and
// leave every text as it is built in; Python's gettext reader takes them as catalogues of English.
TEST_F(ResourceSetsTest, TheEnglishStringTablesLoadQuietlyAndTranslateNothing) {
    const char* tmp = std::getenv("OV_TEST_TMP");
    const std::filesystem::path folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "zgl-sets-strings";
    std::filesystem::create_directories(folder);
    for (const char* table : {"keys", "resources"}) {
        SCOPED_TRACE(table);
        GP::LocalizedStrings strings;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(strings.load(table, "ENG"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        for (const char* text : {"Cancel", "Backspace", "Halvion options"})
            EXPECT_EQ(strings.find(text), text);

        const GP::EmbeddedResource block = byName((std::string(table) + "_ENG").c_str());
        const std::filesystem::path file = folder / (std::string(table) + "_ENG.mo");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(block.data), block.size);
        // Python's gettext reader: the header's fields, and the header as the catalogue's one entry.
        const std::string command =
            "python3 -c \"import gettext,sys; t=gettext.GNUTranslations(open(sys.argv[1],'rb')); "
            "print(t.info().get('language'), t.charset(), len(t._catalog))\" " +
            shellWord(file.string()) + " 2>&1";
        std::string out;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        EXPECT_EQ(pclose(pipe), 0) << out;
        EXPECT_EQ(out, "en UTF-8 1\n");
    }
}

TEST_F(ResourceSetsTest, EveryEntryHasItsNameAndIdAndUnassignedIdsStayFree) {
    for (const SetCase& s : sets) {
        EXPECT_EQ(byName(s.pictureTable).data, byId("PM", static_cast<int32_t>(s.managerId)).data) << s.what;
        EXPECT_EQ(byName(s.fontTable).data, byId("FM", static_cast<int32_t>(s.managerId)).data) << s.what;
        EXPECT_EQ(byId("PM", static_cast<int32_t>(s.managerId)).size, 8 + 37 * s.pictures.size()) << s.what;
        EXPECT_EQ(byId("FM", static_cast<int32_t>(s.managerId)).size, 8 + 8 * s.fonts.size()) << s.what;
        const std::pair<const char*, std::span<const Named>> lists[] = {
            {"PICTURE", s.pictures}, {"FNT", s.fonts}, {"FRM", s.forms}};
        for (const auto& [type, list] : lists)
            for (const Named& n : list) {
                const GP::EmbeddedResource r = byName(n.name);
                EXPECT_EQ(r.data, byId(type, n.id).data) << type << " " << n.id << " " << n.name;
                EXPECT_GT(r.size, 0u) << n.name;
                if (std::string_view(type) == "FNT") {
                    EXPECT_EQ(r.size, 48u) << n.name;
                }
            }
    }
    for (const auto& [type, id] : {std::pair{"FRM", 64}, std::pair{"PICTURE", 6057}}) {
        EXPECT_THROW(byId(type, id), std::runtime_error) << type << " " << id;
        ResourceManager manager;
        EXPECT_EQ(manager.openResource(static_cast<uint32_t>(id), type), nullptr) << type << " " << id;
    }
}

TEST_F(ResourceSetsTest, EachSetsManagersFindItsPicturesAndFontsAndLoadThem) {
    for (const SetCase& s : sets) {
        ResourceManager manager;
        ASSERT_TRUE(manager.open(s.managerId, s.managerId)) << s.what;
        EXPECT_EQ(manager.pictureManager()->entries.size(), s.pictures.size()) << s.what;
        EXPECT_EQ(manager.fontManager()->entries.size(), s.fonts.size()) << s.what;
        for (const Named& n : s.pictures) {
            const UIA::Picture* p = manager.pictureManager()->acquire(static_cast<uint32_t>(n.id), 0);
            ASSERT_NE(p, nullptr) << n.name << " decodes";
            const auto* entry = manager.pictureManager()->findEntry(static_cast<uint32_t>(n.id));
            EXPECT_EQ(p->height % static_cast<int32_t>(entry->frames()), 0) << n.name;
            manager.pictureManager()->release(static_cast<uint32_t>(n.id));
        }
        for (const Named& n : s.fonts) {
            Font* font = manager.fontManager()->acquire(static_cast<uint32_t>(n.id), 0);
            ASSERT_NE(font, nullptr) << n.name;
            EXPECT_EQ(font->kind, Font::PictureKind) << n.name;
            ASSERT_NE(font->primaryFont, nullptr) << n.name << " has its glyphs";
            EXPECT_FALSE(font->primaryFont->monospaced) << n.name << ": a proportional strip of 256 markers";
            const auto strip = std::find_if(s.pictures.begin(), s.pictures.end(), [&](const Named& p) {
                return p.id == int32_t(font->glyphPicture.id);
            });
            ASSERT_NE(strip, s.pictures.end()) << n.name << " names a picture of its own set";
            EXPECT_TRUE(isGlyphStrip(strip->name)) << n.name << " draws from " << strip->name;
            EXPECT_GT(font->textWidth("Halvion", 7), 20) << n.name;
            manager.fontManager()->release(static_cast<uint32_t>(n.id));
        }
    }
}

// At each larger view size every picture has its drawing of that size embedded (type and name of the size,
// the picture's id) and a manager at that scale hands out the 100 % picture with that drawing as its larger
// pixels: every frame at the size (the 100 % frame's sides at the percent, to the nearest pixel).
TEST_F(ResourceSetsTest, EveryPictureComesDrawnAtEachLargerViewSize) {
    for (const int32_t percent : PictureManager::drawnPercents)
        for (const SetCase& s : sets) {
            SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(percent) + " %");
            ResourceManager plain, scaled;
            ASSERT_TRUE(plain.open(s.managerId, s.managerId));
            ASSERT_TRUE(scaled.open(s.managerId, s.managerId));
            scaled.pictureManager()->setScale(percent);
            const std::string type = PictureManager::pictureType(percent);
            for (const Named& n : s.pictures) {
                const auto id = static_cast<uint32_t>(n.id);
                EXPECT_NE(scaled.openResource(id, type.c_str()), nullptr) << n.name;
                const GP::EmbeddedResource drawn = byId(type.c_str(), n.id);
                EXPECT_EQ(byName((std::string(n.name) + "@" + std::to_string(percent)).c_str()).data,
                          drawn.data)
                    << n.name;
                const UIA::Picture* small = plain.pictureManager()->acquire(id, 0);
                const UIA::Picture* picture = scaled.pictureManager()->acquire(id, 0);
                ASSERT_NE(small, nullptr) << n.name;
                ASSERT_NE(picture, nullptr) << n.name;
                EXPECT_EQ(picture->width, small->width) << n.name;
                EXPECT_EQ(picture->insetLeft, small->insetLeft) << n.name;
                ASSERT_NE(picture->scaled, nullptr) << n.name;
                const UIA::Picture& large = *picture->scaled;
                EXPECT_EQ(large.width, picture->scaledX(small->width)) << n.name;
                EXPECT_EQ(large.height, picture->scaledY(small->height)) << n.name;
                const bool stacked = small->stacked();
                EXPECT_EQ(stacked ? large.height : large.width,
                          UIA::scaledSide(stacked ? small->frameHeight() : small->frameWidth(), percent) *
                              std::max<int32_t>(int32_t(small->frameCount), 1))
                    << n.name;
                plain.pictureManager()->release(id);
                scaled.pictureManager()->release(id);
            }
            plain.close();
            scaled.close();
        }
}

// The cells a glyph strip's marker row gives: the first column of each, then the strip's width.
std::vector<int32_t> markerCells(const UIA::Picture& p) {
    const auto* px = reinterpret_cast<const uint32_t*>(p.pixels);
    std::vector<int32_t> starts;
    for (int32_t x = 0; x < p.width; ++x)
        if (px[x] != 0) starts.push_back(x);
    starts.push_back(p.width);
    return starts;
}

// Markers: exactly one non-zero pixel of the top row per cell; ink: a visible pixel below it in every
// printable Latin-1 cell (the spaces excepted). At each larger view size the strip's edges (cells and rows)
// are the 100 % ones at the percent, and the glyphs are drawn at that size: the 200 % strip is no 2 × 2
// repeat of the 100 % one.
TEST_F(ResourceSetsTest, GlyphStripsHave256MarkersAndInkInEveryPrintableGlyphAtEveryDrawnSize) {
    int strips = 0;
    for (const SetCase& s : sets) {
        ResourceManager manager;
        ASSERT_TRUE(manager.open(s.managerId, s.managerId));
        for (const Named& n : s.pictures) {
            if (!isGlyphStrip(n.name)) continue;
            ++strips;
            const auto id = static_cast<uint32_t>(n.id);
            const UIA::Picture* small = manager.pictureManager()->acquire(id, 0);
            ASSERT_NE(small, nullptr) << n.name;
            const std::vector<int32_t> cells100 = markerCells(*small);
            ASSERT_EQ(cells100.size(), 257u) << n.name;
            for (const int32_t percent : {100, 150, 200}) {
                SCOPED_TRACE(std::string(n.name) + " at " + std::to_string(percent) + " %");
                ResourceManager scaled;
                ASSERT_TRUE(scaled.open(s.managerId, s.managerId));
                scaled.pictureManager()->setScale(percent);
                UIA::Picture* shown = scaled.pictureManager()->acquire(id, 0);
                ASSERT_NE(shown, nullptr);
                UIA::Picture* p = percent == 100 ? shown : shown->scaled.get();
                ASSERT_NE(p, nullptr);
                const auto* px = reinterpret_cast<const uint32_t*>(p->pixels);
                const std::vector<int32_t> starts = markerCells(*p);
                ASSERT_EQ(starts.size(), 257u);
                for (size_t k = 0; k < starts.size(); ++k)
                    ASSERT_EQ(starts[k], UIA::scaledSide(cells100[k], percent)) << "cell " << k;
                for (uint32_t code = 0; code < 256; ++code) {
                    const bool printable = (code > 0x20 && code < 0x7F) || code > 0xA0;
                    if (!printable) continue;
                    bool ink = false;
                    for (int32_t y = 1; y < p->height && !ink; ++y)
                        for (int32_t x = starts[code]; x < starts[code + 1] && !ink; ++x)
                            ink = (px[y * p->width + x] >> 24) != 0;
                    EXPECT_TRUE(ink) << "glyph " << code;
                }
                // Every row of the strip at the percent: the font's rows land on the glyph rows.
                EXPECT_EQ(p->height, UIA::scaledSide(small->height, percent));
                if (percent == 200) {
                    // Below the marker rows: a pixel of the 200 % strip that differs from the 100 % pixel
                    // it would repeat. A doubling has none; the drawn glyphs' edges have many.
                    const auto* spx = reinterpret_cast<const uint32_t*>(small->pixels);
                    int64_t inked = 0, unlike = 0;
                    for (int32_t y = 2; y < p->height; ++y)
                        for (int32_t x = 0; x < p->width; ++x) {
                            const uint32_t at = px[y * p->width + x];
                            if ((at >> 24) == 0) continue;
                            ++inked;
                            if (at != spx[(y / 2) * small->width + x / 2]) ++unlike;
                        }
                    EXPECT_GT(unlike, inked / 10) << unlike << " of " << inked << " inked pixels";
                }
                scaled.pictureManager()->release(id);
                scaled.close();
            }
            manager.pictureManager()->release(id);
        }
    }
    EXPECT_EQ(strips, 45) << "every strip of the four sets was looked at";
    for (const char* folder : {"", "/150", "/200"}) {
        const std::string command =
            "pngcheck -q " + shellWord(OV_GUI_GEN "/fonts" + std::string(folder)) + "/*.png 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            said += buffer;
        EXPECT_EQ(pclose(pipe), 0) << folder << ": " << said;
    }
}

// Every form of every set (the four and the settings dialog's), loaded from its resource through the control
// factory, handed to `visit`.
void forEveryForm(const std::function<void(const Named&, Form&)>& visit) {
    if (!controlTypesRegistered()) {
        ASSERT_TRUE(registerControlTypes());
    }
    registerApartSets();
    for (const std::span<const SetCase> group :
         {std::span<const SetCase>(sets), std::span<const SetCase>(apartSets)})
        for (const SetCase& s : group) {
            ResourceManager manager;
            ASSERT_TRUE(manager.open(s.managerId, s.managerId));
            for (const Named& n : s.forms) {
                Form form;
                form.setResourceManager(&manager);
                ASSERT_TRUE(form.loadFromResource(n.id)) << n.name;
                visit(n, form);
            }
        }
}

TEST_F(ResourceSetsTest, EveryFormLoadsAndWritesBackTheSameBytes) {
    forEveryForm([&](const Named& n, Form& form) {
        EXPECT_EQ(form.name, n.name);
        EXPECT_GT(form.size.width, 0) << n.name;
        GP::MemoryStream out;
        out.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
        ASSERT_TRUE(form.writeToResource(out)) << n.name;
        const GP::EmbeddedResource r = byId("FRM", n.id);
        const std::string_view stored(reinterpret_cast<const char*>(r.data), r.size);
        const std::string_view written(reinterpret_cast<const char*>(out.memoryStorage.data()),
                                       static_cast<size_t>(out.memoryStorage.getPosition()));
        EXPECT_EQ(written, stored) << n.name;
    });
}

// A resource's name: one of the sets' entries, or a text of the resource files' ID<kind>_ spelling.
bool isResourceName(const std::string& text) {
    for (const SetCase& s : sets)
        for (const std::span<const Named> names : {s.pictures, s.fonts, s.forms})
            for (const Named& n : names)
                if (text == n.name) return true;
    if (text.size() < 4 || text.compare(0, 2, "ID") != 0) return false;
    const size_t bar = text.find('_');
    if (bar == std::string::npos || bar < 2) return false;
    for (size_t i = 2; i < bar; ++i)
        if (text[i] < 'A' || text[i] > 'Z') return false;
    return true;
}

// Over every point of every form the hint a user could see (a control's, or a sub-form control's own
// over a panel whose controls have none) is never a resource name; a form's own name comes back marked
// as such, which the form manager never shows.
TEST_F(ResourceSetsTest, NoFormShowsAResourceNameAsAHint) {
    EXPECT_TRUE(isResourceName("IDF_SATURN_SUB"));
    EXPECT_TRUE(isResourceName("IDB_ANY"));
    EXPECT_FALSE(isResourceName("Output level"));
    forEveryForm([&](const Named& n, Form& form) {
        form.open();
        for (int32_t y = 0; y < form.size.height; y += 2)
            for (int32_t x = 0; x < form.size.width; x += 2) {
                HintQueryEventData query;
                query.x = x;
                query.y = y;
                if (!form.onEvent(ControlEvent::hintQuery, &query) || query.formName) continue;
                EXPECT_FALSE(isResourceName(query.text)) << n.name << " at " << x << "," << y;
                EXPECT_FALSE(query.text.empty()) << n.name << " at " << x << "," << y;
            }
    });
}

// ---- Every text whole ------------------------------------------------------------------------------------

// Where a text's glyphs put visible pixels, relative to the pen's start at the top of its line: the ink a
// reader sees, descenders and shadows included. An alpha of 1/8 or less is a fringe nobody reads.
GP::Rect inkOf(Font& font, std::string_view line) {
    const int32_t height = font.lineHeight();
    const int32_t width = font.textWidth(line.data(), static_cast<int32_t>(line.size()));
    const int32_t pad = height + 4;
    UIA::Picture canvas;
    TESTS::makePicture(canvas, width + 2 * pad, height + 2 * pad, 0, false);
    font.drawText(canvas, pad, pad, width + pad, height + pad, line);
    GP::Rect ink{canvas.width, canvas.height, 0, 0};
    for (int32_t y = 0; y < canvas.height; ++y)
        for (int32_t x = 0; x < canvas.width; ++x)
            if ((TESTS::pixel(canvas, x, y) >> 24) > 0x20) {
                ink.left = std::min(ink.left, x - pad);
                ink.top = std::min(ink.top, y - pad);
                ink.right = std::max(ink.right, x + 1 - pad);
                ink.bottom = std::max(ink.bottom, y + 1 - pad);
            }
    if (ink.left > ink.right) ink = {};
    return ink;
}

// The view sizes the editor is read at most: the form's own pixels, the start-up size and the doubled one.
constexpr float viewScales[] = {1.0f, 1.25f, 2.0f};

// The device pixels a span of form pixels covers at a view size: the editor shows its picture through
// nearest texels, so device pixel d shows form pixel floor((d + 0.5) / scale).
GP::Rect onDevice(const GP::Rect& r, float scale) {
    auto at = [scale](int32_t v) { return static_cast<int32_t>(std::ceil(double(v) * scale - 0.5)); };
    return {at(r.left), at(r.top), at(r.right), at(r.bottom)};
}

bool inside(const GP::Rect& inner, const GP::Rect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// One line as a form draws it: its ink in the form's pixels and the field the text item draws it in.
struct PlacedText {
    int32_t control;
    std::string text;
    GP::Rect ink, field;
    // The font's word space, and whether the text sits on a face of its own (a picture, a colour, a button).
    int32_t space = 0;
    bool onFace = false;
    GP::Rect controlRect;
    // What the drawing keeps of the ink (the font clips to the field's right and bottom), and whether an
    // opaque control painted later hides all of that.
    GP::Rect shown;
    bool covered = false;
};

// The line-th line (of lines) of a text item in its field, placed by the item's alignment rules: centred
// lines start at half the spare width or height, truncated toward zero.
PlacedText place(int32_t control, DETAIL::TextPanelItem& item, const GP::Rect& field, std::string_view text,
                 int32_t line, int32_t lines, bool onFace) {
    Font& font = *item.fontRef().get();
    const int64_t spareWidth =
        int64_t{field.right - field.left} - font.textWidth(text.data(), static_cast<int32_t>(text.size()));
    const int64_t spareHeight = int64_t{field.bottom - field.top} - int64_t{lines} * font.lineHeight();
    const int64_t x = item.hAlign == DETAIL::TextItem::AlignCentre ? spareWidth / 2
                      : item.hAlign == DETAIL::TextItem::AlignEnd  ? spareWidth
                                                                   : 0;
    const int64_t y = (item.vAlign == DETAIL::TextItem::AlignCentre ? spareHeight / 2
                       : item.vAlign == DETAIL::TextItem::AlignEnd  ? spareHeight
                                                                    : 0) +
                      int64_t{line} * font.lineHeight();
    const GP::Rect ink = inkOf(*item.drawFontRef().get(), text);
    const auto left = static_cast<int32_t>(field.left + x), top = static_cast<int32_t>(field.top + y);
    const GP::Rect placed =
        ink.isEmpty() ? GP::Rect{}
                      : GP::Rect{left + ink.left, top + ink.top, left + ink.right, top + ink.bottom};
    const GP::Rect shown{std::max(placed.left, left), std::max(placed.top, top),
                         std::min(placed.right, field.right), std::min(placed.bottom, field.bottom)};
    return {control, std::string(text), placed, field, font.textWidth(" ", 1), onFace, {}, shown, false};
}

// Texts the panels set at run time, with the widest of those their Parts give them (the record's own text
// is measured as well): the control, and the texts it may show.
struct RunTimeTexts {
    const char* form;
    int32_t control;
    std::vector<std::string> texts;
};

const std::vector<std::string> controllerNames = {
    "N.A.",         "33.Modn Wheel",     "34.Breath ctrl",    "37.Porta Time",      "122.Local Kbd",
    "124.Omni Off", "83.Gen Purp Btn 4", "123.All Notes Off", "121.All Ctrler Off", "97.Data Btn dec"};

const std::vector<std::string> compactControllerTexts = {"N.A.", "0", "33", "88", "100", "127"};

const RunTimeTexts runTimeTexts[] = {
    // The oscillator: the knob captions of the three wavetable kinds, the switch's names, the widest
    // wavetable short names, the modes.
    {"IDF_WT_OSC_SUB", 9, {"Wt-position", "Pls-Saw Pos"}},
    {"IDF_WT_OSC_SUB", 16, {"Intensity", "Pulse Width", "Sync"}},
    {"IDF_WT_OSC_SUB", 12, {"OSC1", "OSC2", "OSC3"}},
    {"IDF_WT_OSC_SUB", 5, {"Additiv VI", "Additiv IV", "Additiv III", "Squ-Sw II", "D-Throat", "VA-Sync"}},
    {"IDF_WT_OSC_SUB", 22, {"Spectrum", "Bend +", "Bend -/+", "Bend -", "Formant"}},
    // The modulation oscillator's target.
    {"IDF_MODULATION_OSC_SUB", 9, {"RM", "Phase", "Position", "FM of Filter"}},
    // The filters: the type names, the captions of the five caption sets, the switch's names.
    {"IDF_FILTERMODUL_SUB",
     21,
     {"Lowpass 4", "Lowpass 2", "Highpass 4", "Highpass 2", "Allpass", "Double Notch", "Bandpass",
      "Bandreject", "Scream", "Daft", "Comb", "None", "Acid"}},
    {"IDF_FILTERMODUL_SUB", 8, {"n.a.", "Cutoff", "Pitch"}},
    {"IDF_FILTERMODUL_SUB", 16, {"n.a.", "Bandwidth", "Scream", "Damping"}},
    {"IDF_FILTERMODUL_SUB", 7, {"n.a.", "Resonance", "Feedback"}},
    {"IDF_FILTERMODUL_SUB", 14, {"Filter 1", "Filter 2"}},
    // The feedback's source.
    {"IDF_FEEDBACK_SUB", 8, {"off", "F1", "F2", "pre A", "post A"}},
    // The inserts: the types' short names and the knob captions.
    {"IDF_INSERT_SUB",
     20,
     {"None", "Delay", "S & H", "Bitcrush", "FrqShift", "Filter", "S Shaper", "P Shaper", "Clip"}},
    {"IDF_INSERT_SUB", 8, {"n.a.", "Dry/Wet", "Hp"}},
    {"IDF_INSERT_SUB", 17, {"n.a.", "Time", "Pitch", "Crush", "Lp", "Drive"}},
    // The master effects: the types' short names, and each knob's captions of the eight families and the
    // equalizer.
    {"IDF_FX_SUB",
     20,
     {"None", "Reverb", "Reverb Sm", "Flanger +", "Flanger +1", "Flanger -", "Flanger -1", "Chorus",
      "Chorus 1", "Chorus E", "Phaser", "Phaser 1", "Delay", "Delay S", "Dim Exp", "C Tube", "T Tube",
      "B Tube"}},
    {"IDF_FX_SUB",
     21,
     {"None", "Reverb", "Reverb Sm", "Flanger +", "Flanger +1", "Flanger -", "Flanger -1", "Chorus",
      "Chorus 1", "Chorus E", "Phaser", "Phaser 1", "Delay", "Delay S", "Dim Exp"}},
    {"IDF_FX_SUB", 11, {"n.a.", "Dry/Wet", "Low Shelf"}},
    {"IDF_FX_SUB", 13, {"n.a.", "Size", "Rate", "Damp", "Boost"}},
    {"IDF_FX_SUB", 14, {"n.a.", "Density", "Feedback", "Offset", "Time Left", "Frequency"}},
    {"IDF_FX_SUB", 15, {"n.a.", "Color", "Depth", "Left", "Time Right", "High Shelf"}},
    // Key tracking: the rows of the pitch and the filter view, the selector's second and third names.
    {"IDF_KTR_SUB", 6, {"OSC 1", "Flt 1"}},
    {"IDF_KTR_SUB", 7, {"OSC 2", "Flt 2"}},
    {"IDF_KTR_SUB", 8, {"OSC 3"}},
    {"IDF_KTR_SUB", 21, {"M OSC"}},
    {"IDF_KTR_SUB", 22, {"Ins FX"}},
    {"IDF_KTR_SUB", 3, {"Linear", "Set 1"}},
    {"IDF_KTR_SUB", 19, {"User", "Set 2"}},
    // The motion slots' tabs: a slot's number and its motion's kind.
    {"IDF_MOTION_SWITCH_SUB", 16, {"5 LFO", "5 PERF", "5 STEP"}},
    {"IDF_MOTION_SWITCH_SUB", 17, {"6 LFO", "6 PERF", "6 STEP"}},
    {"IDF_MOTION_SWITCH_SUB", 32, {"7 LFO", "7 PERF", "7 STEP"}},
    {"IDF_MOTION_SWITCH_SUB", 33, {"8 LFO", "8 PERF", "8 STEP"}},
    // A modulator's preset menu before a preset is chosen.
    {"IDF_MOD_IO_SUB",
     5,
     {"Select env. preset", "Select LFO preset", "Select stepper preset", "Select perf. preset"}},
    // The wide macro row's controller menus: "N.A." and the widest controller names.
    {"IDF_MACRO_CONTROL_WIDE_SUB", 6, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 11, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 12, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 13, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 14, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 15, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 23, controllerNames},
    {"IDF_MACRO_CONTROL_WIDE_SUB", 24, controllerNames},
    // The compact macro row's controller menus: "N.A." and the controller's number alone.
    {"IDF_CVX_MACRO_CONTROL_SUB", 6, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 11, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 12, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 13, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 14, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 15, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 23, compactControllerTexts},
    {"IDF_CVX_MACRO_CONTROL_SUB", 24, compactControllerTexts},
    // A macro's name, as the factory sounds name them.
    {"IDF_MACRO_SELECTOR_SUB", 2, {"Brightness", "Chord Colour", "Drawbars", "Vibrato"}},
    {"IDF_MACRO_SELECTOR_BIG_SUB", 2, {"Brightness", "Chord Colour", "Drawbars", "Vibrato"}},
    {"IDF_CVX_MACRO_KNOB_SUB", 2, {"Brightness", "Chord Colour", "Drawbars", "Vibrato"}},
};

// Every text of a form's controls with its field: a switch's in its rest and its pressed place, a
// label's and a value field's lines; then the run-time texts of the table.
std::vector<PlacedText> textsOf(const Named& n, Form& form) {
    std::vector<PlacedText> out;
    auto add = [&](Control& c, DETAIL::TextPanelItem& item, int32_t dx, int32_t dy,
                   std::optional<GP::Rect> view = std::nullopt) {
        if (item.fontRef().get() == nullptr || item.drawFontRef().get() == nullptr) return;
        const GP::Rect field = view.value_or(
            GP::Rect{c.rect.left + item.marginLeft + dx, c.rect.top + item.marginTop + dy,
                     c.rect.right - item.marginRight + dx, c.rect.bottom - item.marginBottom + dy});
        // A text item draws nothing into a field of negative width or height.
        if (field.right < field.left || field.bottom < field.top) return;
        std::vector<std::string> shown;
        for (const RunTimeTexts& r : runTimeTexts)
            if (n.name == std::string_view(r.form) && r.control == c.id) shown = r.texts;
        if (!item.text.empty()) shown.push_back(item.text);
        for (const std::string& text : shown) {
            const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
            size_t start = 0;
            for (int32_t line = 0; line < lines; ++line) {
                const size_t end = std::min(text.find('\n', start), text.size());
                const std::string_view one = std::string_view(text).substr(start, end - start);
                start = end + 1;
                if (one.empty()) continue;
                // A button's text reads as the button's own: its face parts it from its neighbours.
                const bool onFace = item.kind != 0 || dynamic_cast<SwitchControl*>(&c) != nullptr;
                out.push_back(place(c.id, item, field, one, line, lines, onFace));
                out.back().controlRect = c.rect;
                // Controls paint in the order of the form's list, which holds them by layer.
                const auto above = std::find(form.controls.begin(), form.controls.end(), &c);
                for (auto d = above; d != form.controls.end(); ++d) {
                    GP::Region opaque;
                    if (d != above && (*d)->visible && (*d)->getOpaqueRegion(opaque) &&
                        opaque.classifyRect(out.back().shown) == GP::Region::rectInside)
                        out.back().covered = true;
                }
            }
        }
    };
    for (Control* c : form.controls) {
        if (auto* button = dynamic_cast<SwitchControl*>(c)) {
            add(*c, button->item, 0, 0);
            add(*c, button->item, button->pressedTextOffsetX, button->pressedTextOffsetY);
        } else if (auto* label = dynamic_cast<LabelControl*>(c)) {
            add(*c, label->item, 0, 0);
        } else if (auto* field = dynamic_cast<ValueEditControl*>(c)) {
            add(*c, field->item, 0, 0);
        } else if (auto* edit = dynamic_cast<TextEditControl*>(c); edit != nullptr && !edit->multiLine) {
            // A text field draws in its view: the rectangle inside its frame's insets.
            add(*c, edit->item, 0, 0, edit->view);
        }
    }
    return out;
}

std::string said(const GP::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// What is wrong with the texts of an open form, at 100 %, 125 % and 200 %: a text that is not whole inside
// its field, descenders included, or that is not clear of another control's text. A text an opaque control
// covers is not read, and is not measured.
std::vector<std::string> textFaults(const Named& n, Form& form) {
    std::vector<std::string> faults;
    const std::vector<PlacedText> texts = textsOf(n, form);
    for (const float scale : viewScales) {
        const std::string at = std::string(n.name) + " at " + std::to_string(int(scale * 100)) + " %: ";
        for (const PlacedText& t : texts) {
            const GP::Rect ink = onDevice(t.ink, scale), field = onDevice(t.field, scale);
            if (!t.covered && !t.ink.isEmpty() && !inside(ink, field))
                faults.push_back(at + "control " + std::to_string(t.control) + " \"" + t.text + "\" " +
                                 said(ink) + " outside its field " + said(field));
        }
        std::set<std::pair<int32_t, int32_t>> told;
        for (const PlacedText& a : texts)
            for (const PlacedText& b : texts) {
                // Two controls on one rectangle are alternatives: the panel shows one of them.
                if (a.control >= b.control || a.ink.isEmpty() || b.ink.isEmpty() || a.covered || b.covered ||
                    a.controlRect == b.controlRect)
                    continue;
                // Side by side two bare texts need more than a word's space between them, or they read as
                // one (a face's edge parts a text on a face from its neighbour); stacked, a clear row.
                const int32_t gap = a.onFace || b.onFace ? 1 : std::max(a.space, b.space) * 2;
                const GP::Rect near =
                    onDevice({a.ink.left - gap, a.ink.top - 1, a.ink.right + gap, a.ink.bottom + 1}, scale);
                if (!near.overlaps(onDevice(b.ink, scale)) || !told.emplace(a.control, b.control).second)
                    continue;
                faults.push_back(at + "control " + std::to_string(a.control) + " \"" + a.text + "\" " +
                                 said(onDevice(a.ink, scale)) + " touches control " +
                                 std::to_string(b.control) + " \"" + b.text + "\" " +
                                 said(onDevice(b.ink, scale)));
            }
    }
    return faults;
}

TEST_F(ResourceSetsTest, EveryTextIsWholeInItsFieldAndClearOfItsNeighbours) {
    int measured = 0;
    forEveryForm([&](const Named& n, Form& form) {
        form.open();
        measured += static_cast<int>(textsOf(n, form).size());
        for (const std::string& fault : textFaults(n, form))
            ADD_FAILURE() << fault;
    });
    EXPECT_GT(measured, 300) << "the forms' texts were found";
}

TEST_F(ResourceSetsTest, CentrePagesAndTheMainFormHaveTheirSizes) {
    // The forms with controls read them through the factory.
    if (!controlTypesRegistered()) {
        ASSERT_TRUE(registerControlTypes());
    }
    struct Case {
        int32_t managerId, id, width, height;
        bool resizable;
    } cases[] = {{1, 53, 958, 619, false},     {1, 22, 619, 195, false},   {1, 24, 619, 195, true},
                 {1, 16, 641, 23, true},       {1, 3, 313, 123, false},    {1000, 1000, 242, 258, false},
                 {6000, 6001, 958, 373, true}, {6000, 6003, 13, 270, true}};
    for (const Case& c : cases) {
        ResourceManager manager;
        ASSERT_TRUE(manager.open(uint32_t(c.managerId), uint32_t(c.managerId)));
        Form form;
        form.setResourceManager(&manager);
        ASSERT_TRUE(form.loadFromResource(c.id)) << c.id;
        EXPECT_EQ(form.size.width, c.width) << c.id;
        EXPECT_EQ(form.size.height, c.height) << c.id;
        EXPECT_EQ(form.resizable, c.resizable) << c.id;
    }
}

TEST_F(ResourceSetsTest, AnIndependentReaderAgreesWithTheManifests) {
    const std::string command = "python3 " + shellWord(OV_SETS_READER) + " " + shellWord(OV_GUI_SETS) + " " +
                                shellWord(OV_ART_MANIFEST) + " " + shellWord(OV_GUI_FONTS "/fonts.txt") +
                                " " + shellWord(OV_GUI_GEN) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        said += buffer;
    EXPECT_EQ(pclose(pipe), 0) << said;
}

// Runs in a fresh process: threads that call at once all get true, none of them registers a second time
// (which would throw), and every set is there afterwards.
bool concurrentCallsWaitForTheFirst() {
    std::atomic<int> ready{0}, good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            ++ready;
            while (ready.load() < 4) {
            }
            try {
                if (registerAllResourceSets()) ++good;
            } catch (const std::exception&) {
            }
        });
    for (std::thread& t : threads)
        t.join();
    return good == 4 && byId("FRM", 6007).size > 0;
}

TEST(ResourceSetsGuardTest, ConcurrentCallsWaitForTheFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(concurrentCallsWaitForTheFirst() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// A proof sheet of every font of the four sets at each view size the fonts are drawn for, as the editor
// draws its forms there: a sheet of the 100 % size with its larger pixels, drawn with the fonts of a
// manager at that scale. Each font's name and a sample line, dark fonts on a light plate (dark text),
// written to $OV_TEST_TMP/zgl-sets-proof/fonts.png, fonts-150.png and fonts-200.png.
TEST_F(ResourceSetsTest, ProofSheetOfEveryFont) {
    const char* tmp = std::getenv("OV_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-sets-proof";
    std::filesystem::create_directories(folder);
    for (const int32_t percent : {100, 150, 200}) {
        SCOPED_TRACE(std::to_string(percent) + " %");
        constexpr int32_t width = 900, rowGap = 4;
        struct Row {
            Font* font;
            const char* name;
        };
        std::vector<std::unique_ptr<ResourceManager>> managers;
        std::vector<Row> rows;
        int32_t height = rowGap;
        for (const SetCase& s : sets) {
            managers.push_back(std::make_unique<ResourceManager>());
            ASSERT_TRUE(managers.back()->open(s.managerId, s.managerId));
            managers.back()->pictureManager()->setScale(percent);
            for (const Named& n : s.fonts) {
                Font* font = managers.back()->fontManager()->acquire(static_cast<uint32_t>(n.id), 0);
                ASSERT_NE(font, nullptr) << n.name;
                rows.push_back({font, n.name});
                height += font->lineHeight() + rowGap;
            }
        }
        UIA::Picture sheet;
        TESTS::makePicture(sheet, width, height, 0xFF2B2F36, true);
        if (percent != 100) {
            ASSERT_TRUE(sheet.setScaled(percent));
            sheet.fill(0xFF2B2F36);
        }
        int32_t y = rowGap;
        for (const Row& r : rows) {
            const int32_t h = r.font->lineHeight();
            // Dark text goes on a light plate so that it can be judged at all.
            const bool dark = std::string_view(r.name).find("BLACK") != std::string_view::npos ||
                              std::string_view(r.name).find("_B_") != std::string_view::npos ||
                              std::string_view(r.name).find("BIG_B") != std::string_view::npos;
            if (dark) sheet.fillRect(0, y, width, h, 0xFFC4C9D2);
            const std::string line = std::string(r.name) +
                                     "  Halvion 1.0 \xC3\x84\xC3\x96\xC3\x9C \xC3\xA4\xC3\xB6\xC3\xBC "
                                     "\xC3\x9F \xC2\xBD \xC2\xA9 -12.5 dB  Cutoff";
            r.font->drawText(sheet, 4, y, width - 8, h, line);
            y += h + rowGap;
        }
        const std::string name = percent == 100 ? "fonts.png" : "fonts-" + std::to_string(percent) + ".png";
        ASSERT_TRUE(TESTS::savePng(percent == 100 ? sheet : *sheet.scaled, folder / name));
        std::cout << "proof sheet: " << (folder / name).string() << std::endl;
    }
}

// Runs in a fresh process (the registry keeps entries for good): a name of the last set taken beforehand
// makes the registration throw there; the sets before it stay registered and the guard stays unset, so the
// next call runs the registrars again and throws at the main set's first entry.
bool failedRegistrationLeavesTheGuardUnset() {
    static const uint8_t byte = 0;
    GP::registerResource(GP::internName("PICTURE"), GP::internName("IDP_SND_T4_FNT_BIG"), 30000, {&byte, 1});
    auto failure = [] {
        try {
            registerAllResourceSets();
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no failure");
    };
    if (failure() != "resource already registered") return false;
    if (byId("PM", 1000).size == 0 || byId("PICTURE", 6066).size == 0) return false;
    if (byId("PICTURE", 30000).data != &byte) return false;
    try {
        byId("PICTURE", 6068);
        return false; // registered after the failing entry
    } catch (const std::runtime_error&) {
    }
    return failure() == "resource already registered";
}

TEST(ResourceSetsGuardTest, AFailedRegistrationKeepsItsExceptionAndLeavesTheGuardUnset) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(failedRegistrationLeavesTheGuardUnset() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

// Faults in the sources stop the build at the tool, naming the file and line.
TEST(ResourceToolsTest, FaultsInTheSourcesNameTheirFileAndLine) {
    const char* tmp = std::getenv("OV_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-sets-faults";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "forms");
    std::filesystem::create_directories(dir / "art");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    write("art/1-IDP_A.png", "png");
    // The real layouts and one type of the test's own over them.
    std::ifstream real(std::filesystem::path(OV_GUI_FONTS).parent_path() / "forms" / "records.txt");
    write("forms/records.txt", std::string(std::istreambuf_iterator<char>(real), {}) +
                                   "record Knob 2 after Control\nfield picture strip\nfield u8 steps 7\n"
                                   "alias Dial Knob\n");
    const std::string art = write("art.txt", "main 1 IDP_A frame 4 4 1 0 0 0 0 0\n");
    const std::string recipes = write("fonts.txt", "strip main 2 IDP_FNT DejaVuSans 10 book #ffffff none\n");
    const std::string head = "set main 1 registerMainResourceSet PMT FMT\nPM 1 PMT table\n";
    const std::string form = "form 5 IDF_X\nsize 10 10\nresizable no\n";
    struct Case {
        const char* what;
        std::string tool;
        std::string manifest, formText, recipeText;
        std::string said;
    } cases[] = {
        {"duplicate name", OV_RESCOMP, head + "PICTURE 1 IDP_A art:1-IDP_A.png\nFM 1 IDP_A table\n", "", "",
         "manifest.txt:4: name IDP_A already used at line 3"},
        {"duplicate type and id", OV_RESCOMP,
         head + "PICTURE 1 IDP_A art:1-IDP_A.png\nPICTURE 1 IDP_B art:1-IDP_A.png\n", "", "",
         "manifest.txt:4: PICTURE 1 already used at line 3"},
        {"pictures out of order", OV_RESCOMP,
         head + "PICTURE 2 IDP_B art:1-IDP_A.png\nPICTURE 1 IDP_A art:1-IDP_A.png\n", "", "",
         "manifest.txt:4: PICTURE 1 out of order"},
        {"font table before the pictures", OV_RESCOMP,
         head + "FM 1 FMT table\nPICTURE 1 IDP_A art:1-IDP_A.png\n", "", "",
         "manifest.txt:4: PICTURE 1 out of order"},
        {"missing source", OV_RESCOMP,
         head + "PICTURE 1 IDP_A art:1-IDP_A.png\nFRM 5 IDF_X forms:5-IDF_X.frm\n", "", "",
         "manifest.txt:4: missing source"},
        {"unknown picture", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "background picture IDP_NONE\n", "", "IDF_X.txt:4: picture IDP_NONE is not in set main"},
        {"unknown control type", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "background none\ncontrol Slider - 7 0 0 10 10 layer 3 sizing 0\n", "",
         "IDF_X.txt:5: control type Slider has no record in records.txt"},
        {"control id twice", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Control - 7 0 0 10 10 layer 3 sizing 0\ncontrol Control - 7 0 0 10 10 layer 3 "
                "sizing 0\n",
         "", "IDF_X.txt:5: control id 7 twice"},
        {"field missing from records.txt", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Control - 7 0 0 10 10 layer 3 sizing 0\n  colour #ffffff\n", "",
         "IDF_X.txt:5: Control has no field colour in records.txt"},
        {"control that misses a field", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Knob - 7 0 0 10 10 layer 3 sizing 0\n", "",
         "IDF_X.txt:4: control 7 (Knob) misses field strip"},
        {"a second type name stores the same records", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Dial - 7 0 0 10 10 layer 3 sizing 0\n", "",
         "IDF_X.txt:4: control 7 (Dial) misses field strip"},
        {"field naming an unknown picture", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Knob - 7 0 0 10 10 layer 3 sizing 0\n  strip IDP_NONE\n", "",
         "IDF_X.txt:5: picture IDP_NONE is not in set main"},
        {"field out of range", OV_FORMC,
         head + "PICTURE 1 IDP_A art:1-IDP_A.png\nFRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Knob - 7 0 0 10 10 layer 3 sizing 0\n  strip IDP_A\n  steps 256\n", "",
         "IDF_X.txt:6: \"256\" is not a number in 0..255"},
        {"quoted type without its closing quote", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control \"Tree View - 7 0 0 10 10 layer 3 sizing 0\n", "",
         "IDF_X.txt:4: control TYPE CLASS|- ID"},
        {"type split at its blank", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control Tree View - 7 0 0 10 10 layer 3 sizing 0\n", "",
         "IDF_X.txt:4: control TYPE CLASS|- ID"},
        {"icon strip naming an unknown picture", OV_FORMC, head + "FRM 5 IDF_X forms:5-IDF_X.frm\n",
         form + "control \"Tree View\" - 7 0 0 10 10 layer 3 sizing 0\n  iconPicture IDP_NONE\n", "",
         "IDF_X.txt:5: picture IDP_NONE is not in set main"},
        {"form that differs from the manifest", OV_FORMC, head + "FRM 6 IDF_X forms:6-IDF_X.frm\n", form, "",
         "IDF_X.txt:1: form 5 IDF_X, the manifest says 6 IDF_X"},
        {"duplicate font name", OV_FONTGEN, "", "",
         "strip main 2 IDP_F DejaVuSans 10 book #ffffff none\nfont main 2 IDP_F 2 #ffffff #000000\n",
         "fonts.txt:2: duplicate name IDP_F"},
        {"font without its strip", OV_FONTGEN, "", "", "font main 3 IDFNT_F 9 #ffffff #000000\n",
         "fonts.txt:1: font IDFNT_F names strip 9, which set main does not make"},
    };
    for (const Case& c : cases) {
        const std::string manifest = write("manifest.txt", c.manifest);
        write("forms/IDF_X.txt", c.formText);
        std::string command;
        if (c.tool == OV_RESCOMP)
            command = shellWord(c.tool) + " " + shellWord(manifest) + " " + shellWord(art) + " " +
                      shellWord(recipes) + " " + shellWord((dir / "art").string()) + " " +
                      shellWord(dir.string()) + " " + shellWord((dir / "forms").string()) + " " +
                      shellWord((dir / "out").string());
        else if (c.tool == OV_FORMC)
            command = shellWord(c.tool) + " " + shellWord(manifest) + " " +
                      shellWord((dir / "forms").string()) + " " + shellWord((dir / "out").string());
        else
            command = shellWord(c.tool) + " " + shellWord(write("fonts.txt", c.recipeText)) + " " +
                      shellWord((dir / "out").string());
        FILE* pipe = popen((command + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string said;
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            said += buffer;
        EXPECT_NE(pclose(pipe), 0) << c.what;
        EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
    }
}

// Compiles one form file of the test's (its manifest lines after the set line, its name and text) with the
// real record layouts, in a folder of its own under $OV_TEST_TMP; the compiled bytes, empty when the
// compiler failed.
std::string compileTestForm(const std::string& folder, const std::string& manifest, const std::string& name,
                            const std::string& text) {
    const char* tmp = std::getenv("OV_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / folder;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "forms");
    std::filesystem::copy_file(std::filesystem::path(OV_GUI_FONTS).parent_path() / "forms" / "records.txt",
                               dir / "forms" / "records.txt");
    std::ofstream(dir / "manifest.txt") << "set main 1 registerMainResourceSet PMT FMT\n" << manifest;
    std::ofstream(dir / "forms" / (name + ".txt")) << text;
    const std::string command = shellWord(OV_FORMC) + " " + shellWord((dir / "manifest.txt").string()) + " " +
                                shellWord((dir / "forms").string()) + " " + shellWord((dir / "out").string());
    if (std::system(command.c_str()) != 0) return {};
    std::string output;
    for (const auto& file : std::filesystem::directory_iterator(dir / "out")) {
        std::ifstream in(file.path(), std::ios::binary);
        output.assign(std::istreambuf_iterator<char>(in), {});
    }
    return output;
}

// The library's control types, then the compiled form read back; false for no bytes.
bool readTestForm(Form& form, const std::string& bytes) {
    if (bytes.empty() || (!controlTypesRegistered() && !registerControlTypes())) return false;
    GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    return form.readFromResource(stream);
}

// What a control or a form writes of itself.
template <class Written> std::string writtenBytes(Written& c) {
    GP::MemoryStream s;
    s.memoryStorage.open(GP::IStorage::ModeReadWrite, 0, 256);
    EXPECT_TRUE(c.writeToResource(s));
    return std::string(reinterpret_cast<const char*>(s.memoryStorage.data()),
                       static_cast<size_t>(s.memoryStorage.getPosition()));
}

// Controls compiled by the layouts of records.txt read back through the library's control reader and write
// back to the same bytes.
TEST(ResourceToolsTest, CompiledControlsMatchTheLibrarysReaders) {
    const std::string bytes = compileTestForm(
        "zgl-sets-controls", "FRM 5 IDF_X forms:5-IDF_X.frm\n", "IDF_X",
        "form 5 IDF_X\nsize 200 100\nresizable 100 50\nbackground none\n"
        "control Control - 7 1 2 30 40 layer 4 sizing 0\n"
        "control Control Control 9 40 2 90 40 layer 2 sizing 5\n"
        "  transparent 0\n  hint Cutoff frequency\n"
        "control Switch - 11 0 50 40 70 layer 3 sizing 0\n  mode 4\n  text Play\n  pushFrames 1\n"
        "  pressedOffsetY 2\n  link https://example.com/\n"
        "control Label - 12 50 50 90 70 layer 0 sizing 0\n  text Volume\n  hAlign 1\n  frame 2\n"
        "control ShadeArea - 13 0 80 20 90 layer 4 sizing 0\n  colour 0x80FF0000\n"
        "control LevelMonitor - 14 30 80 40 99 layer 3 sizing 0\n  peakFrames 31\n  range 200\n"
        "control Scope - 15 50 80 150 99 layer 3 sizing 0\n  traceColour 0xFF00FF00\n  mode 3\n"
        "control Selector - 16 160 10 191 111 layer 3 sizing 0\n  minimum 0xBF800000\n  steps 1024\n"
        "  stripKnob 1\n  resetGesture 2\n  defaultValue 0x3F000000\n"
        "control ValueEdit - 17 160 120 200 136 layer 3 sizing 0\n  valueType 1\n  minimum 1\n"
        "  maximum 32\n  numberFormat %d ms\n  textEditable 1\n");
    ASSERT_FALSE(bytes.empty());

    registerControlType("Control", [] { return new Control; });
    if (!controlTypesRegistered()) {
        ASSERT_TRUE(registerControlTypes());
    }
    Form form;
    GP::MemoryStream stream;
    stream.memoryStorage.openBuffer(GP::IStorage::ModeRead, bytes.data(), bytes.size());
    ASSERT_TRUE(form.readFromResource(stream));
    EXPECT_EQ(form.name, "IDF_X");
    EXPECT_TRUE(form.resizable);
    EXPECT_EQ(form.minimumSize.width, 100);
    const Control* first = form.findControl(7);
    const Control* second = form.findControl(9);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->rect, (GP::Rect{1, 2, 30, 40}));
    EXPECT_EQ(first->layer, 4u);
    EXPECT_TRUE(first->transparent) << "the layout's default";
    EXPECT_EQ(second->sizingFlags, 5u);
    EXPECT_FALSE(second->transparent);
    EXPECT_EQ(second->hintText, "Cutoff frequency");
    EXPECT_EQ(second->className, "Control");
    const auto* button = dynamic_cast<const SwitchControl*>(form.findControl(11));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mode, SwitchControl::ClickOnRelease);
    EXPECT_EQ(button->item.text, "Play");
    EXPECT_EQ(button->item.kind, 1u);
    EXPECT_TRUE(button->pushFrames);
    EXPECT_TRUE(button->toggle) << "the layout's default";
    EXPECT_EQ(button->pressedTextOffsetY, 2);
    EXPECT_EQ(button->link, "https://example.com/");
    const auto* label = dynamic_cast<const LabelControl*>(form.findControl(12));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->item.text, "Volume");
    EXPECT_EQ(label->item.hAlign, 1u);
    EXPECT_EQ(label->frame, 2u);
    EXPECT_EQ(label->item.colour, 0xFFB0B0B0u);
    const auto* shade = dynamic_cast<const ShadeAreaControl*>(form.findControl(13));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(shade->colour, 0x80FF0000u);
    const auto* meter = dynamic_cast<const LevelMonitorControl*>(form.findControl(14));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->peakFrames, 31u);
    EXPECT_EQ(meter->range, 200u);
    const auto* scope = dynamic_cast<const ScopeControl*>(form.findControl(15));
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->traceColour, 0xFF00FF00u);
    EXPECT_EQ(scope->mode, 3u);
    EXPECT_EQ(scope->background.kind, 0u);
    const auto* knob = dynamic_cast<const SelectorControl*>(form.findControl(16));
    ASSERT_NE(knob, nullptr);
    EXPECT_FLOAT_EQ(knob->minimum, -1.0f);
    EXPECT_FLOAT_EQ(knob->maximum, 1.0f) << "the layout's default";
    EXPECT_EQ(knob->steps, 1024u);
    EXPECT_TRUE(knob->stripKnob && knob->vertical);
    EXPECT_FLOAT_EQ(knob->fineFactor, 0.2f);
    EXPECT_FLOAT_EQ(knob->defaultValue(), 0.5f);
    EXPECT_EQ(knob->resetGesture, 2u);
    EXPECT_EQ(knob->endMargin, 8u);
    const auto* field = dynamic_cast<const ValueEditControl*>(form.findControl(17));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->valueType, 1u);
    EXPECT_EQ(field->minimum.type, 1);
    EXPECT_EQ(field->minimum.toInt(), 1);
    EXPECT_EQ(field->maximum.toInt(), 32);
    EXPECT_EQ(field->numberFormat, "%d ms");
    EXPECT_TRUE(field->textEditable);
    EXPECT_EQ(field->dragScaling, 1);
    EXPECT_FLOAT_EQ(field->dragSensitivity, 0.2f);
    EXPECT_EQ(writtenBytes(form), bytes);
}

// Fonts and forms come out byte for byte the same on every run.
TEST(ResourceToolsTest, ASecondRunGivesTheBuildsBytes) {
    const char* tmp = std::getenv("OV_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-sets-again";
    std::filesystem::remove_all(dir);
    const std::string fonts = shellWord(OV_FONTGEN) + " " + shellWord(OV_GUI_FONTS "/fonts.txt") + " " +
                              shellWord((dir / "fonts").string());
    const std::string forms =
        shellWord(OV_FORMC) + " " + shellWord(OV_GUI_SETS) + " " +
        shellWord(std::filesystem::path(OV_GUI_FONTS).parent_path().append("forms").string()) + " " +
        shellWord((dir / "forms").string());
    ASSERT_EQ(std::system(fonts.c_str()), 0);
    ASSERT_EQ(std::system(forms.c_str()), 0);
    auto bytes = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    int compared = 0;
    for (const char* folder : {"fonts", "forms"})
        for (const auto& file : std::filesystem::recursive_directory_iterator(dir / folder)) {
            if (!file.is_regular_file()) continue;
            ++compared;
            EXPECT_EQ(bytes(file.path()), bytes(std::filesystem::path(OV_GUI_GEN) / folder /
                                                file.path().lexically_relative(dir / folder)))
                << file.path();
        }
    EXPECT_EQ(compared, 46 * 3 + 56 + 89) << "strips at 100, 150 and 200 %, font records and forms";
}

// A list in a form file: the compiler's layout of the list record against the list's own reader and
// writer, with the defaults of a new list where the form says nothing.
TEST(ResourceToolsTest, CompiledListsMatchTheListsRecord) {
    const std::string bytes = compileTestForm(
        "zgl-sets-lists", "FRM 6 IDF_L forms:6-IDF_L.frm\n", "IDF_L",
        "form 6 IDF_L\nsize 200 100\nbackground none\n"
        "control List2 - 21 5 5 195 95 layer 3 sizing 0\n  transparent 0\n  headerText Name\n"
        "  selectionMode 2\n  cellSelectionColour 0xFF3050A0\n  defaultColumnWidth 80\n  rowGap 1\n"
        "  verticalBarMode 2\n"
        "control List2 - 22 5 5 195 95 layer 3 sizing 0\n  transparent 0\n");
    Form form;
    ASSERT_TRUE(readTestForm(form, bytes));
    auto* list = dynamic_cast<ListControl2*>(form.findControl(21));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem.text, "Name");
    EXPECT_EQ(list->selectionMode, 2);
    EXPECT_EQ(list->cellItem.selectionColour, 0xFF3050A0u);
    EXPECT_EQ(list->defaultColumnWidth, 80);
    EXPECT_EQ(list->rowGap(), 1);
    EXPECT_EQ(list->verticalBarMode, 2u);
    EXPECT_EQ(list->frameInsets, (GP::Rect{0, 0, 0, 0})) << "the default style pane's";
    EXPECT_EQ(list->marginVerticalTop, 3);
    EXPECT_EQ(writtenBytes(form), bytes);
    // A list the form says nothing about holds exactly what a new list writes.
    Control* plain = form.findControl(22);
    ASSERT_NE(plain, nullptr);
    ListControl2 fresh;
    fresh.rect = {5, 5, 195, 95};
    fresh.setId(22);
    EXPECT_EQ(writtenBytes(*plain), writtenBytes(fresh));
}

TEST(ResourceToolsTest, CompiledTextEditsMatchTheTextEditRecord) {
    const std::string bytes =
        compileTestForm("zgl-sets-textedit", "FRM 7 IDF_T forms:7-IDF_T.frm\n", "IDF_T",
                        "form 7 IDF_T\nsize 200 100\nbackground none\n"
                        "control TextEdit - 31 5 5 195 29 layer 3 sizing 0\n  transparent 0\n  text Name\n"
                        "  marginLeft 4\n  multiLine 1\n  password 1\n"
                        "control TextEdit - 32 5 35 195 59 layer 3 sizing 0\n");
    Form form;
    ASSERT_TRUE(readTestForm(form, bytes));
    auto* edit = dynamic_cast<TextEditControl*>(form.findControl(31));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "Name");
    EXPECT_EQ(edit->frameInsets, (GP::Rect{4, 0, 0, 0})) << "the item's margins";
    EXPECT_TRUE(edit->password);
    EXPECT_FALSE(edit->multiLine) << "a password field has one line";
    Control* plain = form.findControl(32);
    ASSERT_NE(plain, nullptr);
    TextEditControl fresh;
    fresh.rect = {5, 35, 195, 59};
    fresh.setId(32);
    EXPECT_EQ(writtenBytes(*plain), writtenBytes(fresh));
}

// A type name with a blank goes in quotes: trees (whose icon strip is stored as a bare picture id) and
// shade areas under their second name read back as those controls and write back to the same bytes.
TEST(ResourceToolsTest, CompiledTreesMatchTheTreesRecord) {
    const std::string bytes = compileTestForm(
        "zgl-sets-tree", "PICTURE 43 IDP_ICONS art:43-IDP_ICONS.png\nFRM 8 IDF_V forms:8-IDF_V.frm\n",
        "IDF_V",
        "form 8 IDF_V\nsize 300 270\nbackground none\n"
        "control \"Tree View\" BrowserTree 2 3 17 300 267 layer 4 sizing 1\n  iconPicture IDP_ICONS\n"
        "  rowHeight 19\n  indent 12\n  rowKind 1\n  rowColour 0xFF232936\n  rowSelectionColour "
        "0xFFD4D7DA\n"
        "  multipleSelection 1\n  verticalBarMode 2\n  frameInsetLeft 0\n"
        "control \"Tree View\" - 3 3 17 300 267 layer 3 sizing 0\n"
        "control \"Shade Area\" - 4 0 0 20 10 layer 2 sizing 0\n  colour 0x80FF0000\n");
    Form form;
    ASSERT_TRUE(readTestForm(form, bytes));
    auto* tree = dynamic_cast<TreeControl*>(form.findControl(2));
    ASSERT_NE(tree, nullptr) << "a class the library does not know falls back to the type";
    EXPECT_EQ(tree->iconPictureId, 43u);
    EXPECT_EQ(tree->rowHeight, 19);
    EXPECT_EQ(tree->indent, 12);
    EXPECT_TRUE(tree->multipleSelection);
    EXPECT_EQ(tree->rowItem.kind, 1u);
    EXPECT_EQ(tree->rowItem.colour, 0xFF232936u);
    EXPECT_EQ(tree->rowItem.selectionColour, 0xFFD4D7DAu);
    EXPECT_EQ(tree->verticalBarMode, 2u);
    EXPECT_EQ(tree->frameInsets, (GP::Rect{0, 3, 3, 3}));
    auto* shade = dynamic_cast<ShadeAreaControl*>(form.findControl(4));
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(writtenBytes(form), bytes);
    // A tree the form says nothing about holds exactly what a new tree writes.
    Control* plain = form.findControl(3);
    ASSERT_NE(plain, nullptr);
    TreeControl fresh;
    fresh.rect = {3, 17, 300, 267};
    fresh.setId(3);
    EXPECT_EQ(writtenBytes(*plain), writtenBytes(fresh));
}

// A proof of every form to look at, its texts as the check measured them: each form painted at its size and
// doubled, as the editor shows it at 100 % and 200 %, into $OV_TEST_TMP/zgl-sets-forms/NAME.png and
// NAME-200.png.
TEST_F(ResourceSetsTest, ProofOfEveryForm) {
    const char* tmp = std::getenv("OV_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(tmp ? tmp : "/tmp") / "zgl-sets-forms";
    std::filesystem::create_directories(folder);
    int written = 0;
    forEveryForm([&](const Named& n, Form& form) {
        form.open();
        const int32_t width = form.size.width, height = form.size.height;
        UIA::Picture page;
        TESTS::makePicture(page, width, height, 0xFF000000, true);
        GP::Region all;
        all.addRect({0, 0, width, height});
        form.paint(page, all);
        UIA::Picture doubled;
        TESTS::makePicture(doubled, width * 2, height * 2, 0xFF000000, true);
        for (int32_t y = 0; y < height * 2; ++y)
            for (int32_t x = 0; x < width * 2; ++x)
                reinterpret_cast<uint32_t*>(doubled.pixels)[y * width * 2 + x] =
                    TESTS::pixel(page, x / 2, y / 2);
        EXPECT_TRUE(TESTS::savePng(page, folder / (std::string(n.name) + ".png"))) << n.name;
        EXPECT_TRUE(TESTS::savePng(doubled, folder / (std::string(n.name) + "-200.png"))) << n.name;
        ++written;
    });
    std::cout << written << " forms: " << folder.string() << std::endl;
}

// The faults the walk looks for, in a form of the test's own drawn with the main set's fonts: a caption
// whose descender its field cuts, two bare captions a word's space apart, a caption wider than its field;
// and what passes: the same captions with room, a button's text beside a caption, a caption an opaque
// control covers.
TEST_F(ResourceSetsTest, TheTextCheckFindsCutDescendersTextsRunTogetherAndTextsTooWide) {
    const std::string bytes = compileTestForm(
        "zgl-sets-texts",
        "FNT 5 IDFNT_FNT_W_0_5_1 fonts:x\nFNT 12 IDFNT_FNT_W_0_5_DSP_HEADER fonts:x\n"
        "FRM 9 IDF_T forms:9-IDF_T.frm\n",
        "IDF_T",
        "form 9 IDF_T\nsize 400 100\nbackground none\n"
        "control Label - 1 0 0 60 12 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n  hAlign 1\n"
        "  vAlign 1\n  text Delay\n"
        "control Label - 2 0 20 68 34 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n  hAlign 1\n"
        "  vAlign 1\n  marginTop 0\n  marginBottom 0\n  text Pls-Saw Pos\n"
        "control Label - 3 68 20 136 34 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n  hAlign 1\n"
        "  vAlign 1\n  marginTop 0\n  marginBottom 0\n  text Pulse Width\n"
        "control Label - 4 150 20 180 34 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n  hAlign 1\n"
        "  vAlign 1\n  marginTop 0\n  marginBottom 0\n  text Intensity\n"
        "control Label - 5 0 50 60 66 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n  hAlign 1\n"
        "  vAlign 1\n  text Delay\n"
        "control Label - 6 60 50 100 66 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n  hAlign 2\n"
        "  vAlign 1\n  text Amp\n"
        "control Switch - 7 100 50 150 66 layer 3 sizing 0\n  kind 1\n  font IDFNT_FNT_W_0_5_DSP_HEADER\n"
        "  vAlign 1\n  text Gate\n"
        "control Label - 8 200 50 240 66 layer 0 sizing 0\n  kind 0\n  font IDFNT_FNT_W_0_5_1\n"
        "  text Hidden words\n"
        "control ShadeArea - 9 190 45 300 75 layer 4 sizing 0\n  transparent 0\n  colour 0xFF202020\n");
    ResourceManager manager;
    ASSERT_TRUE(manager.open(1, 1));
    Form form;
    form.setResourceManager(&manager);
    ASSERT_TRUE(readTestForm(form, bytes));
    form.open();
    const Named n{9, "IDF_T"};
    std::string all;
    for (const std::string& fault : textFaults(n, form))
        all += fault + "\n";
    struct Case {
        const char* what;
        const char* said;
        bool found;
    } cases[] = {
        {"a cut descender", "control 1 \"Delay\"", true},
        {"captions run together", "control 2 \"Pls-Saw Pos\"", true},
        {"... at every view size", "IDF_T at 200 %: control 2 \"Pls-Saw Pos\"", true},
        {"a caption too wide", "control 4 \"Intensity\"", true},
        {"a caption with room", "control 5", false},
        {"a caption beside its neighbour", "control 6", false},
        {"a caption beside a button", "touches control 7", false},
        {"a covered caption", "control 8", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(all.find(c.said) != std::string::npos, c.found) << c.what << "\n" << all;
}

} // namespace
} // namespace OV::ZGL
