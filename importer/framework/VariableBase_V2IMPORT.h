// The untyped levels of every parameter and property of the importer's graph: a publisher (message
// 11 for each change of its value) with a flag word, an id within its owner, and the virtual
// operations the owners, the document readers and the facade use without knowing the value type.
// Parameters and properties are also path sections (kinds 4 and 3) below their owner object.
//
// Threads: variables are owner-thread objects; sets, reads and refreshes run on the importer's
// owner thread (checked in debug builds once an owner thread is set).
#pragma once

#include "importer/framework/FlagOwner_V2IMPORT.h"
#include "importer/framework/Publisher_V2IMPORT.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/TreePathSection_V2IMPORT.h"
#include "importer/framework/VariableInfo_V2IMPORT.h"
#include "importer/framework/VariableValueSlot_V2IMPORT.h"

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

class Engine;
class VariableOwner;

enum eVariableFlags : std::uint32_t {
    eVariableFlag1 = 1,
    eVariableRegistered = 2,
    eVariableTypeFloat = 4,
    eVariableTypeBool = 0x10,
    eVariableTypeInt = 0x20,
    eVariableTypeUnsigned = 0x40,
    eVariableTypeEnumeration = 0x100,
    eVariableTypeOther = 0x200,
    // The owner hook runs only for sets with notify mode 2 (posted).
    eVariableHookOnPostedSets = 0x400,
    // The owner hook runs only for sets with notify mode 1 (immediate).
    eVariableHookOnImmediateSets = 0x1000,
    // Transient: left out of the owner's stored variables.
    eVariableTransient = 0x4000,
    // A controller assignment driving it fires it as a trigger.
    eVariableTriggered = 0x8000,
    // Every set of a parameter counts as a change.
    eVariableAlwaysChanged = 0x10000,
};

// The object chunk tags of variables.
inline constexpr std::uint32_t variableChunkTag = 0x76617220;      // 'var '
inline constexpr std::uint32_t variableValueChunkTag = 0x76617276; // 'varv'

// Debug check that a variable is used on the owner thread (any thread while none is set).
void assertVariableThread();

class VariableBase : public Publisher,
                     public TOOLS::FlagOwner<eVariableFlags>,
                     public virtual TOOLS::StreamableObject {
public:
    VariableBase() = default;

    void markReleased() override {}
    void getDefaultName(std::string& text) const override = 0;

    // Initialises the publisher part (state 2, message 2), then keeps owner and engine.
    virtual void attach(VariableOwner* owner, Engine* engine);
    virtual float getNormalized() { return 0.0f; }
    virtual void setNormalized(float normalized, AB::eThread mode) {
        (void)normalized;
        (void)mode;
    }
    virtual void resetToDefault(AB::eThread mode) = 0;
    virtual bool getValueText(std::string& text, bool withUnit) {
        (void)text;
        (void)withUnit;
        return false;
    }
    virtual bool setValueFromText(const std::string& text, AB::eThread mode) {
        (void)text;
        (void)mode;
        return false;
    }
    virtual bool normalizedToText(float normalized, std::string& text, bool withUnit) = 0;
    virtual bool textToNormalized(const std::string& text, float& normalized) = 0;
    virtual float getDefaultNormalized() = 0;
    virtual void describeAsFloat(PUBLIC::VariableInfo<float>& info) const = 0;
    virtual std::int32_t streamVersion() const = 0;
    virtual void storeValue(VariableValueSlot& slot) = 0;
    virtual bool getNameForLength(std::size_t maxLength, std::string& text, bool cut) const = 0;
    virtual void initialise() {}
    virtual void pushToOwner(AB::eThread mode) { (void)mode; }
    virtual void refresh() {}
    virtual bool isOutput() const { return false; }
    virtual void storeDefault(VariableValueSlot& slot) = 0;
    virtual bool restoreValue(const VariableValueSlot& slot) = 0;

    // Reads the 'var ' chunk, whose number becomes the id; false for another tag, a version above
    // streamVersion or a failed stream.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // The variable as its owner's stored entry: 'var ' (streamVersion, id).
    void write(GP::Stream& stream, std::uint32_t flags) override;

    std::uint32_t id() const { return id_; }
    void setId(std::uint32_t id) { id_ = id; }
    VariableOwner* owner() const { return owner_; }
    Engine* engine() const { return engine_; }

protected:
    // Reads an object chunk header: the tag must match and the version must not exceed
    // streamVersion. The version read is kept in version.
    bool readChunkHeader(GP::Stream& stream, std::uint32_t tag, std::uint32_t& version) const;

private:
    std::uint32_t id_ = 0;
    Engine* engine_ = nullptr;
    VariableOwner* owner_ = nullptr;
};

// A path section of kind 4 below its owner object's section.
class ParameterBase : public VariableBase, public TreePathSection {
public:
    bool isOutput() const override { return isOutputParameter(); }
    virtual bool isOutputParameter() const { return false; }

    // Flag 0x400 lets only posted sets (mode 2) reach the owner hook, 0x1000 only immediate ones.
    bool hookAllowed(AB::eThread mode) const {
        return (!hasFlag(eVariableHookOnPostedSets) || mode == AB::eThreadPosted) &&
               (!hasFlag(eVariableHookOnImmediateSets) || mode == AB::eThreadImmediate);
    }

    std::int32_t sectionKind() const override { return eSectionParameter; }
    TreePathSection* parentSection() const override;
    std::uint64_t indexOfChild(const TreePathSection* child) const override {
        (void)child;
        return 0;
    }
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override {
        (void)kind;
        (void)index;
        return nullptr;
    }
};

// A path section of kind 3 below its owner object's section.
class PropertyBase : public VariableBase, public TreePathSection {
public:
    void pushToOwner(AB::eThread mode) override = 0;

    std::int32_t sectionKind() const override { return eSectionProperty; }
    TreePathSection* parentSection() const override;
    std::uint64_t indexOfChild(const TreePathSection* child) const override {
        (void)child;
        return 0;
    }
    TreePathSection* childSection(std::int32_t kind, std::uint64_t index) const override {
        (void)kind;
        (void)index;
        return nullptr;
    }
};

} // namespace OV::V2IMPORT::DESC
