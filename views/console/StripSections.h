// The layout pieces of a console strip: each section places one group of the strip's windows at
// fixed sizes (the name display, the effects bin, an aux send, the mute/solo/arm row, the fader
// with its meter). Sections are not windows; they refer to their windows and never own them.
#pragma once

#include "platform/ui/Rect.h"

class QWidget;

class CSection {
public:
    CSection(int width, int minWidth) : m_width(width), m_minWidth(minWidth) {}
    virtual ~CSection() = default;
    CSection(const CSection&) = delete;
    CSection& operator=(const CSection&) = delete;

    // Below a set minimum the width becomes the minimum.
    virtual void SetWidth(int w);
    virtual void Relayout() { Layout(); }
    // Moves the top-left corner, keeping the size.
    virtual void MoveTo(int x, int y);
    // Shown: the rectangle; hidden: no height, at the section's place.
    virtual CRect GetRect() const;
    virtual void Show();
    virtual void Hide();
    bool IsShown() const { return m_shown; }
    virtual bool IsComplete() const = 0;
    int GetWidth() const { return m_width; }
    int GetMinWidth() const { return m_minWidth; }
    // Places the windows; nothing while the section is incomplete.
    virtual void Layout() = 0;

protected:
    // The windows shown or hidden with the section.
    virtual void ShowWindows(bool show) = 0;
    // The right edge from the width, or the minimum when none is set.
    void FitRight();
    static void Place(QWidget* w, int x, int y, int cx, int cy);

    int m_width;
    int m_minWidth;
    bool m_shown = false;
    CRect m_rect;
};

class CNameSection : public CSection {
public:
    CNameSection(QWidget* display, int height, int width) : CSection(width, -1), m_display(display), m_height(height) {}
    bool IsComplete() const override { return m_display != nullptr; }
    void Layout() override;

protected:
    void ShowWindows(bool show) override;

private:
    QWidget* m_display;
    int m_height;
};

// The effects bin; without a bin window the section has no height.
class CPatchSection : public CSection {
public:
    CPatchSection(QWidget* bin, int width, int minWidth) : CSection(width, minWidth), m_bin(bin) {}
    bool IsComplete() const override { return true; }
    void Layout() override;

protected:
    void ShowWindows(bool show) override;

private:
    QWidget* m_bin;
};

// One aux send: the knob and its enable button beside it, centred on the knob's middle row.
class CTrackAuxSection : public CSection {
public:
    CTrackAuxSection(QWidget* knob, QWidget* button, int buttonSize)
        : CSection(-1, -1), m_knob(knob), m_button(button), m_buttonSize(buttonSize)
    {
    }
    void SetWidth(int w) override;
    bool IsComplete() const override { return m_knob != nullptr; }
    void Layout() override;

protected:
    void ShowWindows(bool show) override;

private:
    QWidget* m_knob;
    QWidget* m_button;
    int m_buttonSize;
};

class CMuteSoloArmSection : public CSection {
public:
    CMuteSoloArmSection(QWidget* mute, QWidget* solo, QWidget* arm, int buttonWidth, int buttonHeight)
        : CSection(-1, -1), m_buttons{mute, solo, arm}, m_bw(buttonWidth), m_bh(buttonHeight)
    {
    }
    void SetWidth(int w) override;
    bool IsComplete() const override { return m_buttons[0] && m_buttons[1] && m_buttons[2]; }
    void Layout() override;

protected:
    void ShowWindows(bool show) override;

private:
    QWidget* m_buttons[3];
    int m_bw, m_bh;
};

// The volume fader with the record meter or the peak indicator beside it.
class CTrackMainSection : public CSection {
public:
    // screenHeight decides the fader's width (33 from 700 pixels up, else 37).
    CTrackMainSection(QWidget* fader, QWidget* meter, QWidget* peak, int screenHeight);
    void SetWidth(int w) override;
    bool IsComplete() const override { return m_fader != nullptr; }
    void Layout() override;
    // Shown with the fader and, with withMeter, the meter or else the peak indicator.
    void ShowAll(bool withMeter);
    void SetMeter(QWidget* meter);
    void SetPeakIndicator(QWidget* peak);
    void ShowMeter();
    int GetFaderWidth() const { return m_faderWidth; }

protected:
    void ShowWindows(bool show) override;

private:
    QWidget* m_fader;
    QWidget* m_meter;
    QWidget* m_peak;
    int m_faderWidth;
};
