/*
 * Keeps the video picture and a time readout in step with the song. A timer drives both while the
 * song plays; otherwise hints from the document, frame steps and scrubs move them. To move the
 * picture, they seek the player and copy its image into the child widget through ShowPicture.
 * Layout is deferred behind m_relayout: code that changes a size, a mode or the band sets the
 * flag, and LayoutVideo, also called from paintEvent, places and shows the picture once. In
 * full-screen mode the picture leaves the view to become a window of its own, and must come back
 * before another mode is laid out.
 */
#include "views/video/VideoView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/sys/File.h"
#include "props/PropHMSF.h"
#include "props/PropMBT.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "ui/UiStrings.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/VideoViewLink.h"
#include "views/base/ChildFrame.h"
#include "views/base/FramePlacement.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/video/VideoLayout.h"
#include "views/video/VideoPicture.h"
#include "views/video/VideoViewFactory.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

enum {
    kStrFallbackFace = 16651, kStrDefaultFace = 16927, kStrVideo = 17342, kStrNoVideo = 17355, kStrMultipleClips = 17356,
};
constexpr int kFallbackSize = 8;
constexpr int kAnimateInterval = 15;   // ms: the picture and readout follow a playing song 60 times a second

// One view is registered per document. A second view for the same document replaces the first
// here, which is why the destructor checks the entry before it erases it.
std::map<const CTunemillDoc*, CVideoView*>& VideoViews()
{
    static std::map<const CTunemillDoc*, CVideoView*> views;
    return views;
}

}  // namespace

CVideoView::CVideoView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    if (IViewHost* host = IViewHost::GetInstalled())
        m_frameStep = host->GetIniInt("FrameSkipDelta", 5, "Video View");
    m_picture = new CVideoPicture(this);
    m_picture->hide();
    m_picture->onKey = [this](QKeyEvent* e) {
        if (!HandleKey(e))
            e->ignore();
    };
    m_picture->onClick = [this](QMouseEvent* e) { mousePressEvent(e); };
    m_picture->onResize = [this] { OnPictureResized(); };
    m_animate = new QTimer(this);
    m_animate->setInterval(kAnimateInterval);
    connect(m_animate, &QTimer::timeout, this, [this] { OnAnimateTimer(); });
    m_animate->start();
    VideoViews()[doc] = this;
}

CVideoView::~CVideoView()
{
    auto it = VideoViews().find(GetDocument());
    if (it != VideoViews().end() && it->second == this)
        VideoViews().erase(it);
    // Cleared before the detach, which can move and resize the picture: a resize must not call
    // back into a view that is being destroyed.
    m_picture->onResize = nullptr;
    DetachVideoWindow();
    // A full-screen picture is a window of its own: it goes with the view.
    if (m_picture && !m_picture->parent())
        delete m_picture;
}

CVideoView* CVideoView::FindVideoView(const CTunemillDoc* doc)
{
    auto it = VideoViews().find(doc);
    return it == VideoViews().end() ? nullptr : it->second;
}

CAppViewFactory* CVideoView::GetFactory() { return GetVideoViewFactory(); }
int CVideoView::GetViewCommandId() { return CVideoViewFactory::kCommand; }

CSeq* CVideoView::GetSong() const
{
    CTunemillDoc* doc = GetDocument();
    return doc ? doc->GetSong() : nullptr;
}

const CAudDocument* CVideoView::Audio() const
{
    CSeq* song = GetSong();
    return song ? song->GetAudDocument() : nullptr;
}

CVideoTrack* CVideoView::Track() const { return CVideoPlayer::GetVideoTrack(Audio()); }

void CVideoView::GetFrameTitle(std::string& title)
{
    const CVideoTrack* track = Track();
    std::string which;
    const int count = track ? track->GetClipCount(0) : 0;
    if (count == 0) {
        which = LoadUiString(kStrNoVideo).toStdString();
    } else if (count == 1) {
        const CVideoClip* clip = track->GetClip(std::max(track->GetActiveClip(), 0));
        const std::string& path = clip ? clip->GetPath() : std::string();
        // With no slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
        // kept; a path of /media/a.mp4 gives a.mp4.
        which = path.substr(path.find_last_of('/') + 1);
    } else {
        which = LoadUiString(kStrMultipleClips).toStdString();
    }
    AppendModifiedMark(GetDocument(), title);
    title += " - " + LoadUiString(kStrVideo).toStdString() + " [" + which + "]";
}

// ---- state

