// What a container panel passes on to the child panels it keeps, without a window: the instrument and
// the shown views when it gets them, and each refresh after its own, once per child however often the
// child was kept.
#include "synth/panels/FormBase_HALVION.h"
#include "synth/panels/tests/FixedEditorViews.h"
#include "synth/params/RefreshFlag_HALVION.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::HALVION {
namespace {

// Every panel of the test writes what reaches it into one log, so the order across panels shows.
class LoggingPanel : public FormBase {
public:
    LoggingPanel(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}

    void setInstrument(HalvionInstrument* value) override {
        log.push_back(name + " instrument");
        FormBase::setInstrument(value);
    }
    void refresh(uint32_t flags) override {
        log.push_back(name + " refresh " + std::to_string(flags));
        FormBase::refresh(flags);
    }
    using FormBase::keepChildPanel;

    const std::string name;
    std::vector<std::string>& log;
};

class ChildPanels : public ::testing::Test {
protected:
    ChildPanels() {
        container.keepChildPanel(&first);
        container.keepChildPanel(&second);
        container.showViewsOf(&views);
    }

    // The panels only store and pass on the instrument, never read it: any address stands for one.
    HalvionInstrument* const someInstrument = reinterpret_cast<HalvionInstrument*>(&instrumentStandIn);
    int instrumentStandIn = 0;
    FixedEditorViews views;
    std::vector<std::string> log;
    LoggingPanel container{"container", log};
    LoggingPanel first{"first", log};
    LoggingPanel second{"second", log};
};

TEST_F(ChildPanels, TheInstrumentAndTheShownViewsReachEveryKeptChild) {
    container.setInstrument(someInstrument);
    for (const LoggingPanel* child : {&first, &second}) {
        EXPECT_EQ(child->getInstrument(), someInstrument) << child->name;
        EXPECT_EQ(child->views(), &views) << child->name;
    }
    EXPECT_EQ(log,
              (std::vector<std::string>{"container instrument", "first instrument", "second instrument"}));

    container.setInstrument(nullptr);
    EXPECT_EQ(first.getInstrument(), nullptr) << "a panel let go of its instrument lets its children go";
    EXPECT_EQ(second.getInstrument(), nullptr);
}

TEST_F(ChildPanels, ARefreshReachesEachChildOnceAfterTheContainersOwn) {
    container.refresh(refreshSettings);
    const std::string bits = std::to_string(static_cast<uint32_t>(refreshSettings));
    EXPECT_EQ(log, (std::vector<std::string>{"container refresh " + bits, "first refresh " + bits,
                                             "second refresh " + bits}));
}

TEST_F(ChildPanels, AChildKeptTwiceIsHandedEverythingOnce) {
    container.keepChildPanel(&first);
    container.keepChildPanel(&container);
    container.keepChildPanel(nullptr);
    container.setInstrument(someInstrument);
    container.refresh(refreshParameters);
    const std::string bits = std::to_string(static_cast<uint32_t>(refreshParameters));
    EXPECT_EQ(log, (std::vector<std::string>{"container instrument", "first instrument", "second instrument",
                                             "container refresh " + bits, "first refresh " + bits,
                                             "second refresh " + bits}));
}

TEST_F(ChildPanels, AKeptChildPassesOnToItsOwnChildren) {
    LoggingPanel grandchild{"grandchild", log};
    first.keepChildPanel(&grandchild);
    container.setInstrument(someInstrument);
    container.refresh(refreshTick);
    EXPECT_EQ(grandchild.getInstrument(), someInstrument);
    EXPECT_EQ(grandchild.views(), &views) << "the shown views go down every level";
    const std::string bits = std::to_string(static_cast<uint32_t>(refreshTick));
    EXPECT_EQ(log, (std::vector<std::string>{"container instrument", "first instrument",
                                             "grandchild instrument", "second instrument",
                                             "container refresh " + bits, "first refresh " + bits,
                                             "grandchild refresh " + bits, "second refresh " + bits}));
}

} // namespace
} // namespace OV::HALVION
