// Edits a value field of a bar in place: an edit box of one line height plus 4 over the field,
// with the field hidden meanwhile; the keyboard goes back to the main window afterwards.
#pragma once

class CCellPropEditCtrl;
class CFakeEdit;
class QWidget;

// spinMode: 1 the spin inside the box, 2 beside it. endKey (when not null) gets the key that
// ended the edit (9 Tab). True when the property took the typed value.
bool EditFieldInPlace(QWidget* bar, CFakeEdit* field, CCellPropEditCtrl& editor, int spinMode, int* endKey);
