// The ASIO driver: its devices, made from the installed-driver list.
#include "drivers/asio/ASIODriver_ZSA.h"

#include "drivers/asio/ASIODevice_ZSA.h"

namespace OV::ZSA {

bool ASIODriver::initialize() {
    for (int32_t id = 0; id < registryList.count(); ++id) {
        auto* device = new ASIODevice(this, &registryList, id);
        if (device->getName() == kEmulationDriverName) {
            delete device;
            continue;
        }
        listDevice(device);
    }
    return true;
}

} // namespace OV::ZSA
