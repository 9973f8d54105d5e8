// The sheet both option sheets run in: a program sheet without presets or audition that keeps
// the page that was active when it closed.
#pragma once

#include "ui/GenPropertySheet.h"

class COptionsSheet : public CGenPropertySheet {
public:
    COptionsSheet(CTunemillDoc* doc, const QString& title, QWidget* parent, int startPage)
        : CGenPropertySheet(doc, nullptr, nullptr, &title, parent, startPage), m_closingPage(startPage)
    {
    }
    // The page active at closing, whatever the result.
    int GetClosingPage() const { return m_closingPage; }

protected:
    void OnDestroy() override
    {
        if (GetActiveIndex() >= 0)
            m_closingPage = GetActiveIndex();
        CGenPropertySheet::OnDestroy();
    }

private:
    int m_closingPage;
};
