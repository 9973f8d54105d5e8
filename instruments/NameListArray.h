// The program-wide arrays of name lists, one per kind, each sorted by name without regard to case,
// and the default list of each kind.
#pragma once

#include "QRVUtil/WArray.h"

#include <string_view>

class CNameList;

class CNameListArray : public CWArray<CNameList*> {
public:
    // The first list whose name equals name without regard to case.
    bool FindByName(std::string_view name, CNameList*& list) const;
    // Inserts in name order; refused when a list of an equal name is there.
    bool AddSorted(CNameList* list);
    bool Remove(CNameList* list);
    // Removes the list and clears it as BasedOn of the lists left.
    void ReleaseNameList(CNameList* list);
};

// The five kinds of name lists, in the order their sections are written.
enum ENameListKind { nlPatch, nlNote, nlController, nlRpn, nlNrpn, nlKindCount };

CNameListArray& GetNameLists(ENameListKind kind);
CNameListArray& GetPatchNameLists();
CNameListArray& GetNoteNameLists();
CNameListArray& GetControllerNameLists();
CNameListArray& GetRpnNameLists();
CNameListArray& GetNrpnNameLists();

// Null until InitInstruments has run.
CNameList* GetDefaultNames(ENameListKind kind);
CNameList* GetDefaultPatchNames();
CNameList* GetDefaultNoteNames();
CNameList* GetDefaultControllerNames();
CNameList* GetDefaultRpnNames();
CNameList* GetDefaultNrpnNames();

// Setting the controller, RPN or NRPN default also gives it to the "<default>" instrument.
void SetDefaultNames(ENameListKind kind, CNameList* list);
void SetDefaultPatchNames(CNameList* list);
void SetDefaultNoteNames(CNameList* list);
void SetDefaultControllerNames(CNameList* list);
void SetDefaultRpnNames(CNameList* list);
void SetDefaultNrpnNames(CNameList* list);

// Makes the generated lists (once per process), registers them and makes them the defaults.
void InitGeneratedNameLists();
// The generated list that a kind falls back to when its default list goes away.
CNameList* GetGeneratedDefault(ENameListKind kind);
