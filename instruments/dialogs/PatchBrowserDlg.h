// "Patch Browser": finds a patch by part of its name across every bank of an instrument. With a
// track, each patch chosen sounds on it at once, and Cancel gives the track its patch back.
#pragma once

#include <functional>

#include "ui/GenDialog.h"

#include <QStringList>

class CInstrument;
class CNameList;
class CTrack;
class QComboBox;
class QListWidget;

class CPatchBrowserDlg : public CGenDialog {
public:
    enum EIds { kTemplateId = 545, kListId = 1743, kSearchId = 1744 };
    static constexpr int MaxHistory = 10;

    CPatchBrowserDlg(CInstrument* instrument, CTrack* track, QWidget* parent);

    int GetBank() const { return m_bank; }
    int GetPatch() const { return m_patch; }

    // Heard after each change of the track's bank and of its patch as the list is browsed or the
    // dialog cancelled: the owner sends the track's patch to playback.
    std::function<void(const CTrack&)> onTrackPatchChanged;

    void FillList();
    QComboBox* SearchCombo() const { return m_pSearch; }
    QListWidget* ResultList() const { return m_pList; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // The search history in the settings, most recent first.
    static QStringList LoadHistory();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void AddListPatches(const CNameList* list, const QString& search, int bank);
    void OnSelectionChanged();
    void TrackPatchChanged();
    void SaveHistory();

    CInstrument* m_pInstrument;
    CTrack* m_pTrack;
    int m_trackBank = -1;
    int m_trackPatch = 0;
    int m_bank = -1;
    int m_patch = 0;
    QComboBox* m_pSearch;
    QListWidget* m_pList;
};
