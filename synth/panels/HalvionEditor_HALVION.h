// The synthesizer's editor: a Qt Quick view over the compiled-in root QML whose forms, drawn by the GUI
// control library, appear through one hybrid item inside the scene. Main thread.
#pragma once

#include "abFramework/Editor/EditorQt_AB.h"
#include "framework/HybridContentManager_UIA.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace OV::AB {
class IInstrument;
}

namespace OV::ZGL {
class FormManager;
} // namespace OV::ZGL

namespace OV::HALVION {

class ZGLHybridQuickItem;

class HalvionEditor : public AB::EditorQt {
    Q_OBJECT
public:
    // The program's form manager lives in a library above this one: the program installs how it is made
    // (create: the manager with its instrument, editor and view-size callback) and readied (prepare: once
    // the item that shows it exists). Without a maker the editor shows a plain form manager.
    struct FormManagerMaker {
        std::function<std::unique_ptr<ZGL::FormManager>(HalvionEditor& editor)> create;
        std::function<void(HalvionEditor& editor, ZGL::FormManager& manager)> prepare;
    };
    static void setFormManagerMaker(FormManagerMaker maker);

    // The view sizes the user can pick, in percent of the forms' own size.
    static constexpr std::array<int32_t, 5> viewSizes{75, 100, 125, 150, 200};
    static constexpr int32_t defaultViewSize = 125;
    // The registry value that remembers the last view size (user scope; read user then machine).
    static constexpr const char* viewSizeValue = "ViewSize";

    // The instrument is the editor's owner. The view size is the stored one.
    explicit HalvionEditor(AB::IInstrument* instrument);
    ~HalvionEditor() override;

    // Reads the stored view size again (keeping the current one when none is stored), then opens.
    bool open() override;
    // The view at the current view size, which is then stored.
    void openQuickView() override;
    void close() override;
    void onShown() override;

    AB::IInstrument* instrument() const { return instrument_; }
    ZGL::FormManager& formManager() { return *forms_; }
    ZGLHybridQuickItem* hybridItem() const { return item_; }
    UIA::HybridContentManager& hybridManager() { return manager_; }
    // The size of the view, in percent of the forms' own.
    int32_t viewSize() const { return viewSizePercent_; }
    void setViewSize(int32_t percent);
    // The user picked a view size: the view and the editor take it and it is stored.
    void applyViewSize(int32_t percent);
    // The stored view size; a missing value gives `fallback`, a stored value that is not one of
    // viewSizes gives the default.
    static int32_t storedViewSize(int32_t fallback);
    static void storeViewSize(int32_t percent);
    // The editor's size becomes that of the shown forms at the view's scale.
    void sizeFromForms();

private:
    AB::IInstrument* instrument_;
    UIA::HybridContentManager manager_;
    std::unique_ptr<ZGL::FormManager> forms_;
    // Owned; outlives every view.
    ZGLHybridQuickItem* item_ = nullptr;
    int32_t viewSizePercent_ = defaultViewSize;
};

} // namespace OV::HALVION
