// The strict walker's error, kept out of line so the walkers stay small.
#include "gp/InvalidUtf8_GP.h"

#include <boost/throw_exception.hpp>
#include <stdexcept>

namespace OV::GP {

void throwInvalidUtf8() {
    boost::throw_exception(
        std::out_of_range("Invalid UTF-8 sequence encountered while trying to encode UTF-32 character"));
}

} // namespace OV::GP
