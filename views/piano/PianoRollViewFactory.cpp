/*
 * Makes the piano roll available to the program by entering one shared factory in the view
 * registry while the program's statics are set up. That factory builds the note pane and the frame
 * around it, and recognises saved state records by their GUID. Registration also installs the
 * opener of the automation editor, which builds an ordinary frame through the same factory and
 * then switches it over.
 */
#include "views/piano/PianoRollViewFactory.h"

#include "views/base/AppViews.h"

#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFrame.h"

#include <QPainter>

const GUID CPianoRollViewFactory::kGuid = {0xAF938601, 0x3055, 0x11D2, {0xAF, 0x6A, 0x00, 0x10, 0x4B, 0xC9, 0x20, 0x0C}};
const GUID CPianoRollViewFactory::kOldGuid = {0x3C01CA00, 0x9009, 0x11D0, {0xBB, 0xF3, 0x00, 0xAA, 0x00, 0xA8, 0x64, 0xA5}};

bool CPianoRollViewFactory::IsGuid(const GUID& guid, uint32_t)
{
    // The size plays no part here; the frame's LoadState passes it on together with the size that
    // belongs to each GUID.
    return guid == kGuid || guid == kOldGuid;
}

CView* CPianoRollViewFactory::CreateViewObject(CTunemillDoc* doc)
{
    return new CPianoRollView(doc);
}

QMdiSubWindow* CPianoRollViewFactory::CreateFrameObject(CTunemillDoc* doc, QWidget* view)
{
    // A view of another type casts to null, and the frame then makes its own note pane.
    return new CPianoRollViewFrame(doc, dynamic_cast<CPianoRollView*>(view));
}

QIcon CPianoRollViewFactory::GetFrameIcon()
{
    // Our own small picture: three notes on a grid.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(160, 160, 160));
    for (int y = 3; y < 16; y += 4)
        p.drawLine(0, y, 15, y);
    p.setPen(Qt::black);
    p.setBrush(QColor(96, 160, 232));
    p.drawRect(1, 8, 5, 3);
    p.drawRect(5, 4, 6, 3);
    p.drawRect(10, 11, 5, 3);
    return QIcon(QPixmap::fromImage(image));
}

CPianoRollViewFactory* GetPianoRollViewFactory()
{
    // Built on the first call, so registration during static initialisation finds it ready.
    static CPianoRollViewFactory factory;
    return &factory;
}

void RegisterPianoRollViewFactory()
{
    if (!CAppViewFactory::Find(CPianoRollViewFactory::kCommand))
        CAppViewFactory::Register(CPianoRollViewFactory::kCommand, GetPianoRollViewFactory());
    SetAutomationEditorOpener(&OpenAutomationEditor);
}

bool OpenAutomationEditor(CTunemillDoc* doc, int trackNumber, int controller, int channel)
{
    CAppView* view = GetPianoRollViewFactory()->CreateView(doc);
    auto* frame = dynamic_cast<CPianoRollViewFrame*>(view);
    // One test covers both a null view and a view of another type.
    if (!frame)
        return false;
    frame->EditAutomation(trackNumber, controller, channel);
    view->ShowFrameState(1);
    return true;
}

namespace {

// The program links this library whole, so that the piano roll is there from the start.
const bool g_registered = (RegisterPianoRollViewFactory(), true);

} // namespace
