// Edits one panel field value in a temporary edit box over any window: the value's text is shown
// selected, the box runs its own loop until a key ends it, the focus leaves it, or a press, a key
// or a close reaches a window that holds it. Tab, Enter, Up and Down, Left at the start and Right
// at the end accept and are reported; Escape cancels. A text that does not read beeps and stays
// open after a key, and cancels when the edit was ended from outside. Only one edit runs at a
// time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QFont;
class QWidget;

// Extra edit style: a border around the box.
constexpr unsigned kFieldEditBorder = 0x00800000;

// End keys reported besides the typed character that ended a multi-line text (' ' or '-').
enum : int {
    kFieldEndTab = 9,
    kFieldEndCtrlEnter = 10,
    kFieldEndEnter = 13,
    kFieldEndEscape = 27,
    kFieldEndLeft = 37,
    kFieldEndUp = 38,
    kFieldEndRight = 39,
    kFieldEndDown = 40,
};

// Parent null: the active window. Font null: the panels' value font. firstChar, when the kind
// takes it, replaces the text (the key that started the edit). endKey gets the key that ended the
// edit, 0 when something else did. True when the value was read and stored. The value's type
// follows the kind: numbers and pitches, the texts of kinds 0 and 19 (hi is their buffer size),
// and kind 20's bytes (at most hi); a kind without a text form, or the wrong type, answers false.
bool EditFieldInPlace(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind,
                      int32_t* value, int lo, int hi, unsigned styles, int firstChar, int* endKey);
bool EditFieldInPlace(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind,
                      std::string* text, int lo, int hi, unsigned styles, int firstChar, int* endKey);
bool EditFieldInPlace(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind,
                      std::vector<uint8_t>* bytes, int lo, int hi, unsigned styles, int firstChar, int* endKey);

// Ends a running edit as cancelled (the window under it is going away or cancels its mode).
void CancelFieldEditInPlace();
bool IsFieldEditInPlaceRunning();
