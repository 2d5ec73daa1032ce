// The scrolling engine of the controls that show more content than fits (the lists first): the view
// rectangle inside the frame insets and the bars, the scroll offset of the content, the bars' layout and
// their drawing. The embedding class answers the pure operations (content size, capture, timers, redraws).
// Thumb dragging (with the Shift restart and the fine-drag hooks), the buttons in their four modes,
// auto-repeated line and page steps and the wheel. ScrollablePaneControl hosts a pane in a control.
// Main thread.
#pragma once

#include "framework/EventTarget_UIA.h"
#include "framework/Picture_UIA.h"
#include "gp/Rect_GP.h"
#include "gp/Region_GP.h"
#include "gp/Stream_GP.h"
#include "zgl/Core/src/Controls/Control_ZGL.h"
#include "zgl/Core/src/Detail/PanelItem_ZGL.h"

#include <cstdint>
#include <utility>

namespace OV::ZGL {
class ResourceManager;
}

namespace OV::ZGL::DETAIL {

struct ScrollBarPart {
    PanelItem item;
    GP::Rect rect;
};

class ScrollablePane {
public:
    enum Part : uint32_t {
        HorizontalThumb,
        HorizontalTrack,
        VerticalThumb,
        VerticalTrack,
        LeftButton,
        RightButton,
        UpButton,
        DownButton,
        Corner,
        SecondLeftButton,
        SecondRightButton,
        SecondUpButton,
        SecondDownButton,
        partCount
    };

    // The pane's auto-repeat timer entry. Derived controls use other ids for their own timers (the sub-form
    // control holds entry 0, the text edit's caret blink its own), so ending one never ends another.
    static constexpr int32_t autoRepeatTimerId = 0x5350;
    // The arrow layout an arrow layout of 0 stands for: one button at each end.
    static inline uint32_t defaultArrowLayout = 3;

    explicit ScrollablePane(GP::Rect& ownerRect);
    ScrollablePane(const ScrollablePane&) = delete;
    ScrollablePane& operator=(const ScrollablePane&) = delete;
    virtual ~ScrollablePane() = default;

    virtual int32_t topInset() const { return frameInsets.top; }
    virtual int32_t bottomInset() const { return frameInsets.bottom; }
    virtual int32_t leftInset() const { return frameInsets.left; }
    virtual int32_t rightInset() const { return frameInsets.right; }
    // Clamped to [view size - content size, 0] (0 when the content fits) unless unclamped.
    virtual void scrollTo(int32_t x, int32_t y, bool unclamped);
    virtual void captureMouse() = 0;
    virtual bool hasMouseCapture() const = 0;
    virtual bool releaseMouse() = 0;
    virtual void startTimer(int32_t timerId, int32_t skip) = 0;
    virtual void stopTimer(int32_t timerId) = 0;
    virtual void getContentSize(int32_t& width, int32_t& height) = 0;
    virtual int32_t verticalLineStep() const { return 10; }
    virtual int32_t horizontalLineStep() const { return 10; }
    virtual void updateScroll();
    virtual void updateThumbs();
    virtual void redraw() = 0;
    virtual bool setPartPicture(ResourceRef<UIA::Picture, PictureManager>& ref, int32_t pictureId) = 0;
    virtual void drawBar(UIA::Picture& picture, bool vertical);
    virtual void drawButtons(UIA::Picture& picture, bool vertical);
    virtual void drawCorner(UIA::Picture& picture);
    virtual void loadPictures(ResourceManager* manager);
    virtual void releasePictures(ResourceManager* manager);

    // The pane's share of event handling (mouse press, move and release, wheel, capture end); true when
    // the pane used the event. Points are in the owner rectangle's coordinates.
    bool handleEvent(uint32_t id, UIA::EventData* data);
    virtual bool onFineDragHorizontal(float, uint32_t) { return false; }
    virtual bool onFineDragVertical(float, uint32_t) { return false; }
    virtual void onLeftButtonAction() {}
    virtual void onRightButtonAction() {}
    virtual void onUpButtonAction() {}
    virtual void onDownButtonAction() {}
    virtual void onFineDragEnd() {}
    // The cached step (dx, dy) of setStepPart.
    virtual std::pair<int32_t, int32_t> scrollStep(uint32_t part) {
        (void)part;
        return {stepX, stepY};
    }
    virtual void onPartPressed(uint32_t) {}
    virtual void onScrollEnd() {}
    // Copies the default style pane's look and modes over this pane (nothing for the default pane itself).
    void applyDefaultStyle();
    // The step of a part: 3/4 a line left/right, 5/6 a line up/down, 7/8 a view left/right, 9/10 up/down.
    void setStepPart(uint32_t part);

