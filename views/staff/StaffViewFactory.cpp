/*
 * Makes staff views available to the application's view registry. A static initialiser registers
 * one shared factory under its command, unless that command is already taken; the factory then
 * supplies the view, its frame and its icon. CreateView turns away a missing document or a song
 * with an overlong meter before the base class creates anything.
 */
#include "views/staff/StaffViewFactory.h"

#include "document/TunemillDoc.h"
#include "views/staff/OverlongMeter.h"
#include "views/staff/StaffView.h"
#include "views/staff/StaffViewFrame.h"

#include <QPainter>

const GUID CStaffViewFactory::kGuid = {0x1365EEE0, 0x934C, 0x11D1, {0xBB, 0xF3, 0x00, 0xAA, 0x00, 0xB6, 0x2E, 0x51}};
const GUID CStaffViewFactory::kOldGuid = {0x474F3600, 0x58DB, 0x11D0, {0x9D, 0x8D, 0x00, 0xAA, 0x00, 0xA3, 0x51, 0xBE}};

bool CStaffViewFactory::IsGuid(const GUID& guid, uint32_t)
{
    // Either identifier selects this view; the second parameter plays no part.
    return guid == kGuid || guid == kOldGuid;
}

CView* CStaffViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CStaffView(doc);
}

QMdiSubWindow* CStaffViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    // A widget that is not a staff view reaches the frame as null.
    return new CStaffViewFrame(doc, dynamic_cast<CStaffView*>(view));
}

CAppView* CStaffViewFactory::CreateView(CTunemillDoc* doc)
{
    if (!doc || HasOverlongMeter(doc->GetSong(), true))
        return nullptr;
    return CAppViewFactory::CreateView(doc);
}

QIcon CStaffViewFactory::GetFrameIcon()
{
    // Our own small picture: five lines and a note.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(96, 96, 96));
    for (int y = 3; y <= 13; y += 2)
        p.drawLine(0, y, 15, y);
    // Smoothing starts only after the staff lines, which stay crisp.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(5, 9.5, 5, 3.5));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(9.5, 11), QPointF(9.5, 2));
    return QIcon(QPixmap::fromImage(image));
}

CStaffViewFactory* GetStaffViewFactory()
{
    // Built on the first call, so it is ready even during static initialisation.
    static CStaffViewFactory factory;
    return &factory;
}

void RegisterStaffViewFactory()
{
    if (!CAppViewFactory::Find(CStaffViewFactory::kCommand))
        CAppViewFactory::Register(CStaffViewFactory::kCommand, GetStaffViewFactory());
}

namespace {

// The program links this library whole, so that the staff view is there from the start.
const bool g_registered = (RegisterStaffViewFactory(), true);

} // namespace
