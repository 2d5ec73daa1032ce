// A wake-up signal that any thread raises and one thread waits for through its file descriptor (an eventfd
// on Linux). Raising never blocks and never allocates, so the audio thread may raise it; the waiting side
// polls the descriptor or watches it from its event loop, and clears it when it wakes.
#pragma once

namespace OV::PLATFORM {

class WakeEvent {
public:
    WakeEvent() = default;
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // Makes the descriptor; false (with the errno code in error) when the system refuses. A second call
    // while open is refused with EBUSY.
    bool open(int& error);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // The descriptor to watch for readability; -1 while closed.
    int fd() const { return fd_; }

    // Makes the descriptor readable. A raise while one is pending joins it; false only when closed or
    // when the system refuses the write (never when the counter is merely high).
    bool raise() const;

    // Makes the descriptor unreadable again; true when a raise was pending.
    bool clear() const;

private:
    int fd_ = -1;
};

} // namespace OV::PLATFORM
