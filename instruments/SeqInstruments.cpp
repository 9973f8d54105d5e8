// The song model's view of the assigned instruments.
#include "instruments/SeqInstruments.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"

// Answers questions about one channel by looking up the instrument assigned to that port and
// channel; when there is none, the answers are CInstrument::Normal and false. The shared object is
// built on the first Instance call.
int CSeqInstruments::GetBankSelectMethod(int port, int channel) const
{
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    return instrument ? instrument->GetBankSelMethod() : CInstrument::Normal;
}

bool CSeqInstruments::UsesNotesAsControllers(int port, int channel) const
{
    const CInstrument* instrument = GetAssignedInstrument(port, channel);
    return instrument && instrument->GetUsesNotesAsControllers();
}

CSeqInstruments& CSeqInstruments::Instance()
{
    static CSeqInstruments instance;
    return instance;
}
