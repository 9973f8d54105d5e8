// Clone Track: copies the current track's properties and clips (as linked clips, sharing their
// events with the source) to a free track number, as one undo step.
#pragma once

#include "editing/UndoAction.h"
#include "resources/CommandIds.h"

class CTrack;
class ISongDocument;

class CCloneTrack : public CUndoAction {
public:
    static constexpr int kCommandId = ID_TRACK_CLONE;
    // "Cannot clone events to a non-empty track."
    static constexpr int kNonEmptyTrack = 16385;

    CCloneTrack(ISongDocument* document, int destination, CTrack* source, bool events, bool properties);

    const char* GetName() override;
    bool CanUndo() override { return m_state == undoStateDone; }
    bool CanRedo() override { return m_state == undoStateUndone; }
    bool Undo() override;
    bool Redo() override { return Do(); }
    bool Do();

private:
    ISongDocument* m_document;
    int m_state = undoStateNew;
    int m_destination;
    CTrack* m_source;
    bool m_events;
    bool m_properties;
};

// The clone of the document's current track to a zero-based destination. Nothing happens for a
// destination outside 0..255, with both flags off or without a current track; a warning when
// events go to an existing track. False when nothing changed.
bool CloneCurrentTrack(ISongDocument* document, bool events, bool properties, int destination);
// The one-based destination Clone proposes: the first number after the current track that has no
// track, counting while below 255 (so 256 when every number up to 254 is taken).
int ProposedCloneDestination(ISongDocument* document);
