// The program's entry: the application module exists before main, as the framework's singleton.
#include "app/main/AppModuleStartup_HALVION.h"
#include "app/main/HalvionAppModule_HALVION.h"

namespace {
OV::HALVION::HalvionAppModule theModule;
}

int main(int argc, char** argv) {
    return AppModuleStartup::run(argc, argv);
}
