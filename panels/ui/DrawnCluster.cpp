// Clusters: the dotted shadow, the raised border over the background, the top label; and the
// background every child asks for, which ends at the innermost cluster with something to show.
#include "panels/model/Cluster.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/ui/DrawnControls.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "panels/ui/PanelPictures.h"

#include <algorithm>

CDrawnCluster::CDrawnCluster(CWidget* widget) : TDrawnCtl(widget)
{
    // Every cluster is made before it is put into its parent, so each starts with the wallpaper.
    if ((!widget || !widget->GetParent()) && IPanelMetrics::Get().HasManyColors())
        SetBackBitmap(GetPanelPicture(kPictureWallpaper));
}

const CSharedBitmap& CDrawnCluster::GetDefaultBackBitmap() const
{
    return GetPanelPicture(kPictureWallpaper);
}

void CDrawnCluster::Draw(CPanelDC& dc, const SPanelRect* clip)
{
    if (!IsShown())
        return;
    if (clip && !ToQRect(m_frame).intersects(ToQRect(*clip)))
        return;
    if (HasShadow()) {
        static const uint8_t rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        const SPanelRect& f = m_frame;
        BlackenPanelPattern(dc.Painter(), {f.left + 5, f.bottom, f.right + 5, f.bottom + 5}, rows);
        BlackenPanelPattern(dc.Painter(), {f.right, f.top + 5, f.right + 5, f.bottom + 1}, rows);
    }
    DrawCtlFrameAndBackground(*this, dc);
    DrawLabel(dc);
}

void CDrawnCluster::DrawBackground(CPanelDC& dc, const SPanelRect& rect)
{
    if (dc.ShowsBitmaps()) {
        if (HasBackBitmap()) {
            TilePanelBitmap(dc.Painter(), m_backBitmap, rect, std::min(m_frame.left, rect.left),
                            std::min(m_frame.top, rect.top), GetPanelSysColor(kPanelBtnFace));
            return;
        }
        CWCluster* parent = m_widget ? m_widget->GetParent() : nullptr;
        if (parent && parent->GetCtl()) {
            parent->GetCtl()->DrawBackground(dc, rect);
            return;
        }
    }
    dc.Painter().fillRect(ToQRect(rect), PanelColor(m_backColor));
}

void CDrawnCluster::DrawDragOutline(CPanelDC& dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh)
{
    // Clipped to the moved frame.
    COutline outline(dc, *this, dx, dy, dw, dh);
}
