// The about dialog and the splash screen with the program's about set on a real X server: the about form
// on screen over its background, its labels, Ctrl+Shift+I typed on the server, Escape and the OK switch
// ending it; the splash centred on the work area with its status and progress, its meter lit in
// proportion to the progress.
#include "ProcessEvents.h"
#include "framework/AppModule_UIA.h"
#include "framework/DialogImplQt_UIA.h"
#include "framework/EventTimerManager_UIA.h"
#include "framework/Init_UIA.h"
#include "framework/Screen_UIA.h"
#include "framework/WindowImpl_UIA.h"
#include "gp/SystemInfo_GP.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Forms/AboutDialog2_ZGL.h"
#include "zgl/Core/src/Forms/FormManager_ZGL.h"
#include "zgl/Core/src/Forms/SplashDialog2_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/Fonts/Font_ZGL.h"
#include "zgl/Resource/src/PictureManager_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace OV::ZGL {
namespace {

using TESTS::processUntil;

// The folder is $OV_TEST_TMP/zgl-xcb, or zgl-xcb under Qt's temporary directory when the variable
// is unset or empty. mkpath also creates missing parents and accepts a folder that exists, so
// callers can save into the result at once.
QString shotFolder() {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder = (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/zgl-xcb";
    QDir().mkpath(folder);
    return folder;
}

// Reads the text held by the label's item, so it can be compared before anything is painted. A
// failed lookup gives "<no label>", which makes the caller's comparison fail with readable text
// instead of following a null pointer.
std::string labelText(Form& form, int32_t id) {
    LabelControl* label = nullptr;
    return form.findControlOfType(label, id) && label != nullptr ? label->item.text : "<no label>";
}

// The ids the program's own about dialog uses in the about set's form.
class TestAbout : public StandardAboutDialog2 {
public:
    int32_t okButtonId() const override { return 3; }
    // The base class handles the event first. On creation a zero-delay timer then queues `during`,
    // so the script runs from the dialog's own event loop and not inside the creation event.
    // `during` must be set before runModal(), because calling an empty std::function throws.
    bool onEvent(uint32_t id, UIA::EventData* data) override {
        const bool answer = StandardAboutDialog2::onEvent(id, data);
        if (id == UIA::EventId::windowCreated) QTimer::singleShot(0, [this] { during(); });
        return answer;
    }
    std::function<void()> during;

protected:
    // The test looks the labels up by the same ids: 4 for the version, 9 for the processor and 5
    // for the info text.
    int32_t aboutFormId() const override { return 10000; }
    int32_t versionLabelId() const override { return 4; }
    int32_t processorLabelId() const override { return 9; }
    int32_t infoLabelId() const override { return 5; }
    std::string infoText() const override { return "Registered to: Test User"; }
    // Keeps the address only, so that the test can tell that setUp() called this hook, and with
    // the dialog's own aboutForm.
    void customizeForm(Form& form) override { customized = &form; }

public:
    Form* customized = nullptr;
};

class AboutSplashXcb : public ::testing::Test {
protected:
    // GTEST_SKIP and a failed ASSERT both return from here, so later steps can rely on the earlier
    // ones. The control types are registered only if they are not yet, since that registration
    // outlives a single fixture and both tests may run in one process.
    void SetUp() override {
        if (!TESTING::guiSkipReason().empty()) GTEST_SKIP() << TESTING::guiSkipReason();
        ASSERT_TRUE(UIA::Init_UIA());
        GP::SystemInfo::initialize();
        registerAboutResourceSet();
        if (!controlTypesRegistered()) {
            ASSERT_TRUE(registerControlTypes());
        }
        ASSERT_TRUE(input.isOpen());
    }
    // Presses the keys down in order and lets them go in reverse.
    void chord(const std::vector<unsigned long>& keysyms) {
        // Modifiers must stand first in the list so that they are already held when the letter
        // goes down: {Control, Shift, i} is pressed in that order and released as i, Shift,
        // Control.
        for (unsigned long k : keysyms)
            input.key(input.keycodeOf(k), true);
        for (auto k = keysyms.rbegin(); k != keysyms.rend(); ++k)
            input.key(input.keycodeOf(*k), false);
        input.sync();
    }
    TESTING::XTestInput input;
    // The frames' repaint ticks, as the application's timer manager gives them.
    UIA::EventTimerManager timers;
};

// Runs the dialog twice, ended by Escape and then by the OK switch. The script in `during` works
// while runModal() blocks and leaves its findings in locals captured by reference; they are
// checked after runModal() returns, because an ASSERT inside the lambda would leave only the
// lambda.
TEST_F(AboutSplashXcb, TheAboutFormShowsItsLabelsTakesCtrlShiftIAndEndsByEscapeOrOk) {
    ResourceManager resources;
    ASSERT_TRUE(resources.open(10000, 10000));
    // Held through both passes, since the Escape pass compares grabbed pixels with it; the release
    // after the loop pairs with this acquire.
    const UIA::Picture* background = resources.pictureManager()->acquire(10002, 0);
    ASSERT_NE(background, nullptr);

    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "OK");
        TestAbout about;
        // Fills the labels without a window, so the texts below are checked before runModal().
        about.setUp(&resources);
        EXPECT_EQ(about.customized, &about.aboutForm);
        std::string version;
        UIA::AppModule::productVersion(version);
        EXPECT_EQ(labelText(about.aboutForm, 4), version);
        // The processor's extensions, on as many lines as the label's width needs, each within it.
        LabelControl* processor = nullptr;
        ASSERT_TRUE(about.aboutForm.findControlOfType(processor, 9) && processor != nullptr);
        Font* font = processor->textFont();
        ASSERT_NE(font, nullptr);
        // The label's width in pixels, used both as the limit for breaking the text and as the
        // bound for each measured line.
        const int32_t room = processor->rect.right - processor->rect.left;
        // Splits at line feeds and keeps empty lines; an empty text gives one empty line. For
        // "a\nb" the first round takes "a" and moves start to 2. The second finds no line feed,
        // and npos - 2 is still longer than the rest, so substr takes "b" to the end.
        const auto lines = [&](const std::string& text) {
            std::vector<std::string> out;
            for (size_t start = 0;;) {
                const size_t end = text.find('\n', start);
                out.push_back(text.substr(start, end - start));
                if (end == std::string::npos) return out;
                start = end + 1;
            }
        };
        // Turns each line break back into one space, so "a,\nb" becomes "a, b". That lets a
        // wrapped text be compared with the unwrapped one wherever the breaks fell.
        const auto joined = [&](const std::string& text) {
            std::string out;
            for (const std::string& line : lines(text))
                out += (out.empty() ? "" : " ") + line;
            return out;
        };
        EXPECT_EQ(joined(labelText(about.aboutForm, 9)),
                  StandardAboutDialog2::processorText(GP::SystemInfo::cpuFeatures()));
        // What an AVX-512 machine lists, as the OK pass shows it.
        const std::string widest =
            StandardAboutDialog2::breakAtCommas(*font, StandardAboutDialog2::processorText(0xFFBA), room);
        // The feature mask given above is fixed, so this text is the same on every machine, while
        // the label's own text depends on the processor that runs the test.
        EXPECT_EQ(joined(widest), "x64 (SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2, AVX, AVX2, FMA, AVX-512)");
        EXPECT_EQ(lines(widest).size(), 2u) << widest;
        for (const std::string& line : lines(widest))
            EXPECT_LE(font->textWidth(line.data(), static_cast<int32_t>(line.size())), room) << line;
        // Set before the window opens, so that the picture saved in the OK pass shows the two-line
        // text. The Escape pass keeps the running machine's own list.
        if (!byEscape) processor->setText(widest);
        EXPECT_EQ(labelText(about.aboutForm, 5), "Registered to: Test User");

        // All start as false, so a step the script never reaches fails its check after the dialog.
        bool shown = false, ended = false, secretShown = false;
        std::string afterAlt, afterSecret;
        QImage grabbed, okGrab;
        // Runs nested event loops through processUntil() while runModal() is still active. It has
        // to end the dialog on every path, or runModal() would not return.
        about.during = [&] {
            // The frame's native window, which shows the form; about.implementation() is the
            // dialog's own window around it. Grabs and click positions refer to the frame, the
            // wait for activation to the dialog.
            QWindow* child = about.frame.implementation()->nativeHandle();
            shown =
                processUntil([&] { return child->isExposed() && about.frame.backBuffer.pixels != nullptr; });
            // The result is not checked: this only allows up to two seconds for the window to
            // become active before keys are typed.
            processUntil([&] { return about.implementation()->nativeHandle()->isActive(); }, 2000);
            if (byEscape) {
                chord({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_i});
                // A condition that stays false makes this a fixed 300 ms wait with events
                // processed. The label is expected not to change here, so there is no condition to
                // wait for.
                processUntil([] { return false; }, 300);
                afterAlt = labelText(about.aboutForm, 5);
                // Taken while the old text is still on screen, as the reference for telling that
                // the label's pixels have changed.
                const QImage before = TESTING::grabWindow(child->winId());
                chord({XK_Control_L, XK_Shift_L, XK_i});
                // Waits for the form's text only; the screen may follow later and is polled
                // separately below.
                processUntil([&] { return labelText(about.aboutForm, 5) == "42,42"; }, 3000);
                afterSecret = labelText(about.aboutForm, 5);
                // On screen once the frame's tick has painted it: the label's area as the back buffer has it.
                secretShown = processUntil(
                    [&] {
                        grabbed = TESTING::grabWindow(child->winId());
                        // The loop reads up to x = 359 and y = 195, so a grab of another size is
                        // rejected before any pixel is read. Returning false makes processUntil()
                        // try again with a new grab.
                        if (grabbed.width() != 400 || grabbed.height() != 300) return false;
                        bool changed = false;
                        for (int32_t y = 180; y < 196; ++y)
                            for (int32_t x = 40; x < 360; ++x) {
                                const uint32_t shown = grabbed.pixel(x, y) & 0xFFFFFFu;
                                // The masks drop the alpha byte, so only the colours are compared.
                                // One differing pixel ends this attempt.
                                if (shown != (*about.frame.backBuffer.pixelAt(x, y) & 0xFFFFFFu))
                                    return false;
                                // Equality with the back buffer is not enough: before the tick,
                                // both could still show the old text. At least one pixel must also
                                // differ from the earlier grab.
                                changed = changed || shown != (before.pixel(x, y) & 0xFFFFFFu);
                            }
                        return changed;
                    },
                    3000);
                // Comes last because it ends the dialog; the label text and the grab must have
                // been taken by then.
                chord({XK_Escape});
            } else {
                processUntil([] { return false; }, 300);
                okGrab = TESTING::grabWindow(child->winId());
                // (328, 255) lies on the OK switch in the frame's coordinates. The pointer is
                // moved in screen coordinates, hence the mapping.
                const QPoint at = child->mapToGlobal(QPoint(328, 255));
                input.moveTo(at.x(), at.y());
                input.click(1);
                input.sync();
            }
            // endRequested() is reached through the Qt implementation class. If the cast gives
            // null, `ended` stays false and the fallback below applies.
            auto* impl = dynamic_cast<UIA::DETAIL::DialogImplQt*>(about.implementation());
            ended = impl != nullptr && processUntil([&] { return impl->endRequested(); }, 3000);
            // When neither Escape nor the click ended the dialog, this does, so the test fails at
            // its check instead of hanging in runModal().
            if (!ended) about.end();
        };
        UIA::WindowCreationInfo record;
        record.styleFlags = UIA::StyleFlag::frameless | UIA::StyleFlag::noCaption;
        about.runModal(record);
        EXPECT_TRUE(shown);
        EXPECT_TRUE(ended);
        // The OK pass stops here: the values checked further down are filled only in the Escape
        // pass.
        if (!byEscape) {
            ASSERT_FALSE(okGrab.isNull());
            okGrab.save(shotFolder() + "/about-avx512.png");
            continue;
        }
        EXPECT_EQ(afterAlt, "Registered to: Test User") << "Ctrl+Alt+Shift+I is no secret";
        EXPECT_EQ(afterSecret, "42,42");
        EXPECT_TRUE(secretShown) << "the window shows what the back buffer holds";
        ASSERT_FALSE(grabbed.isNull());
        grabbed.save(shotFolder() + "/about.png");
        ASSERT_EQ(grabbed.width(), 400);
        ASSERT_EQ(grabbed.height(), 300);
        // Outside the labels and the switch the window shows the decoded background.
        for (const QPoint p :
             {QPoint(5, 5), QPoint(60, 60), QPoint(200, 100), QPoint(30, 260), QPoint(390, 290)})
            EXPECT_EQ(grabbed.pixel(p) & 0xFFFFFFu, *background->pixelAt(p.x(), p.y()) & 0xFFFFFFu)
                << p.x() << "," << p.y();
        // The switch is drawn in its colour.
        EXPECT_EQ(grabbed.pixel(300, 262) & 0xFFFFFFu, 0x3A4F6Au);
    }
    resources.pictureManager()->release(10002);
}

