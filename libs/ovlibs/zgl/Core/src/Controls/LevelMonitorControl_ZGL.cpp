// Level meters: frame indexes from level and peak, the strip split into level and peak frames, the record.
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"

#include "framework/PictureCombiner_UIA.h"
#include "gp/FatalError_GP.h"
#include "zgl/Core/src/Forms/Form_ZGL.h"

namespace OV::ZGL {

namespace {

// The frame of `frames` that a value of `range` shows; products wrap at 32 bits as stored meters expect.
uint32_t frameFor(uint32_t frames, uint32_t v, uint32_t range) {
    // A range of 0 is a caller's mistake: the first frame rather than a division by zero.
    uint32_t f = range == 0 ? 0 : frames * v / range;
    // A full value lands one past the end: 16 frames, value 255 and range 255 give 16, cut to 15,
    // while value 128 gives 2048 / 255 = 8. With no frames the index wraps to the largest 32-bit
    // number, which draw never uses because it checks the counts first.
    if (f >= frames) f = frames - 1;
    return f;
}

} // namespace

LevelMonitorControl::~LevelMonitorControl() {
    if (owner != nullptr) LevelMonitorControl::clearOwner();
}

bool LevelMonitorControl::computeFrames() {
    const uint32_t newLevel = frameFor(levelFrames, level, range);
    const uint32_t newPeak = frameFor(peakFrames, peak, range);
    // Both indexes are worked out before comparing, so both are stored even when only one changed.
    const bool changed = newLevel != levelFrame || newPeak != peakFrame;
    levelFrame = newLevel;
    peakFrame = newPeak;
    return changed;
}

void LevelMonitorControl::setLevel(uint32_t value) {
    if (value == level) return;
    level = value;
    // Small steps often stay within one frame and cost no redraw: with 16 frames and range 255,
    // levels 128 and 130 both show frame 8.
    if (computeFrames()) invalidate(0);
}

void LevelMonitorControl::setPeak(uint32_t value) {
    if (value == peak) return;
    peak = value;
    if (computeFrames()) invalidate(0);
}

void LevelMonitorControl::setRange(uint32_t value) {
    if (value == range) return;
    range = value;
    if (computeFrames()) invalidate(0);
}

void LevelMonitorControl::splitFrames(uint32_t frameCount) {
    // Peak frames are taken from the end of the strip: 20 frames with 4 for the peak leave 16 for
    // the level. The test keeps the unsigned subtraction from wrapping; asking for 30 of 20 leaves
    // no level frames and caps the peak at 20.
    levelFrames = peakFrames < frameCount ? frameCount - peakFrames : 0;
    if (peakFrames > frameCount) peakFrames = frameCount;
}

void LevelMonitorControl::setPeakFrames(uint32_t n) {
    if (n == peakFrames) return;
    peakFrames = n;
    // Without a strip only the wish is stored, and setOwner splits once the picture is there.
    if (const UIA::Picture* p = picture.get()) splitFrames(p->frameCount);
}

bool LevelMonitorControl::isTransparent() const {
    const UIA::Picture* p = picture.get();
    // With no picture nothing is drawn, so the meter must not claim to cover what lies beneath it.
    return p == nullptr || p->hasAlpha;
}

void LevelMonitorControl::setOwner(Form* form) {
    Control::setOwner(form);
    PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
    // Acquires only when an id is set and nothing is held yet, because clearOwner releases just
    // once.
    if (picture.id != 0 && picture.get() == nullptr && pictures != nullptr)
        picture.resource = pictures->acquire(picture.id, 0);
    const UIA::Picture* p = picture.get();
    if (p != nullptr)
        splitFrames(p->frameCount);
    else
        levelFrames = peakFrames = 0;
    // The indexes depend on the counts that were just split, so they are worked out afresh here.
    computeFrames();
    if (p == nullptr) return;
    // The top left corner stays and one frame gives the size: left 10 with a frame 24 wide puts
    // right at 34.
    const GP::Rect sized{rect.left, rect.top, rect.left + p->frameWidth(), rect.top + p->frameHeight()};
    if (!(sized == rect)) setRect(sized);
}

void LevelMonitorControl::clearOwner() {
    if (owner == nullptr) return;
    // The release needs the owner's manager, so the pointer is cleared only afterwards.
    picture.release(owner->pictureManager());
    owner = nullptr;
}

void LevelMonitorControl::draw(UIA::Picture& target) {
    const UIA::Picture* p = picture.get();
    if (p == nullptr) return;
    if (levelFrames > 0) UIA::drawFrame(target, rect.left, rect.top, *p, levelFrame);
    // Peak frames follow the level frames in the strip: with 16 level frames, peak index 3 is
    // strip frame 19.
    if (peakFrames > 0) UIA::drawFrame(target, rect.left, rect.top, *p, levelFrames + peakFrame);
}

bool LevelMonitorControl::readFromResource(GP::Stream& stream) {
    if (!Control::readFromResource(stream)) return false;
    const uint32_t version = stream.readUInt32();
    if (stream.hasFailed()) return false;
    if (version > levelRecordVersion)
        GP::reportFatalError(__FILE__, __LINE__, "Invalid LevelMonitor control resource version!");
    // The two layouts differ in order: version 2 has the peak count before the range, version 3
    // the range first. The dropped words of version 2 keep the stream in step.
    if (version == 2) {
        stream.readUInt32();
        const uint32_t pictureId = stream.readUInt32();
        PictureManager* pictures = owner != nullptr ? owner->pictureManager() : nullptr;
        if (picture.setResourceId(pictureId, pictures, 0)) invalidate(0);
        for (int i = 0; i < 3; ++i)
            stream.readUInt32();
        peakFrames = stream.readUInt32();
        range = stream.readUInt32();
        stream.readUInt32();
    } else if (version == 3) {
        picture.read(stream);
        range = stream.readUInt32();
        peakFrames = stream.readUInt32();
    } else {
        return false;
    }
    computeFrames();
    return !stream.hasFailed();
}

bool LevelMonitorControl::writeToResource(GP::Stream& stream) {
    Control::writeToResource(stream);
    stream.writeUInt32(levelRecordVersion);
    picture.write(stream);
    // Range comes before the peak count, as the version 3 reader expects. Level and peak are not
    // stored, being values that the program sets while running.
    stream.writeUInt32(range);
    stream.writeUInt32(peakFrames);
    return !stream.hasFailed();
}

} // namespace OV::ZGL
