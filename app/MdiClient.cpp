/*
 * Paints a tiled picture behind the sub-windows and pulls minimised ones back into view when the
 * area shrinks. The constructor picks the picture from the setting, and SetWallpaper can change it
 * later. Each resize is compared with the size stored by the one before.
 */
#include "app/MdiClient.h"

#include "settings/RegKey.h"
#include "resources/pictures/Wallpaper.xpm"

#include <QImage>
#include <QMdiSubWindow>
#include <QResizeEvent>

CMdiClient::CMdiClient(QWidget* parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("mdiArea"));
    // A window that goes hands over to the one used before it, not to the oldest one.
    setActivationOrder(QMdiArea::ActivationHistoryOrder);
    const std::string setting = CRegKey().GetStringEx("Wallpaper", "");
    if (setting.empty())
        SetWallpaper(0);
    else
        SetWallpaper(2, QString::fromStdString(setting));
}

bool CMdiClient::SetWallpaper(int kind, const QString& path)
{
    QImage image;
    if (kind == 0)
        image = QImage(Wallpaper_xpm);
    else if (kind == 2)
        image.load(path);
    // Kind 1 and a failed load both leave the image null, which selects the plain brush and the
    // answer false.
    m_hasWallpaper = !image.isNull() && image.width() > 0 && image.height() > 0;
    // A texture brush tiles the picture from the corner.
    setBackground(m_hasWallpaper ? QBrush(QPixmap::fromImage(image)) : palette().brush(QPalette::Dark));
    return m_hasWallpaper;
}

void CMdiClient::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    const QSize size = viewport()->size();
    // The stored size starts at the largest int, so the first resize counts as a shrink.
    if (size.width() < m_lastWidth || size.height() < m_lastHeight) {
        for (QMdiSubWindow* sub : subWindowList()) {
            if (!sub->isMinimized())
                continue;
            const QPoint at = sub->pos();
            // In a viewport 800 wide, a window 160 wide at x = 700 moves to 640. One wider than
            // the viewport ends at 0, keeping its left edge visible.
            const int x = std::max(0, std::min(at.x(), size.width() - sub->width()));
            const int y = std::max(0, std::min(at.y(), size.height() - sub->height()));
            if (x != at.x() || y != at.y())
                sub->move(x, y);
        }
    }
    m_lastWidth = size.width();
    m_lastHeight = size.height();
}
