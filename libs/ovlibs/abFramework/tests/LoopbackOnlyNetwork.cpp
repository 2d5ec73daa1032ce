// Network interface discovery in this test program sees the loopback interface only, so that the
// Link session tests never send a packet beyond this machine.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

namespace {

struct LoopbackInterface {
    sockaddr_in address{};
    sockaddr_in netmask{};
    char name[3] = "lo";
    ifaddrs entry{};

    LoopbackInterface() {
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        netmask.sin_family = AF_INET;
        netmask.sin_addr.s_addr = htonl(0xFF000000u);
        entry.ifa_next = nullptr;
        entry.ifa_name = name;
        entry.ifa_flags = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;
        entry.ifa_addr = reinterpret_cast<sockaddr*>(&address);
        entry.ifa_netmask = reinterpret_cast<sockaddr*>(&netmask);
    }
};

LoopbackInterface& loopback() {
    static LoopbackInterface instance;
    return instance;
}

} // namespace

extern "C" int getifaddrs(struct ifaddrs** list) noexcept {
    *list = &loopback().entry;
    return 0;
}

extern "C" void freeifaddrs(struct ifaddrs*) noexcept {}