bool CVideoView::SaveState(CFile& file)
{
    // The placement comes first, then nine 32-bit values, then the face with its closing zero.
    // LoadState reads them by position, so the order and the count must stay alike in both.
    if (!WritePlacement(file))
        return false;
    const std::string face = m_faceName.toStdString();
    const int32_t values[] = {m_timeFormat, m_stretchMode, m_background, m_lastPage,
                              m_attached ? m_nativeWidth : 0, m_attached ? m_nativeHeight : 0, m_fontSize,
                              static_cast<int32_t>(m_fontColor), static_cast<int32_t>(face.size() + 1)};
    try {
        for (int32_t v : values)
            file.Write(&v, 4);
        file.Write(face.c_str(), static_cast<uint32_t>(face.size() + 1));
    } catch (...) {
        // A file error: the save reports failure.
        return false;
    }
    return true;
}

// Everything is read into locals before a setting is assigned, so a short or malformed state
// returns false with the format, mode, page and font as they were.
bool CVideoView::LoadState(CFile& file, const GUID&, uint32_t size, bool)
{
    SWindowPlacement wp;
    if (size < kStateSize || !ReadPlacement(file, size, wp))
        return false;
    int32_t v[9];
    for (int32_t& x : v)
        if (file.Read(&x, 4) != 4)
            return false;
    // A negative stored length becomes a huge unsigned one and fails the next test. The
    // subtraction there cannot wrap, since size was checked against kStateSize above.
    const uint32_t n = static_cast<uint32_t>(v[8]);
    if (n > size - kStateSize || n > 4096)
        return false;
    std::string face(n, '\0');
    if (n && file.Read(face.data(), n) != n)
        return false;
    m_timeFormat = std::clamp(v[0], 0, 3);
    m_lastPage = std::clamp(v[3], 0, 1);
    // The clamp comparison accepts modes 0 to 3, and full screen is accepted by name; a value such
    // as 7 becomes the default mode.
    SetStretch(std::clamp(v[1], 0, 3) == v[1] || v[1] == stretchFullScreen ? v[1] : stretchModeDefault);
    m_background = v[2] ? backWhite : backBlack;
    if (n > 1) {
        m_faceName = QString::fromStdString(std::string(face.c_str()));
        m_fontSize = std::clamp(v[6], 1, 1000);
        m_fontColor = static_cast<COLORREF>(v[7]) & 0xFFFFFF;
        MakeTimeFont();
        FitFrame();
        InvalidateTime();
    }
    m_relayout = true;
    // A placement saved for a video of another size would not fit this one.
    if ((v[4] == m_nativeWidth && v[5] == m_nativeHeight) || (!v[4] && !v[5] && !m_nativeWidth && !m_nativeHeight))
        RestorePlacement(wp);
    m_picture->hide();
    return true;
}

// ---- attach and detach

void CVideoView::RefreshTitle()
{
    if (auto* frame = dynamic_cast<CChildFrame*>(GetChildFrame()))
        frame->OnUpdateFrameTitle();
}

int32_t CVideoView::AttachVideoWindow(const CAudDocument*)
{
    // Attached again after a scrub: the picture and the readout go back to Now.
    const bool scrubbed = m_scrubTicks >= 0;
    m_scrubTicks = -1;
    RefreshTitle();
    int32_t result = DetachVideoWindow();
    if (VideoFailed(result))
        return result;
    const CVideoTrack* track = Track();
    if (!track)
        return vidFail;
    m_attached = true;
    const CVideoClip* clip = track->GetActive();
    const int w = clip ? clip->GetFacts().width : 0, h = clip ? clip->GetFacts().height : 0;
    if (w != m_nativeWidth || h != m_nativeHeight) {
        m_nativeWidth = w;
        m_nativeHeight = h;
        // A picture with no usable size yet takes the native one, because FitFrame sizes the frame
        // around the picture's current size.
        if (m_picture->width() <= 1 || m_picture->height() <= 1)
            m_picture->resize(w, h);
        FitFrame();
    }
    m_relayout = true;
    LayoutVideo();
    // Called directly because a layout that leaves the size as it was sends no resize event, and
    // the player still has to be given the size for the new clip.
    OnPictureResized();
    if (scrubbed) {
        ShowNow();
        InvalidateTime();
    }
    return vidOk;
}

