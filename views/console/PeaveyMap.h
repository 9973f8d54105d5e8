// The Consolina control surface's configuration and its dialog, "Consolina Configuration" (599):
// a combo box per row of surface controls, the bank's first track, the main bus, the output port,
// collapsed to the top row or expanded. The program holds at most one, made at start when the
// option "UsingPeavey" is on; the console's exchange with the surface asks it its questions.
#pragma once

#include "console/SurfaceMapping.h"
#include "ui/GenDialog.h"
#include "ui/OurToolTipCtrl.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CPeaveyMap : public CGenDialog, public CSurfaceMapping {
public:
    static constexpr int kTemplateId = 599;
    enum {
        kCollapseId = 1820, kTrackEditId = 1842, kDataId = 1846, kCloseId = 1850, kSmallCloseId = 1857,
        kMainBusId = 1859, kMainLabelId = 1860, kHelpId = 57670,
    };

    explicit CPeaveyMap(QWidget* parent);
    ~CPeaveyMap() override;

    // The program's configuration; null while the surface is off.
    static CPeaveyMap* GetSurface();
    static void InstallSurface(CPeaveyMap* map);
    // Where the assignable buttons' operations come from (the application's key bindings list).
    using BindingSource = std::function<std::vector<SBindingEntry>()>;
    static void SetBindingSource(BindingSource source);

    // Shows the dialog (set up again from the settings when it was closed).
    void ShowConfiguration(bool consoleMissing);
    // The output ports again, from the engine; the MIDI Ports dialog calls it after its OK.
    void RefreshPorts(bool reselect);
    // Takes the dialog's choices (row 0-3 of a changed column combo box: one console control per
    // column row), saves, and tells the consoles and the surface exchange.
    void ApplyChange(int row);
    // Collapsed to the top row, or expanded.
    void ToggleReduced();
    void SetConsoleMissing(bool missing);
    // The bank's first track and the main bus (1-based; outside 1..count changes nothing and
    // answers the count).
    void SetTrackSelection(int firstTrack);
    int SelectMainBus(int bus);
    // While the dialog is open, the number typed in the track edit (1 when outside 1..249).
    int GetTrackSelection();
    bool IsDialogOpen() const { return m_open; }
    // Lines of the data display: none are written.
    void Log(const char*) {}

    bool OnCommand(int id, int code, QWidget* ctrl) override;
    QComboBox* GetCombo(int entry) const { return m_combos[size_t(entry)]; }
    QLineEdit* GetTrackEdit() const { return m_trackEdit; }

protected:
    bool OnInitDialog() override;
    void closeEvent(QCloseEvent* e) override;
    void OnCancel() override;
    void OnOK() override;
    void OnClose();

private:
    void BuildControls();
    void FillCombos();
    void ShowPositions();
    void ReadPositions();
    // After the mapping, the bank or the main bus changed.
    void TellConsoles();
    void AddTips();
    void Reopen();

    std::array<QComboBox*, kEntryCount> m_combos{};
    QLineEdit* m_trackEdit = nullptr;
    QLabel* m_mainLabel = nullptr;
    QLabel* m_dataLabel = nullptr;
    QPushButton* m_collapse = nullptr;
    QPushButton* m_smallClose = nullptr;
    bool m_open = false;
    bool m_initialisedOnce = false;
    bool m_filling = false;
    int m_shift = -1;
    COurToolTipCtrl m_tips;
    bool m_tipsMade = false;
};
