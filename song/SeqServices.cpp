// The installed service objects and their do-nothing defaults.
#include "song/SeqServices.h"

#include <atomic>

#include "song/Seq.h"
#include "song/SysxBank.h"

namespace {
// The two slots below start at these fallbacks and a null argument puts them back, so the getters
// can dereference without a null test.
ISeqTransport g_noTransport;
ISeqInstruments g_defaultInstruments;
ISeqMidiHost g_defaultMidiHost;
std::atomic<ISeqInstruments*> g_instruments{&g_defaultInstruments};
std::atomic<ISeqMidiHost*> g_midiHost{&g_defaultMidiHost};
} // namespace

ISeqTransport& ISeqTransport::None() { return g_noTransport; }

// A caller keeps the object it loaded here even when another is installed meanwhile.
ISeqInstruments& CSeqServices::Instruments() { return *g_instruments.load(); }
ISeqMidiHost& CSeqServices::MidiHost() { return *g_midiHost.load(); }

void CSeqServices::SetInstruments(ISeqInstruments* instruments)
{
    g_instruments.store(instruments ? instruments : &g_defaultInstruments);
}

void CSeqServices::SetMidiHost(ISeqMidiHost* host)
{
    g_midiHost.store(host ? host : &g_defaultMidiHost);
}

// A null song or a refused lock leaves m_locked null, and the destructor then does nothing.
CSeqTracksGuard::CSeqTracksGuard(const CSeq* song) : m_locked(song ? &song->GetSeqTransport() : nullptr)
{
    if (m_locked && !m_locked->LockTracks(song))
        m_locked = nullptr;
}

CSeqTracksGuard::~CSeqTracksGuard()
{
    // The transport that locked unlocks, even when the song reaches another one meanwhile.
    if (m_locked)
        m_locked->UnlockTracks();
}

// Defined here because the header only forward-declares CSysxBank.
void ISeqMidiHost::DestroySysxBank(CSysxBank* bank)
{
    CSysxBank::DeleteWithSong(bank);
}

bool ISeqMidiHost::IsAutoSendBank(const CSysxBank* bank) const
{
    // Any non-zero value counts as marked; a null bank does not.
    return bank && bank->GetAutoSend() != 0;
}
