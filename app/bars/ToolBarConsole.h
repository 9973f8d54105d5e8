// The console view's toolbar: its buttons, a "Value:" label and a read-only field that tells the
// value of the control being moved (a MIDI controller's name and value, or a gain in decibels),
// and the control surface's bank.
#pragma once

#include "ui/FakeEdit.h"
#include "ui/OurToolTipCtrl.h"

#include <QFont>
#include <QToolBar>
#include <functional>

class QAction;
class QLabel;

class CToolBarConsole : public QToolBar, public ICommandTarget, public IEditColorTarget {
public:
    explicit CToolBarConsole(QWidget* parent = nullptr);
    ~CToolBarConsole() override;

    // Builds the buttons, the label and the field; false when a part cannot be made.
    bool Create();
    void ShowControlValue(int value, int controller, int port, int channel);
    void ShowGain(double gain);
    void ShowBank(int firstTrack, int value);

    // The text a gain shows, " dB" included.
    static QString GainText(double gain);
    // The name a controller shows: the part after the hyphen of its name, else "CC#n".
    static QString ControllerText(const char* name, int controller);
    // The kind of the control-surface link's current entry (541 left, 542 right); 0 without one.
    static void SetSurfaceKindSource(std::function<int()> source);

    int GetTotalWidth() const { return totalWidth; }
    CFakeEdit* GetValueField() const { return valueField; }
    QString GetBankText() const { return m_bankText; }
    const COurToolTipCtrl& GetToolTips() const { return m_toolTips; }
    // Enables and checks the buttons through the router; the Consolina view stays off here.
    void OnUpdateCmdUI();
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnCtlColorEdit(QWidget* edit, COLORREF& text, COLORREF& background) override;

private:
    QLabel* valueLabel = nullptr;
    CFakeEdit* valueField = nullptr;
    int totalWidth = 0;
    QFont font;
    COurToolTipCtrl m_toolTips;
    // The bank text, shown at the bar's end from the first bank a surface names.
    QString m_bankText;
    QLabel* m_bankLabel = nullptr;
    QAction* m_bankAction = nullptr;
};
