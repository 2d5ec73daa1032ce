// The item that shows the editor's forms inside its Qt Quick view: the control library's frame with a
// touchpad wheel factor for the forms' knobs and a texture drawn without filtering. At a view size the
// pictures are drawn for (150 %, 200 %) the forms are drawn at that size, into a texture of as many pixels
// as the view shows; at the others the texture is three times the item's size, so that form pixels map
// onto whole screen pixels. Main thread.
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

    // Whatever the device pixel ratio: antialiasing off; at a drawn view size the frame's pictures at that
    // size, the back buffer with its pixels at that size and the texture of their size, else the pictures
    // at 100 % and the texture at three times the item's size in whole pixels; a change repaints the
    // whole back buffer. The editor runs it when its view size changes too.
    void updateTextureSize(qreal devicePixelRatio) override;
    // The content's view size in percent when the pictures are drawn at it, else 0.
    int32_t drawnPercent() const;
    // The forms' manager resizes its frame when the shown forms change: back buffer and item take the
    // size, then the hybrid content hears of it at the view's scale, and through it the editor and its
    // window.
    void setClientSize(int32_t width, int32_t height) override;
};

} // namespace OV::HALVION
