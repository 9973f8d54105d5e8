// A wave file into a song document, as Insert > Wave File and a file dropped on the clips pane do
// it: one undo step at a track and a time, with the engine's first audio output for the tracks it
// makes; a failure is told in a warning box (a cancel in the engine is not).
#pragma once

#include <cstdint>
#include <string>

class CTunemillDoc;

bool ImportWaveIntoDocument(CTunemillDoc& doc, int track, int32_t time, const std::string& path);
