// Instrument array, "<default>" instrument and the subsystem's start and end.
#include "instruments/InstrumentArray.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameListArray.h"
#include "instruments/SeqInstruments.h"

#include <new>

namespace {

// Keeps the program-wide instrument array with its built-in default instrument, and brings both up
// and down. InitInstruments prepares the assignment table and the generated name lists before it
// creates the array, and hands CSeqServices its instruments last. ExitInstruments starts by taking
// them back, then empties the table and deletes the instruments. Lookup by name is what lets Add
// keep names unique.
CInstrumentArray* g_instruments = nullptr;
CInstrument* g_default = nullptr;

} // namespace

bool CInstrumentArray::FindByName(std::string_view name, CInstrument*& instrument) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->GetName() == name) {
            instrument = GetAt(i);
            return true;
        }
    }
    return false;
}

bool CInstrumentArray::Add(CInstrument* instrument)
{
    CInstrument* existing = nullptr;
    // The null test must come first, because the lookup reads the instrument's name. On refusal
    // the caller still owns the object.
    if (!instrument || FindByName(instrument->GetName(), existing))
        return false;
    return CWArray<CInstrument*>::Add(instrument);
}

bool CInstrumentArray::Remove(CInstrument* instrument) { return CWArray<CInstrument*>::Remove(instrument); }

bool CInstrumentArray::UsesNameList(const CNameList* list) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->UsesNameList(list))
            return true;
    return false;
}

void CInstrumentArray::ReleaseNameList(const CNameList* list)
{
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->ReleaseNameList(list);
}

CInstrumentArray& GetInstruments()
{
    // Callers that run before start-up get an empty array rather than a crash.
    static CInstrumentArray* standIn = new CInstrumentArray;
    return g_instruments ? *g_instruments : *standIn;
}

CInstrumentArray* FindInstruments() { return g_instruments; }

CInstrument* GetDefaultInstrument() { return g_default; }

bool InitInstruments()
{
    if (g_instruments)
        return true;
    if (!InitAssignments())
        return false;
    InitGeneratedNameLists();
    g_instruments = new (std::nothrow) CInstrumentArray;
    if (!g_instruments)
        return false;
    CInstrument* def = new (std::nothrow) CInstrument(DefaultInstrumentName);
    // A refused Add leaves def outside the array, so both objects are deleted here, and the null
    // pointer lets a later call try again.
    if (!def || !g_instruments->Add(def)) {
        delete def;
        delete g_instruments;
        g_instruments = nullptr;
        return false;
    }
    g_default = def;
    CSeqServices::SetInstruments(&CSeqInstruments::Instance());
    return true;
}

void ExitInstruments()
{
    if (!g_instruments)
        return;
    CSeqServices::SetInstruments(nullptr);
    ExitAssignments();
    CInstrument* def = g_default;
    // Cleared before any delete, so GetDefaultInstrument gives null while the destructors run.
    g_default = nullptr;
    while (g_instruments->GetCount() > 0) {
        CInstrument* instrument = g_instruments->GetAt(g_instruments->GetCount() - 1);
        // The entry leaves the array before its object is deleted, so the array never holds a
        // dangling pointer.
        g_instruments->RemoveAt(g_instruments->GetCount() - 1);
        if (instrument != def)
            delete instrument;
    }
    delete def;
    delete g_instruments;
    g_instruments = nullptr;
}
