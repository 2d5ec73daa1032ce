// The routing page.
#include "synth/panels/FlowSubform_HALVION.h"

#include "synth/instrument/HalvionInstrument_HALVION.h"
#include "synth/params/ParameterId_HALVION.h"
#include "synth/params/RoutingValues_HALVION.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"

namespace OV::HALVION {

namespace {

// Binds the routing page's switches to the routing parameters and draws the page from the engine's
// section states. setUp finds the controls and gives each source, target, feedback and insert
// switch an attachment that holds the value it stands for. Insert attachments also ask
// heldByOtherInsert about a value. refresh goes the other way: it takes one snapshot of the
// section states and sets switches, indicators and lines from it. A control that was not found
// stays null and is passed over there.
ParameterId insertParameter(int32_t insert) {
    return insert == 1 ? ParameterId::insert1Position : ParameterId::insert2Position;
}

} // namespace

void FlowSubform::setUp() {
    // Clears the pointer before the search, so a missing control leaves null behind. The attach
    // call that follows then gets null, and refresh passes over it.
    auto findSwitch = [this](ZGL::SwitchControl*& out, int32_t id, const char* what, bool radio) {
        out = nullptr;
        if (!findControlOfType(out, id)) {
            traceMissing(id, what);
            return;
        }
        out->setPushFrames(false);
        // Radio buttons: the refresh lights the one the engine holds. The others light themselves.
        if (radio) out->setToggle(false);
    };
    // The place in sourceSwitchIds is the source number: control 39 sits at index 2, so it writes
    // bypassSourceToValue(2) and refresh lights it when bypassSource is 2. Reordering the ids
    // changes the routing.
    for (size_t i = 0; i < sourceSwitches.size(); ++i) {
        findSwitch(sourceSwitches[i], sourceSwitchIds[i], "bypass source switch", true);
        attachChoiceSwitch(sourceAttachments[i], sourceSwitches[i], ParameterId::bypassSource,
                           bypassSourceToValue(int32_t(i)));
    }
    for (size_t i = 0; i < targetSwitches.size(); ++i) {
        findSwitch(targetSwitches[i], targetSwitchIds[i], "bypass target switch", true);
        attachChoiceSwitch(targetAttachments[i], targetSwitches[i], ParameterId::bypassTarget,
                           bypassTargetToValue(int32_t(i)));
    }
    // A lit tap switch writes its tap, a dark one no tap.
    for (size_t i = 0; i < feedbackSwitches.size(); ++i) {
        // The parameter counts taps from 1 and keeps 0 for none, while the section states count
        // them from 0. Switch 0 therefore writes tap 1 and is lit at feedbackPosition 0.
        findSwitch(feedbackSwitches[i], feedbackSwitchIds[i], "feedback switch", false);
        attachPositionSwitch(feedbackAttachments[i], feedbackSwitches[i], ParameterId::feedbackPosition,
                             feedbackTapToValue(int32_t(i) + 1), feedbackTapToValue(0));
    }
    // A lit insert switch places its insert there, a dark one takes it out of the chain; a place the
    // other insert holds is left alone.
    for (int32_t p = 0; p < chainPositions; ++p)
        for (int32_t k = 0; k < 2; ++k) {
            findSwitch(insertSwitches[p][k], insertSwitchIds[p][k], "insert switch", false);
            ParameterAttachment& attachment = insertAttachments[size_t(p)][size_t(k)];
            // Positions and inserts count from 1 in the parameters. Control 15, at p = 0 and k =
            // 1, writes position 1 to insert 2.
            attachPositionSwitch(attachment, insertSwitches[p][k], insertParameter(k + 1),
                                 insertPositionToValue(p + 1), insertPositionToValue(0));
            // k is captured by value because the attachment keeps the condition after the loop has
            // ended.
            attachment.onlyWhen([this, k](float value) { return !heldByOtherInsert(k + 1, value); });
        }
    // The indicators show state and edit nothing, so they are disabled and get no attachment;
    // refresh picks their frame.
    for (size_t i = 0; i < indicators.size(); ++i) {
        indicators[i] = nullptr;
        if (findControlOfType(indicators[i], indicatorIds[i]))
            indicators[i]->setEnabled(false);
        else
            traceMissing(indicatorIds[i], "bypass indicator");
    }
    // A missing line keeps its place as null, so the other lines stay in step with the columns of
    // feedbackLinePattern.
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

// Position 0 is out of the chain and counts as free, so both inserts can be out at once and either
// can be taken out. If insert 2 holds position 4, asking for 4 for insert 1 gives true.
bool FlowSubform::heldByOtherInsert(int32_t insert, float value) const {
    if (instrument == nullptr) return false;
    const int32_t position = insertPositionOf(value);
    // 3 - insert names the other one: 1 gives 2 and 2 gives 1.
    const int32_t other = insertPositionOf(instrument->parameterValue(idNumber(insertParameter(3 - insert))));
    return position != 0 && other == position;
}

// refresh reads chainEntry for each chain position of the page, so the two lengths must agree.
static_assert(FlowSubform::chainPositions == SectionStates::chainLength);

void FlowSubform::refresh(uint32_t flags) {
    if (views() == nullptr || (flags & refreshSettings) == 0) return;
    const SectionStates shown = views()->sectionStates();
    const int32_t s = shown.bypassSource;
    const int32_t t = shown.bypassTarget;
    const int32_t f = shown.feedbackPosition;
    const bool o = shown.bypassOff;
    // A tap outside 0-3 has no row in feedbackLinePattern. This flag is tested before the row is
    // read, which keeps a negative tap from becoming a huge index.
    const bool feedbackHidden = f < 0 || f >= 4 || shown.feedbackOff;
    for (int32_t i = 0; i < int32_t(sourceSwitches.size()); ++i)
        if (sourceSwitches[i] != nullptr) sourceSwitches[i]->setValue(s == i ? 1 : 0);
    for (int32_t i = 0; i < int32_t(feedbackSwitches.size()); ++i)
        if (feedbackSwitches[i] != nullptr) feedbackSwitches[i]->setValue(f == i ? 1 : 0);
    // With source 2, indicators 0 and 1 show frame 0, indicator 2 frame 1 and indicator 3 frame 2.
    // With the bypass off all show frame 0.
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
    // An entry of 0 lights insert 1's switch at this position and 1 lights insert 2's; with
    // another entry both are dark.
    for (int32_t p = 0; p < chainPositions; ++p) {
        const int32_t entry = shown.chainEntry[p];
        for (int32_t k = 0; k < 2; ++k)
            if (insertSwitches[p][k] != nullptr) insertSwitches[p][k]->setValue(entry == k ? 1 : 0);
    }
}

} // namespace OV::HALVION
