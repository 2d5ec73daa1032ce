// The editor's hybrid item: wheel factor, texture size, the pictures' view size and filtering.
#include "synth/panels/ZGLHybridQuickItem_HALVION.h"

#include "framework/HybridContentManager_UIA.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"

#include <cmath>

namespace OV::HALVION {

ZGLHybridQuickItem::ZGLHybridQuickItem(ZGL::FormManager* manager, QQuickItem* parent)
    : QuickHybridItemFrame(manager, parent) {
    setWheelPixelFactor(wheelFactor);
    // Nearest texels: the scene's scale then repeats form pixels instead of blending their edges.
    setSmooth(false);
}

int32_t ZGLHybridQuickItem::drawnPercent() const {
    const UIA::HybridContentManager* content = manager();
    if (content == nullptr) return 0;
    const auto percent = static_cast<int32_t>(std::lround(double(content->scale()) * 100.0));
    for (const int32_t drawn : ZGL::PictureManager::drawnPercents)
        if (drawn == percent) return percent;
    return 0;
}

void ZGLHybridQuickItem::updateTextureSize(qreal devicePixelRatio) {
    (void)devicePixelRatio;
    setAntialiasing(false);
    const int32_t w = int32_t(std::lround(width())), h = int32_t(std::lround(height()));
    const int32_t percent = drawnPercent();
    // The pictures come with their drawings of the view size, and the back buffer takes them at that
    // size; other view sizes repeat the 100 % pixels.
    if (resourceManager != nullptr) resourceManager->pictureManager()->setScale(percent != 0 ? percent : 100);
    UIA::Picture& buffer = backBuffer();
    bool redraw = false;
    if (percent != 0 && (!buffer.scaled || buffer.scaledPercent != percent)) {
        redraw = true;
        if (!buffer.setScaled(percent)) buffer.dropScaled();
    } else if (percent == 0 && buffer.scaled) {
        redraw = true;
        buffer.dropScaled();
    }
    const QSize size = buffer.scaled ? QSize(buffer.scaled->width, buffer.scaled->height)
                                     : QSize(w * textureScale, h * textureScale);
    if (size == textureSize() && !redraw) return;
    setTextureSizeAndInvalidate(size);
}

void ZGLHybridQuickItem::setClientSize(int32_t width, int32_t height) {
    QuickHybridItemFrame::setClientSize(width, height);
    if (UIA::HybridContentManager* content = manager())
        content->setSize(QSizeF(width, height) * double(content->scale()));
}

} // namespace OV::HALVION
