/*
 * Shows one track's lyrics as plain text, lets the user edit them and marks the syllable at the
 * song's current time. RefreshText builds the text and a syllable map from the track; HighlightAt
 * uses the map to turn a time into a selection. Typing starts a one-shot timer, and when it runs
 * out ApplyText hands the text to the song and builds both anew. While the transport runs, typed
 * changes are replaced by the track's text. OnUpdate keeps the track pointer, its number and the
 * text in step with the document's hints.
 */
#include "views/aux/LyricsView.h"

#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "editing/EditWarning.h"
#include "editing/EnsureTrack.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/PickTrackDlg.h"
#include "ui/UiStrings.h"
#include "views/aux/LyricsHyphenator.h"
#include "views/aux/LyricsViewEdit.h"
#include "views/aux/LyricsViewFactory.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"

#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kSettingsKey = "Lyrics view";
constexpr int kLyricsViewOutOfMemory = 17146;
constexpr int kLyricsTitle = 17236;
constexpr int kTrackTitle = 17232;
constexpr int kFontAText = 16750, kFontBText = 16751, kFontDots = 16752, kHyphenateText = 16753;
constexpr int kFallbackFace = 16754, kDefaultFace = 16757, kPickTrackTip = 16903;

// Holds a replacement for the font dialog; while it is empty, ChooseFont opens Qt's own.
CLyricsView::FontChooser& FontChooserSlot()
{
    static CLyricsView::FontChooser chooser;
    return chooser;
}

bool TransportRunning(const CTunemillDoc* doc)
{
    return ViewTransport(doc).IsRunning();
}

std::string HyphenSetting()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host ? host->GetIniString("HyphenDir", "", "WINTUNE") : std::string();
}

SLyricsFontRecord ReadFontRecord(int which, int defaultSize)
{
    // Gives the value names "Font1Name", "Font2Size" and so on, the same ones SaveFontRecord
    // writes. A missing value falls back on its own, so a record may be part stored and part
    // default.
    const std::string prefix = "Font" + std::to_string(which);
    CRegKey key(kSettingsKey);
    SLyricsFontRecord r;
    char face[33] = {};
    key.GetString((prefix + "Name").c_str(), GetResString(GetResourceModule(), kDefaultFace), face, sizeof face);
    r.face = face;
    r.size = int(key.GetDword((prefix + "Size").c_str(), uint32_t(defaultSize)));
    r.weight = int(key.GetDword((prefix + "Weight").c_str(), 400));
    r.italic = key.GetDword((prefix + "Italic").c_str(), 0) != 0;
    return r;
}

// A picture of our own for the pick-track button: a hand pointing at a row.
QIcon PickTrackIcon()
{
    QImage image(16, 15, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QColor(0, 0, 0));
    p.drawRect(6, 2, 9, 3);
    p.drawRect(6, 9, 9, 3);
    p.fillRect(7, 10, 8, 2, QColor(0, 96, 192));
    p.drawLine(0, 10, 4, 10);
    p.drawLine(2, 8, 4, 10);
    p.drawLine(2, 12, 4, 10);
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

CLyricsView* CLyricsView::Create(CTunemillDoc* doc)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (!song)
        return nullptr;
    // The set is ordered by pointer, so the lowest track number has to be searched for. If the
    // command has no tracks, the document's current track is used.
    std::set<CTrack*> tracks;
    CTrack* first = nullptr;
    if (GetTracksForCommand(doc, 0, tracks))
        for (CTrack* t : tracks)
            if (t && (!first || t->GetNumber() < first->GetNumber()))
                first = t;
    if (!first)
        first = song->GetTrack(doc->GetCurrentTrack());
    return first ? new CLyricsView(doc, first) : nullptr;
}

