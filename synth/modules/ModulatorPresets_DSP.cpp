// Modulator preset files: folders, names, and the XML documents of the four kinds.
#include "synth/modules/ModulatorPresets_DSP.h"

#include "gp/FilePath_GP.h"
#include "ovxml/v1/XmlConvert_OVXML.h"
#include "ovxml/v1/XmlDocument_OVXML.h"
#include "ovxml/v1/XmlElement_OVXML.h"
#include "synth/modules/EnvelopeMotion_DSP.h"
#include "synth/modules/InstrumentServices_DSP.h"
#include "synth/modules/InternalADMotion_DSP.h"
#include "synth/modules/LFOMotion_DSP.h"
#include "synth/modules/MotionBase_DSP.h"
#include "synth/modules/PerformerMotion_DSP.h"
#include "synth/modules/Saturn_DSP.h"
#include "synth/modules/StepperMotion_DSP.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>

namespace OV::HALVION {

namespace fs = std::filesystem;
using OV::OVXML::Element;

namespace {

constexpr int32_t maxNameTries = 2000;
// The header version the writer gives "MTN"; a header without one is version 1.
constexpr int32_t motionHeaderVersion = 2;

// Parameter ids of the motion-slot switches (slot n: base + n).

const char* const envelopeSlotNames[EnvelopeMotion::saturnCount] = {"DLY", "ATK", "ATL", "DCY", "DCL",
                                                                    "STN", "STL", "STM", "REL"};

// An empty path means there is no such folder; the functions below test for that before they use
// one.
struct Folders {
    fs::path shared;
    fs::path user;
};

// One pair for the whole process, created at the first call. Until prepareMotionFolders has run
// both paths are empty, so presetPath refuses all names and listPresets adds nothing.
Folders& folders() {
    static Folders value;
    return value;
}

InstrumentServices* instrumentOf(const EngineContext* engine) {
    return engine ? engine->instrument : nullptr;
}

// A name is one file name: nothing that a path would read as another folder.
// A name stays a plain file of its folder: no separator, no "..", no control character (NUL
// included), and no leading dot (hidden files, "." and "..").
bool isSafeName(const std::string& name) {
    // Two dots in a row are refused anywhere, so "a..b" is no valid name either.
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
    for (const char c : name) {
        // Without the cast, bytes above 0x7F are negative where char is signed and would count as
        // control characters. The "é" of a UTF-8 name starts with 0xC3, which would be -61 and
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

// Writing ------------------------------------------------------------------------------------------

void setInt(Element& element, const char* name, int32_t value) {
    std::string text;
    OV::OVXML::formatInt(text, value);
    OV::OVXML::setAttributeString(element, name, text);
}

void setFloat(Element& element, const char* name, float value) {
    OV::OVXML::setAttributeString(element, name, OV::OVXML::formatFloat(value));
}

Element addChild(Element& parent, const char* name) {
    Element child;
    OV::OVXML::addChildElement(parent, name, nullptr, &child);
    return child;
}

void writeSaturn(Element& parent, const char* tag, const Saturn& slot) {
    Element sat = addChild(parent, "SAT");
    OV::OVXML::setAttribute(sat, "Name", tag);
    setFloat(sat, "Value", slot.baseValue());
    // Clamped so that the loop stays inside the slot arrays whatever count is stored.
    const uint32_t count = std::min<uint32_t>(slot.slotCount.load(), SaturnData::maxSlots);
    for (uint32_t k = 0; k < count; ++k) {
        Element mod = addChild(sat, "MOD");
        setInt(mod, "ID", slot.slotSource[k].load());
        setFloat(mod, "Amount", slot.slotAmount[k].load());
        setInt(mod, "Mute", slot.slotMute[k].load() ? 1 : 0);
        setInt(mod, "Mode", slot.slotMode[k].load());
    }
}

void writeMotionHeader(Element& root, const MotionBase& motion) {
    Element mtn = addChild(root, "MTN");
    setInt(mtn, "VERS", motionHeaderVersion);
    setInt(mtn, "Mono", motion.mono.load() ? 1 : 0);
    setInt(mtn, "Sync", motion.sync.load() ? 1 : 0);
    setInt(mtn, "SyncPos", motion.positionSync.load() ? 1 : 0);
    setInt(mtn, "Rstt", motion.restart.load() ? 1 : 0);
    setInt(mtn, "Num", motion.currentNumerator());
    setInt(mtn, "Den", motion.denominatorIndex.load());
    // The order of these four is part of the format: readMotionHeader assigns them by position
    // through its `slots` array, not by their names. Change both together.
    writeSaturn(mtn, "AMP", motion.ampSaturn);
    writeSaturn(mtn, "SPD", motion.rateSaturn);
    writeSaturn(mtn, "MG", motion.crossfadeSaturn);
    writeSaturn(mtn, "SL", motion.levelSaturn);
}

void writeStepRange(Element& root, const MotionBase& motion, const StepperBaseMotion& steps) {
    Element range = addChild(root, "RNG");
    setInt(range, "Start", motion.firstStep.load());
    setInt(range, "End", motion.lastStep.load());
    setInt(range, "Phase", steps.startStep.load());
}

// Builds the kind's document, lets `fill` add the children of the root and writes the file.
template <class Fill> bool writePreset(const std::string& name, PresetKind kind, Fill&& fill) {
    // Presets are written to the user folder only. The path is checked first, so a refused name
    // costs no document.
    const fs::path path = presetPath(name, kind, true);
    if (path.empty()) return false;
    OV::OVXML::Document document;
    if (!document.create(presetRootName(kind))) return false;
    Element root;
    if (!document.getRootElement(root)) return false;
    // `fill` runs here, before the file is written, so the references its lambda captured from the
    // caller are still valid.
    fill(root);
    return document.writeFile(path);
}

// Reading ------------------------------------------------------------------------------------------

// Reads attributes of one element; a missing attribute clears `complete`.
class Attributes {
public:
    Attributes(const Element& e, bool& completeFlag) : element(e), complete(completeFlag) {}

    // The flag is only ever cleared, never set, so one flag can gather the result over many
    // attributes and elements.
    bool has(const char* name, std::string& text) {
        if (OV::OVXML::getAttribute(element, name, text)) return true;
        complete = false;
        return false;
    }
    // Applies the attribute when it is there.
    template <class Apply> void integer(const char* name, Apply&& apply) {
        std::string text;
        // When the attribute is missing `apply` is not called: the setting keeps its present value
        // and reading goes on with the next one.
        if (has(name, text)) apply(OV::OVXML::textToInt(text));
    }
    template <class Apply> void real(const char* name, Apply&& apply) {
        std::string text;
        if (has(name, text)) apply(OV::OVXML::textToFloat(text));
    }

private:
    // Held by reference, as is the flag, so both must outlive this object. If the caller moves the
    // element on, later reads come from the new place; readSteps therefore makes a new reader for
    // each step.
    const Element& element;
    bool& complete;
};

// The instrument's parameter setter with the user interface's origin; the slot itself when there is
// no instrument or no bound parameter.
void applyBaseValue(Saturn& slot, float value) {
    InstrumentServices* instrument = instrumentOf(slot.engine);
    const int32_t id = slot.parameterId.load();
    if (instrument && id >= 0)
        instrument->setParameter(id, value, originUserInterface);
    else
        slot.setBaseValue(value);
}

void setParameter(InstrumentServices* instrument, int32_t id, float value) {
    // Without an instrument the value is dropped; unlike applyBaseValue there is no slot to fall
    // back on.
    if (instrument) instrument->setParameter(id, value, originUserInterface);
}

bool readSaturn(const Element& sat, Saturn& slot) {
    // A wrong element name only marks the result incomplete; the attributes are still read and
    // applied.
    bool complete = OV::OVXML::hasName(sat, "SAT");
    Attributes attributes(sat, complete);
    std::string text;
    // The name only has to be present. Which slot this is follows from the position in the file,
    // so the text is not compared.
    attributes.has("Name", text);
    attributes.real("Value", [&](float v) { applyBaseValue(slot, v); });

    // Kept apart from `complete` because the consequences differ: a missing "Value" only makes the
    // preset incomplete, while a missing attribute of a "MOD" also clears the modulation slots
    // below.
    bool subSlotsComplete = true;
    int32_t count = 0;
    // Starts as a copy of the parent and then steps down to its first child, so the caller's
    // element does not move.
    Element mod = sat;
    if (OV::OVXML::toFirstChildElement(mod)) {
        do {
            const int32_t k = count++;
            if (!OV::OVXML::hasName(mod, "MOD")) subSlotsComplete = false;
            Attributes modAttributes(mod, subSlotsComplete);
            modAttributes.integer("ID", [&](int32_t v) { slot.setSlotSource(k, v); });
            modAttributes.real("Amount", [&](float v) { slot.setSlotAmount(k, v); });
            modAttributes.integer("Mute", [&](int32_t v) { slot.setSlotMute(k, v != 0, false); });
            modAttributes.integer("Mode", [&](int32_t v) { slot.setSlotMode(k, v, false); });
        } while (OV::OVXML::toNextSiblingElement(mod));
    }
    // The slot must end up holding as many slots as the file has children. With three "MOD"
    // elements and a slot count of two, all slots are cleared, so that no half-read set of
    // modulations stays active.
    if (!subSlotsComplete || static_cast<uint32_t>(count) != slot.slotCount.load()) {
        slot.clearSlots();
        complete = false;
    }
    return complete;
}

// The next sibling element of `cursor` (the first child when `first` is set); false at the end.
bool advance(Element& cursor, bool first) {
    return first ? OV::OVXML::toFirstChildElement(cursor) : OV::OVXML::toNextSiblingElement(cursor);
}

bool readMotionHeader(const Element& mtn, MotionBase& motion) {
    bool complete = OV::OVXML::hasName(mtn, "MTN");
    // Unlike readSaturn, this stops at a wrong name before any setting has been touched.
    if (!complete) return false;
    InstrumentServices* instrument = instrumentOf(motion.engine);
    const int32_t slot = motion.slot;
    std::string text;
    // The version is read directly and not through `attributes`, since a header without one is
    // valid and must not count as incomplete.
    const int32_t version = OV::OVXML::getAttribute(mtn, "VERS", text) ? OV::OVXML::textToInt(text) : 1;
    Attributes attributes(mtn, complete);
    attributes.integer("Mono", [&](int32_t v) { motion.setMono(v != 0); });
    attributes.integer("Sync", [&](int32_t v) {
        // Switches go through the instrument as parameters with 1 or 0, whereas "Mono", "Num" and
        // "Den" are set on the motion itself.
        setParameter(instrument, motionSettingId(slot, MotionSetting::sync), v != 0 ? 1.0f : 0.0f);
    });
    // A version 1 header has no "SyncPos". It is not asked for there, which would clear
    // `complete`; the switch is turned on instead.
    if (version > 1)
        attributes.integer("SyncPos", [&](int32_t v) {
            setParameter(instrument, motionSettingId(slot, MotionSetting::positionSync),
                         v != 0 ? 1.0f : 0.0f);
        });
    else
        setParameter(instrument, motionSettingId(slot, MotionSetting::positionSync), 1.0f);
    attributes.integer("Rstt", [&](int32_t v) {
        setParameter(instrument, motionSettingId(slot, MotionSetting::restart), v != 0 ? 1.0f : 0.0f);
    });
    attributes.integer("Num", [&](int32_t v) { motion.setNumerator(v); });
    attributes.integer("Den", [&](int32_t v) { motion.setDenominatorIndex(v); });

    Saturn* slots[] = {&motion.ampSaturn, &motion.rateSaturn, &motion.crossfadeSaturn, &motion.levelSaturn};
    // A copy, so the caller's cursor stays on the "MTN" element and its next sibling is the
    // section that follows the header.
    Element cursor = mtn;
    bool first = true;
    for (Saturn* s : slots) {
        // With fewer than four children the reading ends here; the slots already read keep their
        // new values.
        if (!advance(cursor, first)) return false;
        first = false;
        // readSaturn stands on the left of && so that it runs even when an earlier slot was
        // incomplete. The other way round, the first incomplete slot would keep the remaining ones
        // from being read.
        complete = readSaturn(cursor, *s) && complete;
    }
    return complete;
}

bool readStepRange(const Element& range, MotionBase& motion, StepperBaseMotion& steps) {
    if (!OV::OVXML::hasName(range, "RNG")) return false;
    bool complete = true;
    Attributes attributes(range, complete);
    int32_t start = 0;
    int32_t end = 0;
    bool haveStart = false;
    bool haveEnd = false;
    attributes.integer("Start", [&](int32_t v) {
        start = v;
        haveStart = true;
    });
    attributes.integer("End", [&](int32_t v) {
        end = v;
        haveEnd = true;
    });
    // The range is set as a pair, so both ends are collected first. If one is missing the motion
    // keeps its whole old range and does not mix an old end with a new one.
    if (haveStart && haveEnd) motion.setStepRange(start, end);
    attributes.integer("Phase", [&](int32_t v) { steps.setStartStep(v, originUserInterface); });
    return complete;
}

// Opens the file of a preset and checks its root; the caller applies nothing when this fails.
bool openPreset(const std::string& name, PresetKind kind, bool user, OV::OVXML::Document& document,
                Element& root) {
    const fs::path path = presetPath(name, kind, user);
    if (path.empty()) return false;
    std::error_code error;
    // The overload with an error code does not throw; a file that is missing or cannot be queried
    // simply answers false.
    if (!fs::is_regular_file(path, error)) return false;
    if (!document.readFile(path)) return false;
    // The extension alone does not decide the kind: an LFO document renamed to ".env" has the root
    // "LFO" and is refused here.
    return document.getRootElement(root) && OV::OVXML::hasName(root, presetRootName(kind));
}

// The sixteen "STEP" elements after `cursor`; `readStep` applies one. False when one is missing.
template <class ReadStep> bool readSteps(Element& cursor, bool& complete, ReadStep&& readStep) {
    for (int32_t s = 0; s < StepperBaseMotion::stepCount; ++s) {
        // The cursor must stand on the element before the first step. After sixteen moves it
        // stands on the last step, so the caller's next move reaches the step range.
        if (!OV::OVXML::toNextSiblingElement(cursor)) return false;
        Attributes attributes(cursor, complete);
        readStep(s, attributes);
    }
    return true;
}

// An enum class can hold a number that is none of its enumerators, for instance after a cast from
// an integer; such a kind falls out of the switch and is refused.
bool isPresetKind(PresetKind kind) {
    switch (kind) {
    case PresetKind::envelope:
    case PresetKind::lfo:
    case PresetKind::stepper:
    case PresetKind::performer:
        return true;
    }
    return false;
}

bool isFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

// Folders and names ------------------------------------------------------------------------------------

const char* presetExtension(PresetKind kind) {
    switch (kind) {
    case PresetKind::envelope:
        return ".env";
    case PresetKind::lfo:
        return ".lfo";
    case PresetKind::stepper:
        return ".stp";
    case PresetKind::performer:
        return ".prf";
    }
    // Reached only by a value outside the four kinds.
    return "";
}

const char* presetRootName(PresetKind kind) {
    // The writer creates the root under this name and openPreset compares against it, so changing
    // one makes the existing files of that kind unreadable.
    switch (kind) {
    case PresetKind::envelope:
        return "ENVELOPE";
    case PresetKind::lfo:
        return "LFO";
    case PresetKind::stepper:
        return "STEPPER";
    case PresetKind::performer:
        return "PERFORMER";
    }
    return "";
}

const char* presetDefaultName(PresetKind kind) {
    switch (kind) {
    case PresetKind::envelope:
        return "MyEnvelope";
    case PresetKind::lfo:
        return "MyLFO";
    case PresetKind::stepper:
        return "MyStepper";
    case PresetKind::performer:
        return "MyPerformer";
    }
    return "";
}

void prepareMotionFolders() {
    Folders& f = folders();
    // Cleared first, so that paths from an earlier call do not survive when a folder can no longer
    // be found.
    f = Folders{};
    // The known folders throw when the session has none; without a folder there are no presets.
    try {
        // The two lookups are guarded separately: without a shared folder the user's presets still
        // work, and the other way round.
        f.shared = OV::GP::getProgramFilesCommonX86MakerFolder() / "Halvion" / motionFolderName;
    } catch (const std::exception&) {
        f.shared.clear();
    }
    try {
        f.user = OV::GP::getLocalAppDataMakerFolder() / "Halvion" / motionFolderName;
    } catch (const std::exception&) {
        f.user.clear();
    }
    if (!f.user.empty()) {
        std::error_code error;
        // Only the user folder is created, never the shared one. The error code keeps a failure
        // from throwing; listPresets then finds nothing to open and adds no names.
        if (!fs::exists(f.user, error)) fs::create_directory(f.user, error);
    }
}

const fs::path& sharedMotionFolder() {
    return folders().shared;
}

const fs::path& userMotionFolder() {
    return folders().user;
}

fs::path presetPath(const std::string& name, PresetKind kind, bool user) {
    const fs::path& folder = user ? folders().user : folders().shared;
    // An empty path is the one sign of refusal, for a missing folder and a bad name alike. Callers
    // have to test for it before they touch the disk.
    if (folder.empty() || !isSafeName(name)) return {};
    fs::path path = folder / OV::GP::toPathString(name);
    // The extension is replaced and not appended, so the name "Lead.env" gives the file "Lead.env"
    // and not "Lead.env.env".
    path.replace_extension(presetExtension(kind));
    // The extension change never adds a separator; the check keeps the rule in one place anyway.
    if (path.parent_path() != folder) return {};
    return path;
}

bool presetExists(const std::string& name, PresetKind kind, bool user) {
    const fs::path path = presetPath(name, kind, user);
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool deletePreset(const std::string& name, PresetKind kind) {
    // Always the user folder; a preset in the shared folder cannot be deleted through here.
    const fs::path path = presetPath(name, kind, true);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) return false;
    return fs::remove(path, error);
}

std::string newPresetName(PresetKind kind) {
    std::string name;
    for (int32_t i = 1; i <= maxNameTries; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "%s%d", presetDefaultName(kind), static_cast<int>(i));
        name = text;
        const fs::path path = presetPath(name, kind, true);
        std::error_code error;
        // Stops at the first free number: with MyLFO1 and MyLFO2 present the answer is MyLFO3, and
        // once MyLFO1 is deleted that number is offered again. Without a user folder the path is
        // empty and the first name, MyLFO1, is returned without a search.
        if (path.empty() || !fs::exists(path, error)) break;
    }
    return name;
}

void listPresets(PresetKind kind, bool user, std::vector<std::string>& names) {
    const fs::path& folder = user ? folders().user : folders().shared;
    if (folder.empty()) return;
    const std::string extension = presetExtension(kind);
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return;
    // Stepping with increment(error) instead of ++ keeps a failing directory read from throwing.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) return;
        const fs::path file = it->path().filename();
        if (OV::GP::fromPathString(file.extension()) != extension) continue;
        // Names are added to what the vector already holds, so a caller can gather both folders by
        // two calls. They come in the order the directory gives them, which is not sorted.
        names.push_back(OV::GP::fromPathString(file.stem()));
    }
}

// Envelope ---------------------------------------------------------------------------------------------

bool writeEnvelopePreset(const std::string& name, EnvelopeMotion& envelope) {
    InstrumentServices* instrument = instrumentOf(envelope.engine);
    const int32_t n = envelope.index;
    const auto parameterOr = [&](int32_t id, float fallback) {
        // The instrument's parameter value comes first, and the envelope's own copy is used only
        // when there is no instrument.
        return instrument ? instrument->parameterValue(id) : fallback;
    };
    return writePreset(name, PresetKind::envelope, [&](Element& root) {
        // The slots must be the first children of the root and in index order: the reader takes
        // them by position, and "MISC" is whatever follows the last one.
        for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k)
            writeSaturn(root, envelopeSlotNames[k], envelope.saturn(k));
        Element misc = addChild(root, "MISC");
        setFloat(
            misc, "Vel",
            parameterOr(envelopeSettingId(n, EnvelopeSetting::velocity), envelope.velocityAmount.load()));
        setFloat(
            misc, "Ktr",
            parameterOr(envelopeSettingId(n, EnvelopeSetting::keyTracking), envelope.keyTracking.load()));
        setInt(misc, "Tzr", envelope.fromZero.load() ? 1 : 0);
        setInt(misc, "Lnr", envelope.linear.load() ? 1 : 0);
        setInt(misc, "Gate", envelope.gateMode.load());
        setInt(misc, "Loop", envelope.loopCountValue());
        setInt(misc, "Morph1", static_cast<int32_t>(envelope.morphShape[0].load()));
        setInt(misc, "Morph2", static_cast<int32_t>(envelope.morphShape[1].load()));
    });
}

bool readEnvelopePreset(const std::string& name, EnvelopeMotion& envelope, bool user) {
    OV::OVXML::Document document;
    Element root;
    // Up to here nothing has been changed. From the next step on each value is applied as it is
    // read, so a false answer further down can leave the envelope partly set.
    if (!openPreset(name, PresetKind::envelope, user, document, root)) return false;

    bool complete = true;
    Element cursor = root;
    for (int32_t k = 0; k < EnvelopeMotion::saturnCount; ++k) {
        // The first move goes down from the root to its first child, the later ones along the
        // siblings.
        if (!advance(cursor, k == 0)) return false;
        complete = readSaturn(cursor, envelope.saturn(k)) && complete;
    }
    if (!OV::OVXML::toNextSiblingElement(cursor)) return false;

    InstrumentServices* instrument = instrumentOf(envelope.engine);
    const int32_t n = envelope.index;
    Attributes misc(cursor, complete);
    misc.real("Vel",
              [&](float v) { setParameter(instrument, envelopeSettingId(n, EnvelopeSetting::velocity), v); });
    misc.real("Ktr", [&](float v) {
        setParameter(instrument, envelopeSettingId(n, EnvelopeSetting::keyTracking), v);
    });
    misc.integer("Tzr", [&](int32_t v) { envelope.setFromZero(v != 0); });
    misc.integer("Lnr", [&](int32_t v) { envelope.setLinear(v != 0); });
    misc.integer("Gate", [&](int32_t v) { envelope.setGateMode(v); });
    misc.integer("Loop", [&](int32_t v) { envelope.setLoopCount(v); });
    misc.integer("Morph1", [&](int32_t v) { envelope.setMorphShape(0, v); });
    misc.integer("Morph2", [&](int32_t v) { envelope.setMorphShape(1, v); });
    return complete;
}

// LFO --------------------------------------------------------------------------------------------------

bool writeLfoPreset(const std::string& name, LFOMotion& lfo) {
    if (!lfo.motion) return false;
    const MotionBase& motion = *lfo.motion;
    // Can be null; the file then gets 0.5 for both times, so that its attributes are complete all
    // the same.
    const InternalADMotion* ad = lfo.internalEnvelope();
    return writePreset(name, PresetKind::lfo, [&](Element& root) {
        writeMotionHeader(root, motion);
        Element misc = addChild(root, "MISC");
        setInt(misc, "CuA", static_cast<int32_t>(lfo.curveShape[0].load()));
        setInt(misc, "CuB", static_cast<int32_t>(lfo.curveShape[1].load()));
        setFloat(misc, "Phase", lfo.phaseOffset[0].load());
        setFloat(misc, "Iatk", ad ? ad->attack.load() : 0.5f);
        setFloat(misc, "Idcy", ad ? ad->decay.load() : 0.5f);
    });
}

bool readLfoPreset(const std::string& name, LFOMotion& lfo, bool user) {
    if (!lfo.motion) return false;
    OV::OVXML::Document document;
    Element root;
    if (!openPreset(name, PresetKind::lfo, user, document, root)) return false;

    Element cursor = root;
    if (!advance(cursor, true)) return false;
    bool complete = readMotionHeader(cursor, *lfo.motion);
    if (!OV::OVXML::toNextSiblingElement(cursor)) return false;
    InternalADMotion* ad = lfo.internalEnvelope();
    Attributes misc(cursor, complete);
    misc.integer("CuA", [&](int32_t v) { lfo.setCurveShape(0, v, originUserInterface); });
    misc.integer("CuB", [&](int32_t v) { lfo.setCurveShape(1, v, originUserInterface); });
    misc.real("Phase", [&](float v) { lfo.setPhase(0, v, originUserInterface); });
    misc.real("Iatk", [&](float v) {
        // The test sits inside the callback, so the attribute is still looked up without an
        // internal envelope. Whether a file counts as complete thus does not depend on the LFO it
        // is loaded into.
        if (ad) ad->setAttack(v, originUserInterface);
    });
    misc.real("Idcy", [&](float v) {
        if (ad) ad->setDecay(v, originUserInterface);
    });
    return complete;
}

// Stepper ----------------------------------------------------------------------------------------------

bool writeStepperPreset(const std::string& name, StepperMotion& stepper) {
    if (!stepper.motion) return false;
    const MotionBase& motion = *stepper.motion;
    return writePreset(name, PresetKind::stepper, [&](Element& root) {
        writeMotionHeader(root, motion);
        for (int32_t s = 0; s < StepperBaseMotion::stepCount; ++s) {
            Element step = addChild(root, "STEP");
            setFloat(step, "Value", stepper.stepValue[s].load());
            setInt(step, "Glide", stepper.stepGlide[s].load() ? 1 : 0);
            setInt(step, "Amp", stepper.stepAmp[s].load() ? 1 : 0);
            // A fixed value. The reader asks for the attribute but ignores its number, so leaving
            // it out here would make each newly written preset read as incomplete.
            setInt(step, "Lgth", 1);
        }
        writeStepRange(root, motion, stepper);
    });
}

bool readStepperPreset(const std::string& name, StepperMotion& stepper, bool user) {
    if (!stepper.motion) return false;
    OV::OVXML::Document document;
    Element root;
    if (!openPreset(name, PresetKind::stepper, user, document, root)) return false;

    Element cursor = root;
    if (!advance(cursor, true)) return false;
    bool complete = readMotionHeader(cursor, *stepper.motion);
    // Two results are kept apart: a missing step element ends the reading, while a missing
    // attribute only clears `complete` and the other steps are still applied.
    const bool allSteps = readSteps(cursor, complete, [&](int32_t s, Attributes& step) {
        step.real("Value", [&](float v) { stepper.setStepValue(s, v, originUserInterface); });
        step.integer("Glide", [&](int32_t v) { stepper.setStepGlide(s, v != 0, originUserInterface); });
        step.integer("Amp", [&](int32_t v) { stepper.setStepAmp(s, v != 0, originUserInterface); });
        step.integer("Lgth", [](int32_t) {});
    });
    // The cursor moves on to the range only after all steps were found; the short circuit keeps
    // that order.
    if (!allSteps || !OV::OVXML::toNextSiblingElement(cursor)) return false;
    // The range is read before `complete` is looked at, so it is applied even when a step lacked
    // an attribute.
    return readStepRange(cursor, *stepper.motion, stepper) && complete;
}

// Performer --------------------------------------------------------------------------------------------

bool writePerformerPreset(const std::string& name, PerformerMotion& performer) {
    if (!performer.motion) return false;
    const MotionBase& motion = *performer.motion;
    return writePreset(name, PresetKind::performer, [&](Element& root) {
        writeMotionHeader(root, motion);
        for (int32_t s = 0; s < StepperBaseMotion::stepCount; ++s) {
            Element step = addChild(root, "STEP");
            // Each step has two shapes: the names ending in A belong to index 0 and those ending
            // in B to index 1, here and in the reader.
            setInt(step, "SA", static_cast<int32_t>(performer.stepShape[s][0].load()));
            setFloat(step, "VA", performer.stepLevel[s][0].load());
            // "LA" and "LB" are always 1; the reader requires both but has no setting to apply
            // them to.
            setFloat(step, "LA", 1.0f);
            setInt(step, "SB", static_cast<int32_t>(performer.stepShape[s][1].load()));
            setFloat(step, "VB", performer.stepLevel[s][1].load());
            setFloat(step, "LB", 1.0f);
            // Despite its name this attribute holds the step's crossfade switch, and the reader
            // passes it to setStepCrossfade.
            setInt(step, "Shape", performer.stepCrossfade[s].load() ? 1 : 0);
            setInt(step, "Amp", performer.stepAmp[s].load() ? 1 : 0);
        }
        writeStepRange(root, motion, performer);
    });
}

bool readPerformerPreset(const std::string& name, PerformerMotion& performer, bool user) {
    if (!performer.motion) return false;
    OV::OVXML::Document document;
    Element root;
    if (!openPreset(name, PresetKind::performer, user, document, root)) return false;

    Element cursor = root;
    if (!advance(cursor, true)) return false;
    bool complete = readMotionHeader(cursor, *performer.motion);
    const bool allSteps = readSteps(cursor, complete, [&](int32_t s, Attributes& step) {
        step.integer("SA", [&](int32_t v) { performer.setStepShape(s, 0, v, originUserInterface); });
        step.real("VA", [&](float v) { performer.setStepShapeLevel(s, 0, v, originUserInterface); });
        // The empty callback keeps the presence check: a step without this attribute still marks
        // the preset incomplete.
        step.real("LA", [](float) {});
        step.integer("SB", [&](int32_t v) { performer.setStepShape(s, 1, v, originUserInterface); });
        step.real("VB", [&](float v) { performer.setStepShapeLevel(s, 1, v, originUserInterface); });
        step.real("LB", [](float) {});
        step.integer("Shape", [&](int32_t v) { performer.setStepCrossfade(s, v != 0, originUserInterface); });
        step.integer("Amp", [&](int32_t v) { performer.setStepAmp(s, v != 0, originUserInterface); });
    });
    if (!allSteps || !OV::OVXML::toNextSiblingElement(cursor)) return false;
    return readStepRange(cursor, *performer.motion, performer) && complete;
}

bool createMotionShapeFolder(const std::filesystem::path& root, PresetKind kind) {
    // The kind is only checked for being valid. It does not enter the path, so all four kinds
    // share one folder below the root.
    if (root.empty() || !isPresetKind(kind)) return false;
    try {
        const std::filesystem::path folder = root / motionFolderName;
        // A folder that already exists counts as success, and nothing is created.
        if (isFolder(folder)) return true;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // The return value of create_directories is not used, because it is false when the folder
        // already exists. The error code and a second look at the disk decide, which also holds if
        // something else creates the folder in between.
        return !error && isFolder(folder);
    } catch (const std::exception&) {
        // Out of memory while the path is built.
        return false;
    }
}

bool motionShapeFolderExists(const std::filesystem::path& root, PresetKind kind, bool /*user*/) {
    // The same conditions as in createMotionShapeFolder, so both functions refuse the same
    // arguments; this one never creates anything.
    if (root.empty() || !isPresetKind(kind)) return false;
    try {
        return isFolder(root / motionFolderName);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace OV::HALVION
