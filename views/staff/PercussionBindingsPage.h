// "Percussion Bindings": how a drum track is written on its staff. Every MIDI note may be bound
// to a display note (a natural note's staff position) with a notehead, an articulation symbol and
// a circle; unbound notes use the default binding. The page edits the track's bindings at once
// (the layout dialog keeps or restores them when the sheet closes), learns a note played into the
// MIDI input while a list has the focus, shows the bound notes in a preview staff, and saves and
// loads the bindings in the sheet's presets.
#pragma once

#include "notation/StaffRecords.h"
#include "notation/draw/NotationFont.h"
#include "ui/GenPropertyPage.h"

#include <QBasicTimer>
#include <QWidget>

#include <atomic>
#include <memory>

class CListBoxPairLine;
class IMidiInput;
class CPercussionBindings;
class CStaffView;
class CTrack;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class CPercussionBindingsPropPage;

// The preview: a percussion staff with the bound notes from the selected one's position up.
class CPercussionKey : public QWidget {
public:
    explicit CPercussionKey(CPercussionBindingsPropPage* page);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    CPercussionBindingsPropPage* m_page;
};

class CPercussionBindingsPropPage : public CGenPropertyPage {
public:
    enum {
        kTemplateId = 274, kMidiListId = 1306, kDisplayListId = 1307, kDefaultListId = 1308, kRecommendedId = 1310,
        kNoteheadFirstId = 1311, kCircledId = 1316, kArticulationFirstId = 1317, kBindId = 1321, kUnbindId = 1322,
        kDefaultNoteId = 1323, kZapAllId = 1324, kPreviewId = 1691,
    };
    static constexpr int kFirstDisplayNote = 53, kLastDisplayNote = 91;
    static constexpr int kStrZapAll = 17028, kStrSheetTitle = 17029, kStrRecommendedFirst = 17010;
    // {5B525600-39B9-11D0-BBF3-00AA00A864A5}
    static const uint8_t kClassId[16];

    explicit CPercussionBindingsPropPage(CStaffView* view);
    ~CPercussionBindingsPropPage() override;

    // Set before the sheet runs.
    void SetTrack(CTrack* track, const StaffInfo& staff);

    // The page's actions (the buttons, radios and lists call them).
    void OnMidiSelChange();
    void OnDisplaySelChange();
    void OnDisplayDoubleClick();
    void OnAttributeChanged();
    void Bind();
    void Unbind();
    void DefaultNote();
    void ZapAll();
    // A note received from the MIDI input while MIDI Note or Display As has the focus selects its
    // entry there (a note the list lacks is ignored), as a click would.
    void LearnNote(int note);
    // The string of the "Recommended for" text of a display note, 0 for none.
    static int RecommendedTextId(int displayNote);

    QListWidget* GetMidiList() const { return m_midi; }
    QListWidget* GetDisplayList() const { return m_display; }
    QListWidget* GetDefaultList() const { return m_default; }
    QLabel* GetRecommended() const { return m_recommended; }
    QPushButton* GetButton(int id) const;
    int SelectedMidiNote() const;
    int SelectedDisplayNote() const;
    int notehead = 0;
    int articulation = 0;
    int circled = 0;

    // Presets: the base's properties, a 32-bit length and the bindings' bytes. A block that is
    // short or refused leaves the bindings as they were.
    HRESULT GetClassID(uint8_t clsid[16]) override;
    HRESULT Load(CFile& stream) override;
    HRESULT Save(CFile& stream, bool clearDirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void timerEvent(QTimerEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    friend class CPercussionKey;
    class CNoteObserver;
    CPercussionBindings* Bindings() const;
    QString MidiEntry(int note) const;
    QString DisplayEntry(int note) const;
    void FillLists();
    void RefreshEntries(int previousDisplay);
    void UpdateButtons();
    void ShowRecommended(int displayNote);
    void SelectDisplayNote(int note);
    void ShowAttributes(int head, int mark, int circle);
    void Repaint();

    CStaffView* m_view;
    CTrack* m_track = nullptr;
    StaffInfo m_staff;
    QListWidget* m_midi = nullptr;
    QListWidget* m_display = nullptr;
    QListWidget* m_default = nullptr;
    QLabel* m_recommended = nullptr;
    QButtonGroup* m_heads = nullptr;
    QButtonGroup* m_marks = nullptr;
    QCheckBox* m_circled = nullptr;
    CPercussionKey* m_preview = nullptr;
    std::unique_ptr<CListBoxPairLine> m_pairLine;
    QBasicTimer m_learnTimer;
    std::unique_ptr<CNoteObserver> m_observer;
    // The input it observes: its document's (null without an engine).
    std::shared_ptr<IMidiInput> m_input;
    CNotationFonts m_fonts;
    QFont m_textFont;
};

// The page in a sheet titled "Percussion Notation Key -- <track number + 1>" with the page's
// presets; the sheet's answer.
int RunPercussionBindingsSheet(CStaffView* view, CTrack* track, const StaffInfo& staff, QWidget* parent);
