// The synthesizer's editor: a Qt Quick view over the compiled-in root QML whose forms, drawn by the GUI
// control library, appear through one hybrid item inside the scene. Main thread.
#pragma once

#include "abFramework/Editor/EditorQt_AB.h"
#include "framework/HybridContentManager_UIA.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace OV::AB {
class IInstrument;
}

namespace OV::ZGL {
class FormManager;
class QuickHybridItemFrame;
} // namespace OV::ZGL

namespace OV::HALVION {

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

    // The instrument is the editor's owner.
    explicit HalvionEditor(AB::IInstrument* instrument);
    ~HalvionEditor() override;

    void openQuickView() override;
    void close() override;
    void onShown() override;

    AB::IInstrument* instrument() const { return instrument_; }
    ZGL::FormManager& formManager() { return *forms_; }
    ZGL::QuickHybridItemFrame* hybridItem() const { return item_; }
    UIA::HybridContentManager& hybridManager() { return manager_; }
    // The size of the view, in percent of the forms' own.
    int32_t viewSize() const { return viewSizePercent_; }
    void setViewSize(int32_t percent);
    // The editor's size becomes that of the shown forms at the view's scale.
    void sizeFromForms();

private:
    AB::IInstrument* instrument_;
    UIA::HybridContentManager manager_;
    std::unique_ptr<ZGL::FormManager> forms_;
    // Owned; outlives every view.
    ZGL::QuickHybridItemFrame* item_ = nullptr;
    int32_t viewSizePercent_ = 100;
};

} // namespace OV::HALVION