CLyricsView::CLyricsView(CTunemillDoc* doc, CTrack* track) : CView(doc), m_track(track)
{
    // The number is kept beside the pointer because hints name tracks by number and the saved
    // state stores it.
    m_trackNumber = track ? track->GetNumber() : -1;
    m_updateDelay = int(CRegKey(kSettingsKey).GetDword("UpdateDelayMS", 1000));
    m_fonts[0] = ReadFontRecord(1, 12);
    m_fonts[1] = ReadFontRecord(2, 24);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);

    const QFont& ui = CInterfaceFont::Normal();
    m_fontA = new QRadioButton(LoadUiString(kFontAText), this);
    m_fontB = new QRadioButton(LoadUiString(kFontBText), this);
    m_fontButton = new QPushButton(LoadUiString(kFontDots), this);
    // Without a dictionary the button is not made at all, so later code tests the pointer before
    // using it.
    if (IsHyphenatorPresent()) {
        m_hyphenate = new QPushButton(LoadUiString(kHyphenateText), this);
        connect(m_hyphenate, &QPushButton::clicked, this, [this] {
            if (!TransportRunning(GetDocument()))
                Hyphenate();
            m_edit->setFocus();
        });
    }
    m_pick = new QToolButton(this);
    m_pick->setIcon(PickTrackIcon());
    m_pick->setToolTip(LoadUiString(kPickTrackTip));
    for (QWidget* w : std::initializer_list<QWidget*>{m_fontA, m_fontB, m_fontButton, m_hyphenate, m_pick})
        if (w) {
            w->setFont(ui);
            // A click on a button thus leaves the keyboard focus in the edit.
            w->setFocusPolicy(Qt::NoFocus);
        }
    m_fontA->setChecked(true);
    connect(m_fontA, &QRadioButton::clicked, this, [this] { SelectFont(kFontA); });
    connect(m_fontB, &QRadioButton::clicked, this, [this] { SelectFont(kFontB); });
    connect(m_fontButton, &QPushButton::clicked, this, [this] {
        ChooseFont();
        m_edit->setFocus();
    });
    connect(m_pick, &QToolButton::clicked, this, [this] { OnPickTrackButton(); });

    m_edit = new CLyricsViewEdit(this);
    m_edit->SetRunningQuery([this] { return TransportRunning(GetDocument()); });
    m_edit->setFont(ui);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // The transport may have started since the last keystroke, so it is asked again when the time
    // is up.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!TransportRunning(GetDocument()))
            ApplyText();
    });
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
    setFocusProxy(m_edit);
    m_screenFont = CreateLyricsFont();
    m_edit->setFont(m_screenFont);
    // Comes last, since it needs the edit in place. The change signal it sets off is ignored
    // through m_filling.
    RefreshText();
}

CLyricsView::~CLyricsView() = default;

CAppViewFactory* CLyricsView::GetFactory()
{
    return GetLyricsViewFactory();
}

bool CLyricsView::IsHyphenatorPresent()
{
    // Loads the dictionary in full and drops it again, so a file that exists but cannot be loaded
    // counts as absent.
    CLyricsHyphenator hyphenator;
    return hyphenator.Load(HyphenSetting());
}

void CLyricsView::SetFontChooser(FontChooser chooser)
{
    FontChooserSlot() = std::move(chooser);
}

void CLyricsView::GetFrameTitle(std::string& title)
{
    AppendModifiedMark(GetDocument(), title);
    title += " - ";
    title += GetResString(GetResourceModule(), kLyricsTitle);
    if (m_track) {
        char text[300];
        // Track numbers count from 0 inside and from 1 in the title: track 0 reads as 1. An
        // overlong name is cut to fit the buffer.
        std::snprintf(text, sizeof text, GetResString(GetResourceModule(), kTrackTitle), m_track->GetNumber() + 1,
                      m_track->GetName());
        title += " - ";
        title += text;
    }
}

bool CLyricsView::GetTracks(int, std::set<CTrack*>& tracks)
{
    if (m_track)
        tracks.insert(m_track);
    return m_track != nullptr;
}

bool CLyricsView::SaveState(CFile& file)
{
    if (!WritePlacement(file))
        return false;
    // LoadState reads these in the same order, right after the placement. A change here must be
    // matched there and in kStateSize.
    const int32_t values[2] = {GetFontButton(), m_trackNumber};
    file.Write(values, sizeof values);
    return true;
}

