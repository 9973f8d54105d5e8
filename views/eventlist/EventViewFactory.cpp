/*
 * Makes the event list view and its MDI frame, paints the frame's icon and enters one shared
 * factory object in the application's factory registry. The registration runs during static
 * initialisation, as a side effect of initialising a namespace-scope constant.
 */
#include "views/eventlist/EventViewFactory.h"

#include "views/eventlist/EventView.h"
#include "views/eventlist/EventViewFrame.h"

#include <QPainter>

const GUID CEventViewFactory::kGuid = {0x14646781, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CEventViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CEventView(doc);
}

QMdiSubWindow* CEventViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    // A view of another class turns into null here, and the frame's constructor then creates a
    // list of its own.
    return new CEventViewFrame(doc, dynamic_cast<CEventView*>(view));
}

QIcon CEventViewFactory::GetFrameIcon()
{
    // Our own small picture: a list of rows.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
    // Rows fall at y = 3, 6, 9 and 12, clear of the border line at 15.
    for (int y = 3; y < 15; y += 3) {
        p.setPen(QColor(0, 0, 160));
        p.drawLine(2, y, 5, y);
        p.setPen(QColor(160, 0, 0));
        p.drawLine(7, y, 13, y);
    }
    return QIcon(QPixmap::fromImage(image));
}

CEventViewFactory* GetEventViewFactory()
{
    static CEventViewFactory factory;
    return &factory;
}

void RegisterEventViewFactory()
{
    if (!CAppViewFactory::Find(CEventViewFactory::kCommand))
        CAppViewFactory::Register(CEventViewFactory::kCommand, GetEventViewFactory());
}

namespace {

// The program links this library whole, so that the event list is there from the start.
const bool g_registered = (RegisterEventViewFactory(), true);

} // namespace
