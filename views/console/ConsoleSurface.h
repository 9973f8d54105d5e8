// The console's exchange with the Consolina surface, while a configuration is installed. The
// surface's NRPN on channel 16 drive the controls its configuration chooses for the bank of eight
// tracks from "Track Selection" (each row by its track's kind) and for the main strip (or the aux
// strip a main row names); the controls' values go back as NRPN on the configured output port, so
// motor faders and lights follow. Which control a parameter drives is worked out from the
// configuration and the bank each time, so a changed mapping or bank leaves no stale binding, and
// a control's own remote-control settings stay the user's.
#pragma once

class CConsoleControl;
class CConsoleView;
class CEvent;

namespace ConsoleSurface {

// A configuration is installed.
bool IsEnabled();
// The console the surface drives: the active document's, else the first open one.
CConsoleView* DrivenConsole();
// The surface parameter that drives the control (its NRPN number), -1 for none.
int ParameterOf(const CConsoleControl* control);
// The control a parameter drives in the console; *chosen the row's choice (1211 for Write Fader,
// whose control is the strip's fader). Null for none.
CConsoleControl* ControlOf(CConsoleView* console, int parameter, int* chosen = nullptr);
// A surface message (an NRPN on the surface's channel, user-interface thread); true when taken.
bool OnSurfaceEvent(const CEvent& nrpn);
// A value to the surface: value * 121.125984 + 500, truncated, as NRPN on channel 16.
bool SendValue(int parameter, float value);
// The control's value to the surface when it is bound and not record-armed.
void SendFeedback(CConsoleControl* control);
// The bank and main-bus commands (move 1 or 8 tracks, the main bus by 1); false for others.
bool MoveBank(int command);
// A surface fader or rotary value back to a control value: the echo's inverse, clamped to 0..127.
float ValueFromSurface(int data);

} // namespace ConsoleSurface

// Installs the application's link to the surface (views/base/SurfaceLink.h).
void InstallSurfaceLink();
