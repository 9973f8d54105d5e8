/*
 * Opens, finds and closes the property view of a live effect, and lets window layouts recognise
 * and recreate one from its record. Opening looks for the effect's existing view first; only when
 * there is none does it create a view, attach it to the effect and then show its frame. A view
 * that cannot attach has its frame destroyed and null is returned. The registry and the static
 * calls share one factory instance.
 */
#include "plugins/ui/EffectPropsViewFactory.h"

#include "plugins/ui/EffectPropsView.h"
#include "views/base/AppViews.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

const GUID CEffectPropsViewFactory::kGuid = {0x0A8A0C00, 0xC30F, 0x11D1, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
const GUID CEffectPropsViewFactory::kOlderGuid = {0x55383100, 0x57FE, 0x11D0, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CEffectPropsViewFactory* CEffectPropsViewFactory::Instance()
{
    static CEffectPropsViewFactory factory;
    return &factory;
}

bool CEffectPropsViewFactory::IsGuid(const GUID& guid, uint32_t size)
{
    // The size counts as well as the identifier: a record with a known GUID but not 72 bytes long
    // is not claimed.
    return size == CEffectPropsView::kStateSize && (guid == kGuid || guid == kOlderGuid);
}

CView* CEffectPropsViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CEffectPropsView(doc);
}

QIcon CEffectPropsViewFactory::GetFrameIcon()
{
    // Our own small picture: three slider knobs on their lines.
    QImage image(16, 16, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(64, 64, 64));
    for (int i = 0; i < 3; ++i)
        p.drawLine(3 + 5 * i, 2, 3 + 5 * i, 13);
    p.setBrush(QColor(40, 90, 200));
    // Each knob is centred on its line and sits 4 pixels lower than the one before: for i = 1 the
    // line is at x = 8 and the knob runs from 6 to 10.
    for (int i = 0; i < 3; ++i)
        p.drawRect(1 + 5 * i, 3 + 4 * i, 4, 3);
    return QIcon(QPixmap::fromImage(image));
}

CAppView* CEffectPropsViewFactory::OpenPropsView(CTunemillDoc* doc, uint64_t effect, const FxInfo& info, int kind)
{
    if (!doc || !effect)
        return nullptr;
    if (CEffectPropsView* view = CEffectPropsView::FindView(effect))
        return ToggleOrActivateView(view);
    QMdiArea* area = GetAppMdiArea();
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    // Read before the new view is created, since its frame may become the current child and hide
    // the state to be copied.
    const bool maximized = active && active->isMaximized();
    auto* view = dynamic_cast<CEffectPropsView*>(Instance()->CreateView(doc));
    if (!view)
        return nullptr;
    if (!view->Attach(effect, info, kind)) {
        view->DestroyFrame();
        return nullptr;
    }
    view->ShowFrameState(maximized ? 3 : 1);
    return view;
}

void CEffectPropsViewFactory::CloseViewOf(uint64_t effect)
{
    // An effect of 0 stands for none and is not looked up.
    if (CEffectPropsView* view = effect ? CEffectPropsView::FindView(effect) : nullptr)
        view->CloseFrame();
}

void RegisterEffectPropsViewFactory()
{
    if (!CAppViewFactory::Find(CEffectPropsViewFactory::kKey))
        CAppViewFactory::Register(CEffectPropsViewFactory::kKey, CEffectPropsViewFactory::Instance());
}
