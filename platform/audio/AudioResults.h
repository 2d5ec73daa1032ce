// The result codes of the audio endpoint interfaces: 0 is success, a set top bit a failure. The values
// are the documented ones, so results read the same in traces as on the system these interfaces stand in
// for.
#pragma once

#include <cstdint>

namespace OV::PLATFORM {

using AudioResult = int32_t;

inline constexpr AudioResult S_OK = 0;
inline constexpr AudioResult S_FALSE = 1;
// Success without data: a capture buffer with nothing in it.
inline constexpr AudioResult AUDCLNT_S_BUFFER_EMPTY = 0x08890001;

inline constexpr AudioResult E_NOINTERFACE = static_cast<AudioResult>(0x80004002u);
inline constexpr AudioResult E_POINTER = static_cast<AudioResult>(0x80004003u);
inline constexpr AudioResult E_FAIL = static_cast<AudioResult>(0x80004005u);
inline constexpr AudioResult E_OUTOFMEMORY = static_cast<AudioResult>(0x8007000Eu);
inline constexpr AudioResult E_INVALIDARG = static_cast<AudioResult>(0x80070057u);
inline constexpr AudioResult E_NOTFOUND = static_cast<AudioResult>(0x80070490u);

inline constexpr AudioResult AUDCLNT_E_NOT_INITIALIZED = static_cast<AudioResult>(0x88890001u);
inline constexpr AudioResult AUDCLNT_E_ALREADY_INITIALIZED = static_cast<AudioResult>(0x88890002u);
inline constexpr AudioResult AUDCLNT_E_WRONG_ENDPOINT_TYPE = static_cast<AudioResult>(0x88890003u);
inline constexpr AudioResult AUDCLNT_E_DEVICE_INVALIDATED = static_cast<AudioResult>(0x88890004u);
inline constexpr AudioResult AUDCLNT_E_NOT_STOPPED = static_cast<AudioResult>(0x88890005u);
inline constexpr AudioResult AUDCLNT_E_BUFFER_TOO_LARGE = static_cast<AudioResult>(0x88890006u);
inline constexpr AudioResult AUDCLNT_E_OUT_OF_ORDER = static_cast<AudioResult>(0x88890007u);
inline constexpr AudioResult AUDCLNT_E_UNSUPPORTED_FORMAT = static_cast<AudioResult>(0x88890008u);
inline constexpr AudioResult AUDCLNT_E_INVALID_SIZE = static_cast<AudioResult>(0x88890009u);
inline constexpr AudioResult AUDCLNT_E_DEVICE_IN_USE = static_cast<AudioResult>(0x8889000Au);
inline constexpr AudioResult AUDCLNT_E_EXCLUSIVE_MODE_NOT_ALLOWED = static_cast<AudioResult>(0x8889000Eu);
inline constexpr AudioResult AUDCLNT_E_EVENTHANDLE_NOT_SET = static_cast<AudioResult>(0x88890014u);
inline constexpr AudioResult AUDCLNT_E_BUFFER_ERROR = static_cast<AudioResult>(0x88890018u);
inline constexpr AudioResult AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED = static_cast<AudioResult>(0x88890019u);

inline bool succeeded(AudioResult r) {
    return r >= 0;
}
inline bool failed(AudioResult r) {
    return r < 0;
}

} // namespace OV::PLATFORM
