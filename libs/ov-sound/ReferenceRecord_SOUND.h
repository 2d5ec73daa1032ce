// A reference to another document or resource: a kind, the product that owns it and two texts,
// none of which the container interprets. Held by external-file references and by the root.
#pragma once

#include "product-administration/client/SNPID_PA.h"

#include <cstdint>
#include <string>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

struct ReferenceRecord {
    uint32_t kind = 0;
    PA::SNPID productId;
    std::string firstText;
    std::string secondText;

    // Version 1, kind, the two texts, the product id's text. False for another version, a failed
    // stream or a product id that cannot be read.
    bool read(GP::Stream& stream);
    // False when the product id cannot be written or the stream failed.
    bool write(GP::Stream& stream) const;
    // The kind in decimal, the product id's text and the two texts, joined by commas.
    std::string toDescriptionText() const;

    bool operator==(const ReferenceRecord& other) const {
        return kind == other.kind && productId == other.productId && firstText == other.firstText &&
               secondText == other.secondText;
    }
};

} // namespace OV::SOUND
