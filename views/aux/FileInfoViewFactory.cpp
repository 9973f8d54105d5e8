/*
 * Makes the file information view for a document, or hands a repeated request to the view already
 * there. CreateView and HasViewFor both ask FindFor, so neither keeps a record of its own that
 * could go stale.
 */
#include "views/aux/FileInfoViewFactory.h"

#include "views/aux/FileInfoView.h"
#include "views/base/AppViews.h"

#include <QPainter>

const GUID CFileInfoViewFactory::kGuid = {0x35E187C0, 0x0A3D, 0x11D0, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CFileInfoViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CFileInfoView(doc);
}

CAppView* CFileInfoViewFactory::CreateView(CTunemillDoc* doc)
{
    if (CFileInfoView* view = CFileInfoView::FindFor(doc))
        return ToggleOrActivateView(view);
    return CAppViewFactory::CreateView(doc);
}

bool CFileInfoViewFactory::HasViewFor(CTunemillDoc* doc)
{
    return CFileInfoView::FindFor(doc) != nullptr;
}

QIcon CFileInfoViewFactory::GetFrameIcon()
{
    // Our own small picture: a page with an "i".
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 13);
    p.fillRect(7, 3, 2, 2, QColor(0, 96, 192));
    p.fillRect(7, 6, 2, 6, QColor(0, 96, 192));
    return QIcon(QPixmap::fromImage(image));
}

CFileInfoViewFactory* GetFileInfoViewFactory()
{
    // Built on the first call, so the registration below, which runs while globals are still being
    // initialised, finds it complete.
    static CFileInfoViewFactory factory;
    return &factory;
}

void RegisterFileInfoViewFactory()
{
    // The lookup comes first so that a second call leaves the entry under this command as it is.
    if (!CAppViewFactory::Find(CFileInfoViewFactory::kCommand))
        CAppViewFactory::Register(CFileInfoViewFactory::kCommand, GetFileInfoViewFactory());
}

namespace {

// The program links this library whole, so that the view is there from the start.
const bool g_fileInfoRegistered = (RegisterFileInfoViewFactory(), true);

} // namespace
