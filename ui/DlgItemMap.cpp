// Dialog bindings.
#include "ui/DlgItemMap.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "ui/ActiveSong.h"
#include "ui/DlgItem.h"
#include "props/Property.h"

// Ties the properties of a dialog to its controls by id. Bind fills the table first; Attach then
// clones each property and picks a binder from the control's window class and button style.
// Exchange runs over the binders, and Restore copies the clones back. Restore has to precede
// Detach, which deletes the clones it reads.
CDlgItemMap::CDlgItemMap() : m_props(16), m_saved(16), m_binders(16) {}

CDlgItemMap::~CDlgItemMap()
{
    Detach();
}

bool CDlgItemMap::Bind(int id, CProperty* prop)
{
    // A null property is refused here, so the loops over the bindings can use their pointers
    // unchecked.
    return prop && m_props.Add(id, prop);
}

CProperty* CDlgItemMap::GetProperty(int id) const
{
    CProperty* p = nullptr;
    m_props.Lookup(id, p);
    return p;
}

CDlgItem* CDlgItemMap::GetBinder(int id) const
{
    CDlgItem* b = nullptr;
    m_binders.Lookup(id, b);
    return b;
}

void CDlgItemMap::Attach(QWidget* dialog)
{
    CSeq* song = GetActiveSong();
    for (int i = 0; i < m_props.GetCount(); ++i) {
        const int id = m_props.GetKeyAt(i);
        CProperty* prop = m_props.GetValueAt(i);
        // The clone is made before the control is looked up, so a property without a control in
        // the dialog can be restored too.
        CProperty* saved = prop->Clone();
        // On a second Attach without Detach the id is taken: the first clone stays as the state to
        // restore, and the new one is deleted.
        if (!m_saved.Add(id, saved))
            delete saved;
        QWidget* ctrl = GetDlgItem(dialog, id);
        if (!ctrl)
            continue;
        const QString cls = GetWindowClassName(ctrl);
        CDlgItem* binder = nullptr;
        if (cls.compare(QLatin1String("EDIT"), Qt::CaseInsensitive) == 0) {
            binder = new CDlgItemEdit(prop);
        } else if (cls.compare(QLatin1String("BUTTON"), Qt::CaseInsensitive) == 0) {
            const int style = GetButtonStyle(ctrl) & 0x0F;
            if (style == BS_CHECKBOX || style == BS_AUTOCHECKBOX)
                binder = new CDlgItemCheckBox(prop);
            else if (style == BS_AUTORADIOBUTTON)
                binder = new CDlgItemRadioGroup(prop);
        } else if (cls.compare(QLatin1String("msctls_trackbar32"), Qt::CaseInsensitive) == 0) {
            binder = new CDlgItemSlider(prop);
        }
        if (!binder)
            continue;
        // The binder touches the control only once the table owns it; a refused duplicate is
        // deleted unattached.
        if (m_binders.Add(id, binder))
            binder->Attach(id, dialog, song);
        else
            delete binder;
    }
}

void CDlgItemMap::Exchange(QWidget* dialog, CDataExchange* pDX)
{
    CSeq* song = GetActiveSong();
    if (!pDX->m_bSaveAndValidate) {
        for (int i = 0; i < m_binders.GetCount(); ++i)
            m_binders.GetValueAt(i)->Exchange(false, m_binders.GetKeyAt(i), dialog, song);
        return;
    }
    // Nothing is stored unless every control is acceptable.
    for (int i = 0; i < m_binders.GetCount(); ++i) {
        const int id = m_binders.GetKeyAt(i);
        // The first refusal ends the exchange before the storing loop, so no property has changed
        // by then.
        if (!m_binders.GetValueAt(i)->Validate(id, dialog, song)) {
            pDX->PrepareCtrl(id);
            pDX->Fail();
            return;
        }
    }
    for (int i = 0; i < m_binders.GetCount(); ++i)
        m_binders.GetValueAt(i)->Exchange(true, m_binders.GetKeyAt(i), dialog, song);
}

void CDlgItemMap::Detach()
{
    for (int i = 0; i < m_saved.GetCount(); ++i)
        delete m_saved.GetValueAt(i);
    // The table holds plain pointers, so it is emptied right after the deletes; a second Detach,
    // as from the destructor, then finds nothing to free.
    m_saved.RemoveAll();
    for (int i = 0; i < m_binders.GetCount(); ++i)
        delete m_binders.GetValueAt(i);
    m_binders.RemoveAll();
}

void CDlgItemMap::Restore()
{
    for (int i = 0; i < m_saved.GetCount(); ++i) {
        if (CProperty* p = GetProperty(m_saved.GetKeyAt(i)))
            p->CopyFrom(*m_saved.GetValueAt(i));
    }
}
