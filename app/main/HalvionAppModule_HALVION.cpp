// The library start-up and shutdown of the program. Main thread; the table loader started first runs
// on a worker until the application object waits for it.
#include "app/main/HalvionAppModule_HALVION.h"

// The synthesizer's headers come before any Qt header, whose keyword macros ("slots") they would meet.
#include "app/main/HalvionApp_HALVION.h"
#include "synth/instrument/ParameterNames_HALVION.h"
#include "synth/modules/StaticTables_DSP.h"

#include "abFramework/abZglAudioSettingsDialog/src/Dialog/AudioSettingsResources_AB.h"
#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsGeneralSubform_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "app/forms/HalvionFormManager_HALVION.h"
#include "app/main/TrueTypeFonts_HALVION.h"
#include "app/main/UserFolderCopy_HALVION.h"
#include "app/shell/QtLook_HALVION.h"
#include "framework/Init_UIA.h"
#include "gp/FilePath_GP.h"
#include "gp/Init_GP.h"
#include "gp/MessageBox_GP.h"
#include "gp/Registry_GP.h"
#include "importer/model/ImportEngine_V2IMPORT.h"
#include "media/Init_MEDIA.h"
#include "ov-sound/Init_SOUND.h"
#include "ov-sound/RepositoryFactory_SOUND.h"
#include "ov-sound/tools/SoundConverter/Init_SOUNDCONVERTER.h"
#include "ovxml/v1/Init_OVXML.h"
#include "platform/registry/RegistryStore.h"
#include "product-administration/client/ProductAdmin_PA.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBSoundFile_SND.h"
#include "soundlib/Init_SND.h"
#include "soundlib/PresetManagerDB_SND.h"
#include "soundlib/SoundContent_SND.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Core/src/Menus/PopupMenu_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <future>
#include <iterator>
#include <utility>

