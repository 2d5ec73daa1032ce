// The editor's form manager in a test process: the product's instrument (its fixture: settings, folders,
// database, the factory tables), the resource sets the forms load from merged into one resource manager
// as the program's, and a frame without a window.
#pragma once

// The engine's headers come before Qt's: its modules name members "slots", which Qt defines away.
#include "synth/instrument/tests/InstrumentFixture.h"

#include "app/forms/HalvionFormManager_HALVION.h"
#include "framework/EventTarget_UIA.h"
#include "soundlib/Browser/BrowserControlClasses_SND.h"
#include "synth/panels/FormBase_HALVION.h"
#include "zgl/Core/src/Init_ZGL.h"
#include "zgl/Resource/src/ResourceManager_ZGL.h"
#include "zgl/Resource/src/ResourceSets_ZGL.h"
#include "zgl/tests/FormTestSupport.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <vector>

namespace OV::HALVION::TESTS {

// What the editor's forms need registered, as the program's start registers it: the resource sets, the
// control types and the editor's forms (once a process).
inline void registerEditorResources() {
    ASSERT_TRUE(ZGL::registerAllResourceSets());
    if (!ZGL::controlTypesRegistered()) {
        ASSERT_TRUE(ZGL::registerControlTypes());
    }
    static const bool forms = [] {
        registerEditorForms();
        SND::registerBrowserControlClasses();
        return true;
    }();
    (void)forms;
}

class FormsFixture : public HalvionInstrumentFixture {
protected:
    static void SetUpTestSuite() {
        HalvionInstrumentFixture::SetUpTestSuite();
        if (QCoreApplication::instance() == nullptr) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "app_forms_tests";
            static char* argv[] = {name, nullptr};
            static QGuiApplication application(argc, argv);
        }
        registerEditorResources();
    }

    void SetUp() override {
        HalvionInstrumentFixture::SetUp();
        ASSERT_TRUE(resources.open(1, 1));
        ASSERT_TRUE(resources.loadTables(6000, 6000));
        ASSERT_TRUE(resources.loadTables(20000, 20000));
        manager = std::make_unique<HalvionFormManager>();
        frame = std::make_unique<ZGL::TESTS::TestFrame>(manager.get());
        frame->resourceManager = &resources;
        manager->setInstrument(instrument.get());
        manager->initForms();
    }
    void TearDown() override {
        for (auto& panel : panels)
            panel->close();
        panels.clear();
        frame.reset();
        manager.reset();
        resources.close();
        HalvionInstrumentFixture::TearDown();
    }

    void tickForms(int times = 1) {
        UIA::EventData record;
        for (int i = 0; i < times; ++i)
            manager->onTimerTick(&record);
    }

    // A panel alone, loaded from its record, opened and given the instrument, as its container does; it
    // stays until the test ends.
    template <typename Panel> Panel& loadPanel() {
        auto panel = std::make_unique<Panel>();
        panel->setResourceManager(&resources);
        EXPECT_TRUE(panel->loadFromResource(Panel::formId)) << Panel::className();
        panel->open();
        panel->setInstrument(instrument.get());
        Panel& loaded = *panel;
        panels.push_back(std::move(panel));
        return loaded;
    }

    ZGL::ResourceManager resources;
    std::vector<std::unique_ptr<FormBase>> panels;
    std::unique_ptr<HalvionFormManager> manager;
    std::unique_ptr<ZGL::TESTS::TestFrame> frame;
};

} // namespace OV::HALVION::TESTS
