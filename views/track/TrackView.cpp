/*
 * Paints the track grid, one row per track and one cell per column, and keeps its scroll position.
 * The constructor settles font and columns, OnInitialUpdate renders gradient pictures for the
 * cells, and each paint event then composes rows from those pictures, with the inverted cursor
 * frame on top. Cell geometry comes from Columns, FirstColumn, FirstRow, CharWidth and RowHeight,
 * which painting, invalidation and scrolling share, so that they agree on where a cell lies.
 * Document hints arrive in OnUpdate, which invalidates as little as the hint allows or rebuilds
 * the pictures when colours change.
 */
#include "views/track/TrackView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/GradientBackgrounds.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/SplitterWndEx.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/track/TrackCellText.h"
#include "views/track/TrackPropsHeaderView.h"

#include <QPaintEvent>
#include <QPainterPath>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

// Hints of the document that name what changed.
enum {
    // OnUpdate passes hints 5 and 9 on through plain case numbers, and RedrawTrack compares them
    // with these names, so the two must keep the same values.
    kHintToggles = 5, kHintMixer = 9, kHintSelection = 11, kHintCurrentTrack = 20, kHintColours = 23,
};
constexpr COLORREF kRed = RGB(255, 0, 0);

// One setting for the whole process: each new view reads it again from the ini, and DrawCursor
// picks the shape of the cursor frame by it.
bool g_rectangleHiLite = false;

// Widens the first layout's columns where the header's font needs more room for the title than
// the character count gives (the header draws in the interface font, the grid counts the bold
// font's average character).
void FitColumnTitles(TrackColumns& columns)
{
    // A column of Width n covers (n + 1) * W pixels, hence the division rounded up and then less
    // one. A title needing 50 pixels at W = 7 gives 56 / 7 - 1 = 7, and 8 * 7 = 56 pixels hold it.
    // Columns that are already wider keep their width.
    const QFontMetrics header(CInterfaceFont::Normal());
    const int W = CTrackView::CharWidth();
    for (TrackColumn& c : columns) {
        const char* title = GetResString(GetResourceModule(), c.TitleId);
        const int need = header.horizontalAdvance(QString::fromUtf8(title ? title : "")) + 6;
        c.Width = std::max(c.Width, (need + W - 1) / W - 1);
    }
    // Each Left depends on the widths before it, so the positions are worked out again once the
    // widths are final.
    RecomputeColumnLefts(columns);
}

} // namespace

// Our own port pictures: a five-pin socket for MIDI, a wave for audio, on a transparent ground.
QImage CTrackView::PortIcon(bool audio)
{
    // The picture has an alpha channel because it is drawn over the row gradient, which has to
    // show through around the shape.
    QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (audio) {
        p.setPen(QPen(QColor(0, 96, 0), 1.5));
        QPainterPath wave;
        wave.moveTo(1, 6);
        wave.cubicTo(3, 0, 5, 0, 6, 6);
        wave.cubicTo(7, 12, 9, 12, 11, 6);
        p.drawPath(wave);
    } else {
        p.setPen(QPen(QColor(0, 0, 128), 1.2));
        p.drawEllipse(QRectF(1, 1, 10, 10));
        p.setBrush(QColor(0, 0, 128));
        for (QPointF pin : {QPointF(3.5, 6), QPointF(8.5, 6), QPointF(6, 3.5), QPointF(4.2, 4.2), QPointF(7.8, 4.2)})
            p.drawEllipse(pin, 0.7, 0.7);
    }
    return image;
}

bool CTrackView::RectangleHiLite()
{
    return g_rectangleHiLite;
}

int CTrackView::CharWidth()
{
    // At least 1, because widths are divided by this value.
    return std::max(1, CInterfaceFont::BoldAvgCharWidth());
}

int CTrackView::LineHeight()
{
    return std::max(8, CInterfaceFont::LineHeight());
}

