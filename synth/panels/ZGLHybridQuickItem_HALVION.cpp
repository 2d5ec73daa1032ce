// The editor's hybrid item: wheel factor, texture size and filtering.
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"

#include "framework/HybridContentManager_UIA.h"

#include <cmath>

namespace OV::HALVION {

ZGLHybridQuickItem::ZGLHybridQuickItem(ZGL::FormManager* manager, QQuickItem* parent)
    : QuickHybridItemFrame(manager, parent) {
    setWheelPixelFactor(wheelFactor);
    // Nearest texels: the scene's scale then repeats form pixels instead of blending their edges.
    setSmooth(false);
}

void ZGLHybridQuickItem::updateTextureSize(qreal devicePixelRatio) {
    (void)devicePixelRatio;
    setAntialiasing(false);
    const QSize size(int(std::lround(width())) * textureScale, int(std::lround(height())) * textureScale);
    if (size == textureSize()) return;
    setTextureSizeAndInvalidate(size);
}

void ZGLHybridQuickItem::setClientSize(int32_t width, int32_t height) {
    QuickHybridItemFrame::setClientSize(width, height);
    if (UIA::HybridContentManager* content = manager())
        content->setSize(QSizeF(width, height) * double(content->scale()));
}

} // namespace OV::HALVION
