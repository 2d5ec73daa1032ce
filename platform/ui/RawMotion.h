// Relative pointer motion as the devices report it, before the server's acceleration: XInput 2 raw motion
// selected on the root window through Qt's connection, read from Qt's event dispatch. Devices whose axes
// are absolute (tablets, touch screens, the pointers of virtual machines) are left out. Main thread.
#pragma once

#include <functional>

namespace OV::PLATFORM {

class RawMotion {
public:
    // The motion of one raw event: device counts along x and y.
    using Handler = std::function<void(double dx, double dy)>;

    // Starts the listening once (a second call only replaces the handler). False off X11 or when the
    // server has no XInput 2.
    static bool start(Handler handler);
    static bool running();
};

} // namespace OV::PLATFORM
