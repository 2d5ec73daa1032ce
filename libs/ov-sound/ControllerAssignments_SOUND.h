// The controller assignments of a preset (class 121): pages of assignments that map a host
// controller to an instrument parameter range. The same data, without the item around it, is what
// the instrument hands to its host.
#pragma once

#include "ov-sound/Item_SOUND.h"

#include <string>
#include <vector>

namespace OV::SOUND {

struct ControllerAssignment {
    // The name given to an assignment that was named automatically.
    static constexpr const char* kAutoName = "<{[autoname]}>";

    std::string name;
    float minimum = 0.0f;
    float maximum = 1.0f;
    uint32_t clientIndex = 0;
    uint32_t hostIndex = 0;
};

struct ControllerPage {
    std::string name;
    std::vector<ControllerAssignment> assignments;
};

class ControllerAssignmentData {
public:
    // Writes the data form; answers true.
    bool write(GP::Stream& stream) const;
    // Appends the pages it reads to those held. False for a wrong version word or a count the
    // stream's remaining bytes cannot hold; the page being read is then dropped and the pages before
    // it stay.
    bool read(GP::Stream& stream);
    // As read, with the bytes the data may take (a frame's rest).
    bool read(GP::Stream& stream, uint64_t bytesAvailable);

    std::vector<ControllerPage> pages;
};

class ControllerAssignments : public Item {
public:
    static constexpr uint32_t kClassId = ClassControllerAssignments;
    static constexpr const char* kClassName = "ControllerAssignments";

    uint32_t getClassId() const override;
    const std::string& getClassName() const override;
    bool isClass(uint32_t classId, uint32_t magic) const override;
    std::unique_ptr<Item> clone() const override;
    uint32_t write(GP::Stream& stream, WriteContext& context) const override;
    uint32_t read(GP::Stream& stream, ReadContext& context) override;
    void describe(ItemDescription& description) const override;

    ControllerAssignmentData data;
};

} // namespace OV::SOUND
