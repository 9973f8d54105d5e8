// The designer's dialogs as the panel window opens them: a double click or Properties edits a
// widget, a right click in use mode reassigns its track or port, the strip's grid button edits the
// snap grid, the picture and colour commands choose for the selection, History jumps through the
// panel's undo history. The window calls only this interface; the dialogs' library installs the
// real one at start-up, and until then each call does nothing and answers "unchanged".
#pragma once

#include <cstdint>

class CPanel;
class CPanelUndoHistory;
class CWidget;
class QWidget;

class IPanelDesignerDialogs {
public:
    virtual ~IPanelDesignerDialogs() = default;
    // "Widget Properties": true when the widget was changed (one undo step pushed on history).
    virtual bool EditWidgetProperties(QWidget* /*parent*/, CPanel* /*panel*/, CPanelUndoHistory* /*history*/,
                                      CWidget* /*widget*/)
    {
        return false;
    }
    // "WidgetAssign": true when the widget's track or port changed.
    virtual bool AssignWidget(QWidget* /*parent*/, CPanel* /*panel*/, CWidget* /*widget*/) { return false; }
    // "Snap to Grid": the window's grid in and out; true after OK (the panel is then modified).
    virtual bool EditSnapGrid(QWidget* /*parent*/, CPanel* /*panel*/, int* /*cx*/, int* /*cy*/) { return false; }
    // A picture file, the kind's default or none for every selected widget, one undo step.
    virtual void ChooseWidgetBitmap(QWidget* /*parent*/, CPanel* /*panel*/, CPanelUndoHistory* /*history*/,
                                    bool /*foreground*/)
    {
    }
    // A colour (COLORREF) in and out; true when one was chosen.
    virtual bool ChooseWidgetColor(QWidget* /*parent*/, uint32_t* /*color*/) { return false; }
    // "Undo History".
    virtual void ShowUndoHistory(QWidget* /*parent*/, CPanel* /*panel*/, CPanelUndoHistory* /*history*/) {}
};

// The installed dialogs, or the ones that do nothing; null puts those back.
IPanelDesignerDialogs& GetPanelDesignerDialogs();
void SetPanelDesignerDialogs(IPanelDesignerDialogs* dialogs);