// The status label's area of the splash form.
std::vector<uint32_t> statusPixels(const UIA::Picture& picture) {
    // Collects rows 244 to 259 and columns 40 to 439 row by row, 6400 values, so that two states
    // of the area can be compared as whole vectors.
    std::vector<uint32_t> out;
    for (int32_t y = 244; y < 260; ++y)
        for (int32_t x = 40; x < 440; ++x)
            out.push_back(*picture.pixelAt(x, y));
    return out;
}

class TestSplash : public SplashDialog2 {
protected:
    // These ids select the splash form and the controls that the tests look up again through
    // window->form: 4, 7 and 8.
    uint32_t pictureManagerId() const override { return 10000; }
    uint32_t fontManagerId() const override { return 10000; }
    int32_t splashFormId() const override { return 10001; }
    int32_t versionLabelId() const override { return 4; }
    int32_t statusLabelId() const override { return 7; }
    int32_t progressControlId() const override { return 8; }
};

TEST_F(AboutSplashXcb, TheSplashIsCentredOnTheWorkAreaAndShowsItsProgress) {
    TestSplash splash;
    splash.show(nullptr);
    ASSERT_TRUE(splash.isShown());
    SplashWindow2* window = splash.window();
    ASSERT_NE(window->implementation(), nullptr);
    QWindow* native = window->implementation()->nativeHandle();
    ASSERT_TRUE(processUntil([&] { return native->isExposed(); }));
    EXPECT_EQ(window->clientSize(), (Size{480, 270}));
    const GP::Rect area = UIA::getWorkArea();
    const UIA::Point at = window->getPosition(false);
    // 240 and 135 are half of the 480 x 270 client size. A work area from 0 to 1920 and 0 to 1080
    // would give 960 - 240 = 720 and 540 - 135 = 405.
    EXPECT_EQ(at.x, (area.left + area.right) / 2 - 240);
    EXPECT_EQ(at.y, (area.top + area.bottom) / 2 - 135);
    EXPECT_TRUE(native->flags().testFlag(Qt::FramelessWindowHint));

    std::string version;
    UIA::AppModule::productVersion(version);
    EXPECT_EQ(labelText(*window->form, 4), version);

    splash.setProgress(50, "Loading sounds");
    EXPECT_EQ(labelText(*window->form, 7), "Loading sounds");
    LevelMonitorControl* progress = nullptr;
    ASSERT_TRUE(window->form->findControlOfType(progress, 8));
    EXPECT_EQ(progress->level, progress->range / 2);
    // Painted at once, without the event loop: the back buffer already holds the status text.
    const std::vector<uint32_t> withText = statusPixels(window->backBuffer);
    // No events are processed between the two readings, so a change in the back buffer can only
    // come from painting within setProgress() itself.
    splash.setProgress(100, "");
    EXPECT_EQ(progress->level, progress->range);
    EXPECT_NE(statusPixels(window->backBuffer), withText) << "the status text is gone from the picture";
    // A percentage below zero has to end at level 0; the level is compared as unsigned, so a
    // wrapped negative value would show up as a huge number.
    splash.setProgress(-5, "Back");
    EXPECT_EQ(progress->level, 0u);

    processUntil([] { return false; }, 200);
    const QImage grabbed = TESTING::grabWindow(native->winId());
    ASSERT_FALSE(grabbed.isNull());
    grabbed.save(shotFolder() + "/splash.png");

    splash.close();
    EXPECT_FALSE(splash.isShown());
    // A second close on a splash that is already closed has to be allowed; nothing is checked
    // after it, the call just has to return.
    splash.close();
}

