// The Paste dialog: where and how often to paste, and in its advanced part (opened and closed by
// its button, remembered in "PasteAdvanced") the interval, what to paste, how events go in and
// what happens to the material already there.
#pragma once

#include "ui/GenDialog.h"

struct CPasteOptions;
class CSeq;

// What the dialog needs to know of the clipboard song.
struct SClipboardKinds {
    int tracks = 0;
    bool tempo = false;
    bool meterKey = false;
    bool markers = false;
};

class CEditPasteDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 182,
        kAdvanced = 442,
        kEvents = 1007,
        kTempo = 1008,
        kMeterKey = 1009,
        kMarkers = 1010,
        kLinkRepetitions = 1011,
        kSplitAudio = 1012,
        kAlign = 1014,
        kBlend = 1015,
        kReplace = 1016,
        kSlide = 1017,
        kStart = 1019,
        kRepetitions = 1020,
        kTrack = 1021,
        kOneTrack = 1022,
        kIntervalLabel = 1023,
        kInterval = 1024,
        kExistingLabel = 1025,
        kNewClips = 1026,
        kExistingClips = 1027,
        kSeparator = 1028,
        kBasicEdge = 1029,
        kStartLabel = 1301,
        kTrackLabel = 1302,
        kRepetitionsLabel = 1303,
        kWhatLabel = 1304,
    };
    CEditPasteDlg(CPasteOptions& options, const SClipboardKinds& kinds, CSeq* song, QWidget* parent);

    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool IsAdvancedShown() const { return m_advanced; }

protected:
    bool OnInitDialog() override;

private:
    void Layout();
    void UpdateEventsEnabling();
    void UpdateExistingEnabling();
    void UpdateIntervalEnabling();
    bool Checked(int id) const;
    void Enable(int id, bool on);
    int Repetitions() const;

    CPasteOptions& m_options;
    SClipboardKinds m_kinds;
    CSeq* m_song;
    bool m_advanced = false;
    bool m_splitWanted = false;
};
