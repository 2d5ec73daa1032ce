// The item that shows the editor's forms inside its Qt Quick view: the control library's frame with a
// touchpad wheel factor for the forms' knobs and a texture three times the item's size, drawn without
// filtering, so that every view size maps form pixels onto whole screen pixels (200 % doubles each one).
// Main thread.
#pragma once

#include "zgl/Core/src/Forms/QuickHybridItemFrame_ZGL.h"

namespace OV::HALVION {

class ZGLHybridQuickItem : public ZGL::QuickHybridItemFrame {
public:
    // Pixel-based scroll deltas (touchpads) reach the forms multiplied by this; angle deltas pass as
    // they are.
    static constexpr int wheelFactor = 42;
    // The texture's size in each direction, in item sizes.
    static constexpr int textureScale = 3;

    explicit ZGLHybridQuickItem(ZGL::FormManager* manager, QQuickItem* parent = nullptr);

    // Whatever the device pixel ratio: antialiasing off, the texture at three times the item's size in
    // whole pixels; a changed size repaints the whole back buffer.
    void updateTextureSize(qreal devicePixelRatio) override;
    // The forms' manager resizes its frame when the shown forms change: back buffer and item take the
    // size, then the hybrid content hears of it at the view's scale, and through it the editor and its
    // window.
    void setClientSize(int32_t width, int32_t height) override;
};

} // namespace OV::HALVION