// How the meter's middle row looks: the pixels in the accent colour from its left end, and whether the rest
// of it shows the dark slot rather than the background behind the meter.
struct MeterRow {
    int lit = 0;
    // Starts as true and is only ever cleared, so a completely lit meter, with no rest to look at,
    // also passes.
    bool restIsSlot = true;
};

MeterRow meterRow(const UIA::Picture& picture) {
    // The art's slot colour; the waves of the background cross this row in places.
    constexpr uint32_t slotColour = 0x15171B;
    MeterRow row;
    // The meter's rectangle runs from 40 to 440 and from 262 to 266, so row 264 is its middle and
    // the scan covers 400 pixels. The bounds must follow the form if the meter moves.
    constexpr int32_t left = 40, right = 440, y = 264;
    for (int32_t x = left; x < right; ++x) {
        const uint32_t c = *picture.pixelAt(x, y);
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        // Thresholds rather than one exact colour, so slightly blended pixels still count as lit.
        // The running count marks where the rest begins: with 100 lit pixels, 140 to 142 are
        // passed over and 143 to 437 must have the slot colour. The margins of two or three pixels
        // leave out the blended ends.
        if (r > 0xC0 && g > 0x80 && b < 0x60) {
            ++row.lit;
        } else if (x > left + row.lit + 2 && x < right - 2 && (c & 0xFFFFFFu) != slotColour) {
            row.restIsSlot = false;
        }
    }
    return row;
}

