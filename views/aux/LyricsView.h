// The lyrics view: one track's lyric events as flowing text. Typing is written back as syllables
// on the track's notes after a pause ("UpdateDelayMS"), as one undo step; while the song plays the
// syllable at Now is selected and its line kept in the middle. Two remembered fonts, hyphenation
// through a dictionary, a track picker, and printing with the syllables joined into words.
#pragma once

#include "editing/LyricsText.h"
#include "resources/CommandIds.h"
#include "ui/print/PrintJob.h"
#include "views/base/AppView.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"

#include <QFont>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class CLyricsViewEdit;
class CTrack;
class QAbstractButton;
class QPushButton;
class QRadioButton;
class QTimer;
class QToolButton;

// A font as the settings keep it.
struct SLyricsFontRecord {
    std::string face;
    int size = 12;
    int weight = 400;
    bool italic = false;
};

class CLyricsView : public CView, public CAppView, public CCmdTarget, public IPrintView {
public:
    static constexpr int kFontA = 2;
    static constexpr int kFontB = 3;
    static constexpr int kStateSize = 52;

    // The view on the first track the document's commands would act on; null when there is none.
    static CLyricsView* Create(CTunemillDoc* doc);
    ~CLyricsView() override;

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return ID_VIEW_LYRICS; }
    void GetFrameTitle(std::string& title) override;
    bool TakesOwnKeys() override { return true; }
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;

    // Rebuilds the text and syllable map from the track; false ("Out of memory." shown) when the
    // text would pass the limit, which leaves the edit read-only until a build succeeds.
    bool RefreshText();
    // Writes the edit's text back to the track (unless the song plays), then rebuilds.
    void ApplyText();
    // Selects the syllable sounding at the time.
    void HighlightAt(int32_t time);
    // Hyphenates the selection, or the whole text when nothing is selected, and writes it back.
    void Hyphenate();
    // Shows another track (made with a clip when the song has none there).
    bool PickTrack(int number);
    void SelectFont(int button);
    // The current record replaced (as the font dialog's OK does): stored and applied.
    void SetCurrentFont(const SLyricsFontRecord& record);

    CLyricsViewEdit* GetEdit() const { return m_edit; }
    CTrack* GetTrack() const { return m_track; }
    int GetTrackNumber() const { return m_trackNumber; }
    const CLyricSyllableMap& GetSyllableMap() const { return m_map; }
    int GetHighlighted() const { return m_highlighted; }
    int GetFontButton() const { return m_currentFont == &m_fonts[1] ? kFontB : kFontA; }
    const SLyricsFontRecord& GetFontRecord(int button) const { return m_fonts[button == kFontB ? 1 : 0]; }
    const QFont& GetScreenFont() const { return m_screenFont; }
    QPushButton* GetHyphenateButton() const { return m_hyphenate; }
    QTimer* GetUpdateTimer() const { return m_timer; }

    // Whether a hyphenation dictionary is set and loads (asked when a view is made).
    static bool IsHyphenatorPresent();
    // The font dialog the "Font..." button runs; tests put their own answer in its place.
    using FontChooser = std::function<bool(QWidget* parent, QFont& font)>;
    static void SetFontChooser(FontChooser chooser);

    // Printing: the text with syllables joined, broken at spaces to the page width.
    void OnPreparePrinting(SPrintInfo& info) override;
    bool OnBeginPrinting(SPrintInfo& info) override;
    void OnPrint(SPrintInfo& info) override;
    void OnEndPrinting(SPrintInfo& info) override;
    QString GetPrintTitle() override;
    bool CanPrint() const;
    // Print and Print Preview, while the song does not play and there is text.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // The pages of the last job, each a list of lines.
    const std::vector<std::vector<QString>>& GetPrintPages() const { return m_printPages; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    CLyricsView(CTunemillDoc* doc, CTrack* track);
    void OnTextChanged();
    void ChooseFont();
    void OnPickTrackButton();
    QFont CreateLyricsFont();
    void ApplyFontToEdit();
    void SaveFontRecord(int button) const;
    void LayOut();
    void UpdateTitle();
    void CloseFrame();

    CLyricsViewEdit* m_edit = nullptr;
    QPushButton* m_fontButton = nullptr;
    QRadioButton* m_fontA = nullptr;
    QRadioButton* m_fontB = nullptr;
    QPushButton* m_hyphenate = nullptr;
    QToolButton* m_pick = nullptr;
    QTimer* m_timer = nullptr;

    CTrack* m_track = nullptr;
    int m_trackNumber = -1;
    CLyricSyllableMap m_map;
    int m_highlighted = -1;
    // Write-back waits for a build of the shown track: a failed one leaves another text in the edit.
    bool m_built = false;
    bool m_filling = false;
    QString m_builtText;
    QFont m_screenFont;
    SLyricsFontRecord m_fonts[2];
    SLyricsFontRecord* m_currentFont = &m_fonts[0];
    int m_updateDelay = 1000;

    // Printing: the lines of each page, laid out once per job.
    QFont m_printFont;
    std::vector<std::vector<QString>> m_printPages;
    int m_printLineHeight = 0;
    int m_lastPage = -1;
};
