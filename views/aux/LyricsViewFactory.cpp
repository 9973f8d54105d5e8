#include "views/aux/LyricsViewFactory.h"

#include "views/aux/LyricsView.h"

#include <QPainter>

const GUID CLyricsViewFactory::kGuid = {0x14646782, 0xF781, 0x11CF, {0xB2, 0xA5, 0x00, 0xAA, 0x00, 0x61, 0xEA, 0x5D}};

CView* CLyricsViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return CLyricsView::Create(doc);
}

QIcon CLyricsViewFactory::GetFrameIcon()
{
    // Our own small picture: lines of text over a note.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(64, 64, 64));
    for (int y : {3, 6, 9})
        p.drawLine(2, y, 13, y);
    p.setBrush(QColor(0, 96, 192));
    p.setPen(QColor(0, 96, 192));
    p.drawEllipse(QRect(3, 11, 4, 3));
    p.drawLine(7, 12, 7, 6);
    return QIcon(QPixmap::fromImage(image));
}

CLyricsViewFactory* GetLyricsViewFactory()
{
    static CLyricsViewFactory factory;
    return &factory;
}

void RegisterLyricsViewFactory()
{
    if (!CAppViewFactory::Find(CLyricsViewFactory::kCommand))
        CAppViewFactory::Register(CLyricsViewFactory::kCommand, GetLyricsViewFactory());
}

namespace {

// The program links this library whole, so that the lyrics view is there from the start.
const bool g_lyricsRegistered = (RegisterLyricsViewFactory(), true);

} // namespace
