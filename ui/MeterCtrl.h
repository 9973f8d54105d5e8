// The console strips' level meter: lit and unlit bar segments in two colour zones, a clip lamp
// above each bar, a falling peak line and a dB scale. The owner feeds levels in dB, usually from
// the schedule thread; only the pixel bands a new level changed are repainted.
//
// Threads: SetLevels may be called from one feeding thread besides the user-interface thread.
// Such a call only writes into a lock-free queue; the user-interface thread takes the levels from
// it on a short timer and does all the rest (peaks, over counts, invalidation, painting). The
// owner stops feeding before it destroys the meter.
#pragma once

#include "platform/ui/Wnd.h"

#include <QFont>
#include <QRegion>
#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

class CMeterCtrl : public CWnd {
public:
    static constexpr int kPeakHoldPaints = 40;
    static constexpr float kPeakFallDb = 1.0f;
    static constexpr float kNoSignal = -1.0e30f;
    static constexpr int kClipBand = 12;  // the clip lamp (10 pixels) and its gap
    static constexpr int kPressed = 0x201;
    static constexpr int kFeedTimer = 3;
    static constexpr int kFeedMsec = 15;

    CMeterCtrl();
    ~CMeterCtrl() override;

    // Any thread (see above). The right level is ignored by a mono meter's painting.
    void SetLevels(float left, float right);
    // User-interface thread: applies the levels queued by the feeding thread, oldest first.
    void ApplyQueuedLevels();

    int GetRange() const { return m_range; }
    // 24, 42, 60, 78 or 90; anything else is 60.
    void SetRange(int range);
    int GetTickStep() const { return m_tickStep; }
    // 2, 3, 6 or 12; anything else is 6.
    void SetTickStep(int step);
    float GetCeiling() const { return m_ceiling; }
    void SetCeiling(float db);
    float GetFloor() const { return m_floor; }
    void SetFloor(float db);
    bool IsStereo() const { return m_bStereo; }
    void SetStereo(bool on);
    bool GetShowScale() const { return m_bShowScale; }
    void SetShowScale(bool on);
    bool GetScaleBetween() const { return m_bScaleBetween; }
    // Only a stereo meter has the scale between its bars.
    void SetScaleBetween(bool on);
    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool on);
    bool GetClipIndicator() const { return m_bClipIndicator; }
    void SetClipIndicator(bool on);
    bool GetPeakHold() const { return m_bPeakHold; }
    void SetPeakHold(bool on) { m_bPeakHold = on; }
    int GetClipThreshold() const { return m_clipThreshold; }
    void SetClipThreshold(int n) { m_clipThreshold = static_cast<uint16_t>(n); }
    uint32_t GetColor() const { return m_color; }
    void SetColor(uint32_t c) { m_color = c; }

    // Both levels and peaks become the floor.
    virtual void ResetLevels();
    // true: clip lamps clear and the peaks become the current levels; false: levels and peaks
    // become the floor.
    void ResetPeaks(bool keepLevels);
    // A range picked from the right-click menu: 90, 60 (tick 6), 42 or 24 (tick 3).
    void OnRangeCommand(int range);

    float GetLevel(int ch) const { return m_ch[ch].level; }
    float GetLatestPeak(int ch) const { return m_ch[ch].latestPeak; }
    float GetDisplayedPeak(int ch) const { return m_ch[ch].shownPeak; }
    int GetOverCount(int ch) const { return m_over[ch]; }
    bool IsClipLatched(int ch) const { return m_ch[ch].clipLatch; }
    // Whether the channel's clip lamp is lit now.
    bool IsClipLit(int ch) const;
    // Lit pixels of a level on the current bar height.
    int LevelPixels(float db) const;
    // The scale marks, top to bottom: (y, dB below the ceiling).
    std::vector<std::pair<int, int>> ScaleMarks() const;
    // What was invalidated since the last paint.
    const QRegion& PendingRepaint() const { return m_dirty; }
    int QueuedLevelCount() const;

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnSize(int cx, int cy) override;
    void OnTimer(int id) override;

private:
    struct Channel {
        float level = 0.0f;
        float latestPeak = 0.0f;
        float shownPeak = 0.0f;
        float prevLevel = 0.0f;
        int32_t paintsSincePeak = 0;
        bool clipLatch = false;
        bool newPeak = false;
    };

    void ApplyLevels(float left, float right);
    void Layout();
    void ComputeWidths();
    void MeasureLabel();
    float Fraction(float db) const;
    int BarTop() const { return m_bClipIndicator ? kClipBand : 0; }
    int BarHeight() const;
    int YOf(float db) const;
    void InvalidateRect(const QRect& r);
    bool ClipCondition(int ch) const;
    void PaintVertical(CDC& dc);
    void PaintHorizontal(CDC& dc);
    void InvalidateAll();

    uint16_t m_clipThreshold = 1;
    bool m_bClipIndicator = true;
    bool m_bStereo = true;
    bool m_bShowScale = true;
    bool m_bScaleBetween = false;
    bool m_bHorizontal = false;
    bool m_bPeakHold = true;
    bool m_bLayoutPending = true;
    uint32_t m_color = 0x020000FF;
    int m_tickStep = 6;
    int m_range = 90;
    float m_floor = 0.0f;
    float m_ceiling = 0.0f;
    std::array<Channel, 2> m_ch{};
    bool m_bPartialUpdate = false;
    std::array<uint16_t, 2> m_over{};
    QFont m_scaleFont;
    QSize m_labelSize;
    int m_scaleWidth = 0;
    int m_barWidth = 0;
    QRegion m_dirty;

    std::thread::id m_uiThread;  // the thread that made the meter
    // The feeding thread's queue: a single-producer, single-consumer ring of level pairs.
    static constexpr uint32_t kQueueSize = 64;
    std::array<std::atomic<uint64_t>, kQueueSize> m_queue{};
    std::atomic<uint32_t> m_queueHead{0};  // written by the feeder
    std::atomic<uint32_t> m_queueTail{0};  // written by the user-interface thread
};
