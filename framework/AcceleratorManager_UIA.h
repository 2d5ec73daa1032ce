// The accelerator map: key codes (with modifier bits) to command ids, rebuilt from the menu bar's items.
// Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace OV::UIA {

class AcceleratorManagerImpl {
public:
    virtual ~AcceleratorManagerImpl() = default;
    // Inserts or overwrites.
    virtual void add(uint32_t keyCode, int32_t commandId) = 0;
    virtual void clear() = 0;
    // The command of the exact key code, else of the key code without the keypad bit (a keypad key falls back
    // to the same character on the main keyboard); 0 when neither has one.
    virtual int32_t find(uint32_t keyCode) = 0;
};

class AcceleratorManagerImplMap : public AcceleratorManagerImpl {
public:
    void add(uint32_t keyCode, int32_t commandId) override;
    void clear() override;
    int32_t find(uint32_t keyCode) override;
    size_t size() const { return map_.size(); }

private:
    std::map<uint32_t, int32_t> map_;
};

} // namespace OV::UIA
