// The sound library's start with the browser's class registration installed: form resources then create
// the registered classes; without it they get the plain control types; a registration that throws fails
// the start and takes the file types away again.
#include "gp/FileType_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "soundlib/Browser/DelayedTextControl_SND.h"
#include "soundlib/Browser/FixColumnListControl_SND.h"
#include "soundlib/Browser/FontChangeSwitch_SND.h"
#include "soundlib/Browser/Mover_SND.h"
#include "soundlib/Init_SND.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/Core/src/Controls/ListControl2_ZGL.h"
#include "zgl/Core/src/Controls/SubFormControl_ZGL.h"
#include "zgl/Core/src/Controls/SwitchControl_ZGL.h"
#include "zgl/Core/src/Controls/TextEditControl_ZGL.h"
#include "zgl/tests/FormTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace OV::SND::TESTS {
namespace {

using ZGL::TESTS::ReadStream;
using ZGL::TESTS::WriteStream;

// A text edit under a class name that only registerProbe registers. Deriving it from
// TextEditControl lets an ordinary text edit record name it, while its own dynamic type still
// tells it apart from the plain control.
class ProbeControl : public ZGL::TextEditControl {
public:
    static const char* typeName() { return "ProbeClass"; }
    static ZGL::Control* create() { return new ProbeControl; }
};

void registerProbe() {
    ZGL::registerControlClass(&ProbeControl::typeName, &ProbeControl::create);
}
// Throws before it registers anything, so the last case can expect a plain text edit for
// ProbeClass.
void throwWhileRegistering() {
    throw std::runtime_error("no room for the control class");
}

// A form with one record of the plain type `Base` naming the class.
template <class Base> std::string formNaming(const std::string& className) {
    ZGL::Form form;
    auto* control = new Base;
    // The qualified name reaches the data member of Control, which the static typeName function of
    // Base would otherwise hide. The record thus carries the plain type here and the wanted class
    // in className.
    control->ZGL::Control::typeName = Base::typeName();
    control->className = className;
    control->id = 1;
    control->rect = {1, 1, 100, 20};
    form.addControl(control);
    WriteStream out;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void.
    EXPECT_TRUE(form.writeToResource(out));
    return out.bytes();
}

// The product id, the installed registration, the control types and the file types are
// process-wide, so the fixture sets them up and undoes them around the test.
class BrowserStart : public ::testing::Test {
protected:
    uint32_t hostProduct = 0;
    void SetUp() override {
        hostProduct = OV::SOUND::getHostIdentity().productId;
        // Product 7 has sound files ending in .ohsv, the extension that soundTypeRegistered looks
        // up.
        OV::SOUND::getHostIdentity().productId = 7;
        ASSERT_TRUE(OV::GP::initFileTypeNames());
    }
    void TearDown() override {
        setBrowserClassRegistration(nullptr);
        // Needed when a fatal assertion leaves the loop between Init_SND and its Exit_SND; after a
        // complete run the library is already down.
        if (isInitialised_SND()) Exit_SND();
        ZGL::clearControlTypes();
        OV::GP::clearFileTypes();
        OV::SOUND::getHostIdentity().productId = hostProduct;
    }
    static bool soundTypeRegistered() {
        OV::GP::FileType* type = OV::GP::findFileTypeForPath("/x/Pad.ohsv");
        // Falling back to well-known type 0 counts as not registered, just like finding no type.
        return type && type != OV::GP::wellKnownFileType(0);
    }
};

// Compares the exact dynamic type. A dynamic_cast would also accept a DelayedTextControl where a
// plain TextEditControl is expected, and the cases without a registration could not fail.
template <class T> bool is(ZGL::Control* control) {
    return control != nullptr && typeid(*control) == typeid(T);
}

TEST_F(BrowserStart, TheInstalledRegistrationDecidesWhatFormsCreate) {
    struct Case {
        const char* what;
        BrowserClassRegistration registration;
        const char* className;
        std::string (*record)(const std::string&);
        bool started;
        bool (*created)(ZGL::Control*);
    };
    const auto edit = &formNaming<ZGL::TextEditControl>;
    const auto subForm = &formNaming<ZGL::SubFormControl>;
    const auto button = &formNaming<ZGL::SwitchControl>;
    const auto list = &formNaming<ZGL::ListControl2>;
    // The same class names run with and without the browser's registration: a switch record naming
    // MoverControl gives a MoverControl first and a SwitchControl later.
    const Case cases[] = {
        {"the browser's", &registerBrowserControlClasses, "DelayedTextControl", edit, true,
         &is<DelayedTextControl>},
        {"the browser's", &registerBrowserControlClasses, "BrowserMainMover", subForm, true,
         &is<MoverSubForm>},
        {"the browser's", &registerBrowserControlClasses, "MoverControl", button, true, &is<MoverControl>},
        {"the browser's", &registerBrowserControlClasses, "FontChangeSwitch", button, true,
         &is<FontChangeSwitch>},
        {"the browser's", &registerBrowserControlClasses, "FixColumnListControl", list, true,
         &is<FixColumnListControl>},
        {"none installed", nullptr, "DelayedTextControl", edit, true, &is<ZGL::TextEditControl>},
        {"none installed", nullptr, "BrowserMainMover", subForm, true, &is<ZGL::SubFormControl>},
        {"none installed", nullptr, "MoverControl", button, true, &is<ZGL::SwitchControl>},
        {"none installed", nullptr, "FontChangeSwitch", button, true, &is<ZGL::SwitchControl>},
        {"none installed", nullptr, "FixColumnListControl", list, true, &is<ZGL::ListControl2>},
        {"a test class", &registerProbe, "ProbeClass", edit, true, &is<ProbeControl>},
        {"none installed", nullptr, "ProbeClass", edit, true, &is<ZGL::TextEditControl>},
        {"throwing", &throwWhileRegistering, "ProbeClass", edit, false, &is<ZGL::TextEditControl>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.className);
        // Drops the classes of the previous round. Otherwise ProbeClass, registered by the test
        // class case, would still be found in the following case that installs nothing.
        ZGL::clearControlTypes();
        ZGL::registerControlClass(&ZGL::TextEditControl::typeName, &ZGL::TextEditControl::create);
        ZGL::registerControlClass(&ZGL::SubFormControl::typeName, &ZGL::SubFormControl::create);
        ZGL::registerControlClass(&ZGL::SwitchControl::typeName, &ZGL::SwitchControl::create);
        ZGL::registerControlClass(&ZGL::ListControl2::typeName, &ZGL::ListControl2::create);
        OV::SOUND::getHostIdentity().productId = 7;
        // Has to come before Init_SND, which runs the installed function.
        setBrowserClassRegistration(c.registration);
        // For the throwing case this also shows that the exception stays inside Init_SND and comes
        // out as false.
        EXPECT_EQ(Init_SND(), c.started);
        EXPECT_EQ(isInitialised_SND(), c.started);
        EXPECT_EQ(soundTypeRegistered(), c.started);
        EXPECT_EQ(getSoundFilesGroup() != nullptr, c.started);

        // Read after a failed start too: the form must still load, with the plain control in place
        // of the named class.
        ReadStream s(c.record(c.className));
        ZGL::Form form;
        ASSERT_TRUE(form.readFromResource(s));
        ASSERT_EQ(form.controls.size(), 1u);
        EXPECT_TRUE(c.created(form.controls[0]));
        if (isInitialised_SND()) Exit_SND();
    }
}

} // namespace
} // namespace OV::SND::TESTS
