/*
 * Registers the console view while static objects are being set up, and serves a document's
 * request for one. All access goes through a single factory object, whose init and exit hooks
 * start and stop the schedule thread shared by the consoles. A request to create a view first
 * looks for the document's existing console and only builds a new one when there is none.
 */
#include "views/console/ConsoleViewFactory.h"

#include "QRVUtil/ScheduleThread.h"
#include "views/base/AppViews.h"
#include "views/console/ConsoleSurface.h"
#include "views/console/ConsoleView.h"

#include <QImage>
#include <QPainter>

const GUID CConsoleViewFactory::kGuid = {0xB9B97F00, 0x20A5, 0x11D2, {0x8C, 0xE5, 0x00, 0xC0, 0x4F, 0xF6, 0x54, 0x9D}};
const GUID CConsoleViewFactory::kOlderGuid = {0x332DC840, 0xD840, 0x11D1, {0x91, 0x34, 0x00, 0x60, 0x08, 0x17, 0xCD, 0xCA}};

bool CConsoleViewFactory::IsGuid(const GUID& guid, uint32_t)
{
    // GetGuid gives out kGuid alone, while both GUIDs are accepted here, so a layout stored under
    // the older one still finds this factory.
    return guid == kGuid || guid == kOlderGuid;
}

CView* CConsoleViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CConsoleView(doc);
}

CAppView* CConsoleViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CConsoleView* view = CConsoleView::FromDocument(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CConsoleViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CConsoleView::FromDocument(doc) != nullptr;
}

CScheduleThread& GetConsoleScheduleThread()
{
    // Built on the first call and shared by all callers; OnAppInit starts it.
    static CScheduleThread thread;
    return thread;
}

bool CConsoleViewFactory::OnAppInit()
{
    // The consoles' timers run on the program-wide schedule thread.
    GetConsoleScheduleThread().Start();
    return true;
}

bool CConsoleViewFactory::OnAppExit()
{
    GetConsoleScheduleThread().Stop();
    return true;
}

QIcon CConsoleViewFactory::GetFrameIcon()
{
    // Our own small picture: three fader slots with their thumbs.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (int i = 0; i < 3; ++i) {
        // The slots stand at x = 3, 8 and 13; each thumb is 5 pixels wide and sits 3 pixels lower
        // than the one before.
        int x = 3 + i * 5;
        p.setPen(QColor(64, 64, 64));
        p.drawLine(x, 2, x, 13);
        p.fillRect(x - 2, 4 + i * 3, 5, 3, QColor(40, 90, 200));
    }
    return QIcon(QPixmap::fromImage(image));
}

CConsoleViewFactory* GetConsoleViewFactory()
{
    // A local static, because registration runs during static initialisation and must not depend
    // on another file's order.
    static CConsoleViewFactory factory;
    return &factory;
}

void RegisterConsoleViewFactory()
{
    if (!CAppViewFactory::Find(CConsoleViewFactory::kCommand))
        CAppViewFactory::Register(CConsoleViewFactory::kCommand, GetConsoleViewFactory());
    InstallSurfaceLink();
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_consoleRegistered = (RegisterConsoleViewFactory(), true);

} // namespace
