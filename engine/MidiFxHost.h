// The engine's side of the song's MIDI host: it makes and frees the MIDI-effect inserts of tracks
// and, like the plain host, frees system-exclusive banks with their song.
#pragma once

#include "song/SysxBankHost.h"

class CMidiFxHost : public CSysxBankHost {
public:
    CMidiFxInsert* CreateMidiFxInsert(CSeq* song, int trackNumber) override;
    void DeleteMidiFxInsert(CMidiFxInsert* insert) override;
    void* GetMidiFxChain(CMidiFxInsert* insert) override;

    // Installs the program-wide host (replacing the plain one).
    static void Install();
};
