// What the time ruler reads and changes of the application's transport: whether it plays, and
// the auto-punch switch and range shared by every song. The application installs its own; until
// then a plain store serves (playing read from the transport).
#pragma once

#include <cstdint>

class IRulerTransport {
public:
    virtual ~IRulerTransport() = default;
    virtual bool IsPlaying() const = 0;
    virtual bool IsAutoPunch() const = 0;
    virtual int32_t GetPunchIn() const = 0;
    virtual int32_t GetPunchOut() const = 0;
    virtual void SetPunch(int32_t in, int32_t out) = 0;

    // The installed one, or the plain store; Install(nullptr) returns to the store.
    static IRulerTransport& Get();
    static void Install(IRulerTransport* transport);
    // The plain store's switch and range (tests and start-up without a transport).
    static void SetStoredPunch(bool on, int32_t in, int32_t out);
};
