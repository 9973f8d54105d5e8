/*
 * Opens or toggles the one markers view of a document and connects the marker dialogs to the time
 * ruler and the time fields. The factory enters itself in the registry during static
 * initialisation, while the dialogs are installed later, from OnAppInit.
 */
#include "views/aux/MarkersViewFactory.h"

#include "editing/dialogs/MarkerDlg.h"
#include "ui/PropEditCtrl.h"
#include "views/aux/MarkerPickDlg.h"
#include "views/aux/MarkerRows.h"
#include "views/aux/MarkersView.h"
#include "views/base/AppViews.h"
#include "views/timeline/TimeRulerView.h"

#include <QLineEdit>
#include <QPainter>

const GUID CMarkersViewFactory::kGuid = {0x14646789, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CMarkersViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CMarkersView(doc);
}

// FindFor sees a view because its constructor registers it and its destructor removes it. Only
// without one does the base class go on to make a new view.
CAppView* CMarkersViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CMarkersView* view = CMarkersView::FindFor(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CMarkersViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CMarkersView::FindFor(doc) != nullptr;
}

bool CMarkersViewFactory::OnAppInit()
{
    InstallMarkerDialogs();
    return true;
}

QIcon CMarkersViewFactory::GetFrameIcon()
{
    // Our own small picture: a flag on its pole.
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(4, 1), QPointF(4, 15));
    p.setBrush(QColor(220, 40, 40));
    const QPointF flag[] = {{4.5, 2}, {13, 5.5}, {4.5, 9}};
    p.drawPolygon(flag, 3);
    return QIcon(QPixmap::fromImage(image));
}

// A function-local static is built on the first call, so the registration during static
// initialisation gets a finished factory whatever the order of the source files.
CMarkersViewFactory* GetMarkersViewFactory()
{
    static CMarkersViewFactory factory;
    return &factory;
}

void InstallMarkerDialogs()
{
    CTimeRulerView::SetMarkerDialog(
        [](CSeq* song, CMarker& marker, QWidget* parent) { return RunMarkerDialog(song, marker, parent); });
    // Callers must go by the result: after OK the tick is overwritten even when false is returned,
    // while cancelling leaves it untouched.
    CPropEditCtrl::SetMarkerPicker([](CSeq* song, QWidget* parent, int& tick) {
        CMarkerPickDlg dlg(song, parent);
        if (dlg.DoModal() != IDOK)
            return false;
        // OK without a row leaves the field as it was.
        tick = dlg.GetPickedTime();
        return tick >= 0;
    });
}

void RegisterMarkersViewFactory()
{
    if (!CAppViewFactory::Find(CMarkersViewFactory::kCommand))
        CAppViewFactory::Register(CMarkersViewFactory::kCommand, GetMarkersViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_markersRegistered = (RegisterMarkersViewFactory(), true);

} // namespace
