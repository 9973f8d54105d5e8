// Editing audio events in an outside wave editor (a "WaveEditor" program of the Tools menu): each
// selected audio event's audio is written to a new wave file in the tool-file folder, the editor is
// started on it (an argument list, never a shell's command line) and a CWaveWatcher brings the
// audio back when the file changes.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

class CGenericTool;
class CStream;
class CTunemillDoc;

// The file-name stem of a clip's description: letters, digits, blank and @ ! # $ % & ( ) - ^ _ ` { } ~
// stay, every other character becomes "_".
QString ToolFileStem(const std::string& description);

// Makes a new, empty file for the event in the tool-file folder (which must be known): with short
// names "TOOL0001.wav", else "Tool copy 1 of <stem>.wav", the first number from 1 to 65534 whose
// name is free. Created exclusively, so a name someone else took (a link too) is passed over.
// Empty when none can be made.
QString CreateToolFile(const std::string& description, bool shortNames);

// For the audio event index of clip, with the selection's samples from..thru: exports, starts the
// tool's editor and watches the file. A walk answer: 0 go on (also for other events), 2 stop
// after a failure, which has been told to the user.
int EditAudioEventOutside(const CGenericTool& tool, CStream* clip, int index, int64_t from, int64_t thru);

// Whether the document's selection holds an audio event.
bool SelectionHoldsAudioEvent(CTunemillDoc& doc);
// Runs the wave editor over every selected audio event.
void RunWaveEditorTool(const CGenericTool& tool, CTunemillDoc& doc);
