// Scope actions and guards: what runs when a scope ends normally or by an exception, and that an
// empty action is refused when it is made.
#include "importer/framework/AutomaticAction_V2IMPORT.h"
#include "importer/framework/CountedAction_V2IMPORT.h"
#include "importer/framework/RecursionVisitGuard_V2IMPORT.h"
#include "importer/framework/SlotUpdateGuard_V2IMPORT.h"

#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace OV::V2IMPORT {
namespace {

using Action = boost::function<void()>;
using FunctionAction = TOOLS::AutomaticAction<Action, Action>;

TEST(ScopeActions, AutomaticActionRunsLeaveOnEveryExit) {
    for (const bool throws : {false, true}) {
        bool flag = false;
        std::vector<bool> seen;
        try {
            std::unique_ptr<TOOLS::AutomaticActionBase> action(new FunctionAction(
                [&] {
                    seen.push_back(flag);
                    flag = true;
                },
                [&] { flag = false; }));
            seen.push_back(flag);
            if (throws) throw std::runtime_error("read failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(seen, (std::vector<bool>{false, true})) << throws;
        EXPECT_FALSE(flag) << throws;
    }
}

TEST(ScopeActions, AutomaticActionOverBoundMembers) {
    struct Structure {
        int nesting = 0;
        void raise() { ++nesting; }
        void lower() { --nesting; }
    } structure;
    using Bound = decltype(boost::bind(&Structure::raise, &structure));
    {
        TOOLS::AutomaticAction<Bound, Bound> action(boost::bind(&Structure::raise, &structure),
                                                    boost::bind(&Structure::lower, &structure));
        EXPECT_EQ(structure.nesting, 1);
    }
    EXPECT_EQ(structure.nesting, 0);
}

TEST(ScopeActions, EmptyActionsAreRefusedWhenMade) {
    int entered = 0;
    const Action enter = [&] { ++entered; };
    const Action leave = [] {};
    EXPECT_THROW(FunctionAction(Action(), leave), std::invalid_argument);
    EXPECT_THROW(FunctionAction(enter, Action()), std::invalid_argument);
    EXPECT_EQ(entered, 0);
    using PointerAction = TOOLS::AutomaticAction<void (*)(), void (*)()>;
    EXPECT_THROW(PointerAction(
                     nullptr, +[] {}),
                 std::invalid_argument);

    std::int32_t count = 0;
    EXPECT_THROW(TOOLS::CountedAction(&count, Action()), std::invalid_argument);
    EXPECT_THROW(TOOLS::CountedAction(nullptr, leave), std::invalid_argument);
    EXPECT_EQ(count, 0);
}

TEST(ScopeActions, NestedCountedActionsRunOnceAtTheOutermostRelease) {
    for (const bool throws : {false, true}) {
        std::int32_t nesting = 0;
        int rewired = 0;
        const Action rewire = [&] { ++rewired; };
        try {
            TOOLS::CountedAction outer(&nesting, rewire);
            {
                TOOLS::CountedAction inner(&nesting, rewire);
                EXPECT_EQ(nesting, 2);
                {
                    TOOLS::CountedAction innermost(&nesting, rewire);
                    innermost.release();
                    innermost.release(); // only the first release counts
                }
                EXPECT_EQ(nesting, 2);
                if (throws) throw std::runtime_error("slot insertion failed");
            }
            EXPECT_EQ(nesting, 1);
            EXPECT_EQ(rewired, 0);
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(nesting, 0) << throws;
        EXPECT_EQ(rewired, 1) << throws;
    }
}

struct MixerModule {
    void endEdit(bool keep) { ends.push_back(keep); }
    std::vector<bool> ends;
};

struct MixerHandle {
    MixerModule* object() const { return module; }
    MixerModule* module;
};

TEST(ScopeActions, SlotUpdateGuardClosesAnEditLeftByAnException) {
    MixerModule module;
    MixerHandle handle{&module};
    try {
        DESC::SlotUpdateGuard guard(&handle);
        throw std::runtime_error("channel import failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(module.ends, (std::vector<bool>{false}));

    module.ends.clear();
    {
        DESC::SlotUpdateGuard guard(&handle);
        module.endEdit(false); // the normal path ends the edit itself
        guard.dismiss();
    }
    EXPECT_EQ(module.ends, (std::vector<bool>{false}));

    MixerHandle empty{nullptr};
    { DESC::SlotUpdateGuard guard(&empty); }
}

TEST(ScopeActions, RecursionVisitGuardMarksTheObjectDoneOnEveryExit) {
    for (const bool throws : {false, true}) {
        TOOLS::FlagOwner<DESC::eRecursionStates> layer(0x100);
        try {
            layer.setFlag(DESC::eRecursionVisiting);
            DESC::RecursionVisitGuard guard(layer);
            if (throws) throw std::runtime_error("walk failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(layer.flags(), 0x100u | DESC::eRecursionDone) << throws;
    }
}

} // namespace
} // namespace OV::V2IMPORT
