/*
 * Makes the audio view and its MDI frame for a document and says which layout records belong to
 * them. One factory object serves the whole program. A static initialiser enters it in the
 * registry under its view command before main runs, and a second registration finds the command
 * taken and does nothing.
 */
#include "views/audio/AudioViewFactory.h"

#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFrame.h"
#include "views/audio/AudioViewMetrics.h"

#include <QPainter>

const GUID CAudioViewFactory::kGuid = {0xAFA04700, 0xF97D, 0x11D1, {0x81, 0x1D, 0x00, 0x60, 0x08, 0x17, 0xC3, 0xC9}};
const GUID CAudioViewFactory::kOldGuid = {0x388C04E0, 0x5458, 0x11D0, {0x9D, 0x8D, 0x00, 0xAA, 0x00, 0xA3, 0x51, 0xBE}};

bool CAudioViewFactory::IsGuid(const GUID& guid, uint32_t)
{
    return guid == kGuid || guid == kOldGuid;
}

CView* CAudioViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CAudioView(doc);
}

QMdiSubWindow* CAudioViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    // The cast gives null for a widget of another type; the frame then builds a view of its own.
    return new CAudioViewFrame(doc, dynamic_cast<CAudioView*>(view));
}

QIcon CAudioViewFactory::GetFrameIcon()
{
    // Our own small picture: a wave in a clip box.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 96, 0), 1));
    p.drawRect(QRect(1, 3, 13, 9));
    const QPoint wave[] = {{2, 7}, {4, 4}, {6, 10}, {8, 5}, {10, 9}, {12, 6}, {13, 7}};
    p.drawPolyline(wave, 7);
    return QIcon(QPixmap::fromImage(image));
}

bool CAudioViewFactory::OnAppInit()
{
    AudioViewDefaults() = SAudioViewDefaults();
    return true;
}

CAudioViewFactory* GetAudioViewFactory()
{
    // Built on the first call, so static initialisers in other files can ask for it whatever their
    // order.
    static CAudioViewFactory factory;
    return &factory;
}

void RegisterAudioViewFactory()
{
    if (!CAppViewFactory::Find(CAudioViewFactory::kCommand))
        CAppViewFactory::Register(CAudioViewFactory::kCommand, GetAudioViewFactory());
}

namespace {

// The program links this library whole, so that the audio view is there from the start.
const bool g_audioViewRegistered = (RegisterAudioViewFactory(), true);

} // namespace
