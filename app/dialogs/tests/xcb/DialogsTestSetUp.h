// What every dialog test needs: once per process the dialogs set and the options pages' classes; in each
// set-up the libraries the dialogs stand on with the test's application; the screenshots' folder.
#pragma once

#include "app/dialogs/HalvionDialogBase_HALVION.h"
#include "app/dialogs/OptionsBrowserSubform_HALVION.h"
#include "app/dialogs/OptionsGeneralSubform_HALVION.h"
#include "app/dialogs/OptionsMidiSubform_HALVION.h"
#include "framework/AppModule_UIA.h"
#include "framework/Application_UIA.h"
#include "framework/Init_UIA.h"
#include "testing/GuiTestHarness.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <gtest/gtest.h>

namespace OV::HALVION::TESTS {

inline void registerDialogsOnce() {
    static const bool registered = (ZGL::registerDialogsResourceSet(), registerOptionsMidiSubform(),
                                    registerOptionsGeneralSubform(), registerOptionsBrowserSubform(), true);
    (void)registered;
}

// The framework, the dialogs' classes, the control types, the X input, a new application for the
// module and the dialog resource manager; call through ASSERT_NO_FATAL_FAILURE.
inline void startDialogLibraries(UIA::AppModule& module, TESTING::XTestInput& input) {
    ASSERT_TRUE(UIA::Init_UIA());
    registerDialogsOnce();
    if (!ZGL::controlTypesRegistered()) {
        ASSERT_TRUE(ZGL::registerControlTypes());
    }
    ASSERT_TRUE(input.isOpen());
    ASSERT_TRUE(module.setApplication(new UIA::Application));
    ASSERT_TRUE(createDialogResourceManager());
}

// "<OV_TEST_TMP or the temporary folder>/app-dialogs", made when missing.
inline QString shotFolder() {
    const QByteArray base = qgetenv("OV_TEST_TMP");
    const QString folder =
        (base.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(base)) + "/app-dialogs";
    QDir().mkpath(folder);
    return folder;
}

} // namespace OV::HALVION::TESTS
