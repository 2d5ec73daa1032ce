// The library's control types as forms name them: every name creates its class with that type name, the
// older spaced and ".dll" names included; near misses create nothing.
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/LabelControl_ZGL.h"
#include "zgl/Core/src/Controls/LevelMonitorControl_ZGL.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/ObjectBoxControl_ZGL.h"
#include "zgl/Core/src/Controls/ScopeControl_ZGL.h"
#include "zgl/Core/src/Controls/SelectorControl_ZGL.h"
#include "zgl/Core/src/Controls/ShadeAreaControl_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/Core/src/Controls/TreeControl_ZGL.h"
#include "zgl/Core/src/Controls/ValueEditControl_ZGL.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl2_ZGL.h"
#include "zgl/Core/src/Menus/ButtonMenuControl_ZGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

namespace OV::ZGL {
namespace {

// Asks createControl for a control by name and compares the dynamic type and the stored typeName
// of the result with a table. Rows with a null type are names that must give a null pointer. Names
// match exactly, case and spaces included: "Switch" and "switch.dll" create a SwitchControl while
// "switch" gives nothing. The control types have to be registered before the first name is asked
// for.
TEST(ControlTypesTest, EveryLibraryNameCreatesItsClass) {
    // Another test in the same process may have registered the types already, so registration runs
    // only when it is still due.
    if (!controlTypesRegistered()) {
        ASSERT_TRUE(registerControlTypes());
    }
    struct Case {
        const char* name;
        const std::type_info* type; // null: no control
    };
    const Case cases[] = {
        {"ButtonMenu", &typeid(ButtonMenuControl)},
        {"ButtonMenuControl2", &typeid(ButtonMenuControl2)},
        {"Generic", &typeid(GenericControl)},
        {"Label", &typeid(LabelControl)},
        {"LevelMonitor", &typeid(LevelMonitorControl)},
        {"levelMonitor.dll", &typeid(LevelMonitorControl)},
        {"List2", &typeid(ListControl2)},
        {"ObjectBoxControl", &typeid(ObjectBoxControl)},
        {"Scope", &typeid(ScopeControl)},
        {"scope.dll", &typeid(ScopeControl)},
        {"Selector", &typeid(SelectorControl)},
        {"selector.dll", &typeid(SelectorControl)},
        {"ShadeArea", &typeid(ShadeAreaControl)},
        {"Shade Area", &typeid(ShadeAreaControl)},
        {"StackedSubForm", &typeid(StackedSubFormControl)},
        {"SubForm", &typeid(SubFormControl)},
        {"Switch", &typeid(SwitchControl)},
        {"switch.dll", &typeid(SwitchControl)},
        {"TextEdit", &typeid(TextEditControl)},
        {"Tree View", &typeid(TreeControl)},
        {"ValueEdit", &typeid(ValueEditControl)},
        {"TreeView", nullptr},
        {"Tree view", nullptr},
        {"ObjectBox", nullptr},
        {"switch", nullptr},
        {"ButtonMenu2", nullptr},
    };
    for (const Case& c : cases) {
        // The pointer comes back owned by the caller; the unique_ptr deletes it at the end of the
        // turn.
        std::unique_ptr<Control> control(createControl(c.name));
        if (c.type == nullptr) {
            EXPECT_EQ(control, nullptr) << c.name;
            continue;
        }
        // This has to be fatal: the next check dereferences the pointer, and typeid of a
        // dereferenced null pointer throws std::bad_typeid.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(typeid(*control), *c.type) << c.name;
        // The control keeps the name it was asked for, not its class's main name: one made as
        // "scope.dll" still says "scope.dll".
        EXPECT_EQ(control->typeName, c.name);
    }
    EXPECT_STREQ(TreeControl::typeName(), "Tree View");
    EXPECT_STREQ(ObjectBoxControl::typeName(), "ObjectBoxControl");
    // The object box keeps the text edit's record and sits on layer 0.
    std::unique_ptr<Control> box(createControl("ObjectBoxControl"));
    EXPECT_EQ(box->layer, 0u);
}

} // namespace
} // namespace OV::ZGL