// The view starts with the interface font and the default columns; the ini may then replace the
// font, and LoadColumnLayout gets the columns after their titles have been fitted. Cell pictures
// are not made here but in OnInitialUpdate.
CTrackView::CTrackView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers every pixel
    setFocusPolicy(Qt::StrongFocus);
    IViewHost* app = IViewHost::GetInstalled();
    g_rectangleHiLite = app && app->GetIniInt("RectangleHiLite", 0) != 0;
    m_midiIcon = PortIcon(false);
    m_audioIcon = PortIcon(true);
    m_gridFont = CInterfaceFont::Normal();
    if (app) {
        const std::string face = app->GetIniString("FontName", "", kTrackViewKey);
        const int height = app->GetIniInt("FontHeight", 8, kTrackViewKey);
        if (!face.empty()) {
            QFont font(QString::fromStdString(face));
            // Only the size of the stored height counts, not its sign: -12 and 12 both give 12
            // pixels. Zero leaves the font at its default size, since Qt does not accept a pixel
            // size of 0.
            if (height != 0)
                font.setPixelSize(std::abs(height));
            m_gridFont = font;
            m_ownFont = true;
        }
    }
    const QFontMetrics metrics(m_gridFont);
    // DrawCellText centres text by this height, so it has to be measured from the font finally
    // chosen.
    m_textHeight = std::max(8, metrics.height() + metrics.leading());
    Columns = DefaultTrackColumns();
    FitColumnTitles(Columns);
    LoadColumnLayout(Columns);
}

CTrackView::~CTrackView()
{
    // Stores the columns as they stand at the end, the counterpart of LoadColumnLayout in the
    // constructor.
    SaveColumnLayout(Columns);
}

