/*
 * Makes the meter/key view for a document and holds it to one per document. CreateView asks
 * CMeterKeyView::FindFor first and passes a view it finds to ToggleOrActivateView; with none, the
 * base class goes on to create one. A static initialiser enters the factory in the registry under
 * its command id.
 */
#include "views/aux/MeterKeyViewFactory.h"

#include "views/aux/MeterKeyView.h"
#include "views/base/AppViews.h"

#include <QPainter>

const GUID CMeterKeyViewFactory::kGuid = {0x14646785, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CMeterKeyViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CMeterKeyView(doc);
}

CAppView* CMeterKeyViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CMeterKeyView* view = CMeterKeyView::FindFor(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CMeterKeyViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CMeterKeyView::FindFor(doc) != nullptr;
}

QIcon CMeterKeyViewFactory::GetFrameIcon()
{
    // Our own small picture: a time signature.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font = p.font();
    // Sized in pixels, so that a digit fits its 8-pixel half of the picture.
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0, 64, 160));
    p.drawText(QRect(0, 0, 16, 8), Qt::AlignCenter, QStringLiteral("3"));
    p.drawText(QRect(0, 8, 16, 8), Qt::AlignCenter, QStringLiteral("4"));
    return QIcon(QPixmap::fromImage(image));
}

CMeterKeyViewFactory* GetMeterKeyViewFactory()
{
    // Built at the first call, so the registration gets a finished object even during static
    // initialisation.
    static CMeterKeyViewFactory factory;
    return &factory;
}

void RegisterMeterKeyViewFactory()
{
    if (!CAppViewFactory::Find(CMeterKeyViewFactory::kCommand))
        CAppViewFactory::Register(CMeterKeyViewFactory::kCommand, GetMeterKeyViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_meterKeyRegistered = (RegisterMeterKeyViewFactory(), true);

} // namespace
