/*
 * Makes the two halves of a tempo view, the graph and the frame around it, and enters one shared
 * factory object in the registry during static initialisation. A request for a document whose
 * frame is already open goes to that frame; otherwise the base class builds a new view.
 */
#include "views/aux/TempoViewFactory.h"

#include "views/aux/TempoView.h"
#include "views/aux/TempoViewFrame.h"
#include "views/base/AppViews.h"

#include <QPainter>

const GUID CTempoViewFactory::kGuid = {0x604AF580, 0x6980, 0x11D0, {0x9D, 0x8D, 0x00, 0xAA, 0x00, 0xA3, 0x51, 0xBE}};

CView* CTempoViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CTempoView(doc);
}

QMdiSubWindow* CTempoViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    // A widget of another class casts to null, and the frame then makes a graph of its own.
    return new CTempoViewFrame(doc, dynamic_cast<CTempoView*>(view));
}

CAppView* CTempoViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CTempoViewFrame* frame = CTempoViewFrame::FindFor(doc))
        return ToggleOrActivateView(frame);
    return CAppViewFactory::CreateView(doc);
}

bool CTempoViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CTempoViewFrame::FindFor(doc) != nullptr;
}

QIcon CTempoViewFactory::GetFrameIcon()
{
    // Our own small picture: a step line.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 96, 192), 2));
    const QPoint steps[] = {{1, 12}, {5, 12}, {5, 6}, {10, 6}, {10, 9}, {15, 9}};
    // The 6 counts the points of steps and must change with them.
    p.drawPolyline(steps, 6);
    return QIcon(QPixmap::fromImage(image));
}

CTempoViewFactory* GetTempoViewFactory()
{
    // Built on the first call, so it is ready even for registration during static initialisation.
    static CTempoViewFactory factory;
    return &factory;
}

void RegisterTempoViewFactory()
{
    if (!CAppViewFactory::Find(CTempoViewFactory::kCommand))
        CAppViewFactory::Register(CTempoViewFactory::kCommand, GetTempoViewFactory());
}

namespace {

// The program links this library whole, so that the tempo view is there from the start.
const bool g_registered = (RegisterTempoViewFactory(), true);

} // namespace