int32_t CVideoView::DetachVideoWindow()
{
    RefreshTitle();
    // Leaving full screen lays the picture out and shows it while still attached, so the hide has
    // to follow it.
    if (m_stretchMode == stretchFullScreen)
        LeaveFullScreen();
    if (m_picture)
        m_picture->hide();
    m_attached = false;
    return vidOk;
}

// ---- font, frame and layout

void CVideoView::SetReadoutFont(const QString& face, int size, COLORREF color)
{
    m_faceName = face;
    m_fontSize = size;
    m_fontColor = color & 0xFFFFFF;
    MakeTimeFont();
    FitFrame();
    InvalidateTime();
}

void CVideoView::MakeTimeFont()
{
    // A face that is missing here is replaced in the members, not just in the font, so the
    // fallback is also what SaveState writes.
    if (m_faceName.isEmpty() || !QFontDatabase::hasFamily(m_faceName)) {
        m_fontSize = kFallbackSize;
        m_faceName = LoadUiString(kStrFallbackFace);
    }
    QFont font(m_faceName);
    // Points to pixels by the screen's resolution: 30 points at 96 dpi give 40. At least 1 is
    // kept, since Qt does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, m_fontSize * logicalDpiY() / 72));
    font.setWeight(QFont::Black);
    m_font = font;
}

void CVideoView::FitFrame()
{
    m_bandSize = QSize(0, 0);
    if (m_timeFormat != formatNone) {
        const QFontMetrics fm(m_font);
        m_bandSize = QSize(fm.horizontalAdvance(QStringLiteral("10000:99:000")), fm.height());
    }
    const QSize video = m_attached ? m_picture->size() : QSize(0, 0);
    if (QMdiSubWindow* frame = GetChildFrame(); frame && !frame->isMaximized() && !frame->isMinimized()) {
        const int border = FrameBorderWidth(frame);
        // With a border of 4, a caption of 20, a band of 250x40 and a picture of 640x480 the frame
        // becomes 652x552.
        frame->resize(3 * border + std::max(m_bandSize.width(), video.width()),
                      FrameCaptionHeight(frame) + video.height() + 3 * border + m_bandSize.height());
    }
    m_relayout = true;
    LayoutVideo();
    InvalidateTime();
}

void CVideoView::LayoutVideo()
{
    // m_relayout makes repeated calls cheap: only the first call after a change moves the picture,
    // and the flag is cleared only once it has been placed.
    if (!m_attached || !m_relayout || m_stretchMode == stretchFullScreen)
        return;
    const int band = m_bandSize.height();
    // The area starts below the band and is one pixel larger than the view's free space each way:
    // a 640x520 view with a band of 40 gives 641x481.
    const SVideoPlace place =
        LayoutVideoPlace(m_stretchMode, 0, band, width() + 1, height() - band + 1, m_nativeWidth, m_nativeHeight);
    if (!place.laidOut)
        return;
    m_picture->setGeometry(place.x, place.y, place.width, place.height);
    m_picture->show();
    m_relayout = false;
}

void CVideoView::OnPictureResized()
{
    // Frames are made at the size they are drawn at; the one shown is made again at the new size.
    const CAudDocument* audio = Audio();
    const QSize size = m_picture->DrawSize(QSize(m_nativeWidth, m_nativeHeight));
    // SetPictureSize stands first in the test so that the player gets the size even when the view
    // is unattached or has no picture yet; only the refresh is skipped then.
    if (!CVideoPlayer::SetPictureSize(audio, size.width(), size.height()) || !m_attached || !CVideoPlayer::GetPicture(audio))
        return;
    if (!VideoFailed(CVideoPlayer::RefreshWindow(audio)))
        ShowPicture();
}

QRect CVideoView::GetPictureRect() const
{
    return m_picture && m_picture->isVisible() ? m_picture->geometry() : QRect();
}

void CVideoView::InvalidateTime()
{
    update(QRect((width() - m_bandSize.width()) / 2, 0, m_bandSize.width(), m_bandSize.height()));
    update(QRect(0, 0, width(), m_bandSize.height()));
}

// ---- readout

