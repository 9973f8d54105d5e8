// The pictures and colours of the selected widgets: a bitmap file, the kind's own picture
// ("&Default") or none ("&None") for every selected widget as one undo step, and a colour chosen
// with the program's custom colours.
#pragma once

#include <cstdint>
#include <string>

class CPanel;
class CPanelUndoHistory;
class QWidget;

enum : int { kWidgetBitmapDefaultId = 9129, kWidgetBitmapNoneId = 9130 };

// Sets the chosen picture on every selected widget (foreground or background) and pushes one
// undo step; a file that does not load changes nothing and says "Cannot load file.".
void ChoosePanelWidgetBitmap(QWidget* parent, CPanel* panel, CPanelUndoHistory* history, bool foreground);
// The folder the next chooser opens in (the panel folder until a file was chosen).
const std::string& GetWidgetBitmapFolder();
void SetWidgetBitmapFolder(const std::string& folder);

// The colour (COLORREF) in and out; true when one was chosen.
bool ChoosePanelWidgetColor(QWidget* parent, uint32_t* color);
