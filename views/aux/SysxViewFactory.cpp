/*
 * Makes the sysx view and its frame for a document, one view per document. CreateView passes a
 * view found by CSysxView::FindFor to ToggleOrActivateView and otherwise leaves the creation to
 * the base class. The factory registers itself under its command id from a static initialiser.
 */
#include "views/aux/SysxViewFactory.h"

#include "views/aux/AuxChildFrame.h"
#include "views/aux/SysxView.h"
#include "views/base/AppViews.h"

#include <QPainter>

const GUID CSysxViewFactory::kGuid = {0x1464678E, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CSysxViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CSysxView(doc);
}

QMdiSubWindow* CSysxViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    // The frame is a CAuxChildFrame, built around the view it is given.
    return new CAuxChildFrame(doc, view);
}

CAppView* CSysxViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CSysxView* view = CSysxView::FindFor(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CSysxViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CSysxView::FindFor(doc) != nullptr;
}

QIcon CSysxViewFactory::GetFrameIcon()
{
    // Our own small picture: a list of banks.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 96, 0), 2));
    // Three bars, at y = 3, 8 and 13.
    for (int y = 3; y <= 13; y += 5)
        p.drawLine(QPointF(2, y), QPointF(14, y));
    return QIcon(QPixmap::fromImage(image));
}

CSysxViewFactory* GetSysxViewFactory()
{
    // Built at the first call, so it is complete even when registration runs during static
    // initialisation; callers share it and must not delete it.
    static CSysxViewFactory factory;
    return &factory;
}

void RegisterSysxViewFactory()
{
    if (!CAppViewFactory::Find(CSysxViewFactory::kCommand))
        CAppViewFactory::Register(CSysxViewFactory::kCommand, GetSysxViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_sysxRegistered = (RegisterSysxViewFactory(), true);

} // namespace
