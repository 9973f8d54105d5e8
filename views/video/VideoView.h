// The video view: the song's video at its Now time under a readout band (M:B:T, SMPTE, frame
// number or nothing) in a chosen font and colour on black or white. The picture is a widget of its
// own (CVideoPicture) that the view takes as its child while the video is attached and sizes by one
// of five stretch modes; the view steps frame by frame from the keyboard and offers the video
// commands on its context menu. One view per document.
#pragma once

#include "platform/ui/SysColor.h"
#include "views/base/AppView.h"
#include "views/base/View.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <map>

class CAudDocument;
class CSeq;
class CVideoPicture;
class CVideoTrack;
class QTimer;

class CVideoView : public CView, public CAppView {
public:
    enum EFormat { formatNone = 0, formatMBT = 1, formatSmpte = 2, formatFrames = 3 };
    enum EBackground { backBlack = 0, backWhite = 1 };
    // The context menu (574) and its commands.
    enum ECommand {
        kMenuId = 574,
        ID_VIDEO_ANIMATE = 33223, ID_VIDEO_INSERT = 33224, ID_VIDEO_DELETE = 33225, ID_VIDEO_PROPERTIES = 33228,
        ID_VIDEO_STRETCH = 33229, ID_VIDEO_ASPECT = 33230, ID_VIDEO_INTEGRAL = 33231, ID_VIDEO_FULLSCREEN = 33232,
        ID_VIDEO_ORIGINAL = 33233, ID_VIDEO_SMPTE = 33234, ID_VIDEO_MBT = 33235, ID_VIDEO_FRAMES = 33236,
        ID_VIDEO_NONE = 33237, ID_VIDEO_FONT = 33238, ID_VIDEO_BLACK = 33240, ID_VIDEO_WHITE = 33241,
    };
    static constexpr int kStateSize = 80;

    explicit CVideoView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CVideoView() override;

    // The document's open video view; null when none.
    static CVideoView* FindVideoView(const CTunemillDoc* doc);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override;
    void GetFrameTitle(std::string& title) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;

    // The picture becomes the view's child, sized by the stretch mode (the engine's results: 0,
    // or negative when there is no video engine for the song).
    int32_t AttachVideoWindow(const CAudDocument* audio = nullptr);
    int32_t DetachVideoWindow();
    bool IsAttached() const { return m_attached; }
    // The audio view's scrub: the picture and the readout at a time in ticks while Now stays
    // where it is; the next AttachVideoWindow ends it and shows Now again.
    void DrawTimeAt(int32_t ticks, const CAudDocument* audio = nullptr);
    // The time in ticks the readout shows: the scrub's while one draws, else Now.
    int32_t GetReadoutTicks() const;

    // Steps the video n frames from where it stands and moves Now there (not below 0).
    void StepFrames(int n);
    // Runs a context-menu command; false for one the view does not have.
    bool OnCommand(int id);
    struct SMenuState {
        bool enabled = true;
        bool checked = false;
    };
    // What the context menu shows for a command now.
    SMenuState GetMenuState(int id);
    // The video's times and the clip's facts in the Video Properties sheet; true when changed.
    bool EditVideoProperties();

    int GetTimeFormat() const { return m_timeFormat; }
    int GetStretchMode() const { return m_stretchMode; }
    int GetBackground() const { return m_background; }
    int GetFrameStep() const { return m_frameStep; }
    bool GetFollowNow() const { return m_followNow; }
    const QString& GetFaceName() const { return m_faceName; }
    int GetFontSize() const { return m_fontSize; }
    COLORREF GetFontColor() const { return m_fontColor; }
    void SetReadoutFont(const QString& face, int size, COLORREF color);
    QSize GetBandSize() const { return m_bandSize; }
    QSize GetNativeSize() const { return QSize(m_nativeWidth, m_nativeHeight); }
    int GetLastPage() const { return m_lastPage; }
    CVideoPicture* GetPicture() const { return m_picture; }
    // The readout's text for a time in ticks in the current format.
    QString ReadoutText(int32_t ticks);
    // The picture's place in the view (the layout area below the band) as last laid out.
    QRect GetPictureRect() const;
    // The frame the picture last showed (the video engine's), for tests.
    int64_t GetShownFrame() const { return m_shownFrame; }
    // Keyboard handling, as the view and the full-screen picture share it.
    bool HandleKey(QKeyEvent* e);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    CSeq* GetSong() const;
    const CAudDocument* Audio() const;
    CVideoTrack* Track() const;
    void RefreshTitle();
    void MakeTimeFont();
    void FitFrame();
    void OnPictureResized();
    void LayoutVideo();
    void InvalidateTime();
    void SetStretch(int mode);
    void EnterFullScreen();
    void LeaveFullScreen();
    void SetFormat(int format);
    void SetBackgroundColour(int background);
    void ChooseFont();
    void ShowContextMenu(const QPoint& global);
    // The video stopped at the song's Now time and the picture made again.
    void ShowNow();
    void ShowPicture();
    void OnAnimateTimer();

    bool m_attached = false;
    int m_timeFormat = formatMBT;
    int m_stretchMode = stretchModeDefault;
    int m_background = backBlack;
    int m_frameStep = 5;
    bool m_followNow = true;
    int m_nativeWidth = 0, m_nativeHeight = 0;
    QString m_faceName;
    int m_fontSize = 30;
    COLORREF m_fontColor = 255;
    QFont m_font;
    QSize m_bandSize;
    bool m_minimized = false;
    int m_lastStretchMode = stretchModeDefault;
    bool m_relayout = true;
    int m_lastPage = 0;
    int64_t m_shownFrame = -1;
    int32_t m_scrubTicks = -1;   // the scrub's time while the audio view scrubs, else -1
    CVideoPicture* m_picture = nullptr;
    QTimer* m_animate = nullptr;
    bool m_animating = false;

    static constexpr int stretchModeDefault = 2;
};

// The view's state record: placement, then the fields of the video view (80 bytes and the face name).
struct SVideoViewState {
    int32_t timeFormat = 1, stretchMode = 2, background = 0, page = 0;
    int32_t nativeWidth = 0, nativeHeight = 0, fontSize = 30;
    uint32_t fontColor = 255;
    std::string faceName;
};
