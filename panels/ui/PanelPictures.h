// Our own built-in pictures of the panel widgets, drawn here rather than read from files: the
// clusters' wallpaper, the knob's face and pointer, the button's off and on looks and the
// slider's thumb, shared by every control that shows them; and the insert commands' pictures.
// The widget pictures exist from the first live panel to the last and are never saved.
#pragma once

#include "panels/model/SharedBitmap.h"

#include <QImage>

enum EPanelPicture : int {
    kPictureWallpaper = 0, // "PANELWALLPAPER"
    kPictureKnobBack,      // "PNLBACKKNOB"
    kPictureKnobFore,      // "PNLFOREKNOB"
    kPictureButtonBack,    // "PNLBACKBUTT"
    kPictureButtonFore,    // "PNLFOREBUTT"
    kPictureSliderFore,    // "PNLFORESLID"
    kPanelPictureCount
};

// The shared picture; empty while no panel is live (or before LoadPanelPicture).
const CSharedBitmap& GetPanelPicture(int which);
// Draws the picture into its shared handle, marked built-in; false when it cannot be made.
bool LoadPanelPicture(int which);
void EmptyPanelPicture(int which);
// The picture's resource name ("PNLFORESLID", ...).
const char* PanelPictureName(int which);

// The picture of an insert command (9151..9158), 16 x 15; null for another id.
QImage PanelInsertPicture(int commandId);
// A 24-bit bottom-up packed DIB of the image (tests make pictures with it too).
std::vector<uint8_t> PanelDibFromImage(const QImage& image);