TEST_F(AboutSplashXcb, TheSplashMeterLightsItsWidthInProportionToTheProgress) {
    TestSplash splash;
    splash.show(nullptr);
    ASSERT_TRUE(splash.isShown());
    SplashWindow2* window = splash.window();
    QWindow* native = window->implementation()->nativeHandle();
    ASSERT_TRUE(processUntil([&] { return native->isExposed(); }));
    LevelMonitorControl* meter = nullptr;
    ASSERT_TRUE(window->form->findControlOfType(meter, 8));
    ASSERT_NE(meter->picture.get(), nullptr) << "the meter has its strip";
    // meterRow() and the loop over the grabbed image use fixed coordinates taken from this
    // rectangle, so a moved meter fails here first.
    EXPECT_EQ(meter->rect, (GP::Rect{40, 262, 440, 266}));

    struct Case {
        int32_t percent;
        int lit; // of the meter's 400 pixels
    };
    // The rounded ends blend their outermost pixel: a pixel either way.
    for (const Case c : {Case{0, 0}, Case{25, 100}, Case{50, 200}, Case{75, 300}, Case{100, 400}}) {
        // setProgress() paints into the back buffer directly, so it is read on the next line
        // without processing events.
        splash.setProgress(c.percent, "Loading");
        const MeterRow row = meterRow(window->backBuffer);
        EXPECT_NEAR(row.lit, c.lit, 2) << c.percent << " %";
        EXPECT_TRUE(row.restIsSlot) << c.percent << " %: the unlit part is the meter's slot";
    }

    // What the user sees: the window at a quarter and three quarters, at 100 % and enlarged to 200 %.
    for (const int32_t percent : {25, 75}) {
        splash.setProgress(percent, percent == 25 ? "Loading sounds" : "Opening the editor");
        // The grab reads the window on the server, so unlike the back buffer it needs time for the
        // picture to be transferred.
        processUntil([] { return false; }, 150);
        const QImage grabbed = TESTING::grabWindow(native->winId());
        ASSERT_FALSE(grabbed.isNull());
        ASSERT_EQ(grabbed.size(), QSize(480, 270));
        int shownLit = 0;
        for (int x = 40; x < 440; ++x) {
            const QRgb c = grabbed.pixel(x, 264);
            if (qRed(c) > 0xC0 && qGreen(c) > 0x80 && qBlue(c) < 0x60) ++shownLit;
        }
        // 400 pixels for 100 percent make four per percent: 25 gives 100 and 75 gives 300.
        EXPECT_NEAR(shownLit, percent * 4, 2) << percent << " % on screen";
        const QString name = shotFolder() + "/splash-progress-" + QString::number(percent);
        grabbed.save(name + "-100.png");
        // The fast transformation doubles each pixel without smoothing, so the enlarged picture
        // shows the real pixels.
        grabbed.scaled(960, 540, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(name + "-200.png");
    }
    splash.close();
}

} // namespace
} // namespace OV::ZGL
