/*
 * Splits a song's staves into printed pages and draws them on request. Begin makes the fonts,
 * layout and painter, then runs LayPage without a QPainter page after page and keeps each page's
 * first measure; PrintPage runs the same LayPage with a QPainter from that stored measure. Both
 * work through one m_layout that holds a single system at a time, so a system is laid out again
 * just before it is drawn. The end measure found during Begin is kept for the drawing passes,
 * which lets pages be printed in any order.
 */
#include "views/staff/StaffPrintJob.h"

#include "notation/StaffMath.h"
#include "notation/draw/NotationDC.h"
#include "platform/ui/MessageBox.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

QFont PrintTextFont(int points, int weight, int dpi)
{
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    // A point is 1/72 inch, so 24 points at 300 dpi become 100 pixels. Giving the size in pixels
    // keeps QFontMetrics independent of the screen's resolution, and the lower limit of 1 is there
    // because Qt refuses a pixel size of 0.
    f.setPixelSize(std::max(1, StaffMulDiv(points, dpi, 72)));
    f.setWeight(static_cast<QFont::Weight>(weight));
    return f;
}

} // namespace

CStaffPrintJob::CStaffPrintJob(CSeq* song, CStaffDoc* settings, std::vector<int> tracks)
    : m_song(song), m_settings(settings), m_tracks(std::move(tracks))
{
}

CStaffPrintJob::~CStaffPrintJob() = default;

// Measures with the job's own fonts, not the view's; length counts UTF-8 bytes, not characters.
int CStaffPrintJob::TextWidth(EStaffFont font, const char* text, int length, int)
{
    return QFontMetrics(m_fonts.text[font]).horizontalAdvance(QString::fromUtf8(text, length));
}

int CStaffPrintJob::GetPageStart(int page) const
{
    return page >= 1 && page <= GetPageCount() ? m_pages[page - 1].start : 0;
}

int CStaffPrintJob::BottomPad() const
{
    const int staves = m_layout->GetStaffCount();
    // A percussion line as the lowest staff gets no extra room; any other clef there adds four
    // staff spaces to the height of the system.
    if (staves > 0 && m_layout->GetStaff(staves - 1).clef == ClefPercussionLine)
        return 0;
    return 4 * m_layout->GetMetrics().staffSpace;
}

bool CStaffPrintJob::Begin(QPaintDevice*, int dpi, const QRect& pageRect, int rastralIndex, const Titles& titles)
{
    m_titles = titles;
    m_dpi = std::max(dpi, 1);
    m_textFont = PrintTextFont(10, 400, m_dpi);
    m_titleFont = PrintTextFont(24, 600, m_dpi);
    // The painter is already active on the device: the fonts are measured at its resolution.
    if (!m_fonts.Create(*m_settings, RastralPointSize(rastralIndex), m_dpi, nullptr, this))
        return false;
    // The layout takes its metrics from the finished fonts and the painter is built on both, so
    // the three are made in this order.
    m_layout = std::make_unique<CStaffLayout>(m_song, m_settings, this);
    m_layout->SetMetrics(m_fonts.metrics);
    std::vector<int> numbers = m_tracks;
    if (m_layout->SetStaffTracks(numbers) != 1 || m_layout->GetStaffCount() == 0)
        return false;
    m_layout->SetFirstVisibleStaff(0);
    m_layout->SetSongStartShown(true);
    m_painter = std::make_unique<CStaffPainter>(*m_layout, m_fonts);
    m_painter->printing = true;
    m_painter->paintWithoutErasing = true;

    // Half an inch on each side: at 600 dpi a page of 5100 by 6600 pixels gets a width of 4500 and
    // a bottom of 6300. PageTop and LayPage read these, so they are set before the loop.
    m_margin = m_dpi / 2;
    m_width = pageRect.width() - 2 * m_margin;
    m_bottom = pageRect.height() - m_margin;
    m_endMeasure = 0;
    m_warnedPage = -1;
    m_pages.clear();
    for (int start = 1, page = 1;; ++page) {
        Page laid = LayPage(nullptr, page, start, PageTop(nullptr, page));
        if (laid.failed) {
            // The page that does not fit says why here, and the job holds only the pages before
            // it: a page of nothing but its number is no page, and none at all is no print.
            Warn(laid, page);
            break;
        }
        m_pages.push_back(laid);
        // The second test ends the loop when a page has not moved on, since the same start would
        // otherwise be laid out for ever.
        if (laid.last || laid.next <= start)
            break;
        start = laid.next;
    }
    return !m_pages.empty();
}

