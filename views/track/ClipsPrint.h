// File > Print, Print Preview and Print Setup of the clips pane: the pane as drawn, scaled to fit
// the printable page, through Qt's print support. One printer per program run keeps what Print
// Setup chose.
#pragma once

class CClipsView;
class QPainter;
class QPrinter;
class QWidget;

QPrinter& GetClipsPrinter();
// Paints the pane, as it shows now, on the printer's page.
void RenderClipsPane(CClipsView* pane, QPrinter& printer);
// The print dialog, then the page; false when cancelled or nothing could be printed.
bool PrintClipsPane(CClipsView* pane, QWidget* parent);
// The preview window over the same page.
void PreviewClipsPane(CClipsView* pane, QWidget* parent);
// The page setup dialog on the program's printer.
bool SetUpClipsPrinter(QWidget* parent);
