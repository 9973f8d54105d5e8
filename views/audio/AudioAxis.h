// One axis of the audio view, free of Qt: sample frames across, row units (32768 per track row)
// down. It holds the zoom (units per pixel), the origin (the unit at the pane's first pixel) and
// the extent, converts between units and pixels for every pane, and drives its scroll bar and
// the two windows that scroll along through IAudioAxisWindows, which the view implements.
#pragma once

#include <cstdint>

class IAudioAxisWindows {
public:
    virtual ~IAudioAxisWindows() = default;
    // The pane's visible size along the axis, in pixels.
    virtual int VisibleSize() const = 0;
    // The scroll bar's state: enabled, range 0..range, thumb.
    virtual void SetScrollBar(bool enabled, int range, int thumb) = 0;
    // The pane and the second window (ruler or label strip) moved by shift pixels, or repainted.
    virtual void ScrollWindows(int shift) = 0;
    virtual void InvalidateWindows() = 0;
};

// The scroll codes of a scroll bar.
enum EAudioScrollCode {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
};

class CAudioAxis {
public:
    enum EOrientation { kHorizontal = 0, kVertical = 1 };
    static constexpr int kMaxPixel = 32767;

    void Setup(float zoom, int lineAmount, float maxZoom, float minZoom, int orientation, IAudioAxisWindows* windows);

    float GetZoom() const { return m_zoom; }
    float GetMinZoom() const { return m_minZoom; }
    float GetMaxZoom() const { return m_maxZoom; }
    int64_t GetOrigin() const { return m_origin; }
    int64_t GetExtent() const { return m_extent; }
    void SetExtent(int64_t extent) { m_extent = extent; }
    void SetLineAmount(int amount) { m_lineAmount = amount; }
    int GetLineAmount() const { return m_lineAmount; }
    int64_t GetPageStep() const { return m_pageStep; }
    int64_t GetLineStep() const { return m_lineStep; }
    int64_t GetMaxOrigin() const { return m_maxOrigin; }
    int GetScrollRange() const { return m_scrollRange; }
    int GetThumb() const { return m_thumb; }
    bool IsEnabled() const { return m_enabled; }
    int GetOrientation() const { return m_orientation; }
    // The pane's size along the axis (0 without windows) and that size in units.
    int VisibleSize() const;
    int64_t VisibleUnits() const;

    // pixel(v) = nearest(v / zoom) - nearest(origin / zoom), within +-32767.
    int ToPixel(int64_t v) const;
    // floor(pixel x zoom + origin + 0.5).
    int64_t ToValue(int pixel) const;

    // True when the zoom changed; never past the limits.
    bool ZoomIn(double factor);
    bool ZoomOut(double factor);
    // Takes the zoom only inside the limits; always true.
    bool SetZoom(double zoom);
    // A zoom button's step: in divides by 1.2 (with Shift: to the minimum); out multiplies by
    // 1.2 (with Shift: by 2, repeated while it changes, at most 32 times). True when it changed.
    bool StepZoom(bool in, bool shift);

    // Steps and the scroll bar after a change of zoom, extent or window size.
    void UpdateScrollBar();
    // A scroll bar's code (EAudioScrollCode) with its thumb position.
    void Scroll(int code, int thumb);
    // The origin without scroll-bar checks beyond the axis's own: the new thumb position.
    int ScrollTo(int64_t origin, bool redraw);
    // The origin as it stands (a loaded or centred view); the scroll bar follows at its update.
    void SetOrigin(int64_t origin) { m_origin = origin; }

    // A point of a drag, in pane pixels along the axis: outside the pane it is brought in and the
    // axis scrolls one line that way. keepNegativeAtStart: a point before the pane at origin 0
    // stays where it is (the scrub tool reads it). True when the point was outside.
    bool AutoScroll(int& p, bool keepNegativeAtStart);

private:
    int ThumbFor(int64_t origin) const;

    float m_zoom = 1000.0f;
    int m_lineAmount = 128;
    float m_maxZoom = 10000.0f;
    float m_minZoom = 0.03125f;
    int64_t m_origin = 0;
    int64_t m_pageStep = 1;
    int64_t m_lineStep = 1;
    int64_t m_maxOrigin = 0;
    int64_t m_extent = 0;
    int m_scrollRange = 0;
    int m_thumb = 0;
    int m_orientation = kHorizontal;
    bool m_enabled = false;
    IAudioAxisWindows* m_windows = nullptr;
};

// One entry of a view's zoom history.
struct SAudioZoomState {
    float verticalZoom;
    float horizontalZoom;
    int64_t middleSample;
    int64_t middleRow;
};
