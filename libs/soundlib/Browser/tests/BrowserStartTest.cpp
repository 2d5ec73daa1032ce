// The sound library's start with the browser's class registration installed: form resources then create
// the registered classes; without it they get the plain control types; a registration that throws fails
// the start and takes the file types away again.
#include "gp/FileType_GP.h"
#include "ov-sound/Init_SOUND.h"
#include "soundlib/Init_SND.h"
#include "zgl/Core/src/Controls/ControlFactory_ZGL.h"
#include "zgl/tests/FormTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace OV::SND::TESTS {
namespace {

using ZGL::TESTS::Bytes;
using ZGL::TESTS::ReadStream;
using ZGL::TESTS::TestControl;

class ProbeControl : public ZGL::Control {
public:
    static const char* typeName() { return "ProbeClass"; }
    static ZGL::Control* create() { return new ProbeControl; }
};

void registerProbe() {
    ZGL::registerControlClass(&ProbeControl::typeName, &ProbeControl::create);
}
void throwWhileRegistering() {
    throw std::runtime_error("no room for the control class");
}

// A version 6 form with one control record of the plain type "TestControl" naming the class.
std::string formNaming(const std::string& className) {
    Bytes b;
    b.u32(6).u32(1).u32(1).u32(0xFF204060).ref(0).i32(100).i32(50).u8(0).text("Test");
    b.i32(1);
    b.u32(1).u32(1).text("TestControl").text(className);
    b.u32(7).i32(1).i32(1).i32(10).i32(20).u8(1).u32(0).u32(3).text("");
    return b.data;
}

class BrowserStart : public ::testing::Test {
protected:
    uint32_t hostProduct = 0;
    void SetUp() override {
        hostProduct = OV::SOUND::getHostIdentity().productId;
        OV::SOUND::getHostIdentity().productId = 7;
        ASSERT_TRUE(OV::GP::initFileTypeNames());
    }
    void TearDown() override {
        setBrowserClassRegistration(nullptr);
        if (isInitialised_SND()) Exit_SND();
        ZGL::clearControlTypes();
        OV::GP::clearFileTypes();
        OV::SOUND::getHostIdentity().productId = hostProduct;
    }
    static bool soundTypeRegistered() {
        OV::GP::FileType* type = OV::GP::findFileTypeForPath("/x/Pad.ohsv");
        return type && type != OV::GP::wellKnownFileType(0);
    }
};

TEST_F(BrowserStart, TheInstalledRegistrationDecidesWhatFormsCreate) {
    struct Case {
        const char* what;
        BrowserClassRegistration registration;
        bool started;
        bool probe;
    };
    const Case cases[] = {
        {"registering", &registerProbe, true, true},
        {"none installed", nullptr, true, false},
        {"throwing", &throwWhileRegistering, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZGL::clearControlTypes();
        ZGL::registerControlClass(&TestControl::typeName, &TestControl::create);
        OV::SOUND::getHostIdentity().productId = 7;
        setBrowserClassRegistration(c.registration);
        EXPECT_EQ(Init_SND(), c.started);
        EXPECT_EQ(isInitialised_SND(), c.started);
        EXPECT_EQ(soundTypeRegistered(), c.started);
        EXPECT_EQ(getSoundFilesGroup() != nullptr, c.started);

        ReadStream s(formNaming("ProbeClass"));
        ZGL::Form form;
        ASSERT_TRUE(form.readFromResource(s));
        ASSERT_EQ(form.controls.size(), 1u);
        EXPECT_EQ(dynamic_cast<ProbeControl*>(form.controls[0]) != nullptr, c.probe);
        EXPECT_EQ(dynamic_cast<TestControl*>(form.controls[0]) != nullptr, !c.probe);
        if (isInitialised_SND()) Exit_SND();
    }
}

} // namespace
} // namespace OV::SND::TESTS