bool CLyricsView::LoadState(CFile& file, const GUID&, uint32_t size, bool layoutOnly)
{
    SWindowPlacement wp;
    int32_t values[2] = {};
    // Everything is read before anything is applied, so a state of the wrong size or a short read
    // leaves the view untouched.
    if (size != kStateSize || !ReadPlacement(file, size, wp) || file.Read(values, sizeof values) != sizeof values)
        return false;
    bool trackRestored = false;
    // A layout-only load restores the placement and the font but keeps the view on its present
    // track.
    if (!layoutOnly) {
        CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
        // The number comes from the file, so it is checked against 0..255 before the song is asked
        // for the track.
        if (CTrack* track = song && values[1] >= 0 && values[1] <= 255 ? song->GetTrack(values[1]) : nullptr) {
            m_track = track;
            trackRestored = true;
        }
        m_trackNumber = values[1];
    }
    RestorePlacement(wp);
    // Any value other than kFontB selects the first font.
    SelectFont(values[0] == kFontB ? kFontB : kFontA);
    if (trackRestored && RefreshText())
        UpdateTitle();
    return true;
}

void CLyricsView::OnInitialUpdate()
{
    if (QMdiSubWindow* frame = GetChildFrame()) {
        const int w = CInterfaceFont::BoldAvgCharWidth(), h = CInterfaceFont::LineHeight();
        // The frame's size less the view's is what the borders and title take. Adding it back
        // makes the view itself 80 characters by 27 lines: with w = 7 and h = 16, 560 by 432
        // pixels.
        frame->resize(frame->size() - size() + QSize(80 * w, 27 * h));
    }
    LayOut();
    m_edit->setFocus();
    HighlightAt(GetDocument() && GetDocument()->GetSong() ? GetDocument()->GetSong()->GetNow() : 0);
}

void CLyricsView::OnUpdate(CView*, int hint, intptr_t arg)
{
    // An argument of -1 addresses all tracks.
    const auto ours = [&] { return arg == -1 || arg == m_trackNumber; };
    switch (hint) {
    case 1: case 6: case 7: case 8: case 9: case 10: case 20: case 22:
        return;
    case hintTrackName:
        if (ours())
            UpdateTitle();
        return;
    // The pointer still names the same track after a move, so the number is read back from it.
    case hintTracksShifted:
    case hintTracksRemapped:
        if (m_track)
            m_trackNumber = m_track->GetNumber();
        UpdateTitle();
        return;
    case hintNow:
        HighlightAt(int32_t(arg));
        return;
    case hintTrackReplaced:
        if (ours())
            RefreshText();
        return;
    case hintClipLeaving:
        // The view stays on its track, even one left without clips: the hint 13 for the track
        // that follows shows its text as it is then.
        return;
    case hintTrackLeaving:
        if (ours()) {
            // The pointer is dropped at once although the frame closes later: a timer or hint that
            // arrives in between then finds no track and does not touch the one leaving.
            m_track = nullptr;
            CloseFrame();
        }
        return;
    default:
        RefreshText();
    }
}

// Only queues the close, so the view still exists when this returns and can go on receiving calls
// until the event loop gets to it.
void CLyricsView::CloseFrame()
{
    // Posted: the hint is still being broadcast to the other views.
    if (QMdiSubWindow* frame = GetChildFrame())
        QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
}

void CLyricsView::UpdateTitle()
{
    if (auto* frame = dynamic_cast<CChildFrame*>(GetChildFrame()))
        frame->OnUpdateFrameTitle();
}