    // The pane record: version 1, the nine first parts' panel items, thickness, spacing, insets, margins and
    // modes. Any other version answers false at once; true when the stream is still good after the last
    // field.
    bool readFromResource(GP::Stream& stream);
    bool writeToResource(GP::Stream& stream);
    // The bars, region by region.
    void draw(UIA::Picture& picture, const GP::Region& region);
    void setBarThickness(int32_t value);
    void setPartsColour(uint32_t argb);
    void setVerticalScrollBarMode(uint32_t mode);
    void setHorizontalScrollBarMode(uint32_t mode);
    void setBarMargins(int32_t horizontalLeft, int32_t verticalTop, int32_t horizontalRight,
                       int32_t verticalBottom);
    int32_t barThickness() const { return parts[VerticalTrack].rect.right - parts[VerticalTrack].rect.left; }
    int32_t horizontalBarHeight() const {
        return parts[HorizontalTrack].rect.bottom - parts[HorizontalTrack].rect.top;
    }

    GP::Rect& ownerRect;
    ScrollBarPart parts[partCount];
    int32_t buttonSpacing = 3;
    int32_t thumbInsetAlong = 2;
    int32_t thumbInsetAcross = 2;
    // Left and right margin of the horizontal bar, top and bottom margin of the vertical bar.
    int32_t marginHorizontalLeft = 3, marginVerticalTop = 3, marginHorizontalRight = 3,
            marginVerticalBottom = 3;
    GP::Rect frameInsets{0, 0, 0, 0};
    GP::Rect contentInsets{0, 0, 0, 0};
    uint32_t buttonMode = 0;
    uint32_t verticalBarMode = 1;
    uint32_t horizontalBarMode = 1;
    uint32_t cornerMode = 1;
    // Button mode 1 only: 1 both buttons at the start, 2 both at the end, 3 one at each end, 0 the default.
    uint32_t arrowLayout = 0;
    bool sizeButtonsToPictures = false;
    int32_t minimumThumbWidth = 4;
    int32_t minimumThumbHeight = 4;

    GP::Rect view{0, 0, 0, 0};
    int32_t scrollX = 0;
    int32_t scrollY = 0;
    bool horizontalShown = false;
    bool verticalShown = false;
    uint32_t wheelMode = 1;
    float fineDragFactorX = 0.1f, fineDragFactorY = 0.1f;
    uint32_t pressedPart = 0;
    uint32_t stepPart = 15;
    int32_t stepX = 0, stepY = 0;
    int32_t anchorPosition = 0, anchorScrollX = 0, anchorScrollY = 0;
    bool fineDragActive = false;
    bool shiftState = false;
    float wheelRemainderX = 0.0f, wheelRemainderY = 0.0f;
    int32_t autoRepeatCountdown = 0;
    int32_t trackPressX = 0, trackPressY = 0;

private:
    void layoutButtons(bool vertical);
    void startAutoRepeat(uint32_t part);
    void repeatStep();
    void drawArrowBox(UIA::Picture& picture, uint32_t part, uint32_t trackPart, bool pressed);
    void drawSignButton(UIA::Picture& picture, uint32_t part, bool plus, bool pressed);
    bool press(int32_t x, int32_t y, uint32_t modifiers);
    void dragStep(int32_t x, int32_t y, uint32_t modifiers);
    bool endTracking();
    bool wheel(int32_t delta, bool verticalAxis, uint32_t modifiers);
};

// A pane whose capture, timer and redraw operations do nothing: the default style pane.
class StaticScrollablePaneInitializer : public ScrollablePane {
public:
    explicit StaticScrollablePaneInitializer(GP::Rect& r) : ScrollablePane(r) {}
    void captureMouse() override {}
    bool hasMouseCapture() const override { return false; }
    bool releaseMouse() override { return true; }
    void startTimer(int32_t, int32_t) override {}
    void stopTimer(int32_t) override {}
    void getContentSize(int32_t&, int32_t&) override {}
    void redraw() override {}
    bool setPartPicture(ResourceRef<UIA::Picture, PictureManager>& ref, int32_t pictureId) override {
        ref.id = static_cast<uint32_t>(pictureId);
        return false;
    }
};

// A control hosting a pane in its rectangle; the pane's operations go through the owner form.
class ScrollablePaneControl : public Control, public ScrollablePane {
public:
    ScrollablePaneControl() : ScrollablePane(Control::rect) {}
    // The hosting control adds no record: a derived control reads the pane record itself.
    using Control::readFromResource;
    using Control::writeToResource;

    bool handleEvent(uint32_t id, UIA::EventData* data) override;
    void setRect(const GP::Rect& r) override;
    void setOwner(Form* form) override;
    void clearOwner() override;
    void draw(UIA::Picture& picture) override;

    void captureMouse() override;
    bool hasMouseCapture() const override;
    bool releaseMouse() override;
    void startTimer(int32_t timerId, int32_t skip) override;
    void stopTimer(int32_t timerId) override;
    void redraw() override;
    bool setPartPicture(ResourceRef<UIA::Picture, PictureManager>& ref, int32_t pictureId) override;
};

// The default style pane, over a fixed empty rectangle, with the construction defaults; lists copy their
// scroll bar style from it. Built before main; nothing in the program changes it.
ScrollablePane& defaultScrollablePane();

} // namespace OV::ZGL::DETAIL
