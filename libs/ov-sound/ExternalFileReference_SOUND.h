// The two reference items: one points at another document through a reference record, the other at
// a resource inside the document by type and number. The container stores, copies and shows their
// fields without using them.
#pragma once

#include "ov-sound/Item_SOUND.h"
#include "ov-sound/ReferenceRecord_SOUND.h"

namespace OV::SOUND {

class ExternalFileReference : public Item {
public:
    static constexpr uint32_t kClassId = ClassExternalFileReference;
    static constexpr const char* kClassName = "ExternalFileReference";

    ExternalFileReference() = default;
    ExternalFileReference(const ExternalFileReference& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;

    ReferenceRecord reference;
};

class InternalResourceReferenceItem : public Item {
public:
    static constexpr uint32_t kClassId = ClassInternalResourceReferenceItem;
    static constexpr const char* kClassName = "InternalResourceReferenceItem";

    InternalResourceReferenceItem() = default;
    InternalResourceReferenceItem(const InternalResourceReferenceItem& source) = default;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;
    void applyDescription(const ItemDescription& description) override;

    uint32_t resourceType = 0;
    uint32_t resourceId = 0xFFFFFFFFu;
};

} // namespace OV::SOUND
