// What the editor's form manager offers the panels it hosts: the editor-wide popup menus and its view
// mode. A panel reaches it through its root form manager (FormBase::editorMenus). Main thread.
#pragma once

#include <cstdint>

namespace OV::HALVION {

class ModulatorPopupMenu;
class SaturnPopupMenu;
class WaveTableMenu;

class EditorMenus {
public:
    // The view modes: the full editor and the compact view.
    static constexpr int32_t normalView = 0;
    static constexpr int32_t compactView = 2;

    virtual ModulatorPopupMenu* modulatorPopupMenu() = 0;
    virtual SaturnPopupMenu* saturnPopupMenu() = 0;
    // Null until the forms are made.
    virtual WaveTableMenu* waveTableMenu() = 0;
    virtual int32_t editorViewMode() const = 0;
    // A value the editor shows beside the pointer with two decimals while a drag sets it; -1 hides it.
    virtual void valueReadout(float value) { (void)value; }

protected:
    ~EditorMenus() = default;
};

} // namespace OV::HALVION
