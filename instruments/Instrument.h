// What a piece of MIDI gear on a port and channel understands: patch and note names by bank and
// patch, drum patches, controller/RPN/NRPN names, bank-select method, notes as controllers.
#pragma once

#include "QRVUtil/Dict.h"

#include <string>
#include <string_view>

class CNameList;

class CInstrument {
public:
    // How a bank change is sent before a program change.
    enum BankSelMethod { Normal = 0, Controller0 = 1, Controller32 = 2, Patch100 = 3 };
    // String ids of the methods' names, by method.
    static constexpr int BankSelMethodNameIds[4] = {16571, 16573, 16572, 16574};

    // Controller, RPN and NRPN lists start as the defaults of this moment.
    explicit CInstrument(std::string_view name);
    // Leaves the instrument array and gives its port/channel pairs to "<default>".
    ~CInstrument();
    CInstrument(const CInstrument&) = delete;
    CInstrument& operator=(const CInstrument&) = delete;

    void Delete() { delete this; }

    // Dictionary key of (bank, patch); -1 in either means any.
    static int MakeKey(int bank, int patch);
    static int KeyBank(int key) { return static_cast<int16_t>(key & 0xFFFF); }
    static int KeyPatch(int key) { return static_cast<int16_t>((key >> 16) & 0xFFFF); }

    const std::string& GetName() const { return m_name; }
    // Renaming leaves uniqueness to the caller, which checks the array first.
    void SetName(std::string_view name);
    bool IsTransient() const { return m_transient; }
    void SetTransient(bool transient) { m_transient = transient; }

    // Never null after InitInstruments: the bank's list, else any bank's, else the default.
    CNameList* GetPatchNames(int bank) const;
    void SetPatchNames(int bank, CNameList* list);
    // (bank, patch), else (bank, any), else (any, any), else the default.
    CNameList* GetNoteNames(int bank, int patch) const;
    void SetNoteNames(int bank, int patch, CNameList* list);
    // Same fall-backs as note names; a stored false ends the search.
    bool IsDrumPatch(int bank, int patch) const;
    void SetDrumPatch(int bank, int patch, bool drum);

    CNameList* GetControllerNames() const { return m_controllerNames; }
    CNameList* GetRpnNames() const { return m_rpnNames; }
    CNameList* GetNrpnNames() const { return m_nrpnNames; }
    void SetControllerNames(CNameList* list) { m_controllerNames = list; }
    void SetRpnNames(CNameList* list) { m_rpnNames = list; }
    void SetNrpnNames(CNameList* list) { m_nrpnNames = list; }

    int GetBankSelMethod() const { return m_bankSelMethod; }
    int GetBankSelectMethod() const { return m_bankSelMethod; }
    void SetBankSelMethod(int method) { m_bankSelMethod = method; }
    bool GetUsesNotesAsControllers() const { return m_usesNotesAsControllers; }
    void SetUsesNotesAsControllers(bool uses) { m_usesNotesAsControllers = uses; }

    // The dictionaries, keyed by MakeKey, in ascending key order.
    const CDict<int, CNameList*>& GetBankPatchLists() const { return m_patchNames; }
    const CDict<int, CNameList*>& GetNoteNameLists() const { return m_noteNames; }
    const CDict<int, int>& GetDrumFlags() const { return m_drums; }

    bool UsesNameList(const CNameList* list) const;
    // Controller/RPN/NRPN references to list revert to the defaults; patch and note entries go.
    void ReleaseNameList(const CNameList* list);
    bool HasPatchListNamed(std::string_view name) const;
    // A copy under a new name (not transient), or null.
    CInstrument* Clone(std::string_view newName) const;

private:
    std::string m_name;
    bool m_transient = false;
    CDict<int, CNameList*> m_patchNames;
    CDict<int, CNameList*> m_noteNames;
    CDict<int, int> m_drums;
    CNameList* m_controllerNames;
    CNameList* m_rpnNames;
    CNameList* m_nrpnNames;
    int m_bankSelMethod = Normal;
    bool m_usesNotesAsControllers = false;
};
