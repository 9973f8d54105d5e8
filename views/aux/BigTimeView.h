// The big time view: the song's Now time in large type, as measure:beat:tick or as SMPTE, followed
// while the song plays. A left click switches the format; a right click chooses face, size and
// colour, which the settings keep under "Big Time". Minimised, only "measure:beat" is shown (in
// the frame's caption too, the part of a minimised frame one sees) and only a new beat repaints.
#pragma once

#include "platform/ui/SysColor.h"
#include "views/base/AppView.h"
#include "views/base/View.h"

#include <QFont>
#include <QSize>
#include <QString>

class CSeq;

class CBigTimeView : public CView, public CAppView {
public:
    static constexpr int kDefaultSize = 30;
    static constexpr COLORREF kDefaultColor = 255;   // pure red

    explicit CBigTimeView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CBigTimeView() override;

    // The open view of a document; null when none.
    static CBigTimeView* FindFor(const CTunemillDoc* doc);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override;
    void GetFrameTitle(std::string& title) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;

    // The font of the face and size; a face the system does not have gives 8-point
    // "Liberation Sans". With resize the frame takes the ideal size (unless maximised).
    void BuildFont(bool resizeFrame);
    // The font dialog; true when a choice was stored.
    bool ChooseDisplayFont();
    // Reads the three values of "Big Time" (missing or mistyped ones give the defaults).
    void ReadSettings();

    // 1 SMPTE, 0 measure:beat:tick.
    int GetTimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(int format);
    const QFont& GetDisplayFont() const { return m_font; }
    int GetFontSize() const { return m_fontSize; }
    COLORREF GetTextColor() const { return m_color; }
    const QString& GetFaceName() const { return m_faceName; }
    QSize GetIdealFrameSize() const { return m_idealSize; }
    bool IsMinimizedView() const { return m_minimized; }
    // The text the view shows now (the time, or "measure:beat" while minimised).
    QString GetShownText();
    // Repaints asked for so far (a hint that changes nothing asks none).
    int GetRepaintRequests() const { return m_repaints; }
    // Paints the view's picture as it is now.
    void Paint(QPainter& p, const QRect& area);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CSeq* GetSong() const;
    void OnFrameStateChanged();
    void Repaint();
    QString TimeText();
    QString MeasureBeatText(int measure, int beat) const;

    QFont m_font;
    bool m_hasFont = false;
    int m_fontSize = kDefaultSize;
    COLORREF m_color = kDefaultColor;
    int m_timeFormat = 0;
    bool m_minimized = false;
    QString m_faceName;
    QSize m_idealSize;
    int m_lastMeasure = -1;
    int m_lastBeat = -1;
    int m_repaints = 0;
};
