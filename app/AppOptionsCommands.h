// The Options commands the application runs: "MIDI Devices...", "Colors...", "Initialization File...",
// Project Options (and the metronome button's page), Global Options, the activity monitor's switch
// and the port check at start-up.
#pragma once

class CCmdUI;
class QWidget;

// Runs (ui null) or updates a command of these; false for any other id.
bool AppOptionsCommand(int id, CCmdUI* ui);
// Posted at the end of an interactive start; never on the offscreen platform of tests and build
// machines, where nobody could answer the warnings.
void PostMidiPortsCheckAtStartup(QWidget* parent);
