// The root item of a sound document: which library version wrote it, two words it stores without
// interpreting them, and a reference to another document. Shared by the repositories that hold
// it through a reference count; the last one deletes it and with it the document tree.
#pragma once

#include "ov-sound/Authorization_SOUND.h"
#include "ov-sound/ReferenceRecord_SOUND.h"

namespace OV::SOUND {

class RepositoryRoot : public Authorization {
public:
    static constexpr uint32_t kClassId = ClassRepositoryRoot;
    static constexpr const char* kClassName = "RepositoryRoot";

    RepositoryRoot();
    // The reference, its item id and the reference count are not copied.
    RepositoryRoot(const RepositoryRoot& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    // Always writes the running library's version word, whatever was read.
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;
    void applyDescription(const ItemDescription& description) override;

    void addReference() { ++referenceCount; }
    // Answers the count left.
    uint32_t releaseReference() { return referenceCount > 0 ? --referenceCount : 0; }
    uint32_t getReferenceCount() const { return referenceCount; }

    uint32_t libraryVersion = 0;
    uint32_t repositoryMagic = 0;
    // Kept in memory only; not part of the stream.
    uint32_t repositoryVersion = 0;
    uint32_t repositoryType = 1;
    ReferenceRecord referencedRepository;
    ItemId referencedItemId;

private:
    uint32_t referenceCount = 0;
};

} // namespace OV::SOUND
