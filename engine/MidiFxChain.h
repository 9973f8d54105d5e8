// One MIDI track's chain of MIDI-effect plug-ins, in processing order, with the context object
// that answers the plug-ins' questions about the song.
#pragma once

#include "engine/MfxInterfaces.h"

#include <vector>

class CMidiFxContext;
class CSeq;

class CMidiFxChain {
public:
    // Effect information of one plug-in.
    struct Info {
        MfxGuid clsid;
        char name[128];
    };

    explicit CMidiFxChain(CSeq* song);
    ~CMidiFxChain();
    CMidiFxChain(const CMidiFxChain&) = delete;
    CMidiFxChain& operator=(const CMidiFxChain&) = delete;

    int GetCount() const { return static_cast<int>(m_filters.size()); }
    // Creates a plug-in of a class that discovery found; false when the index is above the count,
    // the class is unknown, or the plug-in refuses to attach or cannot save its state.
    bool InsertPlugIn(int index, const MfxGuid& clsid);
    bool RemovePlugIn(int index);
    bool GetPlugInInfo(int index, Info& info) const;
    // The plug-in with a reference the caller releases; null for a bad index.
    IMfxEventFilter* GetPlugIn(int index) const;
    bool MovePlugIn(int from, CMidiFxChain& target, int to);
    void RemoveAll();
    // Inserts an already made plug-in, taking the caller's reference (attaches it to this chain).
    bool InsertFilter(int index, IMfxEventFilter* filter);
    CMidiFxContext* GetContext() const { return m_context; }

private:
    // Removes the plug-in without detaching or releasing it; the caller gets its reference.
    IMfxEventFilter* Detach(int index);

    CSeq* m_song;
    CMidiFxContext* m_context;
    std::vector<IMfxEventFilter*> m_filters;
};
