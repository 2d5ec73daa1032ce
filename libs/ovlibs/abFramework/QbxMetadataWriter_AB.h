// Encodes controller metadata as the MessagePack map a controller host reads. Any thread.
#pragma once

#include "abFramework/QbxMetadata_AB.h"

#include <cstdint>
#include <vector>

namespace qbx::metadata::v1 {

// The descriptive entries are written in ascending id order so the same metadata always gives the same
// bytes. Throws msgpack::type_error for a type of 5 or more or a style of 8 or more, and
// msgpack::container_size_overflow for a string or list longer than 4294967295; nothing else is checked
// here (validate first).
std::vector<uint8_t> writeQbxMetadata(const Metadata& metadata);

} // namespace qbx::metadata::v1
