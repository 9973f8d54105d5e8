// The audio view's scrub tool: while the button is held the audio under the mouse plays, faster
// or slower and either way as the mouse moves, so that a place is found by ear. In the pane only
// the row under the mouse is heard; over the ruler every row. The song's engine tracks play
// through a private engine document in the transport's scrubbing mode for the drag, and every
// row's mute and archive state is put back when it ends, however it ends. The document's video
// view, when one is open on a song with video, shows the picture at the place scrubbed.
#pragma once

#include "views/audio/AudioTool.h"

#include <cstdint>
#include <vector>

class CAudDocument;
class CTrack;
class IPlayTransport;
class ISongDocument;

class CAudioToolScrub final : public CAudioTool {
public:
    // The view's timer that moves the Now line with the position heard.
    static constexpr int kTimer = 2, kTimerMs = 50;

    explicit CAudioToolScrub(CAudioView* view);
    ~CAudioToolScrub() override;

    bool Attach(CAudioView* view) override;
    void Detach() override;
    void OnTimer(int id) override;
    void Cancel() override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void OnLButtonUp(int x, int y, unsigned flags) override;

    bool IsScrubbing() const { return m_songDoc != nullptr; }
    // Over the ruler every row is heard, in the pane only the audible track's.
    bool IsRulerMode() const { return m_rulerMode; }
    int GetAudibleTrack() const { return m_audible; }
    CAudDocument* GetPrivateDocument() const { return m_private; }
    // Whether the drag is heard: false when none of the rows has an engine track (no audio
    // engine, or none for these tracks), and the drag then only moves Now and selects.
    bool IsSounding() const { return m_sounding; }

private:
    struct SRowState {
        CTrack* track = nullptr;
        uint16_t saved = 0;  // bit 0 muted, bit 1 archived, before the scrub
    };
    enum { kSavedMute = 1, kSavedArchive = 2 };

    void SetAllMuted(bool mute);
    void RestoreMutes();
    // Only this track (-1 none) is heard while the rows are muted.
    void MarkAudible(int track);
    // The drag's end: everything put back, Now at x when stopped; with select, the pane's clip
    // at the point is selected.
    void Finish(int x, int y, unsigned flags, bool select);
    // The source window's y kept within the view's height while the drag started in the ruler.
    int Confine(int y) const;
    // The document's video view follows the drag when there is one and the song has video.
    void FollowWithVideo(CAudDocument* songDoc);
    void EndVideoFollow();
    // The view's document's transport, which the drag plays the private document through.
    IPlayTransport& Transport() const;

    CAudDocument* m_private = nullptr;
    CAudDocument* m_songDoc = nullptr;  // while a scrub runs
    std::vector<SRowState> m_rows;
    int m_audible = -1;
    bool m_rulerMode = false;
    bool m_confined = false;
    bool m_sounding = false;            // the transport scrubs the private document
    int64_t m_mouseAt = 0;              // the sample under the mouse, Now's place when silent
    ISongDocument* m_videoDoc = nullptr;  // whose video view follows, while a scrub runs
};
