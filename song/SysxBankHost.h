// The song's MIDI host for programs that run without the engine (tools, tests, fuzzers): it frees
// a song's system-exclusive banks with the song and makes no MIDI-effect inserts.
#pragma once

#include <typeinfo>

#include "song/SeqServices.h"
#include "song/SysxBank.h"

class CSysxBankHost : public ISeqMidiHost {
public:
    void DestroySysxBank(CSysxBank* bank) override { CSysxBank::DeleteWithSong(bank); }

    // Installs one program-wide instance when only the do-nothing default is installed.
    static void InstallIfNone()
    {
        static CSysxBankHost host;
        ISeqMidiHost& current = CSeqServices::MidiHost();
        if (typeid(current) == typeid(ISeqMidiHost))
            CSeqServices::SetMidiHost(&host);
    }
};