CSeq* CTrackView::Song() const
{
    // Null without a document; callers have to check before using the song.
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

int CTrackView::GetCurrentTrack() const
{
    return GetDocument() ? GetDocument()->GetCurrentTrack() : 0;
}

void CTrackView::SetVerticalZoom(int factor)
{
    m_zoom = std::clamp(factor, 1, 32);
}

void CTrackView::RecomputeColumnLefts()
{
    ::RecomputeColumnLefts(Columns);
}

// Until this has run the pictures are null, and the drawing code leaves them out.
void CTrackView::OnInitialUpdate()
{
    BuildCellPictures();
    UpdateHorzScrollPos();
    UpdateVertScrollBar();
}

// Renders the gradient pictures once for the current system colours and row height, so that
// painting only copies them. It has to run again when the colours, the row height or the width of
// column 0 change. It ends by requesting a full repaint.
void CTrackView::BuildCellPictures()
{
    const int W = CharWidth();
    const int R = RowHeight();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF hi = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    COLORREF selection = GetSysColor(COLOR_HIGHLIGHT);
    if (selection == RGB(255, 255, 255))
        selection = RGB(255, 255, 0);  // a white selection colour would leave no tint
    // Moves one colour channel a quarter of the way from the window colour to the selection
    // colour. With window 255 and selection 55 that is 255 + (-200 * 25 / 100) = 205. The result
    // is shifted back into its place, so the three channels can be joined with |.
    auto tint = [&](int shift) {
        const int w = (window >> shift) & 0xFF, s = (selection >> shift) & 0xFF;
        return static_cast<COLORREF>((w + (s - w) * 25 / 100) & 0xFF) << shift;
    };
    const COLORREF currentTint = tint(0) | tint(8) | tint(16);
    const COLORREF rowTop = GetSysColor(COLOR_BTNHIGHLIGHT);

    struct Spec {
        int width;
        COLORREF from, to, fallback;
        bool faceFill, sunken;
        bool frame;
    };
    const int numberW = (Columns[0].Width + 1) * W;
    // The position in this table is the picture's index, so the entries must stay in the order of
    // the Pic constants. Up and down toggles differ in the frame as well: sunken swaps the light
    // and dark edges.
    const Spec specs[PicCount] = {
        {numberW, ScaleColor(face, 70, 100), face, face, false, false, true},
        {3 * W, ScaleColor(face, 70, 100), face, face, true, false, true},
        {3 * W, RGB(255, 255, 0), RGB(255, 255, 192), static_cast<COLORREF>(-1), true, true, true},
        {3 * W, RGB(0, 255, 0), RGB(192, 255, 192), static_cast<COLORREF>(-1), true, true, true},
        {3 * W, RGB(255, 0, 0), RGB(255, 192, 192), static_cast<COLORREF>(-1), true, true, true},
        {W, rowTop, ScaleColor(rowTop, 83, 100), static_cast<COLORREF>(-1), false, false, false},
        {W, window, currentTint, static_cast<COLORREF>(-1), false, false, false},
    };
    for (int i = 0; i < PicCount; ++i) {
        const Spec& s = specs[i];
        COffscreenDC& pic = m_pictures[i];
        // When the bitmap cannot be made, the picture keeps its former content, or stays null if
        // it never had any.
        if (!pic.Create(this, s.width, R))
            continue;
        CDC& dc = *pic.GetDC();
        const CRect r(0, 0, s.width, R);
        if (s.faceFill)
            dc.FillSolidRect(r, face);
        FillGradientVertical(dc, r, s.from, s.to, s.fallback);
        if (s.frame) {
            if (s.sunken)
                dc.Draw3dRect(r, shadow, hi);
            else
                dc.Draw3dRect(r, hi, shadow);
        }
        m_images[i] = pic.Image();
    }
    // The row backgrounds are also kept as pixmaps because OnDraw tiles them across every visible
    // row.
    m_rowPixmaps[0] = QPixmap::fromImage(m_images[PicRow]);
    m_rowPixmaps[1] = QPixmap::fromImage(m_images[PicCurrentRow]);
    update();
}

// The rectangle is in view coordinates: scrolled by whole columns and rows, so cells left of
// FirstColumn or above FirstRow get negative positions. With W = 7, Left 10, a first column at
// Left 4 and Width 5, it runs from 42 to 84. The bottom lies one pixel below the row. A kind that
// is not in the layout gives an empty rectangle, which callers test for.
CRect CTrackView::GetCellRect(int kind, int track) const
{
    const int i = FindColumnIndex(Columns, kind);
    if (i < 0)
        return CRect();
    const int W = CharWidth(), R = RowHeight();
    const int left = (Columns[i].Left - Columns[FirstColumn].Left) * W;
    const int top = (track - FirstRow) * R;
    return CRect(left, top, left + (Columns[i].Width + 1) * W, top + R + 1);
}

int CTrackView::FindColumn(int kind) const
{
    // A kind that is missing counts as column 0, so the result can be used as an index but does
    // not tell whether the kind was found.
    return std::max(0, FindColumnIndex(Columns, kind));
}

bool CTrackView::HasRecordArmedTrack() const
{
    CSeq* song = Song();
    if (!song)
        return false;
    const auto& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (CTrack* t = tracks.GetValueAt(i); t && t->IsRecordArmed())
            return true;
    return false;
}

bool CTrackView::IsTrackSelected(int track) const
{
    CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
    return selection && selection->IsTrackSelected(track, false);
}

void CTrackView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    CDC dc(p);
    const QRect r = e->rect();
    OnDraw(dc, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
}

void CTrackView::OnDraw(CDC& dc, const CRect& clip)
{
    const int R = RowHeight();
    // These count rows from the top of the view; adding FirstRow gives the track. The last one may
    // be only partly visible.
    const int firstRow = std::max(0, clip.top / R);
    const int lastRow = clip.bottom / R;
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    const COLORREF textColor = GetSysColor(COLOR_WINDOWTEXT);
    dc.SetTextColor(textColor);
    dc.SelectFont(m_gridFont);
    // Asked once per paint and handed to each cell, since the answer takes a walk through the
    // tracks.
    const bool recordArmed = HasRecordArmedTrack();
    const int current = GetCurrentTrack();
    CSeq* song = Song();
    bool ranPast = false;
    for (int v = firstRow; v <= lastRow; ++v) {
        const int t = FirstRow + v;
        if (t >= kTrackCount) {
            ranPast = true;
            break;
        }
        // The row picture is one character wide and the same across: tiling it is stretching it,
        // without scaling a picture for every row.
        const QPixmap& row = m_rowPixmaps[t == current ? 1 : 0];
        // The tile offset follows clip.left, so that the pattern stays in line with the view's
        // left edge when only a part is repainted.
        if (!row.isNull())
            dc.Painter().drawTiledPixmap(QRect(clip.left, v * R, clip.Width(), R), row, QPoint(clip.left % row.width(), 0));
        CTrack* track = song ? song->GetTrack(t) : nullptr;
        for (int i = FirstColumn; i < kTrackColumnCount; ++i)
            DrawCell(dc, i, t, track, recordArmed);
        dc.SetTextColor(textColor);
    }
    // The area below the last track has no row picture and is filled here, since the widget is
    // marked opaque and Qt does not clear it. With FirstRow six short of kTrackCount, the fill
    // starts at 6 * R.
    if (ranPast) {
        const int top = std::max(clip.top, (kTrackCount - FirstRow) * R);
        dc.FillSolidRect(CRect(clip.left, top, clip.right, clip.bottom), GetSysColor(COLOR_BTNFACE));
    }
    // The frame inverts what lies beneath it, so it must come after the cells, and once per paint:
    // a second pass over the same pixels would remove it.
    DrawCursor(dc);
    if (m_dragState == 2) {
        // The row being dragged by its name, inverted so that it shows on every background.
        QPainter& p = dc.Painter();
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_dragRect.adjusted(1, 1, -1, -1));
        p.restore();
    }
}