QString CVideoView::ReadoutText(int32_t ticks)
{
    CSeq* song = GetSong();
    if (!song || m_timeFormat == formatNone)
        return QString();
    std::string out;
    switch (m_timeFormat) {
    case formatMBT:
        CPropMBT(ticks, 0, INT32_MAX).Format(out, song);
        break;
    case formatSmpte:
        CPropHMSF(ticks, 0, INT32_MAX).Format(out, song);
        break;
    default: {
        const CVideoTrack* track = Track();
        const CTempoMap* map = song->GetTempoMap();
        const int64_t t = map ? map->TicksToRefTime(ticks) : 0;
        const int64_t d = track ? track->GetDuration() : 0;
        int64_t frame = 0;
        // Within the duration the clip gives the frame. Past it the count is scaled in 128 bits,
        // so the product cannot overflow: 300 frames over 100,000,000 units read 360 at
        // 120,000,000.
        if (d > 0 && t <= d) {
            const CVideoClip* clip = track->GetActive();
            int64_t in = 0, outTrim = 0;
            clip->GetTrim(in, outTrim);
            // Frames are counted from the trim-in: with a trim at file frame 30, file frame 45
            // reads as 15.
            frame = clip->FrameAtSongTime(t) - clip->GetFacts().FrameAt(in);
        } else if (d > 0) {
            // Past the end the count goes on at the video's rate.
            frame = static_cast<int64_t>(static_cast<__int128>(track->GetFrameCount()) * t / d);
        }
        out = std::to_string(frame);
    }
    }
    return QString::fromStdString(out);
}

void CVideoView::DrawTimeAt(int32_t ticks, const CAudDocument*)
{
    // Clamped to 0 because a negative value means that no scrub is active. The position holds
    // until AttachVideoWindow clears it.
    m_scrubTicks = std::max(ticks, 0);
    CSeq* song = GetSong();
    const CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    if (m_attached && map) {
        const CAudDocument* audio = Audio();
        CVideoPlayer::Stop(audio);
        CVideoPlayer::SetVideoPosition(audio, map->TicksToRefTime(m_scrubTicks));
        // Without a picture there (no FFmpeg, a missing file) the last one stays.
        if (!VideoFailed(CVideoPlayer::RefreshWindow(audio)))
            ShowPicture();
    }
    InvalidateTime();
}

int32_t CVideoView::GetReadoutTicks() const
{
    if (m_scrubTicks >= 0)
        return m_scrubTicks;
    CSeq* song = GetSong();
    return song ? song->GetNow() : 0;
}

void CVideoView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background == backWhite ? Qt::white : Qt::black);
    CSeq* song = GetSong();
    if (m_timeFormat != formatNone && song && !m_minimized) {
        const QString text = ReadoutText(GetReadoutTicks());
        if (!text.isEmpty()) {
            p.setFont(m_font);
            p.setPen(ToQColor(m_fontColor));
            p.drawText(QRect(0, 0, width(), m_bandSize.height()), Qt::AlignCenter, text);
        }
    }
    // The painter is closed before the layout, which can move and show the child picture. A layout
    // still pending, as after LoadState, is done here.
    p.end();
    LayoutVideo();
}

void CVideoView::resizeEvent(QResizeEvent* e)
{
    m_relayout = true;
    CView::resizeEvent(e);
    LayoutVideo();
}

void CVideoView::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::WindowStateChange)
        m_minimized = window()->isMinimized() || (GetChildFrame() && GetChildFrame()->isMinimized());
    CView::changeEvent(e);
}

// ---- the picture

void CVideoView::ShowPicture()
{
    const VideoImage* image = CVideoPlayer::GetPicture(Audio());
    if (!image || image->pixels.empty()) {
        m_picture->SetFrame(QImage());
        m_shownFrame = -1;
        return;
    }
    QImage frame(reinterpret_cast<const uchar*>(image->pixels.data()), image->width, image->height, image->width * 4,
                 QImage::Format_RGB32);
    // The QImage only wraps the player's buffer, so a deep copy is taken; the widget then keeps
    // its picture when the buffer is reused or freed.
    m_picture->SetFrame(frame.copy());
    m_shownFrame = image->frame;
}

void CVideoView::ShowNow()
{
    SeekVideoToNow(GetSong());
    ShowPicture();
}

void CVideoView::OnAnimateTimer()
{
    CSeq* song = GetSong();
    const CAudDocument* audio = Audio();
    const bool playing = song && ViewTransport(GetDocument()).IsSongPlaying(song);
    if (!playing) {
        // m_animating remembers that playing was reported, so the player is told of the stop once
        // and not on every idle timer event.
        if (m_animating) {
            m_animating = false;
            CVideoPlayer::SetPlaying(audio, false);
        }
        return;
    }
    if (!CVideoPlayer::GetAnimate(audio) || !m_attached)
        return;
    m_animating = true;
    CVideoPlayer::SetPlaying(audio, true);
    const CTempoMap* map = song->GetTempoMap();
    // The position comes from Now each time rather than from a count of timer events, so late or
    // dropped events do not make the picture drift.
    CVideoPlayer::SetVideoPosition(audio, map ? map->TicksToRefTime(song->GetNow()) : 0);
    if (!VideoFailed(CVideoPlayer::RefreshWindow(audio)))
        ShowPicture();
    InvalidateTime();
}

