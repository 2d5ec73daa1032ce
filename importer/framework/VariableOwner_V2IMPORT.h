// Owners of an engine object's parameters and properties. An owner keeps its variables in a map
// ordered by id (as unsigned numbers), attaches each one when it is added, runs the object's
// registration hook when initialised, finds variables by id and index through its searched owners
// (itself first, then owners that registrations link in), reads and writes its 'varo' chunk and,
// when deinitialised, hands every variable to the engine's release in ascending id order.
// Owner-thread only; the map and lists have no lock.
#pragma once

#include "importer/framework/InitDeInitObject_V2IMPORT.h"
#include "importer/framework/StreamableObject_V2IMPORT.h"
#include "importer/framework/VariableBase_V2IMPORT.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace OV::V2IMPORT::DESC {

class TreePathSection;
template <class T> class VariablePropertiesBase;
template <class T> class SimpleParameter;

// Object chunk tags of the owners.
inline constexpr std::uint32_t variableOwnerChunkTag = 0x7661726F;  // 'varo'
inline constexpr std::uint32_t parameterOwnerChunkTag = 0x7061726F; // 'paro'
inline constexpr std::uint32_t propertyOwnerChunkTag = 0x7072706F;  // 'prpo'

class VariableOwner : public TOOLS::InitDeInitObject<VariableOwner>, public virtual TOOLS::StreamableObject {
public:
    VariableOwner() = default;
    // Frees only the map and lists: deinit has released the variables.
    ~VariableOwner() override = default;

    // Releases every variable, then state 3.
    void deinit() override;
    // State 2, this owner enters its own searched list, then the registration hook runs.
    void init() override;
    virtual Engine* engine() = 0;
    // Asked first for every stored entry; true when it took the entry (and read its chunk).
    virtual bool readUnknownVariable(std::uint32_t id, VariableBase* variable, GP::Stream& stream);

    // Keeps the variable under its id and attaches it (state 2, message 2). A variable already
    // kept under that id is handed to the release (a registration that does this is wrong: a
    // debug assert reports it).
    void addVariable(VariableBase* variable);
    // Hands every variable to the release in id order and empties the map; the searched owners
    // and the write order stay.
    void unregisterAll();
    // Appends an owner whose variables are found after those of the owners already listed.
    void addSearchedOwner(VariableOwner* owner);
    // Ids whose variables are written first, in this order.
    void addWriteOrderId(std::uint32_t id);
    // A simple parameter with flag 2 and the id, added and initialised (defined with the
    // variable classes).
    template <class T>
    SimpleParameter<T>* addSimpleParameter(const VariablePropertiesBase<T>& descriptor, std::uint32_t id);

    // Through the searched owners in list order: the first that holds the id; null when none.
    VariableBase* findVariable(std::uint32_t id) const;
    // Counted through the searched owners in list order, each in id order; null past the end.
    VariableBase* variableAt(std::size_t index) const;
    std::size_t variableCount() const;
    // This owner's own variables.
    const std::map<std::uint32_t, VariableBase*>& variables() const { return variables_; }

    // 'varo' version 1: the count of non-transient variables, then id and chunk of each, those
    // of the write order first. Written only with the variables flag.
    void write(GP::Stream& stream, std::uint32_t flags) override;
    // Reads a 'varo' chunk written so; true without reading when flags lack the variables bit.
    bool read(GP::Stream& stream, std::uint32_t flags) override;
    // The owner's wrapper chunk ('paro' or 'prpo', version 1) around its 'varo'.
    void writeWrapped(GP::Stream& stream, std::uint32_t flags);
    bool readWrapped(GP::Stream& stream, std::uint32_t flags);

    // Hands one variable to the engine's release (at once destroyed by an owner without engine).
    void release(VariableBase* variable);

protected:
    virtual void registerVariables() {}
    // 'paro' or 'prpo'.
    virtual std::uint32_t wrapperTag() const = 0;

private:
    std::map<std::uint32_t, VariableBase*> variables_;
    std::vector<VariableOwner*> searchedOwners_;
    std::vector<std::uint32_t> writeOrder_;
};

class ParameterOwner : public VariableOwner {
public:
    bool readUnknownVariable(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override {
        return readUnknownParameter(id, variable, stream);
    }
    virtual ParameterBase* findParameter(std::uint32_t id) const;
    virtual ParameterBase* parameterAt(std::size_t index) const;
    virtual std::size_t parameterCount() const { return variableCount(); }
    // The section of the owner object, the parent section of its parameters.
    virtual TreePathSection* pathSection() = 0;
    virtual bool readUnknownParameter(std::uint32_t id, VariableBase* variable, GP::Stream& stream);

protected:
    void registerVariables() override { registerParameters(); }
    // Each engine class registers its parameters here.
    virtual void registerParameters() {}
    std::uint32_t wrapperTag() const override { return parameterOwnerChunkTag; }
};

class PropertyOwner : public VariableOwner {
public:
    bool readUnknownVariable(std::uint32_t id, VariableBase* variable, GP::Stream& stream) override {
        return readUnknownProperty(id, variable, stream);
    }
    // The section of the owner object, the parent section of its properties.
    virtual TreePathSection* pathSection() = 0;
    virtual bool readUnknownProperty(std::uint32_t id, VariableBase* variable, GP::Stream& stream);

    PropertyBase* findProperty(std::uint32_t id) const;
    PropertyBase* propertyAt(std::size_t index) const;
    std::size_t propertyCount() const { return variableCount(); }

protected:
    void registerVariables() override { registerProperties(); }
    // Each engine class registers its properties here.
    virtual void registerProperties() {}
    std::uint32_t wrapperTag() const override { return propertyOwnerChunkTag; }
};

} // namespace OV::V2IMPORT::DESC