void CTrackView::DrawCellText(CDC& dc, int position, int top, int indent, const QString& text, bool right)
{
    const int W = CharWidth(), R = RowHeight();
    const TrackColumn& c = Columns[position];
    // Half a character is left free on either side: the cell is Width + 1 characters wide and the
    // text gets Width of them, less the indent that makes room for an icon.
    const int x = (c.Left - Columns[FirstColumn].Left) * W + indent + W / 2;
    const int width = c.Width * W - indent;
    if (width <= 0 || text.isEmpty())
        return;
    // Centres the text in the row: with top 40, R 18 and a text height of 14, y = (98 - 14) / 2 =
    // 42.
    const int y = (top + top + R - m_textHeight) / 2;
    // Text drawn into a rectangle is clipped to it; a right-aligned text wider than its cell shows
    // its start, as one placed at max(left, right - width) would.
    QPainter& p = dc.Painter();
    p.setFont(dc.GetFont());
    p.setPen(ToQColor(dc.GetTextColor()));
    int flags = Qt::AlignTop | Qt::TextSingleLine;
    if (right && QFontMetrics(dc.GetFont()).horizontalAdvance(text) <= width)
        flags |= Qt::AlignRight;
    p.drawText(QRect(x, y, width, m_textHeight), flags, text);
}

