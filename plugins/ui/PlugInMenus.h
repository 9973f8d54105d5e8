// The plug-in popups of the menus: the placeholder item ("AUDIO PLUGIN ROOT", "MIDI PLUGIN
// ROOT") becomes, the first time the menu opens, the manager's popup ("A&udio Effects", "&MIDI
// Effects") with the single plug-ins first, a separator, then each family as a submenu. While the
// manager's plug-ins are still being read, the popup holds one disabled "Scanning for plug-ins…"
// item and gives way to the list when the reading ends, also while the menu is open.
#pragma once

#include <functional>

class CPlugInManager;
class QMenu;
class QObject;

// Replaces the placeholder (or the scanning popup) by the popup; nothing when the menu holds the
// popup already or has no placeholder. A manager without entries only removes the placeholder.
// Real-time menus list the real-time entries without "...". Each item's data is its command id.
// Answers the new popup; null while scanning, and whenMade is called with the popup made when
// the reading ends (the caller wires its items as it wires the answer).
QMenu* AddPlugInPopup(CPlugInManager& manager, QMenu* menu, bool realTime,
                      const std::function<void(QMenu*)>& whenMade = {});

// Calls fn on the user-interface thread once the LV2 plug-ins' reading has ended (soon when it has
// already), unless context is gone by then.
void WhenPlugInsRead(QObject* context, std::function<void()> fn);
