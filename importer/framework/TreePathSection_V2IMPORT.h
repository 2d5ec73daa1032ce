// The addressable side of every object of the importer's graph: what kind of step reaches it from
// its owner, which object owns it, and how an owner numbers and finds its children. Object paths
// are built from and resolved through these four operations. Owner thread, under the importer
// mutex where the graph may change.
#pragma once

#include <cstdint>

namespace OV::V2IMPORT::DESC {

enum eSectionKind : std::int32_t {
    eSectionLayer = 0,
    eSectionOutputPin = 1,
    eSectionInputPin = 2,
    eSectionProperty = 3,
    eSectionParameter = 4,
    eSectionControllerAssignment = 5,
    eSectionControllerPage = 6,
    eSectionDestination = 7,
    eSectionVariationSet = 8,
    eSectionPerformancePresetSet = 9,
    eSectionPerformancePresetSlot = 10,
    eSectionTrack = 11,
    eSectionPageContainer = 12,
    eSectionPerformancePresetsManager = 13,
};

class TreePathSection {
public:
    virtual ~TreePathSection() = default;

    virtual std::int32_t sectionKind() const = 0;
    // Null for an object that is only ever a root.
    virtual TreePathSection* parentSection() const = 0;
    // 0 when the child is not this object's.
    virtual std::uint64_t indexOfChild(const TreePathSection* child) const = 0;
    // Null when this object has no child of that kind at that index.
    virtual TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const = 0;
};

} // namespace OV::V2IMPORT::DESC