// ---- initial update and hints

void CVideoView::OnInitialUpdate()
{
    if (m_faceName.isEmpty()) {
        m_faceName = LoadUiString(kStrDefaultFace);
        m_fontSize = 30;
        m_fontColor = 255;
    }
    const CVideoTrack* track = Track();
    if (track && track->GetClipCount(0) > 0) {
        AttachVideoWindow();
        if (!CVideoPlayer::IsPlaying(Audio()))
            ShowNow();
    }
    // FitFrame measures m_font and the picture, so it runs after both the attach and the font are
    // done. The hidden picture returns with the next layout.
    MakeTimeFont();
    FitFrame();
    m_picture->hide();
    m_relayout = true;
    CView::OnInitialUpdate();
}

void CVideoView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    switch (hint) {
    case hintTempoMap:
    case hintMeterKeyMap:
    case hintTimebase:
        InvalidateTime();
        break;
    case hintNow: {
        if (!m_minimized)
            InvalidateTime();
        CSeq* song = GetSong();
        // The timer follows a playing song, so only a stopped one seeks here. m_followNow is false
        // for the hint that StepFrames sends, and the frame it chose stays.
        if (m_followNow && song && !ViewTransport(GetDocument()).IsSongPlaying(song) && !CVideoPlayer::IsPlaying(Audio()) && m_attached)
            ShowNow();
        m_followNow = true;
        break;
    }
    case hintTrackReplaced:
        // The video may have changed under the view: its title and picture follow.
        RefreshTitle();
        if (m_attached)
            ShowPicture();
        InvalidateTime();
        break;
    default:
        break;
    }
    CView::OnUpdate(sender, hint, arg);
}

// ---- steps and keys

void CVideoView::StepFrames(int n)
{
    CSeq* song = GetSong();
    const CVideoTrack* track = Track();
    const CVideoClip* clip = track ? track->GetActive() : nullptr;
    const CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    if (!clip || !map || track->GetDuration() == 0 || track->GetFrameCount() == 0)
        return;
    const CAudDocument* audio = Audio();
    const int64_t d = track->GetDuration();
    const int64_t t = map->TicksToRefTime(song->GetNow());
    // Up to the duration the player's own position is used, as Now is rounded to a tick and could
    // land on another frame; past the duration Now's time is taken.
    const int64_t current = t <= d ? CVideoPlayer::GetVideoPosition(audio) : t;
    int64_t next;
    const int64_t start = clip->GetPosition(), end = start + d;
    const int64_t frameLength = d / track->GetFrameCount();
    if (current >= start && current < end) {
        // Inside the clip by whole frames: a frame's length in 100 ns units is rarely whole, and a
        // step by a rounded length would show some frames twice.
        int64_t in = 0, out = 0;
        clip->GetTrim(in, out);
        const int64_t first = clip->GetFacts().FrameAt(in);
        const int64_t target = clip->FrameAtSongTime(current) + n;
        // A target before the trim-in is reached by a fixed frame length instead of the clip's own
        // times. With a first frame of 30, a target of 28 and a length of 333,333 the result is
        // start - 666,666, which the clamp below keeps at 0 or more.
        next = target >= first ? clip->SongTimeOfFrame(target) : start + (target - first) * frameLength;
    } else {
        next = current + n * frameLength;
    }
    next = std::max<int64_t>(next, 0);
    CVideoPlayer::Stop(audio);
    CVideoPlayer::SetVideoPosition(audio, next);
    if (!VideoFailed(CVideoPlayer::RefreshWindow(audio)))
        ShowPicture();
    // The hint sent below would make OnUpdate seek to the rounded tick and could replace the exact
    // frame, so following is off until it has gone out.
    m_followNow = false;
    const int32_t tick = map->RefTimeToTicks(next);
    song->SetNow(tick);
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(nullptr, hintNow, tick);
    m_followNow = true;
    InvalidateTime();
}

