// The chord dialog the event list's chord cell runs: the staff view's library installs it as the
// program starts (the program links that library whole), a test its own. It answers whether the
// chord changed; without one the cell changes nothing.
#pragma once

#include <functional>

class CEvent;
class CTrack;
class QWidget;

using FChordDialog = std::function<bool(QWidget* parent, CEvent& chord, CTrack* track)>;

void SetChordDialogHook(FChordDialog dialog);
// The installed dialog; empty without one.
const FChordDialog& GetChordDialogHook();
