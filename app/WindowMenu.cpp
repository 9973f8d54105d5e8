/*
 * Arranges the child windows of an MDI area and keeps the menu's list of them. WindowMenuCommand
 * either reports through a CCmdUI whether a command applies or runs it, while FillWindowList
 * rebuilds the tail of the menu. List entries and the chooser both end in ActivateWindow. Tiling,
 * icon placing, the list and the chooser read the windows through OpenWindows, so they share one
 * order.
 */
#include "app/WindowMenu.h"

#include "resources/CommandIds.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdUI.h"
#include "platform/ui/DialogPlacement.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kArrangeIcons = ID_WINDOW_ARRANGE, kCascade = ID_WINDOW_CASCADE, kTileRows = ID_WINDOW_TILE_HORZ, kTileSideBySide = ID_WINDOW_TILE_VERT;
constexpr int kListedWindows = 9;
// Marks the actions FillWindowList added, so that a rebuild removes those and leaves the menu's
// fixed commands alone.
const char kListItem[] = "hdWindowListItem";

QList<QMdiSubWindow*> OpenWindows(QMdiArea* area)
{
    // In the order they were opened, as the numbers stay put while the user switches.
    return area ? area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow*>();
}

} // namespace

void ActivateWindow(QMdiArea* area, QMdiSubWindow* window)
{
    // A null window is an ordinary case: the chooser answers null when cancelled and its result is
    // passed straight in.
    if (!area || !window)
        return;
    if (window->isMinimized())
        window->showNormal();
    area->setActiveSubWindow(window);
    if (auto* frame = dynamic_cast<CChildFrame*>(window))
        frame->FocusActiveView();
    else
        window->widget() ? window->widget()->setFocus() : window->setFocus();
}

void TileWindows(QMdiArea* area, bool sideBySide)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : OpenWindows(area))
        if (!w->isMinimized() && w->isVisible())
            windows.push_back(w);
    if (windows.isEmpty())
        return;
    QRect room = area->viewport()->rect();
    // Minimised windows keep a strip along the bottom.
    for (QMdiSubWindow* w : OpenWindows(area))
        if (w->isMinimized()) {
            room.setBottom(room.bottom() - w->height());
            break;
        }
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized())
            w->showNormal();
        // Each origin comes from the whole width or height, so rounding does not add up. With a
        // width of 1000 and three windows the lefts are 0, 333 and 666, each window is 333 wide
        // and one pixel stays free at the right.
        QRect r = sideBySide ? QRect(room.left() + room.width() * i / n, room.top(), room.width() / n, room.height())
                             : QRect(room.left(), room.top() + room.height() * i / n, room.width(), room.height() / n);
        w->setGeometry(r);
    }
}

void ArrangeIcons(QMdiArea* area)
{
    const QRect room = area->viewport()->rect();
    int x = room.left();
    int y = -1;
    for (QMdiSubWindow* w : OpenWindows(area)) {
        if (!w->isMinimized())
            continue;
        const QSize size = w->size();
        // QRect's bottom is the last row inside, hence the plus 1: with the top at 0 and a height
        // of 600, an icon 30 high goes to y 570.
        if (y < 0)
            y = room.bottom() + 1 - size.height();
        // Wraps to a row above at the right edge. In an area 500 wide, icons 160 wide sit at 0,
        // 160 and 320, and the fourth, which would end at 640, wraps. An icon already at the left
        // edge stays there, however wide it is.
        if (x + size.width() > room.right() + 1 && x > room.left()) {
            x = room.left();
            y -= size.height();
        }
        w->move(x, y);
        x += size.width();
    }
}

bool WindowMenuCommand(QMdiArea* area, int id, CCmdUI* ui)
{
    if (id != kArrangeIcons && id != kCascade && id != kTileRows && id != kTileSideBySide)
        return false;
    const QList<QMdiSubWindow*> windows = OpenWindows(area);
    // With a CCmdUI nothing moves. Arrange Icons needs a minimised window, the other three one
    // that is not; a null area gives an empty list and so a disabled command.
    if (ui) {
        bool any = false;
        for (QMdiSubWindow* w : windows)
            any = any || (id == kArrangeIcons ? w->isMinimized() : !w->isMinimized());
        ui->Enable(any);
        return true;
    }
    switch (id) {
    case kCascade:
        for (QMdiSubWindow* w : windows)
            if (w->isMaximized())
                w->showNormal();
        area->cascadeSubWindows();
        break;
    case kTileRows: TileWindows(area, false); break;
    case kTileSideBySide: TileWindows(area, true); break;
    default: ArrangeIcons(area); break;
    }
    return true;
}

void FillWindowList(QMenu* menu, QMdiArea* area)
{
    for (QAction* a : menu->actions())
        if (a->property(kListItem).toBool()) {
            // Detached at once but deleted only from the event loop, so an action whose signal is
            // still being handled stays valid. The loop runs over a copy of the action list, which
            // the removal does not disturb.
            menu->removeAction(a);
            a->deleteLater();
        }
    const QList<QMdiSubWindow*> windows = OpenWindows(area);
    if (windows.isEmpty())
        return;
    auto add = [menu](QAction* a) {
        a->setProperty(kListItem, true);
        menu->addAction(a);
        return a;
    };
    add(new QAction(menu))->setSeparator(true);
    QMdiSubWindow* active = area->activeSubWindow();
    for (int i = 0; i < windows.size() && i < kListedWindows; ++i) {
        QMdiSubWindow* w = windows[i];
        QString title = w->windowTitle();
        // A doubled ampersand is shown as one, so a title such as R&B does not make its B the
        // shortcut key in place of the number.
        title.replace('&', QStringLiteral("&&"));
        QAction* a = add(new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title), menu));
        a->setCheckable(true);
        a->setChecked(w == active);
        QObject::connect(a, &QAction::triggered, area, [area, w] { ActivateWindow(area, w); });
    }
    if (windows.size() > kListedWindows) {
        QAction* more = add(new QAction(QStringLiteral("&More Windows..."), menu));
        QObject::connect(more, &QAction::triggered, area, [area] {
            ActivateWindow(area, ChooseWindow(area->window(), area));
        });
    }
}

QMdiSubWindow* ChooseWindow(QWidget* parent, QMdiArea* area)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Select Window"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    const QList<QMdiSubWindow*> windows = OpenWindows(area);
    // Rows are added in the order of this list, so the chosen row is also the index of its window.
    for (QMdiSubWindow* w : windows) {
        list->addItem(w->windowTitle());
        if (w == area->activeSubWindow())
            list->setCurrentRow(list->count() - 1);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(360, 280);
    CenterOnMainWindow(&dialog);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0 || list->currentRow() >= windows.size())
        return nullptr;
    return windows[list->currentRow()];
}
