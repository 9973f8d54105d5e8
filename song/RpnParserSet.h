// Composes registered and non-registered parameter events from runs of controller messages, one
// parser per MIDI channel; used by the readers of controller data (files, input, recording).
#pragma once

#include "song/Event.h"

class CStream;

class CRpnParserSet {
public:
    CRpnParserSet() { Reset(); }

    void Reset();

    enum EFeedResult { feedConsumed = 0, feedStore = 1, feedMerged = 2 };
    // feedConsumed: nothing to store; feedStore: store `out`; feedMerged: `candidate` was changed
    // in place and replaces the event it was copied from.
    int Feed(int tick, int channel, int controller, int value, CEvent* candidate, CEvent& out);
    // Feeds with the clip's event before `index` as merge candidate and stores the result there.
    bool FeedToStream(int tick, int channel, int controller, int value, CStream& clip, int index);

    // The engine's "TranslateRPN" setting: when off every controller passes through unchanged.
    static void SetTranslate(bool on);
    static bool GetTranslate();

private:
    enum EState { stateRpn = 0, stateNrpn = 1, stateNone = 2 };
    struct Parser {
        int state;
        int paramMsb, paramLsb;
        int dataMsb, dataLsb;
    };
    Parser m_parsers[16];
};

// The controller messages (number, value) that carry a controller, registered or non-registered
// parameter event, in sending order; gives their count (0 for other events, at most 4). A value
// that came as a high byte alone goes out the same way, so that it reads back alike.
int ParamEventToControllers(const CEvent& e, int out[4][2]);

// Controller runs are composed into parameter events as records arrive; a clip whose records
// arrived out of time order goes back to its messages and is composed again in its own order, as
// a writer will write it and a reader read it back. False when memory ran out.
bool RecomposeParameters(CStream& clip);
