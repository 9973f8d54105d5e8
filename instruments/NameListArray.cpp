// The five name-list arrays, the defaults of each kind and the generated lists behind them.
#include "instruments/NameListArray.h"

#include "instruments/GeneratedNameList.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"

namespace {

// Made once and never freed: lists and instruments refer to them until the process ends.
CNameListArray* Arrays()
{
    // Being a function-local static, the arrays are made on first use, so code that runs during
    // static initialisation can already reach them.
    static CNameListArray* arrays = new CNameListArray[nlKindCount];
    return arrays;
}

// Indexed by ENameListKind. The entries do not own their lists; the CNameList destructor replaces
// an entry before its list is gone.
CNameList* g_defaults[nlKindCount] = {};

struct Generated {
    CNameList* diatonic = nullptr;
    CNameList* numeric0to127 = nullptr;
    CNameList* numeric1to128 = nullptr;
    CNameList* numeric0to16383 = nullptr;
};
Generated g_generated;

} // namespace

// Scans from the front without relying on the sort order, and leaves list untouched when no name
// matches.
bool CNameListArray::FindByName(std::string_view name, CNameList*& list) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (NameEqualsNoCase(name, GetAt(i)->GetName())) {
            list = GetAt(i);
            return true;
        }
    }
    return false;
}

bool CNameListArray::AddSorted(CNameList* list)
{
    // Starts as "append" and moves to the first greater name: adding "bass" to "Alto", "Drums"
    // passes "Alto", stops at "Drums" and inserts at 1.
    int at = GetCount();
    for (int i = 0; i < GetCount(); ++i) {
        int c = CompareNoCase(GetAt(i)->GetName(), list->GetName());
        if (c == 0)
            return false;
        if (c > 0) {
            at = i;
            break;
        }
    }
    // A later list may still equal the name when the array was not in order; refuse it too.
    for (int i = at; i < GetCount(); ++i)
        if (CompareNoCase(GetAt(i)->GetName(), list->GetName()) == 0)
            return false;
    return InsertAt(at, list);
}

// Hides the base method of the same name; the qualified call is needed, since a plain Remove(list)
// would call itself without end.
bool CNameListArray::Remove(CNameList* list) { return CWArray<CNameList*>::Remove(list); }

void CNameListArray::ReleaseNameList(CNameList* list)
{
    // Taking the list out first means the loop visits only the lists that stay. It reaches this
    // array alone, so a deleted list has to be released from the arrays of all kinds.
    Remove(list);
    for (int i = 0; i < GetCount(); ++i)
        GetAt(i)->DropBasedOn(list);
}

// The kind is used as an index without a check, so it must be below nlKindCount.
CNameListArray& GetNameLists(ENameListKind kind) { return Arrays()[kind]; }
CNameListArray& GetPatchNameLists() { return Arrays()[nlPatch]; }
CNameListArray& GetNoteNameLists() { return Arrays()[nlNote]; }
CNameListArray& GetControllerNameLists() { return Arrays()[nlController]; }
CNameListArray& GetRpnNameLists() { return Arrays()[nlRpn]; }
CNameListArray& GetNrpnNameLists() { return Arrays()[nlNrpn]; }

CNameList* GetDefaultNames(ENameListKind kind) { return g_defaults[kind]; }
CNameList* GetDefaultPatchNames() { return g_defaults[nlPatch]; }
CNameList* GetDefaultNoteNames() { return g_defaults[nlNote]; }
CNameList* GetDefaultControllerNames() { return g_defaults[nlController]; }
CNameList* GetDefaultRpnNames() { return g_defaults[nlRpn]; }
CNameList* GetDefaultNrpnNames() { return g_defaults[nlNrpn]; }

void SetDefaultNames(ENameListKind kind, CNameList* list)
{
    g_defaults[kind] = list;
    CInstrument* def = GetDefaultInstrument();
    // Clearing a default with null leaves the lists of the default instrument as they are. Before
    // that instrument exists, only the table entry is set.
    if (!def || !list)
        return;
    if (kind == nlController)
        def->SetControllerNames(list);
    else if (kind == nlRpn)
        def->SetRpnNames(list);
    else if (kind == nlNrpn)
        def->SetNrpnNames(list);
}

void SetDefaultPatchNames(CNameList* list) { SetDefaultNames(nlPatch, list); }
void SetDefaultNoteNames(CNameList* list) { SetDefaultNames(nlNote, list); }
void SetDefaultControllerNames(CNameList* list) { SetDefaultNames(nlController, list); }
void SetDefaultRpnNames(CNameList* list) { SetDefaultNames(nlRpn, list); }
void SetDefaultNrpnNames(CNameList* list) { SetDefaultNames(nlNrpn, list); }

void InitGeneratedNameLists()
{
    // The four lists are made together, so the one pointer tells whether all of them exist.
    if (!g_generated.diatonic) {
        g_generated.diatonic = new CDiatonicNoteNames;
        g_generated.numeric0to127 = new CNumericNames0to127;
        g_generated.numeric1to128 = new CNumericNames1to128;
        g_generated.numeric0to16383 = new CNumericNames0to16383;
    }
    // Registering twice is refused by the arrays, so a second start-up changes nothing.
    GetNoteNameLists().AddSorted(g_generated.diatonic);
    GetPatchNameLists().AddSorted(g_generated.numeric0to127);
    // The same object goes into the patch, note and controller arrays, not a copy, so whatever
    // changes or deletes it affects all three kinds.
    GetNoteNameLists().AddSorted(g_generated.numeric0to127);
    GetControllerNameLists().AddSorted(g_generated.numeric0to127);
    GetPatchNameLists().AddSorted(g_generated.numeric1to128);
    GetRpnNameLists().AddSorted(g_generated.numeric0to16383);
    GetNrpnNameLists().AddSorted(g_generated.numeric0to16383);
    // Runs on each call, after the lists exist: a default chosen since the previous call is
    // replaced by the generated one.
    for (int k = 0; k < nlKindCount; ++k) {
        ENameListKind kind = static_cast<ENameListKind>(k);
        SetDefaultNames(kind, GetGeneratedDefault(kind));
    }
}

CNameList* GetGeneratedDefault(ENameListKind kind)
{
    // Gives null for the known kinds too until InitGeneratedNameLists has made the lists. The
    // 1to128 list is registered for patches but is never a fallback.
    switch (kind) {
    case nlPatch:
    case nlController: return g_generated.numeric0to127;
    case nlNote: return g_generated.diatonic;
    case nlRpn:
    case nlNrpn: return g_generated.numeric0to16383;
    default: return nullptr;
    }
}
