// The File menu's recent files: each used place shows "&1 name" (its display name relative to
// the current folder), the unused places and the separator after them are hidden.
#pragma once

class QMenu;

void UpdateRecentFileItems(QMenu* menu);
