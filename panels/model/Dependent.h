// A node of a panel's dependency graph: its links, its marks and the propagation of changes.
#pragma once

#include "QRVUtil/WArray.h"

#include <cstdint>

class CPanel;
class CVariable;

// One per link entry, seen from the dependent that holds it.
enum EDependencyType : int32_t {
    kDepEmpty = 0,      // a removed link
    kDepSource = 1,     // this dependent reads the linked one
    kDepDependent = 2,  // the linked one reads this one
    kDepBoth = 3,
};

enum EDependentKind : int32_t {
    kKindVariable = 0,
    kKindExpression = 1,
    kKindFormula = 2,
    kKindAction = 3,
    kKindWidget = 4,
};

class CDependent {
public:
    explicit CDependent(CPanel* panel);
    virtual ~CDependent();
    CDependent(const CDependent&) = delete;
    CDependent& operator=(const CDependent&) = delete;

    virtual int AddRef() { return 1; }
    virtual int Release() { return 1; }
    virtual int Spare() { return 1; }
    // Stores a changed value and queues what reads it; with notify it propagates. 0 when
    // the value was already held.
    virtual int SetValue(int32_t value, int notify, CDependent* source, int force);
    virtual CVariable* GetVariable() { return nullptr; }
    virtual CVariable* GetSharedVariable() { return nullptr; }
    virtual int IsConstant() { return 0; }
    virtual int IsVariable() { return 0; }
    virtual int32_t GetKind() const = 0;
    virtual const char* GetName() const { return ""; }
    virtual int Recalc();
    virtual int Commit(int32_t now);
    virtual int32_t GetValue() { return m_value; }
    // A variable this dependent reads changed to value. Widgets follow their variable at once
    // (they override this); every other kind is queued.
    virtual void SourceVariableChanged(CVariable* variable, int32_t value, int force);

    // Links both ways (type 2 only this side); answers this side's 1-based position, 0 on failure.
    int AddLink(CDependent* other, int32_t type);
    int AddLinkOneWay(CDependent* other, int32_t type);
    // Empties the first entry holding other on both sides; answers this side's position or 0.
    int RemoveLink(CDependent* other);
    CDependent* GetLink(int position, int32_t* type) const;
    CDependent* GetSource(int position) const;
    CDependent* GetDependent(int position) const;
    int GetLinkCount() const { return m_links.GetCount(); }

    void MarkPending();
    int MarkDependentsPending();
    // Runs the passes of recalculation and commit over the pending list; 1 on success, also
    // when another propagation is running and will handle what was queued.
    static int Propagate(CPanel* panel, CDependent* source);
    // The number of dependents waiting in the pending list.
    static int GetPendingCount();

    CPanel* GetPanel() const { return m_panel; }
    int32_t GetStoredValue() const { return m_value; }
    bool IsQueued() const { return m_queued; }
    bool IsRecalculated() const { return m_recalculated; }
    bool IsListed() const { return m_listed; }

protected:
    friend class CPanel;  // detaches what outlives it

    int EmptyEntry(CDependent* other);
    void UnlinkAll();

    int32_t m_queued = 0;
    int32_t m_recalculated = 0;
    CWArray<CDependent*> m_links;
    CWArray<int32_t> m_linkTypes;
    CPanel* m_panel = nullptr;
    int32_t m_value = 0;
    bool m_listed = false;  // in the pending list
};