void CTrackView::DrawCell(CDC& dc, int position, int t, CTrack* track, bool recordArmed)
{
    const int W = CharWidth();
    const TrackColumn& c = Columns[position];
    const CRect cell = GetCellRect(c.Kind, t);
    // The cell of this position (a kind may repeat in a damaged layout; the position decides).
    const int left = (c.Left - Columns[FirstColumn].Left) * W;
    const CRect rect(left, cell.top, left + (c.Width + 1) * W, cell.bottom);
    // The frame is drawn before the test for a track, so rows without one still show the grid.
    dc.Draw3dRect(CRect(rect.left, rect.top, rect.right, rect.bottom - 1), GetSysColor(COLOR_BTNHIGHLIGHT),
                  GetSysColor(COLOR_BTNSHADOW));
    const int current = GetCurrentTrack();
    // Beyond this test track can be null in the ColNumber and ColSource cases, so these two must
    // not dereference it; the other cases rely on it being set. The current row shows a source
    // even without a track.
    if (!track && c.Kind != ColNumber && !(c.Kind == ColSource && t == current))
        return;
    const COLORREF savedText = dc.GetTextColor();
    switch (c.Kind) {
    case ColNumber: {
        if (FirstColumn != 0)
            break;
        const QString text = QString::number(t + 1);
        // Selection wins over being current. A current row that is not selected gets no number
        // picture, so its tinted background shows behind the bold number.
        if (IsTrackSelected(t)) {
            dc.FillSolidRect(rect, GetSysColor(COLOR_HIGHLIGHT));
            dc.Draw3dRect(CRect(rect.left, rect.top, rect.right, rect.bottom - 1), GetSysColor(COLOR_BTNSHADOW),
                          GetSysColor(COLOR_BTNHIGHLIGHT));
            dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
            dc.SelectFont(CInterfaceFont::Bold());
        } else if (t == current) {
            dc.SelectFont(CInterfaceFont::Bold());
        } else {
            if (!m_images[PicNumber].isNull())
                dc.DrawImage(rect.left, rect.top, m_images[PicNumber]);
        }
        dc.DrawText(text, CRect(rect.left, rect.top, rect.right, rect.top + RowHeight()),
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // DrawCellText takes its font from the device context, so without this the cells that
        // follow would be drawn in the bold font.
        dc.SelectFont(m_gridFont);
        break;
    }
    case ColMute:
    case ColSolo:
    case ColRecord: {
        bool on = false;
        int down = PicMuteDown;
        QString letter;
        if (c.Kind == ColMute) {
            // An archived track shows the pressed mute button too, with the letter A in place of
            // M, whether or not it is muted.
            on = track->IsMuted() || track->IsArchived();
            letter = track->IsArchived() ? QStringLiteral("A") : QStringLiteral("M");
        } else if (c.Kind == ColSolo) {
            on = track->IsSoloed();
            down = PicSoloDown;
            letter = QStringLiteral("S");
        } else {
            on = track->IsRecordArmed();
            down = PicRecordDown;
            letter = QStringLiteral("R");
        }
        const QImage& face = m_images[on ? down : PicToggleUp];
        // The button is cut to the cell and not scaled: a cell narrower than the picture shows its
        // left part, a wider one leaves the row background beside it.
        if (!face.isNull())
            dc.Painter().drawImage(QPoint(rect.left, rect.top), face,
                                   QRect(0, 0, std::min(face.width(), rect.Width()), face.height()));
        dc.DrawText(letter, CRect(rect.left, rect.top, rect.right, rect.top + RowHeight()),
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        break;
    }
    case ColSource: {
        int32_t value = 0;
        const ESourceKind kind = GetSourceKind(Song(), t, current, value);
        // The omni source that the current track has by default is shown in red, and only while no
        // track is armed for recording; an armed track anywhere in the song hides it.
        if (kind == SourceNone || (kind == SourceCurrentOmni && recordArmed))
            break;
        const QImage& icon = kind == SourceAudio ? m_audioIcon : m_midiIcon;
        dc.DrawImage(rect.left + W / 2, rect.top + (RowHeight() - icon.height()) / 2 + 1, icon);
        if (kind == SourceCurrentOmni)
            dc.SetTextColor(kRed);
        DrawCellText(dc, position, rect.top, icon.width() + 2, QString::fromStdString(FormatSourceText(kind, value, ViewTransport(GetDocument()))),
                     false);
        break;
    }
    case ColPort: {
        const bool audio = CTrack::IsAudioPort(track->GetPort());
        const QImage& icon = audio ? m_audioIcon : m_midiIcon;
        dc.DrawImage(rect.left + W / 2, rect.top + (RowHeight() - icon.height()) / 2 + 1, icon);
        DrawCellText(dc, position, rect.top, icon.width() + 2,
                     QString::fromStdString(FormatTrackCellText(c.Kind, track)), false);
        break;
    }
    case ColName:
    case ColBank:
    case ColPatch:
        DrawCellText(dc, position, rect.top, 0, QString::fromStdString(FormatTrackCellText(c.Kind, track)), false);
        break;
    case ColKeyPlus:
    case ColVelPlus:
    case ColTimePlus:
    case ColChannel:
    case ColVolume:
    case ColPan:
    case ColSize:
        DrawCellText(dc, position, rect.top, 0, QString::fromStdString(FormatTrackCellText(c.Kind, track)), true);
        break;
    default:
        break;
    }
    // The number and source cells change the text colour, and the next cell in the row must not
    // inherit that.
    dc.SetTextColor(savedText);
}

CRect CTrackView::CursorRect() const
{
    const int W = CharWidth(), R = RowHeight();
    // CurrentColumn is used as an index, so it is brought into range first.
    const int column = std::clamp(CurrentColumn, 0, kTrackColumnCount - 1);
    const int left = (Columns[column].Left - Columns[FirstColumn].Left) * W;
    const int top = (GetCurrentTrack() - FirstRow) * R;
    return CRect(left, top, left + (Columns[column].Width + 1) * W, top + R);
}

void CTrackView::DrawCursor(CDC& dc)
{
    const CRect r = CursorRect();
    QPainter& p = dc.Painter();
    p.save();
    // Inverting, so that the frame shows on every background.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    if (g_rectangleHiLite) {
        p.drawRect(QRect(r.left, r.top, r.Width(), r.Height()));
    } else {
        // Each side starts at one corner and stops short of the next, because pixels covered by
        // two sides would be inverted twice and disappear. With r.right = 100 the top line ends at
        // 97, just before the three-pixel line down the right side.
        p.drawLine(r.left - 1, r.top - 1, r.right - 3, r.top - 1);
        p.drawLine(r.right - 1, r.top - 1, r.right - 1, r.bottom - 3);
        p.drawLine(r.right - 1, r.bottom - 1, r.left + 3, r.bottom - 1);
        p.drawLine(r.left - 1, r.bottom - 1, r.left - 1, r.top + 3);
    }
    p.restore();
}

void CTrackView::InvalidateRow(int track)
{
    // The track need not be visible: a row outside the view gives a rectangle that Qt clips away.
    const int R = RowHeight();
    const int top = (track - FirstRow) * R;
    // The cursor frame reaches two pixels beyond its row.
    update(QRect(0, top - 3, width(), R + 6));
}

// Redraws one cell of the current track. It uses repaint, so the new content is on screen when the
// call returns, unlike the other invalidating methods, which queue an update.
void CTrackView::InvalidateCell(int kind)
{
    const CRect r = GetCellRect(kind, GetCurrentTrack());
    if (r.IsRectEmpty())
        return;
    repaint(QRect(r.left, r.top, r.Width(), r.Height()));
}

// Selection is shown in the number column alone, so a change of selection needs no more than this
// strip.
void CTrackView::InvalidateNumberColumn()
{
    update(QRect(0, 0, (Columns[0].Width + 1) * CharWidth(), height()));
}

// Invalidates one track's row in this view or in another pane that shares its row height and
// FirstRow. Toggle and mixer hints touch only a few cells of the grid, so there just those are
// updated; another pane gets its whole row redrawn. A null pane or a track out of sight is
// ignored.
void CTrackView::RedrawTrack(QWidget* pane, int track, int hint)
{
    if (!pane)
        return;
    const int R = RowHeight();
    if (track < FirstRow || track > pane->height() / R + FirstRow)
        return;
    const int top = (track - FirstRow) * R;
    if (pane == this && (hint == kHintToggles || hint == kHintMixer)) {
        const int kinds5[] = {ColRecord, ColSolo, ColMute};
        const int kinds9[] = {ColVolume, ColPan};
        const int* kinds = hint == kHintToggles ? kinds5 : kinds9;
        const int n = hint == kHintToggles ? 3 : 2;
        for (int k = 0; k < n; ++k) {
            const CRect r = GetCellRect(kinds[k], track);
            if (!r.IsRectEmpty())
                update(QRect(r.left, r.top, r.Width(), r.Height()));
        }
        return;
    }
    pane->update(QRect(0, top, pane->width(), R));
}

// The pane callback runs first and gets each hint, including those this view ignores. For the
// hints about one track arg is the track index, or -1 for all of them. Hints without a case of
// their own repaint the whole view.
void CTrackView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    if (m_paneHints)
        m_paneHints(sender, hint, arg);
    switch (hint) {
    case 1:
    case 2:
    case 3:
    case 12:
        return;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 13:
    case 19:
        if (arg == -1) {
            update();
        } else {
            RedrawTrack(this, static_cast<int>(arg), hint);
            if (m_clips)
                RedrawTrack(m_clips, static_cast<int>(arg), hint);
        }
        return;
    case kHintSelection:
        InvalidateNumberColumn();
        return;
    case kHintCurrentTrack: {
        // Both tracks are packed into arg, the former one in the low 16 bits and the new one
        // above: going from 3 to 5 arrives as 5 * 65536 + 3 = 327683. Both rows are redrawn, as
        // tint and cursor leave one and enter the other.
        const int before = static_cast<int>(arg & 0xFFFF);
        const int now = static_cast<int>((arg >> 16) & 0xFFFF);
        InvalidateRow(before);
        InvalidateRow(now);
        return;
    }
    case kHintColours:
        BuildCellPictures();
        return;
    default:
        update();
        return;
    }
}

