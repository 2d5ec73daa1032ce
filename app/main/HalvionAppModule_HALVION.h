// The synthesizer's application module: its init starts every library in a fixed order and attaches
// the application object; its exit ends them in the reverse order. Only the steps that ran are ended,
// so an exit after a start that stopped half-way leaves nothing running and ends nothing twice.
// Main thread.
#pragma once

#include "framework/AppModule_UIA.h"

#include <cstdint>

namespace OV::HALVION {

class HalvionAppModule : public UIA::AppModule {
public:
    // The init steps whose end the exit runs, in start order.
    enum class Stage : int32_t {
        none,
        foundation,      // Init_GP
        tables,          // the table loader's folders and its task
        framework,       // Init_UIA
        controlTypes,    // the GUI library's control types
        media,           // the WAVE decoder
        xml,             // the XML layer
        productAdmin,    // product administration
        soundConverter,  // the attribute taxonomy
        importEngine,    // the importer's engine
        soundContainer,  // the container library
        soundLibrary,    // Init_SND and the product identity
        registry,        // the settings store
        dialogResources, // the dialogs' resource manager
        application,     // the application object attached
    };

    HalvionAppModule() = default;

    bool init() override;
    void exit(bool initSucceeded) override;
    bool readsLocaleSetting() override { return false; }

    Stage reached() const { return reached_; }

    // What the sound library is told of the product right after its start: name, number and codes.
    static void applyProductIdentity();
    // The sound browser's settings the application gives the started sound library: the lists' look, then
    // the attribute fields the attribute editing form offers.
    static void applyBrowserSettings();
    // The editor's own pop-up menus (the header's, the panels') in the look of the menu bar's menus: the
    // art's palette and type; they are drawn in the editor's forms, so they follow its view size as the
    // forms do.
    static void applyPopupMenuLook();
    // The font of those menus: the values' face in the text colour, of the same size as the dark face
    // the menus had, so every entry keeps its place.
    static constexpr int32_t popupMenuFontId = 4;

    // Tells the user, once at the start, what became of their settings store: reset because it was damaged
    // (with where the damaged file was kept), or not writable (with its path), so that nothing set in this
    // session will be kept. The number of message boxes shown.
    static int32_t tellSettingsStoreState();

    // The product's name, as the libraries and the window title get it.
    static constexpr const char* productName = "Halvion";
    // The product's number for product administration, and the second product code whose sound files
    // are the program's own ('OVHa').
    static constexpr const char* productNumberText = "140";
    static constexpr uint32_t acceptedProductCode = 0x4F564861;

private:
    bool ran(Stage stage) const { return int32_t(reached_) >= int32_t(stage); }

    Stage reached_ = Stage::none;
    bool dialogResourcesCreated_ = false;
};

} // namespace OV::HALVION
