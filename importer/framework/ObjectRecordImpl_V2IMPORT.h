// The two kinds of object record: SimplestObjectRecordImpl makes its class and carries no codes and
// an empty class name; NoRTObjectRecordImpl adds the object code, the group code and the class name
// taken from the module-type names. One instantiation per row of the record table.
#pragma once

#include "importer/framework/ObjectFactory_V2IMPORT.h"

#include <cstdint>
#include <string>
#include <utility>

namespace OV::V2IMPORT::DESC {

template <std::int32_t TypeId, class Class>
class SimplestObjectRecordImpl : public ObjectFactory::ObjectRecord {
public:
    static constexpr std::int32_t recordTypeId = TypeId;

    Module* create() const override { return new Class; }
    std::int32_t typeId() const override { return TypeId; }
    const std::string& className() const override {
        static const std::string empty;
        return empty;
    }
};

template <std::int32_t TypeId, class Class, std::uint32_t ObjectCode, std::uint32_t GroupCode>
class NoRTObjectRecordImpl : public SimplestObjectRecordImpl<TypeId, Class> {
public:
    static constexpr std::uint32_t recordObjectCode = ObjectCode;

    explicit NoRTObjectRecordImpl(std::string className) : name(std::move(className)) {}

    std::uint32_t objectCode() const override { return ObjectCode; }
    std::uint32_t groupCode() const override { return GroupCode; }
    const std::string& className() const override { return name; }

    std::string name;
};

} // namespace OV::V2IMPORT::DESC
