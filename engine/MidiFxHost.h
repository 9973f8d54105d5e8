// The engine's side of the song's MIDI host: it makes and frees the MIDI-effect inserts of tracks,
// hands their effects to the project file and back, and, like the plain host, frees
// system-exclusive banks with their song.
#pragma once

#include "song/SysxBankHost.h"

class CMidiFxHost : public CSysxBankHost {
public:
    CMidiFxInsert* CreateMidiFxInsert(CSeq* song, int trackNumber) override;
    void DeleteMidiFxInsert(CMidiFxInsert* insert) override;
    void* GetMidiFxChain(CMidiFxInsert* insert) override;

    int GetMidiFxCount(CMidiFxInsert* insert) override;
    bool GetMidiFxDescriptor(CMidiFxInsert* insert, int index, uint8_t* descriptor) override;
    bool SaveMidiFxState(CMidiFxInsert* insert, int index, std::vector<uint8_t>& state) override;
    bool InsertMidiFx(CMidiFxInsert* insert, int index, const uint8_t* descriptor) override;
    bool LoadMidiFxState(CMidiFxInsert* insert, int index, const uint8_t* state, size_t size) override;

    // Installs the program-wide host (replacing the plain one).
    static void Install();
};
