// CStaffPrintJob: a staff view's notation on printed pages. The job keeps a layout, fonts and a
// painter of its own for the printer (the view on the screen is left as it is): page numbers right
// on odd and left on even pages, the title block on page 1, systems of measures as many as fit the
// width and the page, each system stretched to the width and the page's leftover height spread
// between the staves (not on the last page when its leftover is taller than a system). Where each
// page starts is found once, when the job begins, so a page costs the same however many come
// before it.
#pragma once

#include "notation/StaffLayout.h"
#include "notation/draw/NotationFont.h"
#include "notation/draw/StaffPainter.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPaintDevice;
class QPainter;

class CStaffPrintJob : public IStaffLayoutHost {
public:
    static constexpr int kStrTooManyStaves = 16539, kStrMeasureTooWide = 16540;

    // The texts of the title block, each line printed only when not empty.
    struct Titles {
        QString title, subtitle, author, copyright, programName, caption, instructions;
    };

    CStaffPrintJob(CSeq* song, CStaffDoc* settings, std::vector<int> tracks);
    ~CStaffPrintJob() override;

    // Fonts made for the device at the rastral size, then every page laid out without drawing.
    // A page whose measure or system does not fit shows its warning and ends the job before it;
    // false when the fonts cannot be made or not even the first page fits.
    bool Begin(QPaintDevice* device, int dpi, const QRect& pageRect, int rastralIndex, const Titles& titles);
    // Pages found by Begin; the last holds the end measure, or comes before the page that did not
    // fit.
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // The first measure of a page (1-based page).
    int GetPageStart(int page) const;
    int GetEndMeasure() const { return m_endMeasure; }
    // Draws a page.
    void PrintPage(QPainter& p, int page);
    // The warnings go here (tests); by default they are shown in a box.
    std::function<void(const QString&)> warn;

    // IStaffLayoutHost
    int TextWidth(EStaffFont font, const char* text, int length, int staffSpace) override;

private:
    struct Page {
        int start = 1;
        int next = 1;          // the first measure of the next page
        bool failed = false;   // a measure or a system did not fit
        int failString = 0;
        int failValue = 0;
        bool last = false;
    };
    // The y below the page number and (page 1) the title block; drawn when p is given.
    int PageTop(QPainter* p, int page);
    // Systems of a page from its start measure down from y: measured, and drawn when p is given.
    Page LayPage(QPainter* p, int page, int start, int y);
    // Lays out one system from measure start; false when nothing could be done.
    bool LaySystem(int start, int& lastSlot, int& height);
    void FindEndMeasure(int start, int lastSlot);
    int BottomPad() const;
    // The warning of a page that does not fit, once per page number and job.
    void Warn(const Page& failed, int page);

    CSeq* m_song;
    CStaffDoc* m_settings;
    std::vector<int> m_tracks;
    std::unique_ptr<CStaffLayout> m_layout;
    CNotationFonts m_fonts;
    std::unique_ptr<CStaffPainter> m_painter;
    QFont m_textFont;
    QFont m_titleFont;
    Titles m_titles;
    int m_dpi = 0;
    int m_margin = 0;
    int m_width = 0;
    int m_bottom = 0;
    int m_endMeasure = 0; // 0 while not known
    int m_warnedPage = -1;
    std::vector<Page> m_pages;
};
