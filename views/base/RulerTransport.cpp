/*
 * Backs the default ruler transport: playing is read from the engine, the punch switch and range
 * from plain fields.
 */
#include "views/base/RulerTransport.h"

#include "engine/Transport.h"

bool CStoredRulerTransport::IsPlaying() const
{
    return CTransport::IsPlaying();
}

void IRulerTransport::SetStoredPunch(bool on, int32_t in, int32_t out)
{
    CStoredRulerTransport& stored = GetDefault();
    stored.m_on = on;
    stored.m_in = in;
    stored.m_out = out;
}
