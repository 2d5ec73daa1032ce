// Writing an item tree: each item as its header, its class frames and its children block, with
// every length patched on the way out.
#pragma once

#include <cstdint>

namespace OV::GP {
class Stream;
}

namespace OV::SOUND {

class Item;
struct WriteContext;

uint32_t writeItem(const Item& item, GP::Stream& stream, WriteContext& context);
uint32_t writeChildren(const Item& item, GP::Stream& stream, WriteContext& context);

} // namespace OV::SOUND