void CStaffPrintJob::Warn(const Page& failed, int page)
{
    // LayPage leaves failString at 0 when LaySystem itself failed, so that case shows no message.
    if (!failed.failString || m_warnedPage == page)
        return;
    m_warnedPage = page;
    QString text = LoadUiString(failed.failString);
    text = failed.failString == kStrMeasureTooWide ? text.replace(QStringLiteral("%u"), QString::number(failed.failValue))
                                                   : text.replace(QStringLiteral("%d"), QString::number(failed.failValue));
    if (warn)
        warn(text);
    else
        WarningMessageText(text);
}

// Measuring and drawing share these steps, so the y found with a null p in Begin is the same one
// PrintPage reaches after drawing the titles.
int CStaffPrintJob::PageTop(QPainter* p, int page)
{
    int y = m_dpi / 4;
    const int pageWidth = m_width + 2 * m_margin;
    auto line = [&](const QFont& font, const QString& text, int align) {
        if (text.isEmpty())
            return false;
        const QFontMetrics fm(font);
        const int w = fm.horizontalAdvance(text);
        const int x = align < 0 ? m_margin : align == 0 ? (pageWidth - w) / 2 : pageWidth - w - m_margin;
        if (p) {
            p->setFont(font);
            p->drawText(x, y + fm.ascent(), text);
        }
        y += fm.height();
        return true;
    };
    // The page number: right on odd pages, left on even ones.
    line(m_textFont, QString::number(page), page % 2 ? 1 : -1);
    y += m_dpi / 16;
    if (page == 1) {
        if (line(m_titleFont, m_titles.title, 0))
            y += m_dpi / 8;
        if (line(m_textFont, m_titles.subtitle, 0))
            y += m_dpi / 8;
        bool right = line(m_textFont, m_titles.author, 1);
        // The |= operator does not short-circuit, so each line is still printed after an earlier
        // one succeeded. These right-aligned lines share a single gap below them.
        right |= line(m_textFont, m_titles.copyright, 1);
        if (m_settings->printProgramName)
            right |= line(m_textFont, m_titles.programName, 1);
        if (m_settings->printWindowTitle)
            right |= line(m_textFont, m_titles.caption.left(80), 1);
        if (right)
            y += m_dpi / 8;
        if (line(m_textFont, m_titles.instructions, -1))
            y += m_dpi / 8;
    }
    return y;
}

// Replaces whatever system m_layout held. Slot 1 is measure start, so lastSlot is also the number
// of measures that fit: start 5 with lastSlot 4 covers measures 5 to 8.
bool CStaffPrintJob::LaySystem(int start, int& lastSlot, int& height)
{
    m_layout->SetLeftTime(m_song->GetMeterKeyMap()->MBTToTicks(start, 1, 0));
    if (m_layout->RebuildLayout(-1, start, std::max(m_width, 1)) == -2)
        return false;
    // The last slot laid out reaches past the width.
    lastSlot = m_layout->GetLastSlot() - 1;
    const int staves = m_layout->GetStaffCount();
    const StaffInfo& bottom = m_layout->GetStaff(staves - 1);
    height = bottom.y + bottom.bottomMargin + BottomPad();
    return true;
}

// Sets m_endMeasure only when the end lies in this system. With start 5 and lastSlot 4, an end at
// measure 7 is slot 3; a tie there moves it to 8, and another tie to 9, slot 5, which is outside,
// so the end stays unknown. The next system, starting at 9, then searches from 9, because end is
// never taken below start.
void CStaffPrintJob::FindEndMeasure(int start, int lastSlot)
{
    if (m_endMeasure)
        return;
    const CMeterKeyMap* map = m_song->GetMeterKeyMap();
    int end = std::max(map->MeasureAt(std::max(m_song->GetLastEventTime(), 0) + m_settings->halfGridTicks), start);
    // A note tied over the bar line takes the end on into the next measure.
    while (end - start + 1 <= lastSlot && m_layout->EndsWithTie(end - start + 1))
        ++end;
    if (end - start + 1 <= lastSlot)
        m_endMeasure = end;
}

