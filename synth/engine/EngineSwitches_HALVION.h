// The engine's switches and routings as a parameter or a sound's state sets them: the sources'
// and filters' off switches, the amplifier and bypass switches, the bypass routing, the feedback
// position, the noise table and the inserts' chain positions. The parameter router's and the state
// codec's views of the engine (ParameterHost, EngineStateHost) both extend it.
#pragma once

#include <cstdint>

namespace OV::HALVION {

class EngineSwitches {
public:
    virtual void setOscillatorOff(int32_t n, bool off) = 0;
    virtual void setNoiseOff(bool off) = 0;
    virtual void setModOscillatorOff(bool off) = 0;
    virtual void setFilterOff(int32_t n, bool off) = 0;
    virtual void setAmpOff(bool off) = 0;
    virtual void setBypassOff(bool off) = 0;
    virtual void setBypassSource(int32_t source) = 0;
    virtual void setBypassTarget(int32_t target) = 0;
    virtual void setFeedbackPosition(int32_t position) = 0;
    virtual void setNoiseType(int32_t index) = 0;
    // 1-based position of the first chain entry holding insert 1 or 2, 0 for none.
    virtual int32_t insert1Position() const = 0;
    virtual int32_t insert2Position() const = 0;

protected:
    ~EngineSwitches() = default;
};

} // namespace OV::HALVION