namespace OV::HALVION {

namespace {

// The result list's column sets: one for list kind 0, one shared by kinds 1 and 2.
constexpr SND::BrowserColumn kListKind0Columns[] = {
    {"Name", "doc_name", 152, 1},     {"Modified", "ModifyDate", 135, 1}, {"Type", "VP_Type", 96, 0},
    {"SubType", "VP_SubType", 72, 0}, {"Mode", "VP_Mode", 96, 0},         {"Rating", nullptr, 56, 1},
    {"Color", "Color", 32, 1},        {"Bankname", nullptr, 155, 0},      {"Author", nullptr, 128, 1},
    {"Comment", nullptr, 128, 0},
};
constexpr SND::BrowserColumn kListKind1And2Columns[] = {
    {"Name", "doc_name", 152, 1},     {"Modified", "ModifyDate", 135, 0}, {"Type", "VP_Type", 96, 0},
    {"SubType", "VP_SubType", 72, 0}, {"Mode", "VP_Mode", 96, 0},         {"Rating", nullptr, 56, 0},
    {"Color", "Color", 32, 1},        {"Bankname", nullptr, 155, 0},      {"Author", nullptr, 128, 0},
    {"Comment", nullptr, 128, 0},
};

// The sound browser's look: list row heights, the colours of its four list kinds, its list colours, the
// attribute lists' fonts and the result list's column sets.
void applyBrowserAppearance() {
    SND::setListRowHeight(2, 14);
    SND::setBrowserColour(0, 6, 0xFF232936);
    SND::setBrowserColour(0, 0, 0xFFD4D7DA);
    SND::setBrowserColour(1, 5, 0);
    // The result list in the art's palette (resources/gui/art/style.txt): stripes of "panel" and
    // "panel-dark" under the light row text, the selection in "accent" under its dark text, the current
    // sound's row in "text-dim" (it takes the selected rows' dark type, so its highlight is light), in
    // "accent" while selected.
    SND::setBrowserColour(1, 1, 0xFF1D2025);
    SND::setBrowserColour(1, 2, 0xFF2B2F36);
    SND::setBrowserColour(1, 0, 0xFFF0A030);
    SND::setBrowserColour(1, 4, 0xFFF0A030);
    SND::setBrowserColour(1, 3, 0xFFC4C9D2);
    SND::setBrowserColour(3, 1, 0xFF232936);
    SND::setBrowserColour(3, 2, 0xFF232936);
    SND::setBrowserColour(3, 0, 0xFFD4D7DA);
    SND::setBrowserColour(3, 4, 0xFFE8BA3C);
    SND::setBrowserColour(3, 3, 0xFFE8BA3C);
    SND::setTreeMetrics(0, 4);
    SND::setListRowHeight(0, 19);
    SND::setListRowHeight(3, 19);
    SND::setListColours(0xFFB0B0B0, 0xFF003200, 0xFF003200, 0xF2CED4DC, false);
    // The attribute lists' switches in the condensed faces of the white and the black font (normal; disabled
    // and selected), so that their longest values are whole in their rows.
    SND::setAttributeListFonts(6013, 6014, 6014);
    constexpr auto columnCount = static_cast<int32_t>(std::size(kListKind0Columns));
    static_assert(std::size(kListKind1And2Columns) == std::size(kListKind0Columns));
    SND::registerColumnSet(0, columnCount, kListKind0Columns, 0);
    SND::registerColumnSet(1, columnCount, kListKind1And2Columns, 0);
    SND::registerColumnSet(2, columnCount, kListKind1And2Columns, 0);
}

// "<documents>/Orvalis/Shared Content/Sounds/Halvion": where the user's own sounds are saved first.
std::filesystem::path soundWorkFolder() {
    return GP::getDocumentsMakerFolder() / "Shared Content" / "Sounds" / HalvionAppModule::productName;
}

} // namespace

bool HalvionAppModule::init() {
    GP::Init_GP(productName);
    reached_ = Stage::foundation;
    std::future<bool> tables = HalvionInstrument::staticInitAudio();
    reached_ = Stage::tables;
    UIA::Init_UIA();
    reached_ = Stage::framework;
    ZGL::registerControlTypes();
    reached_ = Stage::controlTypes;
    MEDIA::initialize();
    reached_ = Stage::media;
    OVXML::initialize();
    reached_ = Stage::xml;
    // Product administration's answer is the one library answer that stops the start.
    if (PA::productAdminInit(nullptr, nullptr) != 0) return false;
    reached_ = Stage::productAdmin;
    SND::Init_SOUNDCONVERTER();
    reached_ = Stage::soundConverter;
    V2IMPORT::initImportEngine();
    reached_ = Stage::importEngine;
    ZGL::registerAllResourceSets();
    AB::ensureAudioSettingsResources();
    registerTrueTypeFontData();
    SOUND::Init_SOUND(7, GP::Version(1, 7, 0, 0), &SOUND::getItemFactory());
    reached_ = Stage::soundContainer;
    SND::setBrowserClassRegistration(&SND::registerBrowserControlClasses);
    if (!SND::Init_SND()) return false;
    reached_ = Stage::soundLibrary;
    applyProductIdentity();
    applyBrowserSettings();
    SND::setWorkFolder(1, soundWorkFolder());
    registerOptionsGeneralSubform();
    registerOptionsMidiSubform();
    registerOptionsBrowserSubform();
    registerEditorForms();
    ZGL::applyApplicationPopupMenuDefaults();
    applyPopupMenuLook();
    GP::Registry::init(productName);
    reached_ = Stage::registry;
    tellSettingsStoreState();
    registerParameterNameTable();
    // The engine's wavetable order (88 places and the reverse map), once the names that label it exist;
    // without it no wavetable parameter selects anything.
    buildWavetableOrder();
    UserFolderCopy::runOnce(HalvionInstrument::factoryProductFolder(),
                            HalvionInstrument::userProductFolder());
    // Its flag is set even when opening failed, so that the exit destroys what was made.
    createDialogResourceManager();
    dialogResourcesCreated_ = true;
    reached_ = Stage::dialogResources;
    auto* application = new HalvionApp();
    application->tableLoader = std::move(tables);
    reached_ = Stage::application;
    return setApplication(application);
}

int32_t HalvionAppModule::tellSettingsStoreState() {
    const auto store = PLATFORM::RegistryStore::forHive(PLATFORM::RegistryHive::User);
    int32_t shown = 0;
    if (store->wasReset()) {
        GP::showMessageBox(
            "Your settings could not be read and were reset. The damaged settings file was kept "
            "as \"" +
                store->damagedFile().string() + "\".",
            0, GP::kAnswerOk, 2, nullptr);
        ++shown;
    }
    if (!store->isWritable()) {
        GP::showMessageBox("The settings file \"" + store->file().string() +
                               "\" cannot be written: settings will not be kept.",
                           0, GP::kAnswerOk, 2, nullptr);
        ++shown;
    }
    return shown;
}

void HalvionAppModule::applyBrowserSettings() {
    applyBrowserAppearance();
    SND::setAttributeFieldMask(447);
}

void HalvionAppModule::applyPopupMenuLook() {
    // As the menu bar's menus: the panel's ground, the accent's deep face under the lit entry; the one
    // line colour draws separators, sub-menu arrows and the chosen entry's mark, so it is the dim text,
    // which reads on both grounds.
    ZGL::setPopupMenuDefaults(popupMenuFontId, QtLook::argb("panel"), QtLook::argb("accent-face"),
                              QtLook::argb("bevel-dark"), QtLook::argb("text-dim"), false);
}

void HalvionAppModule::applyProductIdentity() {
    SND::PresetManagerDB::setProductName(productName);
    // The sound library asks product administration about this product by its number, writes its own
    // files with the program's product code and also takes files of the second code as its own.
    SND::PresetManagerDB::setProductSnpidText(productNumberText);
    SND::DBSoundFile::setProductTypeCode(HalvionInstrument::productCode);
    SND::DBSoundFile::addAcceptedCreatorCode(acceptedProductCode);
}

void HalvionAppModule::exit(bool /*initSucceeded*/) {
    if (ran(Stage::application)) releaseApplication();
    if (dialogResourcesCreated_) {
        destroyDialogResourceManager();
        dialogResourcesCreated_ = false;
    }
    if (ran(Stage::tables)) HalvionInstrument::releaseStaticTables();
    if (ran(Stage::soundLibrary)) SND::Exit_SND();
    if (ran(Stage::soundContainer)) SOUND::exit();
    if (ran(Stage::importEngine)) V2IMPORT::shutdownImportEngine();
    if (ran(Stage::soundConverter)) SND::Exit_SOUNDCONVERTER();
    // The media library's end has nothing to do.
    if (ran(Stage::productAdmin)) PA::productAdminShutdown();
    if (ran(Stage::xml)) OVXML::terminate();
    if (ran(Stage::registry)) GP::Registry::terminate();
    if (ran(Stage::controlTypes)) ZGL::unregisterControlTypes();
    if (ran(Stage::framework)) UIA::Exit_UIA();
    if (ran(Stage::foundation)) GP::Exit_GP();
    reached_ = Stage::none;
}

} // namespace OV::HALVION
