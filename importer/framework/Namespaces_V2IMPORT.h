// The namespaces of the importer library and what each holds. The folders of importer/ map onto
// them: framework/ (DESC, TOOLS, PUBLIC), model/ (DESC, EAL), vesk1/ (VESK1, SEQ), descriptors/
// and parameters/ (DESC).
#pragma once

namespace OV::V2IMPORT {
// Engine objects of the older host's object graph and their descriptors.
namespace DESC {}
// Lifetime and scope helpers shared by every engine object.
namespace TOOLS {}
// Enumerations and information records seen by users of the graph.
namespace PUBLIC {}
// Handles of the object-model facade; they point at engine objects and own nothing.
namespace EAL {}
// Records of the older host's first document version.
namespace VESK1 {}
} // namespace OV::V2IMPORT

// MIDI objects of the older host's first document version.
namespace OV::SEQ {}
