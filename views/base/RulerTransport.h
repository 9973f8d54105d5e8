// What the time ruler reads and changes of the application's transport: whether it plays, and
// the auto-punch switch and range shared by every song. The application installs its own; until
// then a plain store serves (playing read from the transport).
#pragma once

#include <cstdint>

#include "QRVUtil/Installed.h"

class CStoredRulerTransport;

class IRulerTransport : public CInstalled<IRulerTransport, CStoredRulerTransport> {
public:
    virtual ~IRulerTransport() = default;
    virtual bool IsPlaying() const = 0;
    virtual bool IsAutoPunch() const = 0;
    virtual int32_t GetPunchIn() const = 0;
    virtual int32_t GetPunchOut() const = 0;
    virtual void SetPunch(int32_t in, int32_t out) = 0;

    // The plain store's switch and range (tests and start-up without a transport).
    static void SetStoredPunch(bool on, int32_t in, int32_t out);
};

// The default until the application installs its own: a switch and range of its own, playing
// read from the engine's transport.
class CStoredRulerTransport final : public IRulerTransport {
public:
    bool IsPlaying() const override;
    bool IsAutoPunch() const override { return m_on; }
    int32_t GetPunchIn() const override { return m_in; }
    int32_t GetPunchOut() const override { return m_out; }
    void SetPunch(int32_t in, int32_t out) override
    {
        m_in = in;
        m_out = out;
    }
    bool m_on = false;
    int32_t m_in = 0, m_out = 0;
};
