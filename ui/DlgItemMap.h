// The bindings of one dialog: property per control id, the copies saved when the dialog opened, and
// one binder per control. Exchanges run in ascending id order; a save validates every control first.
#pragma once

#include "QRVUtil/Dict.h"

class CDataExchange;
class CDlgItem;
class CProperty;
class QWidget;

class CDlgItemMap {
public:
    CDlgItemMap();
    ~CDlgItemMap();
    CDlgItemMap(const CDlgItemMap&) = delete;
    CDlgItemMap& operator=(const CDlgItemMap&) = delete;

    // False when the id is already bound (the first binding stays).
    bool Bind(int id, CProperty* prop);
    // Saves a copy of every bound property and attaches a binder to every supported control.
    void Attach(QWidget* dialog);
    // Loads the controls, or validates all and then stores all; a refusal fails the exchange.
    void Exchange(QWidget* dialog, CDataExchange* pDX);
    // Drops the saved copies and the binders; the bindings stay.
    void Detach();
    // Puts the saved copies back into the bound properties.
    void Restore();

    CProperty* GetProperty(int id) const;
    CDlgItem* GetBinder(int id) const;

private:
    CDict<int, CProperty*> m_props;   // not owned
    CDict<int, CProperty*> m_saved;   // owned
    CDict<int, CDlgItem*> m_binders;  // owned
};