bool CVideoView::HandleKey(QKeyEvent* e)
{
    // Tested before the playing check, so Escape leaves full screen while the video plays too.
    if (e->key() == Qt::Key_Escape && m_stretchMode == stretchFullScreen) {
        SetStretch(m_lastStretchMode);
        return true;
    }
    if (CVideoPlayer::IsPlaying(Audio()) || CVideoPlayer::m_bScrubbing)
        return false;
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int repeat = 1;   // Qt sends one event per auto-repeat
    int n = 0;
    // With a frame step of 5, Left gives -1, Ctrl+Left gives -5 and [ gives -5. Minus counts only
    // on the keypad.
    if (e->key() == Qt::Key_Left || (keypad && e->key() == Qt::Key_Minus))
        n = -repeat * (ctrl ? m_frameStep : 1);
    else if (e->key() == Qt::Key_Right || (keypad && e->key() == Qt::Key_Plus))
        n = repeat * (ctrl ? m_frameStep : 1);
    else if (e->text() == QStringLiteral("["))
        n = -repeat * m_frameStep;
    else if (e->text() == QStringLiteral("]"))
        n = repeat * m_frameStep;
    if (!n)
        return false;
    StepFrames(n);
    return true;
}

void CVideoView::keyPressEvent(QKeyEvent* e)
{
    if (!HandleKey(e))
        CView::keyPressEvent(e);
}

void CVideoView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (m_stretchMode == stretchFullScreen) {
            SetStretch(m_lastStretchMode);
            return;
        }
        // The picture passes its own clicks here with coordinates relative to itself, so the point
        // is taken through global coordinates into the view's.
        const QPoint at = mapFromGlobal(e->globalPosition().toPoint());
        if (m_timeFormat != formatNone && at.y() >= 0 && at.y() < m_bandSize.height()) {
            SetFormat(m_timeFormat == formatMBT ? formatSmpte : m_timeFormat == formatSmpte ? formatFrames : formatMBT);
            return;
        }
    } else if (e->button() == Qt::RightButton) {
        ShowContextMenu(e->globalPosition().toPoint());
        return;
    }
    CView::mousePressEvent(e);
}

void CVideoView::contextMenuEvent(QContextMenuEvent* e)
{
    // The menu key and Shift+F10 open the menu too (a right click opens it on the press).
    if (e->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenu(mapToGlobal(QPoint(width() / 2, height() / 2)));
}

// ---- modes

void CVideoView::SetStretch(int mode)
{
    if (mode == stretchFullScreen) {
        EnterFullScreen();
        return;
    }
    // Done before the new mode is stored, because LeaveFullScreen puts m_lastStretchMode into
    // m_stretchMode and would overwrite it.
    if (m_stretchMode == stretchFullScreen)
        LeaveFullScreen();
    m_stretchMode = mode;
    m_lastStretchMode = mode;
    m_relayout = true;
    LayoutVideo();
    update();
}

void CVideoView::EnterFullScreen()
{
    if (!m_attached)
        return;
    // A second screen when there is one.
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = screens.size() > 1 ? screens.at(1) : screens.value(0);
    m_picture->hide();
    m_picture->setParent(nullptr);
    std::string title = GetDocument() ? GetDocument()->GetSongTitle() : std::string();
    GetFrameTitle(title);
    m_picture->setWindowTitle(QString::fromStdString(title));
    m_picture->setFocusPolicy(Qt::StrongFocus);
    if (screen)
        m_picture->setGeometry(screen->geometry());
    // Set before the window is shown: from then on LayoutVideo returns early and cannot force the
    // view's geometry on the screen-sized window.
    m_stretchMode = stretchFullScreen;
    m_picture->showFullScreen();
    m_picture->setFocus();
}

void CVideoView::LeaveFullScreen()
{
    if (m_picture->parent() != this) {
        m_picture->hide();
        m_picture->setParent(this);
        m_picture->setFocusPolicy(Qt::NoFocus);
    }
    // Restored first, since LayoutVideo does nothing while the mode is still full screen.
    // SetStretch does not store full screen in m_lastStretchMode.
    m_stretchMode = m_lastStretchMode;
    m_relayout = true;
    if (m_attached)
        LayoutVideo();
    setFocus();
}

void CVideoView::SetFormat(int format)
{
    const bool wasOff = m_timeFormat == formatNone;
    m_timeFormat = format;
    // Only turning the readout on or off changes the band's size; between formats the band stays
    // as it is, so a repaint is enough.
    if (wasOff || format == formatNone)
        FitFrame();
    else
        InvalidateTime();
}

void CVideoView::SetBackgroundColour(int background)
{
    m_background = background;
    repaint();
}
