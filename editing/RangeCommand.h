// The base of Copy, Cut and Delete: commands over the selection's range that a drag also runs,
// limited to some tracks and placing audio clips by samples.
#pragma once

#include "QRVUtil/Set.h"
#include "editing/Command.h"

class CRangeCommand : public CCommand {
public:
    // For drags: a track filter (or null), audio clips placed by samples; runs Do with the drag
    // settings and clears them afterwards. The dragged clips noted before are forgotten first.
    bool DoForDrag(CSelection* selection, const CSet<int>* trackFilter, bool audioBySamples);

protected:
    const CSet<int>* m_trackFilter = nullptr;
    bool m_dragMode = false;
    bool m_audioBySamples = false;
};
