// Version-4 UUIDs from one Mersenne-Twister generator seeded once from the system's random device.
#include "gp/Uuid_GP.h"

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid.hpp>

#include <algorithm>
#include <mutex>

namespace OV::GP {

Uuid newUuid() {
    static std::mutex mutex;
    // The generator is not thread-safe, and seeding it for every call would both cost a read of the
    // random device and weaken the sequence; one shared instance behind a lock gives neither problem.
    static boost::uuids::random_generator_mt19937 generator;
    boost::uuids::uuid drawn;
    {
        std::lock_guard<std::mutex> lock(mutex);
        drawn = generator();
    }
    Uuid result;
    std::copy(drawn.begin(), drawn.end(), result.begin());
    return result;
}

} // namespace OV::GP
