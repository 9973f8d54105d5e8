/*
 * Registers each view with its document's list on construction and removes it at destruction or
 * when the document goes first.
 */
#include "views/base/View.h"

#include "views/base/DocViewList.h"

CView::CView(CTunemillDoc* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    CDocViewList::AddView(m_doc, this);
}

CView::~CView()
{
    CDocViewList::RemoveView(m_doc, this);
}

void CView::ForgetDocument()
{
    CDocViewList::RemoveView(m_doc, this);
    m_doc = nullptr;
}

void CView::OnUpdate(CView*, int, intptr_t)
{
    update();
}
