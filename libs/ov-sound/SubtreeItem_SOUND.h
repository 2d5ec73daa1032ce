// Items that keep a second item tree inside their own data: the subtree item (class 115), whose
// inner holder item carries the hidden children, stored plain or as a compressed payload; the
// encryption item (116, the state subtree of presets and modules), whose payload is opaque while its
// enciphered flag is set; and the application-specific item (117), whose children are visible only to
// the application that wrote them.
#pragma once

#include "ov-sound/Item_SOUND.h"

#include "gp/Version_GP.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace OV::SOUND {

class SubtreeItem : public Item {
public:
    static constexpr uint32_t kClassId = ClassSubtreeItem;
    static constexpr const char* kClassName = "SubtreeItem";
    // No valid block expands more than this many times its size (plus one longest match).
    static constexpr uint64_t kMaxExpansionRatio = 256;
    static constexpr uint64_t kMaxExpansionSlack = 264;
    // Bound of one payload's expanded size, and of all expansions of one read together.
    static constexpr uint64_t kExpansionBudget = 256ull << 20;

    // Packed, with a holder item from the installed factory.
    SubtreeItem();
    // The flag, both sizes and a copy of the holder's children; the payload bytes stay behind.
    SubtreeItem(const SubtreeItem& source);
    ~SubtreeItem() override;

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;
    void applyDescription(const ItemDescription& description) override;

    // Moves every child into the holder (pack) or back (unpack), keeping keys; false at the first
    // refusal, with the children moved so far left where they went.
    virtual bool pack();
    virtual bool unpack();
    virtual bool setPacked(bool value);
    virtual bool isPacked() const;
    virtual bool expandsOnRead() const;
    virtual uint32_t compressPayload(const uint8_t* input, uint32_t length, uint8_t* output) const;
    virtual uint32_t decompressPayload(const uint8_t* input, uint32_t length, uint8_t* output,
                                       uint32_t capacity) const;

    // Turns the held payload back into the holder tree: 8 without a payload or beyond the size
    // bounds, 13 when it does not expand to exactly its unpacked size (the payload stays held).
    uint32_t expandPayload(ReadContext& context);

    Item& getHolder() { return *holder; }
    const Item& getHolder() const { return *holder; }
    bool holdsPayload() const { return payloadHeld; }
    const std::vector<uint8_t>& getPayload() const { return payload; }
    uint32_t getPackedSize() const { return packedSize; }
    uint32_t getUnpackedSize() const { return unpackedSize; }

protected:
    // The frame of this class alone (the subclasses add theirs around it); `expand` says whether a
    // packed payload is expanded at once.
    uint32_t readSubtreeFrame(GP::Stream& stream, ReadContext& context, bool expand);
    void dropPayload();

    std::unique_ptr<Item> holder;
    bool packed = true;

private:
    std::vector<uint8_t> payload;
    bool payloadHeld = false;
    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
};

class EncryptionItem : public SubtreeItem {
public:
    static constexpr uint32_t kClassId = ClassEncryptionItem;
    static constexpr const char* kClassName = "EncryptionItem";

    EncryptionItem();
    EncryptionItem(const EncryptionItem& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    bool setPacked(bool value) override;
    bool expandsOnRead() const override;

    bool isEnciphered() const { return enciphered; }

private:
    bool enciphered = false;
};

class AppSpecific : public SubtreeItem {
public:
    static constexpr uint32_t kClassId = ClassAppSpecific;
    static constexpr const char* kClassName = "AppSpecific";

    // Not packed; application and version of the running host.
    AppSpecific();
    AppSpecific(const AppSpecific& source);

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;

    // The children go into the holder for writing; they come back afterwards (and after a read) only
    // for the application that owns them.
    void onBeginWrite(GP::Stream& stream, WriteContext& context) const override;
    void onEndWrite(GP::Stream& stream, WriteContext& context) const override;
    void onEndRead(GP::Stream& stream, ReadContext& context) override;

    uint32_t getApplication() const { return application; }
    const GP::Version& getApplicationVersion() const { return applicationVersion; }

private:
    void unpackForHost();

    uint32_t application = 0;
    GP::Version applicationVersion;
};

} // namespace OV::SOUND
