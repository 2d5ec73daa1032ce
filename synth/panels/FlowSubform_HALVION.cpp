// The routing page.
#include "synth/panels/FlowSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/modules/ParameterConversions_DSP.h"
#include "synth/params/ParameterId_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

namespace {

int32_t insertParameter(int32_t insert) {
    return idNumber(insert == 1 ? ParameterId::insert1Position : ParameterId::insert2Position);
}

} // namespace

void FlowSubform::setUp() {
    auto findSwitch = [this](ZGL::SwitchControl*& out, int32_t id, const char* what, bool radio) {
        out = nullptr;
        if (!findControlOfType(out, id)) {
            traceMissing(id, what);
            return;
        }
        out->setPushFrames(false);
        // Radio buttons, which write through their attachments: the refresh lights the one the engine
        // holds.
        if (radio)
            out->setToggle(false);
        else
            listenTo(out);
    };
    for (size_t i = 0; i < sourceSwitches.size(); ++i) {
        findSwitch(sourceSwitches[i], sourceSwitchIds[i], "bypass source switch", true);
        attachChoiceSwitch(sourceAttachments[i], sourceSwitches[i], ParameterId::bypassSource,
                           indexToNormalized(int32_t(i), int32_t(sourceSwitches.size()) - 1));
    }
    for (size_t i = 0; i < targetSwitches.size(); ++i) {
        findSwitch(targetSwitches[i], targetSwitchIds[i], "bypass target switch", true);
        attachChoiceSwitch(targetAttachments[i], targetSwitches[i], ParameterId::bypassTarget,
                           indexToNormalized(int32_t(i), int32_t(targetSwitches.size()) - 1));
    }
    for (size_t i = 0; i < feedbackSwitches.size(); ++i)
        findSwitch(feedbackSwitches[i], feedbackSwitchIds[i], "feedback switch", false);
    for (int32_t p = 0; p < chainPositions; ++p)
        for (int32_t k = 0; k < 2; ++k)
            findSwitch(insertSwitches[p][k], insertSwitchIds[p][k], "insert switch", false);
    for (size_t i = 0; i < indicators.size(); ++i) {
        indicators[i] = nullptr;
        if (findControlOfType(indicators[i], indicatorIds[i]))
            indicators[i]->setEnabled(false);
        else
            traceMissing(indicatorIds[i], "bypass indicator");
    }
    auto findLines = [this](auto& out, const auto& ids) {
        for (size_t i = 0; i < ids.size(); ++i) {
            out[i] = nullptr;
            if (!findControlOfType(out[i], ids[i])) traceMissing(ids[i], "line");
        }
    };
    findLines(branchLines, branchLineIds);
    findLines(bypassLines, bypassLineIds);
    findLines(feedbackLines, feedbackLineIds);
}

void FlowSubform::placeInsert(int32_t insert, int32_t position) {
    if (instrument == nullptr || (insert != 1 && insert != 2) || position < 0 || position > chainPositions)
        return;
    const int32_t other =
        normalizedToIndex(instrument->parameterValue(insertParameter(3 - insert)), chainPositions);
    if (other == position && position != 0) return;
    setParameterAsOneEdit(insertParameter(insert), indexToNormalized(position, chainPositions));
}

bool FlowSubform::onControlEvent(uint32_t controlId, uint32_t eventId, ZGL::ControlEventData* data) {
    if (eventId != ZGL::ControlEvent::changed) return FormBase::onControlEvent(controlId, eventId, data);
    const auto id = static_cast<int32_t>(controlId);
    for (size_t i = 0; i < feedbackSwitchIds.size(); ++i)
        if (id == feedbackSwitchIds[i] && feedbackSwitches[i] != nullptr) {
            const int32_t tap = feedbackSwitches[i]->value == 1 ? int32_t(i) + 1 : 0;
            setParameterAsOneEdit(idNumber(ParameterId::feedbackPosition), indexToNormalized(tap, 4));
            return true;
        }
    for (int32_t p = 0; p < chainPositions; ++p)
        for (int32_t k = 0; k < 2; ++k)
            if (id == insertSwitchIds[p][k] && insertSwitches[p][k] != nullptr) {
                placeInsert(k + 1, insertSwitches[p][k]->value == 1 ? p + 1 : 0);
                return true;
            }
    return false;
}

static_assert(FlowSubform::chainPositions == SectionStates::chainLength);

void FlowSubform::refresh(uint32_t flags) {
    if (views() == nullptr || (flags & refreshSettings) == 0) return;
    const SectionStates shown = views()->sectionStates();
    const int32_t s = shown.bypassSource;
    const int32_t t = shown.bypassTarget;
    const int32_t f = shown.feedbackPosition;
    const bool o = shown.bypassOff;
    const bool feedbackHidden = f < 0 || f >= 4 || shown.feedbackOff;
    for (int32_t i = 0; i < int32_t(sourceSwitches.size()); ++i)
        if (sourceSwitches[i] != nullptr) sourceSwitches[i]->setValue(s == i ? 1 : 0);
    for (int32_t i = 0; i < int32_t(feedbackSwitches.size()); ++i)
        if (feedbackSwitches[i] != nullptr) feedbackSwitches[i]->setValue(f == i ? 1 : 0);
    for (int32_t i = 0; i < int32_t(indicators.size()); ++i)
        if (indicators[i] != nullptr) indicators[i]->setValue(o ? 0 : i == s ? 1 : i < s ? 0 : 2);
    for (int32_t j = 0; j < int32_t(targetSwitches.size()); ++j) {
        if (targetSwitches[j] != nullptr) targetSwitches[j]->setValue(t == j ? 1 : 0);
        if (branchLines[size_t(j)] != nullptr) branchLines[size_t(j)]->setVisible(!o && j >= s);
    }
    for (ZGL::LabelControl* line : bypassLines)
        if (line != nullptr) line->setVisible(!o);
    for (size_t k = 0; k < feedbackLines.size(); ++k)
        if (feedbackLines[k] != nullptr)
            feedbackLines[k]->setVisible(!feedbackHidden && feedbackLinePattern[size_t(f)][k] == 1);
    for (int32_t p = 0; p < chainPositions; ++p) {
        const int32_t entry = shown.chainEntry[p];
        for (int32_t k = 0; k < 2; ++k)
            if (insertSwitches[p][k] != nullptr) insertSwitches[p][k]->setValue(entry == k ? 1 : 0);
    }
}

} // namespace OV::HALVION