void CTrackView::UpdateVertScrollBar()
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    QScrollBar* bar = splitter ? splitter->GetVScrollBar(1) : nullptr;
    if (!bar)
        return;
    const int page = std::max(1, height() / RowHeight());
    // Setting range and value would otherwise emit signals as if the user had moved the bar.
    const QSignalBlocker block(bar);
    // The bar counts tracks, not pixels. Its maximum puts the last track on the last full row: a
    // height of 400 at 18 pixels a row gives a page of 22 and a maximum of kTrackCount - 22.
    bar->setRange(0, std::max(0, kTrackCount - page));
    bar->setPageStep(page);
    bar->setValue(FirstRow);
}

void CTrackView::UpdateHorzScrollPos()
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    QScrollBar* bar = splitter ? splitter->GetHScrollBar(0) : nullptr;
    if (!bar)
        return;
    const QSignalBlocker block(bar);
    // One step is one column, whatever its width, since the grid scrolls sideways by whole
    // columns.
    bar->setRange(0, kTrackColumnCount - 1);
    bar->setPageStep(1);
    bar->setValue(FirstColumn);
}

// Works out the new first column and row from a scroll command, and returns whether they differ
// from the present ones. With doScroll false nothing is changed, so a caller can ask whether
// scrolling is possible.
bool CTrackView::OnScroll(unsigned code, int pos, bool doScroll)
{
    // The low byte is the horizontal command and the next byte the vertical one. A command for one
    // direction needs a value in the other byte that no case handles, such as 0xFF; zero will not
    // do, as it is SB_LINEUP.
    const unsigned h = code & 0xFF, v = (code >> 8) & 0xFF;
    int column = FirstColumn, row = FirstRow;
    switch (h) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (column > 0)
            --column;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        // Column 15 is the furthest this method scrolls to, as in the cases below.
        if (column <= 14)
            ++column;
        break;
    case SB_THUMBTRACK:
        if (!(pos == 15 && column == 15))
            column = std::clamp(pos, 0, 15);
        break;
    case 6:  // left
        column = 0;
        break;
    case 7:  // right
        column = 15;
        break;
    default:
        break;
    }
    // Only rows that fit completely count as a page. At V = 20, page up from row 12 stops at 0 and
    // from row 50 goes to 30; page down likewise stops at largest.
    const int V = std::max(1, height() / RowHeight());
    const int largest = std::max(0, kTrackCount - V);
    switch (v) {
    case SB_LINEUP:
        if (row > 0)
            --row;
        break;
    case SB_LINEDOWN:
        if (row < largest)
            ++row;
        break;
    case SB_PAGEUP:
        row = row < V ? 0 : row - V;
        break;
    case SB_PAGEDOWN:
        row = row + V > largest ? largest : row + V;
        break;
    case 6:
        row = 0;
        break;
    case 7:
        row = largest;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        row = std::clamp(pos, 0, largest);
        break;
    default:
        break;
    }
    if (column == FirstColumn && row == FirstRow)
        return false;
    if (doScroll) {
        // The new position must be stored before repaint, which draws at once from these two
        // fields. The bars are set afterwards to match, with their signals blocked, so this does
        // not come back as another scroll.
        FirstColumn = column;
        FirstRow = row;
        repaint();
        UpdateHorzScrollPos();
        UpdateVertScrollBar();
    }
    return true;
}

void CTrackView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The page size depends on the height. FirstRow stays as it is, so a view made taller near the
    // end can show the filled area below the last track.
    UpdateVertScrollBar();
}
