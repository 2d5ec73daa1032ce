// Modules: the layers that slots hold. A module carries the object code, group code and class name
// the factory stamps on it; where its own is empty it answers its parent's. Owner thread only.
#pragma once

#include "importer/model/ThroughputLayer_V2IMPORT.h"

#include <cstdint>
#include <string>

namespace OV::V2IMPORT::DESC {

class SoundModule;

class Module : public ThroughputLayer {
public:
    std::size_t childCount() const override { return 0; }
    void setChild(std::size_t, ThroughputLayer*) override {}
    ThroughputLayer* child(std::size_t) const override { return nullptr; }
    std::int32_t recursionKind() const override { return eRecursionModule; }

    std::uint32_t objectCode() const override;
    std::uint32_t groupCode() const override;
    std::string className() const override;
    void setObjectRecord(std::int32_t typeId, std::uint32_t objectCode, std::uint32_t groupCode,
                         const std::string& className);

    // Both views to the module, parent and engine stored, publisher and owners initialised.
    virtual void attach(ThroughputLayer* parentSlot);
    virtual double numericQuery() const { return 0.0; }
    virtual SoundModule* soundModule() { return nullptr; }
    virtual SoundModule* controllerPageOwner() { return nullptr; }
    virtual bool canAddPin(std::uint32_t pinType) const { return (void)pinType, false; }
    virtual bool canRemovePin(std::uint32_t pinType) const { return (void)pinType, false; }
    virtual bool addPin(std::uint32_t pinType) { return (void)pinType, false; }
    virtual bool pinsRemovable(std::uint32_t pinType) const { return (void)pinType, false; }

protected:
    // The module's own parameters are searched first, then its parent's: the parent's parameter
    // owner is linked after the module's own.
    void registerParameters() override;
    // A module with a sound-module part registers that part's properties; others none.
    void registerProperties() override;

private:
    std::uint32_t objectCode_ = 0;
    std::uint32_t groupCode_ = 0;
    std::string className_;
};

// A module with one pin of each kind, wired to its parent's inside on build.
class DefaultModule : public Module {
public:
    void attach(ThroughputLayer* parentSlot) override;
    void build() override;
};

} // namespace OV::V2IMPORT::DESC