CStaffPrintJob::Page CStaffPrintJob::LayPage(QPainter* p, int page, int start, int top)
{
    Page result;
    result.start = start;
    struct System {
        int start, lastSlot, y, height;
        bool last;
    };
    std::vector<System> systems;
    // The measuring pass.
    int y = top;
    for (;;) {
        int lastSlot = 0, h = 0;
        if (!LaySystem(start, lastSlot, h)) {
            result.failed = true;
            break;
        }
        // A system taller than the whole space below this page's top can't be helped by a page
        // break, so it is a failure. One that merely exceeds what is left, tested next, goes to
        // the following page.
        if (lastSlot < 1 || h > m_bottom - top) {
            result.failed = true;
            result.failString = lastSlot < 1 ? kStrMeasureTooWide : kStrTooManyStaves;
            result.failValue = lastSlot < 1 ? start : m_layout->GetStaffCount();
            break;
        }
        if (y + h > m_bottom)
            break;
        FindEndMeasure(start, lastSlot);
        bool last = false;
        if (m_endMeasure && m_endMeasure - start + 1 <= lastSlot) {
            lastSlot = m_endMeasure - start + 1;
            last = true;
        }
        systems.push_back({start, lastSlot, y, h, last});
        start += lastSlot;
        y += h;
        if (last)
            break;
    }
    result.next = start;
    result.last = !systems.empty() && systems.back().last;
    if (!p)
        return result;

    if (result.failed) {
        Warn(result, page);
        return result;
    }

    // The leftover height, spread by weights: 3 above and below a system (not at the page's top
    // and bottom), 2 around each track and between a grand staff's two staves.
    int weightPerSystem = 2;
    for (int i = 0; i < m_layout->GetTrackEntryCount(); ++i)
        weightPerSystem += m_layout->GetTrackEntry(i).splitPitch ? 6 : 4;
    int extra = m_bottom - y;
    // A system's weight is 2 plus 4 per track, or 6 for a grand staff, and the 6 taken off is the
    // unused 3 at the page's top and bottom. Two systems of one plain track give 2 * 6 - 6 = 6, so
    // 120 spare pixels put 60 below the first and 60 above the second. A single system of one
    // plain track gives 0 and is not spread.
    const int total = static_cast<int>(systems.size()) * weightPerSystem - 6;
    if (total < 1 || (result.last && systems.back().height < extra))
        extra = 0;
    auto gap = [&](int weight) { return total < 1 ? 0 : StaffMulDiv(weight, extra, total); };

    int shift = 0;
    for (size_t n = 0; n < systems.size(); ++n) {
        const System& s = systems[n];
        int lastSlot = 0, h = 0;
        if (!LaySystem(s.start, lastSlot, h))
            break;
        // The layout may hold more measures than the system keeps, as when the song ends in it, so
        // it is cut before JustifySystem stretches it to the width.
        m_layout->SetLastSlot(s.lastSlot);
        m_layout->JustifySystem(m_width);
        const bool firstOnPage = n == 0, lastOnPage = n + 1 == systems.size();
        std::vector<int> offsets(m_layout->GetStaffCount(), 0);
        // shift carries on from system to system: s.y is the unspread position, so each system
        // must add the gaps of those above it.
        if (!firstOnPage)
            shift += gap(3);
        for (int i = 0; i < m_layout->GetTrackEntryCount(); ++i) {
            const StaffTrackEntry& e = m_layout->GetTrackEntry(i);
            if (i > 0)
                shift += gap(2);
            offsets[e.firstStaff] = shift;
            if (e.splitPitch) {
                shift += gap(2);
                offsets[e.firstStaff + 1] = shift;
            }
            if (i + 1 < m_layout->GetTrackEntryCount())
                shift += gap(2);
        }
        if (!lastOnPage)
            shift += gap(3);
        for (int staff = 0; staff < static_cast<int>(offsets.size()); ++staff)
            m_layout->OffsetStaff(staff, offsets[staff]);

        p->save();
        p->translate(m_margin, s.y);
        CNotationDC dc(*p);
        m_painter->clientWidth = m_width;
        // The spread moves staves below the system's natural height: nothing of the page is cut.
        m_painter->clientHeight = m_bottom + m_margin - s.y;
        m_painter->PaintLayout(dc, s.start, m_layout->GetOriginX() + m_width, 0, s.last);
        p->restore();
    }
    return result;
}

void CStaffPrintJob::PrintPage(QPainter& p, int page)
{
    if (page < 1 || page > GetPageCount())
        return;
    p.setPen(Qt::black);
    const int top = PageTop(&p, page);
    LayPage(&p, page, m_pages[page - 1].start, top);
}
