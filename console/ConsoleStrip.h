// A console strip as the console's model drives it, without its window: its kind and identity,
// its controls, and what recording and snapshots ask of it.
#pragma once

#include "console/ConsoleControl.h"

#include <vector>

class CDuperSwapper;
class CSelection;

class IConsoleStrip : public IConsoleControlOwner {
public:
    // Strip kinds.
    enum EKind { kMidiTrack = 0, kAudioTrack = 1, kAuxBus = 2, kAuxContainer = 3, kMainBus = 4 };

    virtual int GetKind() const = 0;
    // The track number for track strips, the bus index for buses, else -1.
    virtual int GetIdentity() const = 0;
    virtual void SetTrack(int trackNumber) = 0;
    virtual CConsoleControl* GetControl(int id) = 0;
    // Appends the controls whose movements can be recorded.
    virtual void ListRecordableControls(std::vector<CConsoleControl*>& out) = 0;
    // Appends every control.
    virtual void ListControls(std::vector<CConsoleControl*>& out) = 0;
    // Lists the listed clips of the strip's track that start at or before the time; true when one
    // was added.
    virtual bool CollectClipsAt(int time, CSet<CStream*>* clips) = 0;
    // Writes the controls' values as events at the time through the snapshot's swapper.
    virtual void TakeSnapshot(CDuperSwapper* swapper, CSelection* selection, int time, CSet<CStream*>* copies) = 0;
};
