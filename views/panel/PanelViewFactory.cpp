#include "views/panel/PanelViewFactory.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "views/base/AppViews.h"
#include "views/base/ViewHost.h"
#include "views/panel/PanelView.h"
#include "views/panel/PanelViewFrame.h"

#include <QMdiSubWindow>
#include <QPainter>

const GUID CPanelViewFactory::kGuid = {0x8DAE1E00, 0x8003, 0x11D0, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CPanelViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CPanelView(doc);
}

QMdiSubWindow* CPanelViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    return new CPanelViewFrame(doc, dynamic_cast<CPanelView*>(view));
}

CAppView* CPanelViewFactory::CreateView(CTunemillDoc* doc)
{
    CAppView* made = CAppViewFactory::CreateView(doc);
    auto* frame = dynamic_cast<CPanelViewFrame*>(made);
    if (frame && frame->GetPanelView() && frame->GetPanelView()->IsCreated())
        return made;
    // A view without its panel, window or strip is no view: it goes, and the user hears why.
    if (made)
        made->DestroyFrame();
    if (IViewHost* host = IViewHost::GetInstalled())
        host->WarningMessageText(GetResString(GetResourceModule(), CPanelView::kStrCreateFailed));
    return nullptr;
}

QIcon CPanelViewFactory::GetFrameIcon()
{
    // Our own small picture: a fader and a knob on a grey plate.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawLine(4, 2, 4, 13);
    p.fillRect(2, 6, 5, 3, Qt::black);
    p.setBrush(Qt::white);
    p.drawEllipse(9, 4, 5, 5);
    p.drawLine(11, 6, 13, 4);
    return QIcon(QPixmap::fromImage(image));
}

CPanelViewFactory* GetPanelViewFactory()
{
    static CPanelViewFactory factory;
    return &factory;
}

void RegisterPanelViewFactory()
{
    if (!CAppViewFactory::Find(CPanelViewFactory::kCommand))
        CAppViewFactory::Register(CPanelViewFactory::kCommand, GetPanelViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_panelViewRegistered = (RegisterPanelViewFactory(), true);

} // namespace
