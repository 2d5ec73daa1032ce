// The library's operations on the browser form: the layout record applied with the program-list switch and
// the container told only when the pane changes, the browse mode's switches and the controls it disables,
// the current sound's device kind, the named handlers, and the result list handed to the header.
#include "soundlib/Browser/BrowserFormOperations_SND.h"
#include "soundlib/BrowserLayout_SND.h"
#include "soundlib/DBPresetMaster_SND.h"
#include "soundlib/DBPresetQueryBase_SND.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV::SND::TESTS {
namespace {

// A container that counts what its forms tell it of their layout.
class LayoutHost : public ZGL::TESTS::TestHost {
public:
    void onFormChanged(ZGL::Form* form) override {
        ++layoutChanges;
        ZGL::TESTS::TestHost::onFormChanged(form);
    }
    int32_t layoutChanges = 0;
};

// A browser form in the container, with the program-list switch (control 28) when asked.
struct HostedBrowser {
    explicit HostedBrowser(bool withProgramListSwitch) {
        EXPECT_TRUE(resources.open(0, 0));
        form.setResourceManager(&resources);
        host.addForm(&form, {0, 0, 958, 373}, true);
        form.open();
        // Added after the form opened: a form that opens without an instrument drops its switch 28.
        if (withProgramListSwitch) {
            programList = new ZGL::SwitchControl;
            programList->setId(BrowserForm::programListSwitchId);
            form.addControl(programList);
        }
        host.layoutChanges = 0;
    }
    ~HostedBrowser() { host.removeForm(&form); }
    ZGL::ResourceManager resources;
    LayoutHost host;
    BrowserForm form;
    ZGL::SwitchControl* programList = nullptr;
};

BrowserLayout record(int32_t programListMode) {
    BrowserLayout r;
    r.splitterPosition = 300;
    r.paths[1] = "My Favorites/Drums/";
    r.view = 0;
    r.programListMode = programListMode;
    r.columnSetTexts = {"2 0 152 1 135 "};
    r.columnSetSortOrders = {0x20003};
    r.columnSetChecksums = {65536};
    return r;
}

TEST(ApplyBrowserLayout, TheSwitchFollowsTheRecordAndTheContainerHearsOnlyOfAChangedPane) {
    HostedBrowser b(true);
    struct Step {
        const char* what;
        int32_t programListMode;
        uint32_t switchValue;
        bool shown;
        int32_t layoutChanges;
        bool throughTheForm;
    };
    const Step steps[] = {
        {"the program list shown", 1, 1, true, 1, false},
        {"the same record again", 1, 1, true, 1, false},
        {"any mode but 0 shows it", 7, 1, true, 1, false},
        {"hidden", 0, 0, false, 2, false},
        {"shown through the form's own applyLayout", 1, 1, true, 3, true},
    };
    for (const Step& s : steps) {
        b.form.modeApplyPending = false;
        if (s.throughTheForm)
            b.form.applyLayout(record(s.programListMode));
        else
            applyBrowserLayout(b.form, record(s.programListMode));
        EXPECT_EQ(b.programList->value, s.switchValue) << s.what;
        EXPECT_EQ(b.form.programListShown, s.shown) << s.what;
        EXPECT_EQ(b.host.layoutChanges, s.layoutChanges) << s.what;
        EXPECT_TRUE(b.form.modeApplyPending) << s.what;
        EXPECT_EQ(b.form.layout.programListMode, s.programListMode) << s.what;
    }
    // Every field is the form's copy.
    const BrowserLayout& copy = b.form.layout;
    EXPECT_EQ(copy.splitterPosition, 300);
    EXPECT_EQ(copy.paths[1], "My Favorites/Drums/");
    EXPECT_EQ(copy.view, 0);
    EXPECT_EQ(copy.columnSetTexts, (std::vector<std::string>{"2 0 152 1 135 "}));
    EXPECT_EQ(copy.columnSetSortOrders, (std::vector<int32_t>{0x20003}));
    EXPECT_EQ(copy.columnSetChecksums, (std::vector<int32_t>{65536}));

    // The pane's flag alone: told only when it changes.
    setSubFormFlag(b.form, true);
    EXPECT_EQ(b.host.layoutChanges, 3);
    setSubFormFlag(b.form, false);
    EXPECT_FALSE(b.form.programListShown);
    EXPECT_EQ(b.host.layoutChanges, 4);
}

TEST(ApplyBrowserLayout, WithoutTheSwitchTheRecordIsCopiedAndThePaneLeftAlone) {
    HostedBrowser b(false);
    applyBrowserLayout(b.form, record(1));
    EXPECT_EQ(b.form.layout.programListMode, 1);
    EXPECT_EQ(b.form.layout.splitterPosition, 300);
    EXPECT_TRUE(b.form.modeApplyPending);
    EXPECT_FALSE(b.form.programListShown);
    EXPECT_EQ(b.host.layoutChanges, 0);
    // The layout's list state and view go back into a record, the program-list mode as the pane is
    // shown, not as the record said.
    BrowserLayout out;
    out.value = 9;
    out.programListMode = 1;
    b.form.layout.value = 4;
    b.form.layout.view = 2;
    b.form.storeLayout(out);
    EXPECT_EQ(out.value, 4);
    EXPECT_EQ(out.view, 2);
    EXPECT_EQ(out.programListMode, 0);
    b.form.programListShown = true;
    b.form.storeLayout(out);
    EXPECT_EQ(out.programListMode, 1);
}

TEST(SetBrowserMode, TheModeSwitchesShowTheModeAndTheSearchControlsWorkOnlyInTheSearchModes) {
    BrowserForm form;
    for (int32_t id : {BrowserForm::modeArrowSwitchId, BrowserForm::modeTextSwitchId,
                       BrowserForm::resetSwitchId, BrowserForm::clearSwitchId}) {
        auto* s = new ZGL::SwitchControl;
        s->setId(id);
        form.addControl(s);
    }
    auto* search = new ZGL::GenericControl;
    search->setId(BrowserForm::searchFieldId);
    form.addControl(search);
    const auto value = [&](int32_t id) {
        return dynamic_cast<ZGL::SwitchControl*>(form.findControl(id))->value;
    };
    struct Case {
        int32_t mode;
        uint32_t switches;
        bool enabled;
    };
    for (const Case& c : {Case{0, 2, false}, Case{1, 3, true}, Case{2, 3, true}, Case{0, 2, false}}) {
        form.setBrowseMode(c.mode);
        setBrowserMode(form);
        EXPECT_EQ(value(BrowserForm::modeArrowSwitchId), c.switches) << c.mode;
        EXPECT_EQ(value(BrowserForm::modeTextSwitchId), c.switches) << c.mode;
        for (int32_t id :
             {BrowserForm::searchFieldId, BrowserForm::resetSwitchId, BrowserForm::clearSwitchId})
            EXPECT_EQ(form.findControl(id)->enabled, c.enabled) << c.mode << ", control " << id;
    }
    // A form without them: nothing to set, nothing fails.
    BrowserForm bare;
    setBrowserMode(bare);
}

// A preset master whose current sound holds the given device types; none without a list.
class SoundOfKinds : public DBPresetMaster {
public:
    explicit SoundOfKinds(const std::vector<std::string>* kinds) {
        if (kinds == nullptr) return;
        sound = std::make_unique<DBPresetQueryBase>();
        EXPECT_TRUE(sound->addColumn("DeviceType", KindEnumSetList, 0));
        EXPECT_TRUE(sound->setList("DeviceType", *kinds));
    }
    DBPresetQueryBase* getSoundFile() override { return sound.get(); }
    std::unique_ptr<DBPresetQueryBase> sound;
};

TEST(GetDeviceKind, TheFirstOfInstrumentAndEffectDecidesAndNothingMeansAnInstrument) {
    using Kinds = std::vector<std::string>;
    struct Case {
        Kinds kinds;
        int32_t kind;
    };
    const Case cases[] = {
        {{"Instrument", "Effect"}, 1},
        {{"Effect"}, 2},
        {{"Effect", "Instrument"}, 2},
        {{"Other", "Effect"}, 2},
        {{"Instrument"}, 1},
        {{}, 1},
        {{"Other"}, 1},
    };
    for (const Case& c : cases) {
        SoundOfKinds master(&c.kinds);
        EXPECT_EQ(getDeviceKind(&master), c.kind) << ::testing::PrintToString(c.kinds);
    }
    SoundOfKinds noSound(nullptr);
    EXPECT_EQ(getDeviceKind(&noSound), 1);
    EXPECT_EQ(getDeviceKind(nullptr), 1);
}

TEST(NamedHandlers, ANameKeepsTheHandlerStoredLast) {
    BrowserForm form;
    std::vector<std::string> ran;
    setNamedHandler(form, "rescan", [&] { ran.push_back("first"); });
    setNamedHandler(form, "rescan", [&] { ran.push_back("second"); });
    setNamedHandler(form, "other", [&] { ran.push_back("other"); });
    ASSERT_EQ(form.namedHandlers.size(), 2u);
    form.namedHandlers.at("rescan")();
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
}

TEST(RefreshAndGetFileList, AnswersTheFormsResultList) {
    BrowserForm form;
    EXPECT_EQ(&refreshAndGetFileList(form), &form.resultList());
}

} // namespace
} // namespace OV::SND::TESTS
