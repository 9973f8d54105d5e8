/*
 * Gives the rulers one transport to ask: the installed one if there is one, otherwise a file-local
 * store that keeps the punch values in plain fields and takes the running state from CTransport.
 */
#include "views/timeline/RulerTransport.h"

#include "engine/Transport.h"

namespace {

class CStoredRulerTransport final : public IRulerTransport {
public:
    bool IsPlaying() const override { return CTransport::IsPlaying(); }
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

CStoredRulerTransport g_stored;
IRulerTransport* g_installed = nullptr;

} // namespace

IRulerTransport& IRulerTransport::Get()
{
    return g_installed ? *g_installed : g_stored;
}

void IRulerTransport::Install(IRulerTransport* transport)
{
    // Keeps just the pointer and takes no ownership, so the object must outlive its installation.
    g_installed = transport;
}

void IRulerTransport::SetStoredPunch(bool on, int32_t in, int32_t out)
{
    g_stored.m_on = on;
    g_stored.m_in = in;
    g_stored.m_out = out;
}
