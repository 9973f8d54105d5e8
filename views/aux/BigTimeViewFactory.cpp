/*
 * Makes the big time view and its frame, and holds each document to one view by looking for an
 * open one before creating another. The one factory object enters itself in the registry during
 * static initialisation, at the end of the file.
 */
#include "views/aux/BigTimeViewFactory.h"

#include "views/aux/AuxChildFrame.h"
#include "views/aux/BigTimeView.h"
#include "views/base/AppViews.h"

#include <QPainter>

const GUID CBigTimeViewFactory::kGuid = {0x1464678B, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CBigTimeViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CBigTimeView(doc);
}

QMdiSubWindow* CBigTimeViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    return new CAuxChildFrame(doc, view);
}

CAppView* CBigTimeViewFactory::CreateView(CTunemillDoc* doc)
{
    // Only a document without an open view reaches the base class, which makes a new one.
    if (CBigTimeView* view = CBigTimeView::FindFor(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CBigTimeViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CBigTimeView::FindFor(doc) != nullptr;
}

QIcon CBigTimeViewFactory::GetFrameIcon()
{
    // Our own small picture: red digits on black.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setPen(QPen(QColor(255, 0, 0), 2));
    // The box is a 0, the line after it a 1.
    p.drawRect(QRectF(2, 3, 4, 10));
    p.drawLine(QPointF(11, 3), QPointF(11, 13));
    return QIcon(QPixmap::fromImage(image));
}

CBigTimeViewFactory* GetBigTimeViewFactory()
{
    // Built on the first call, so it is ready even when registration runs before main.
    static CBigTimeViewFactory factory;
    return &factory;
}

void RegisterBigTimeViewFactory()
{
    if (!CAppViewFactory::Find(CBigTimeViewFactory::kCommand))
        CAppViewFactory::Register(CBigTimeViewFactory::kCommand, GetBigTimeViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_bigTimeRegistered = (RegisterBigTimeViewFactory(), true);

} // namespace
