// A wave file into a song document, as Insert > Wave File and a file dropped on the clips pane do
// it: one undo step at a track and a time, with the engine's first audio output for the tracks it
// makes; a failure is told in a warning box (a cancel in the engine is not).
#pragma once

#include <cstdint>
#include <string>

class CEvent;
class CSeq;
class CTunemillDoc;
class QWidget;

bool ImportWaveIntoDocument(CTunemillDoc& doc, int track, int32_t time, const std::string& path);

// A wave file into audio events that are not in a song yet (the event list turns an event into
// one): the first takes the file, the second (may be null) its right half when Stereo Split is
// on; they are named after the file. Without a path the wave-file dialog asks (parent owns it).
// False when cancelled, or when the import failed, which a warning tells (a cancel in the
// engine not).
bool ImportWaveIntoEvents(CSeq* song, CEvent& event, CEvent* second, const std::string& path,
                          QWidget* parent = nullptr);