// Replaces the edit's text and the map with what the track holds now, keeping the caret, selection
// and scroll position as far as the new text allows. On failure the old text stays visible but
// read-only, and m_built keeps ApplyText from writing it to the track.
bool CLyricsView::RefreshText()
{
    std::string text;
    CLyricSyllableMap map;
    if (!m_track || !BuildText(*m_track, text, map)) {
        m_built = false;
        m_edit->setReadOnly(true);
        if (m_track)
            ShowEditWarning(kLyricsViewOutOfMemory);
        return false;
    }
    m_built = true;
    m_edit->setReadOnly(false);
    m_map = std::move(map);
    // Indexes into the old map mean nothing in the new one, so the next HighlightAt has to select
    // afresh.
    m_highlighted = -1;
    const QTextCursor old = m_edit->textCursor();
    const int anchor = old.anchor(), position = old.position();
    const int first = m_edit->verticalScrollBar()->value();
    // setPlainText emits textChanged, which would otherwise start the timer as though the user had
    // typed.
    m_filling = true;
    m_edit->setUpdatesEnabled(false);
    m_builtText = QString::fromUtf8(text.data(), qsizetype(text.size()));
    m_edit->setPlainText(m_builtText);
    m_edit->verticalScrollBar()->setValue(first);
    QTextCursor cursor(m_edit->document());
    // The count includes the closing paragraph mark, so the last valid position is one less; an
    // empty text counts 1 and gives 0. Both ends of the old selection are held to this, as the new
    // text may be shorter.
    const int length = m_edit->document()->characterCount() - 1;
    cursor.setPosition(std::min(anchor, length));
    cursor.setPosition(std::min(position, length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
    m_edit->setUpdatesEnabled(true);
    // The text now equals the track's; Hyphenate reads this flag to see whether typed text is
    // still waiting.
    m_edit->document()->setModified(false);
    m_filling = false;
    return true;
}

void CLyricsView::OnTextChanged()
{
    if (m_filling)
        return;
    if (TransportRunning(GetDocument())) {
        // The lyrics cannot change under the playing song: the track's text comes back, once
        // the edit has finished with the keystroke.
        QMetaObject::invokeMethod(this, [this] { RefreshText(); }, Qt::QueuedConnection);
        return;
    }
    // Each change starts the wait again, so a run of quick keystrokes reaches the song as one edit
    // after the pause.
    m_timer->start(std::max(0, m_updateDelay));
}

void CLyricsView::ApplyText()
{
    // ApplyText is also called directly, by Hyphenate; a timer left running would apply the same
    // text a second time.
    m_timer->stop();
    // In these states the edit's text must not reach the song, so it is replaced by the track's,
    // or made read-only when there is none to build.
    if (TransportRunning(GetDocument()) || !m_built || !m_track) {
        RefreshText();
        return;
    }
    const QString text = m_edit->toPlainText();
    if (text.size() > kLyricsTextLimit) {
        // Nothing is cut: the text stays for the user to shorten.
        ShowEditWarning(kLyricsViewOutOfMemory);
        return;
    }
    // A text back in the form it was built in changes nothing: no undo step for it.
    if (text != m_builtText) {
        const QByteArray utf8 = text.toUtf8();
        // Goes in as UTF-8, the encoding RefreshText decodes.
        ApplyLyricsText(GetDocument()->GetSelection(), m_track, std::string_view(utf8.data(), size_t(utf8.size())));
    }
    m_edit->document()->setModified(false);
    // Rebuilt even when nothing was written, so that text, map and m_builtText again describe the
    // same state of the track.
    RefreshText();
}

void CLyricsView::HighlightAt(int32_t time)
{
    if (m_map.IsEmpty()) {
        // With no syllables there is nothing to select, so the caret goes to the start.
        QTextCursor cursor = m_edit->textCursor();
        cursor.setPosition(0);
        m_edit->setTextCursor(cursor);
        m_edit->ensureCursorVisible();
        return;
    }
    const int i = m_map.IndexAt(time);
    // While the time stays within one syllable the selection is left alone, so repeated time hints
    // do not move the caret or scroll the text.
    if (i == m_highlighted) {
        m_edit->FollowTransportState();
        return;
    }
    const SLyricSyllable& entry = m_map.Entries()[size_t(i)];
    QTextCursor cursor(m_edit->document());
    const int length = m_edit->document()->characterCount() - 1;
    // The map describes the text as built, while the edit may hold a shorter one that has not been
    // applied yet; a position past its end would be refused.
    cursor.setPosition(std::min(entry.first, length));
    cursor.setPosition(std::min(entry.end, length), QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    m_edit->ensureCursorVisible();
    m_highlighted = i;
}

// Hyphenates the selection, or the whole text when nothing is selected, and applies the result at
// once. The button's handler calls it only while the transport is stopped.
void CLyricsView::Hyphenate()
{
    // Typed text goes to the track first, so that the hyphens become a change of their own.
    if (m_edit->document()->isModified() || m_timer->isActive())
        ApplyText();
    CLyricsHyphenator hyphenator;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = hyphenator.Load(HyphenSetting());
    QApplication::restoreOverrideCursor();
    if (!loaded || !m_built)
        return;
    QTextCursor cursor = m_edit->textCursor();
    if (!cursor.hasSelection()) {
        cursor.select(QTextCursor::Document);
        m_edit->setTextCursor(cursor);
        m_edit->ensureCursorVisible();
    }
    // The selection's text with plain line feeds.
    const QString selected = cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QByteArray utf8 = selected.toUtf8();
    std::string out;
    if (!hyphenator.HyphenateText(std::string_view(utf8.data(), size_t(utf8.size())), out))
        return;
    const QString whole = m_edit->toPlainText();
    // HyphenateText checked only the selected part; this checks the whole. With 100 units in the
    // edit, 20 selected and 26 after hyphenation, the new length is 106.
    if (whole.size() - selected.size() + QString::fromUtf8(out.data(), qsizetype(out.size())).size() > kLyricsTextLimit)
        return;
    // Replaces the selection. The change signal starts the timer, which ApplyText stops again.
    cursor.insertText(QString::fromUtf8(out.data(), qsizetype(out.size())));
    m_edit->document()->setModified(true);
    ApplyText();
}

// Moves the view to another track, and returns true only if it ends up on the one asked for.
bool CLyricsView::PickTrack(int number)
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    if (!song)
        return false;
    if (number != m_trackNumber || !m_track) {
        if (CTrack* track = EnsureTrackWithStream(song, number)) {
            m_track = track;
            // The wait was begun for the text of the track being left, which the refresh now
            // replaces.
            m_timer->stop();
            m_edit->document()->setModified(false);
            RefreshText();
        }
        m_trackNumber = number;
    }
    setFocus();
    UpdateTitle();
    return m_track && m_track->GetNumber() == number;
}

void CLyricsView::OnPickTrackButton()
{
    // A view without a track number opens the dialog on track 0.
    int number = m_trackNumber < 0 ? 0 : m_trackNumber;
    CPickTrackDlg dlg(&number, window());
    if (dlg.DoModal() == IDOK && number >= 0 && number != m_trackNumber)
        PickTrack(number);
}

void CLyricsView::SelectFont(int button)
{
    // Points into m_fonts, so SetCurrentFont changes the selected button's record in place.
    m_currentFont = &m_fonts[button == kFontB ? 1 : 0];
    // The buttons are connected through clicked, which setChecked does not emit, so this does not
    // call back into SelectFont.
    m_fontA->setChecked(button != kFontB);
    m_fontB->setChecked(button == kFontB);
    ApplyFontToEdit();
    HighlightAt(GetDocument() && GetDocument()->GetSong() ? GetDocument()->GetSong()->GetNow() : 0);
    m_edit->setFocus();
}

QFont CLyricsView::CreateLyricsFont()
{
    auto make = [this](const SLyricsFontRecord& r) {
        QFont font(QString::fromStdString(r.face));
        const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
        // Points to pixels: 12 points at 96 dpi give 12 * 96 / 72 = 16. The lower bound keeps a
        // tiny size from rounding down to 0.
        font.setPixelSize(std::max(1, r.size * dpi / 72));
        // A weight of 0 leaves the font's default; others are held to the range Qt accepts.
        if (r.weight > 0)
            font.setWeight(QFont::Weight(std::clamp(r.weight, 1, 1000)));
        font.setItalic(r.italic);
        return font;
    };
    // An unusable record is overwritten in memory, not just passed over, so the font dialog also
    // starts from the fallback. The stored settings are not touched here.
    if (m_currentFont->face.empty() || m_currentFont->size <= 0) {
        *m_currentFont = {GetResString(GetResourceModule(), kFallbackFace), 8, 0, false};
    }
    return make(*m_currentFont);
}

void CLyricsView::ApplyFontToEdit()
{
    m_screenFont = CreateLyricsFont();
    m_edit->setFont(m_screenFont);
    m_edit->horizontalScrollBar()->setValue(0);
    m_edit->viewport()->update();
}

void CLyricsView::SaveFontRecord(int button) const
{
    const SLyricsFontRecord& r = GetFontRecord(button);
    const std::string prefix = button == kFontB ? "Font2" : "Font1";
    CRegKey key(kSettingsKey, CRegKeyBase::modeCreate);
    // Cut to 31 bytes, which fit the buffer of ReadFontRecord with its closing zero.
    key.SetString((prefix + "Name").c_str(), r.face.substr(0, 31).c_str());
    key.SetDword((prefix + "Size").c_str(), uint32_t(r.size));
    key.SetDword((prefix + "Weight").c_str(), uint32_t(r.weight));
    key.SetDword((prefix + "Italic").c_str(), r.italic ? 1 : 0);
}

// Changes only the record of the button now selected; the other font keeps its settings.
void CLyricsView::SetCurrentFont(const SLyricsFontRecord& record)
{
    *m_currentFont = record;
    SaveFontRecord(GetFontButton());
    ApplyFontToEdit();
}

void CLyricsView::ChooseFont()
{
    QFont font = m_screenFont;
    // The screen font is sized in pixels, while the records and the dialog work in points, so the
    // size is set again from the record.
    font.setPointSize(std::max(1, m_currentFont->size));
    bool ok = false;
    if (FontChooserSlot())
        ok = FontChooserSlot()(this, font);
    else
        font = QFontDialog::getFont(&ok, font, this, QString(), QFontDialog::ScalableFonts);
    if (!ok)
        return;
    SLyricsFontRecord r;
    r.face = font.family().toStdString().substr(0, 31);
    // Qt answers -1 for a font sized in pixels; the bound turns that into 1.
    r.size = std::max(1, font.pointSize());
    r.weight = int(font.weight());
    r.italic = font.italic();
    SetCurrentFont(r);
}

void CLyricsView::LayOut()
{
    const int w = CInterfaceFont::BoldAvgCharWidth(), h = CInterfaceFont::LineHeight();
    const QSize icon = m_pick->iconSize();
    const int buttonW = std::max(3 * w / 2, icon.width()) + 6, buttonH = std::max(3 * h / 2, icon.height()) + 3;
    const int y = h / 4;
    m_fontA->setGeometry(w, y, 12 * w, 3 * h / 2);
    m_fontB->setGeometry(15 * w, y, 12 * w, 3 * h / 2);
    m_fontButton->setGeometry(29 * w, y, 12 * w, buttonH);
    if (m_hyphenate)
        m_hyphenate->setGeometry(43 * w, y, 14 * w, buttonH);
    // Without the hyphenate button the pick button moves left into its place.
    m_pick->setGeometry(m_hyphenate ? 59 * w : 43 * w, y, buttonW, buttonH);
    // The edit starts 2.25 lines down and is 3 lines shorter than the view, which leaves 0.75 of a
    // line below it. The bounds keep its size positive in a very small window.
    m_edit->setGeometry(w, 2 * h + h / 4, std::max(1, width() - 2 * w), std::max(1, height() - 3 * h));
}

void CLyricsView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    // A minimised frame gives sizes of no use for the layout, so the controls keep their places
    // until it is restored.
    QMdiSubWindow* frame = GetChildFrame();
    if (!(frame && frame->isMinimized()))
        LayOut();
}

void CLyricsView::focusInEvent(QFocusEvent* e)
{
    CView::focusInEvent(e);
    m_edit->setFocus();
}
