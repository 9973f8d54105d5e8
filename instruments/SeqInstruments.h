// What the song model and the engine ask of the instruments (the bank-select method of a port and
// channel, whether its instrument uses notes as controllers), answered from the assignment table;
// installed by InitInstruments.
#pragma once

#include "song/SeqServices.h"

class CSeqInstruments : public ISeqInstruments {
public:
    int GetBankSelectMethod(int port, int channel) const override;
    bool UsesNotesAsControllers(int port, int channel) const override;

    // The one instance the song model is given.
    static CSeqInstruments& Instance();
};
