// The raw attribute lists the vocabulary is built from, generated at build time from
// resources/soundconverter/taxonomy.rows. Read-only data; any thread.
#pragma once

#include <cstddef>
#include <span>

namespace OV::SND::DETAIL {

struct TaxonomySourceList {
    const char* group;    // "v1.instrument", "v2.effect", "v3.property", ...
    const char* category; // the category, or the side for "v3.property"
    const char* const* values;
    size_t count;
};

std::span<const TaxonomySourceList> taxonomySourceLists();

} // namespace OV::SND::DETAIL
