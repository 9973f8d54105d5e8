// Instrument name look-ups with their bank/patch fall-backs, and copying.
#include "instruments/Instrument.h"

#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"

#include <new>

// Bank goes in the low 16 bits and patch in the high 16: bank 1, patch 5 gives 0x00050001. With -1
// for both, all bits are set and the key is -1, which is why the look-ups use a plain -1 for any
// bank and patch. Shifting as unsigned keeps a patch of -1 from being shifted as a negative
// number.
int CInstrument::MakeKey(int bank, int patch)
{
    return static_cast<int>((static_cast<uint32_t>(patch & 0xFFFF) << 16) | static_cast<uint32_t>(bank & 0xFFFF));
}

void CInstrument::SetName(std::string_view name) { m_name = CleanName(name); }

CInstrument::CInstrument(std::string_view name)
    : m_name(CleanName(name)),
      m_controllerNames(GetDefaultControllerNames()),
      m_rpnNames(GetDefaultRpnNames()),
      m_nrpnNames(GetDefaultNrpnNames())
{
}

// Deletes no name list, because Clone lets several instruments point to the same ones.
CInstrument::~CInstrument()
{
    if (CInstrumentArray* instruments = FindInstruments())
        instruments->Remove(this);
    UnassignInstrument(this);
}

CNameList* CInstrument::GetPatchNames(int bank) const
{
    CNameList* list = nullptr;
    if (m_patchNames.Lookup(MakeKey(bank, -1), list) || m_patchNames.Lookup(-1, list))
        return list;
    return GetDefaultPatchNames();
}

// A null list removes the entry, so the bank falls back again. Bank -1 sets the list for any bank.
void CInstrument::SetPatchNames(int bank, CNameList* list)
{
    if (list)
        m_patchNames.SetAt(MakeKey(bank, -1), list);
    else
        m_patchNames.RemoveKey(MakeKey(bank, -1));
}

// There is no step for any bank with a given patch: an entry stored under (-1, 5) is not found
// when asking for bank 2, patch 5.
CNameList* CInstrument::GetNoteNames(int bank, int patch) const
{
    CNameList* list = nullptr;
    if (m_noteNames.Lookup(MakeKey(bank, patch), list) || m_noteNames.Lookup(MakeKey(bank, -1), list) ||
        m_noteNames.Lookup(-1, list))
        return list;
    return GetDefaultNoteNames();
}

void CInstrument::SetNoteNames(int bank, int patch, CNameList* list)
{
    if (list)
        m_noteNames.SetAt(MakeKey(bank, patch), list);
    else
        m_noteNames.RemoveKey(MakeKey(bank, patch));
}

bool CInstrument::IsDrumPatch(int bank, int patch) const
{
    int flag = 0;
    if (m_drums.Lookup(MakeKey(bank, patch), flag) || m_drums.Lookup(MakeKey(bank, -1), flag) ||
        m_drums.Lookup(-1, flag))
        return flag != 0;
    return false;
}

// Stores false as an entry instead of removing it. With (-1, -1) true and (0, 5) false, patch 5 of
// bank 0 is no drum patch while patch 6 is.
void CInstrument::SetDrumPatch(int bank, int patch, bool drum)
{
    m_drums.SetAt(MakeKey(bank, patch), drum ? 1 : 0);
}

// Compares pointers, not names, and does not count patch or note defaults reached by fall-back.
bool CInstrument::UsesNameList(const CNameList* list) const
{
    if (m_controllerNames == list || m_rpnNames == list || m_nrpnNames == list)
        return true;
    for (int i = 0; i < m_patchNames.GetCount(); ++i)
        if (m_patchNames.GetValueAt(i) == list)
            return true;
    for (int i = 0; i < m_noteNames.GetCount(); ++i)
        if (m_noteNames.GetValueAt(i) == list)
            return true;
    return false;
}

void CInstrument::ReleaseNameList(const CNameList* list)
{
    if (m_controllerNames == list)
        m_controllerNames = GetDefaultControllerNames();
    if (m_rpnNames == list)
        m_rpnNames = GetDefaultRpnNames();
    if (m_nrpnNames == list)
        m_nrpnNames = GetDefaultNrpnNames();
    // Counts down so that a removal does not shift entries still to be visited.
    for (int i = m_patchNames.GetCount() - 1; i >= 0; --i)
        if (m_patchNames.GetValueAt(i) == list)
            m_patchNames.RemoveAt(i);
    for (int i = m_noteNames.GetCount() - 1; i >= 0; --i)
        if (m_noteNames.GetValueAt(i) == list)
            m_noteNames.RemoveAt(i);
}

// Entries are used without a null test, which relies on SetPatchNames not storing null.
bool CInstrument::HasPatchListNamed(std::string_view name) const
{
    for (int i = 0; i < m_patchNames.GetCount(); ++i)
        if (NameEqualsNoCase(name, m_patchNames.GetValueAt(i)->GetName()))
            return true;
    return false;
}

// The dictionaries are copied but the name lists are shared. The copy is not added to the
// instrument array here.
CInstrument* CInstrument::Clone(std::string_view newName) const
{
    CInstrument* copy = new (std::nothrow) CInstrument(newName);
    if (!copy)
        return nullptr;
    copy->m_controllerNames = m_controllerNames;
    copy->m_rpnNames = m_rpnNames;
    copy->m_nrpnNames = m_nrpnNames;
    copy->m_bankSelMethod = m_bankSelMethod;
    copy->m_usesNotesAsControllers = m_usesNotesAsControllers;
    // The first entry that cannot be stored stops all three loops, and the partial copy is deleted
    // rather than returned.
    bool ok = true;
    for (int i = 0; ok && i < m_patchNames.GetCount(); ++i)
        ok = copy->m_patchNames.SetAt(m_patchNames.GetKeyAt(i), m_patchNames.GetValueAt(i));
    for (int i = 0; ok && i < m_noteNames.GetCount(); ++i)
        ok = copy->m_noteNames.SetAt(m_noteNames.GetKeyAt(i), m_noteNames.GetValueAt(i));
    for (int i = 0; ok && i < m_drums.GetCount(); ++i)
        ok = copy->m_drums.SetAt(m_drums.GetKeyAt(i), m_drums.GetValueAt(i));
    if (!ok) {
        delete copy;
        return nullptr;
    }
    return copy;
}
