// The plug-in popups of the menus: the placeholder item ("AUDIO PLUGIN ROOT", "MIDI PLUGIN
// ROOT") becomes, the first time the menu opens, the manager's popup ("A&udio Effects", "&MIDI
// Effects") with the single plug-ins first, a separator, then each family as a submenu.
#pragma once

class CPlugInManager;
class QMenu;

// Replaces the placeholder by the popup; nothing when the menu holds the popup already or has no
// placeholder. A manager without entries only removes the placeholder. Real-time menus list the
// real-time entries without "...". Each item's data is its command id. Answers the new popup.
QMenu* AddPlugInPopup(CPlugInManager& manager, QMenu* menu, bool realTime);
