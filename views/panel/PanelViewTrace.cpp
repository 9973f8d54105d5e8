/*
 * Formats lines about a panel view and about the panel image on the clipboard, and hands them to
 * the view host while it is tracing. The summary with the modes comes first, then the strips'
 * titles, then the places of widgets and buttons. Places are screen pixels at the time of the
 * call, so a later scroll or window move makes them out of date. Every line passes through
 * PanelTrace, which checks the host again itself.
 */
#include "views/panel/PanelViewTrace.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelClipboard.h"
#include "panels/model/PanelTreeWalk.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "ui/ChkBit.h"
#include "views/base/ViewHost.h"
#include "views/panel/PanelView.h"
#include "views/panel/PanelWnd.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QWidget>

#include <cstdarg>
#include <cstdio>
#include <vector>

bool IsPanelTraced()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host && host->IsTracing();
}

void PanelTrace(const char* format, ...)
{
    IViewHost* host = IViewHost::GetInstalled();
    if (!host || !host->IsTracing())
        return;
    // A longer line is cut to 1023 characters; vsnprintf still ends it with a zero.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    host->TraceLine(line);
}

void TracePanelView(const CPanelView& view)
{
    CPanel* panel = view.GetPanel();
    CPanelWnd* window = view.GetPanelWnd();
    if (!panel || !window || !IsPanelTraced())
        return;
    CWCluster* root = panel->GetRootCluster();
    int strips = 0;
    // Clusters are counted in a pass of their own because the summary line with their number
    // precedes the line for each. Only direct children of the root count as strips here, and a
    // missing root gives 0.
    for (int i = 0; root && i < root->GetChildCount(); ++i)
        if (CWidget* child = root->GetChild(i); child && child->GetCtl() && child->GetCtl()->GetType() == kWidgetCluster)
            ++strips;
    int record = 0, update = 0;
    panel->GetModes(&record, &update);
    PanelTrace("panel view strips %d record %d update %d", strips, record, update);
    for (int i = 0; root && i < root->GetChildCount(); ++i) {
        CWidget* child = root->GetChild(i);
        if (child && child->GetCtl() && child->GetCtl()->GetType() == kWidgetCluster) {
            const char* title = child->GetCtl()->GetText();
            PanelTrace("panel strip %d %s", child->GetTrackNumber(), title ? title : "");
        }
    }
    int sx = 0, sy = 0;
    window->GetScrollPos(&sx, &sy);
    QWidget* viewport = window->viewport();
    ForEachWidget(root, [&](CWidget* widget) {
        if (!widget->GetCtl() || widget == root)
            return;
        // A widget is named by its value text, a strip by its kind.
        const bool strip = widget->GetCtl()->GetType() == kWidgetCluster;
        // A value text wins even for a cluster; a widget with neither a value text nor the cluster
        // kind gets no line.
        const char* name = *widget->GetValueText() ? widget->GetValueText() : strip ? "strip" : nullptr;
        if (!name)
            return;
        const SPanelRect& r = widget->GetCtl()->GetRect();
        // Panel coordinates less the scroll position give viewport coordinates: a widget at left
        // 120 in a view scrolled by 20 lies at 100, or at 400 on the screen if the viewport starts
        // at 300.
        const QPoint at = viewport->mapToGlobal(QPoint(r.left - sx, r.top - sy));
        PanelTrace("panel geometry %d %s %d %d %d %d", widget->GetTrackNumber(), name, at.x(), at.y(),
                   r.right - r.left, r.bottom - r.top);
    });
    // The strip's buttons that show: design mode shows the insert buttons (by their kinds' command
    // ids), snap and grid.
    std::vector<int> ids = {CPanelView::kCtlSnapshot, CPanelView::kCtlRecord, CPanelView::kCtlUpdate,
                            CPanelView::kCtlDesign, CPanelView::kCtlSnap, CPanelView::kCtlGrid};
    for (int i = 0; i < CWidgetCtlFactory::GetCount(); ++i)
        if (const CWidgetCtlFactory* factory = CWidgetCtlFactory::GetAt(i))
            ids.push_back(factory->GetCommandId());
    // An id without a button gives null, and hidden buttons are passed over, so the list may name
    // more than the strip shows.
    for (int id : ids)
        if (CChkBit* button = view.GetButton(id); button && button->isVisible()) {
            const QPoint at = button->mapToGlobal(QPoint(0, 0));
            PanelTrace("panel geometry button %d %d %d %d %d", id, at.x(), at.y(), button->width(), button->height());
        }
}

void TracePanelClipboard()
{
    if (!IsPanelTraced())
        return;
    std::vector<uint8_t> image;
    if (!IPanelClipboard::Get().GetPanelImage(image))
        return;
    // The byte array borrows the image's memory without copying it, so the vector has to stay
    // alive and unchanged until the hash is made.
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray::fromRawData(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())),
        QCryptographicHash::Sha256);
    PanelTrace("panel copy %zu %s", image.size(), hash.toHex().constData());
}
