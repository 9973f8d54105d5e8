// What the aux views' printing shares: the page header's "%s" and "%d" filled, the printed lines
// of the lyrics and file information views cut into pages once per job and drawn, and Print or
// Print Preview run for a view.
#pragma once

#include <QString>

#include <vector>

class IPrintView;
class QPainter;
class QWidget;

// A page takes lines from its top while the next one still ends above bottom (the first page may
// start lower); every page takes one line at least.
std::vector<std::vector<QString>> SplitIntoPages(const std::vector<QString>& lines, int firstTop, int top, int bottom,
                                                 int lineHeight);

// The header text of a page: the string's first "%s" the title, the "%d" after it the page number,
// whatever the title's length.
QString PageHeaderText(int strId, const QString& title, int page);

// The header centred across the page's width at top; answers the y of the first line below it
// (half a line lower).
int DrawPageHeader(QPainter& p, int pageWidth, int top, int lineHeight, const QString& header);

// The lines from y down, one a lineHeight, in the band [x, x + width).
void DrawPageLines(QPainter& p, const std::vector<QString>& lines, int x, int y, int width, int lineHeight);

// The print dialog, or the preview window, over the view.
void RunPrintOrPreview(IPrintView& view, QWidget* parent, bool preview);
