// The keys of the views' accelerator table (Space plays or stops, R records, W rewinds): tried
// while the keyboard is inside a song window whose view does not take its own keys, and never
// while a text field there has the keys (typing a track name must not rewind the song).
#pragma once

class QKeyEvent;
class QWidget;

// The command of the key for the focus widget, or 0 when the views' table does not apply.
int ViewAcceleratorCommand(QWidget* focus, const QKeyEvent& key);
// The command of a key in the views' table, wherever the keyboard is; 0 for none.
int ViewAcceleratorOfKey(const QKeyEvent& key);
