// Property page base.
#include "platform/ui/PropertyPage.h"

#include <QKeyEvent>

CPropertyPage::CPropertyPage(int templateId, const QString& caption) : CDialog(templateId, nullptr), m_title(caption) {}

bool CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(false);
    return true;
}

bool CPropertyPage::OnKillActive()
{
    return UpdateData(true);
}

bool CPropertyPage::OnApply()
{
    OnOK();
    return true;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

void CPropertyPage::keyPressEvent(QKeyEvent* e)
{
    // Enter and Escape belong to the sheet around the page.
    QWidget::keyPressEvent(e);
}
