// The base of every engine object that owns parameters and properties: a publisher with one
// parameter owner and one property owner, three independent state words in all. Stored as one
// 'Defp' chunk: the parameters ('paro'), the properties ('prpo') and the publisher's name.
// Owner-thread only.
#pragma once

#include "importer/framework/ParameterValue_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/VariableFinals_V2IMPORT.h"
#include "importer/framework/VariableOwner_V2IMPORT.h"

namespace OV::V2IMPORT::DESC {

inline constexpr std::uint32_t defaultPublisherChunkTag = 0x44656670; // 'Defp'

class DefaultPublisher : public Publisher, public ParameterOwner, public PropertyOwner {
public:
    // The publisher part first (message 2), then the parameter owner, then the property owner.
    void init() override;
    // The property owner, then the parameter owner (each to state 3), then the publisher, whose
    // message 3 subscribers therefore see with both owners already detached.
    void deinit() override;
    void markReleased() override {}

    // 'Defp' version 2, only with the variables flag.
    void write(GP::Stream& stream, std::uint32_t flags) override;
    // 'Defp' versions 0 to 2; true without reading when flags lack the variables bit.
    bool read(GP::Stream& stream, std::uint32_t flags) override;

    // What an owner object answers for its variable steps: kind 3 the property, kind 4 the
    // parameter with the index as id (null for an index that is no 32-bit id).
    TreePathSection* variableChildSection(std::int32_t kind, std::uint64_t index) const;
    // The id of a variable child of kind 3 or 4 held by this object; 0 otherwise.
    std::uint64_t variableIndexOfChild(const TreePathSection* child) const;

    // A simple parameter added to the parameter owner and initialised, or a simple property added
    // to the property owner and refreshed; each with flag 2 and the id.
    template <class T>
    VariableBase* addParameterOrProperty(const VariablePropertiesBase<T>& descriptor, std::uint32_t id,
                                         bool asParameter) {
        VariableBase* variable = nullptr;
        if (asParameter) {
            variable = new SimpleParameter<T>(descriptor);
            variable->setFlag(eVariableRegistered);
            variable->setId(id);
            ParameterOwner::addVariable(variable);
            variable->initialise();
        } else {
            variable = new SimplePropertyFinal<T>(descriptor);
            variable->setFlag(eVariableRegistered);
            variable->setId(id);
            PropertyOwner::addVariable(variable);
            variable->refresh();
        }
        return variable;
    }
};

} // namespace OV::V2IMPORT::DESC
