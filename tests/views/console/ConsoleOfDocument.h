// What the console's in-process tests open and look up alike: a document's console, opened as
// View > Console opens it when there is none, and a MIDI track's strip in it.
#pragma once

#include "views/base/AppViews.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MidiTrackStrip.h"

#include <QApplication>

namespace consoletest {

inline CConsoleView* ConsoleOf(CTunemillDoc* doc)
{
    if (CConsoleView* open = CConsoleView::FromDocument(doc))
        return open;
    if (!OpenView(doc, CConsoleViewFactory::kCommand))
        return nullptr;
    QApplication::processEvents();
    return CConsoleView::FromDocument(doc);
}

inline CMidiTrackStrip* MidiStripOf(CConsoleView* console, int track)
{
    return dynamic_cast<CMidiTrackStrip*>(console->FindTrackStrip(track));
}

} // namespace consoletest
