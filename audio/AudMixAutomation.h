// The play document's mix automation: envelopes of points that the transport applies at their
// samples. Each track of the document offers a pair (volume as gain, pan as 0..1) and a send pair
// for each aux bus (level as gain, balance as 0..1); each output a pair (left and right gain);
// each aux bus two pairs: its send (level 95, balance 96) and its return (level 92, balance 93).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

class CAudDocument;

class CAudMixAutomation {
public:
    struct Point {
        int64_t sample;
        float value;
    };
    using Envelope = std::vector<Point>;
    enum { TrackVolume = 0, TrackPan = 1 };
    enum { Level = 0, Balance = 1 };            // the two envelopes of a send or loop pair
    enum { LoopSend = 0, LoopReturn = 1 };      // the two pairs of an aux bus

    explicit CAudMixAutomation(const CAudDocument& doc) : m_doc(doc) {}

    // Empties every envelope before a new build.
    bool Prepare();
    // The outputs the engine has, each with a pair (set before a build).
    void SetOutputCount(int outputs) { m_outputs = outputs; }
    // Whether the engine offers an envelope pair: a track of the document has one, an output
    // below the outputs the engine has one, an effect loop none.
    bool HasTrackPair(int track) const;
    bool HasOutputPair(int output) const;
    bool HasLoopPair(int loop, int pair) const;
    bool HasSendPair(int track, int loop) const;
    // Points; false when the target has no envelope. Points of one envelope are kept in sample
    // order, a later point at the same sample replacing the earlier one.
    bool AddTrackPoint(int track, int which, int64_t sample, float value);
    bool AddOutputPoint(int output, int which, int64_t sample, float value);
    bool AddSendPoint(int track, int loop, int which, int64_t sample, float value);
    bool AddLoopPoint(int loop, int pair, int which, int64_t sample, float value);

    const Envelope* GetTrackEnvelope(int track, int which) const;
    const Envelope* GetOutputEnvelope(int output, int which) const;
    const Envelope* GetSendEnvelope(int track, int loop, int which) const;
    const Envelope* GetLoopEnvelope(int loop, int pair, int which) const;

private:
    static void Insert(Envelope& env, int64_t sample, float value);

    const CAudDocument& m_doc;
    int m_outputs = 0;
    std::map<int, Envelope> m_track[2];
    std::map<int, Envelope> m_output[2];
    std::map<std::pair<int, int>, Envelope> m_send[2];  // by (track, loop)
    std::map<int, Envelope> m_loop[2][2];              // by pair, envelope, then loop
};
