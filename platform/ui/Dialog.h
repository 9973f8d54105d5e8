// Dialogs built in code: each control carries its numeric id, and values move between controls
// and the program through a data exchange that can fail on a control and keep the dialog open.
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Wnd.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QButtonGroup;

// One data exchange: the direction, and the control that failed.
class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // Names the control that the next Fail() concerns.
    QWidget* PrepareCtrl(int id);
    // The exchange fails; the dialog puts the focus on the last prepared control.
    void Fail() { m_bFailed = true; }

    bool m_bSaveAndValidate;
    QWidget* m_pDlgWnd;
    QWidget* m_pLastControl = nullptr;
    bool m_bFailed = false;
};

// Combo box notification codes.
enum EComboNotify { CBN_SELCHANGE = 1, CBN_EDITCHANGE = 5 };

class CDialog : public QDialog, public ICommandTarget {
public:
    // templateId names the dialog for help and tests; the derived class builds the controls.
    CDialog(int templateId, QWidget* parent);
    ~CDialog() override;

    int GetTemplateId() const { return m_templateId; }
    // Runs the dialog modally; IDOK or IDCANCEL (or what EndDialog was given).
    int DoModal();
    // Initialises the dialog once (OnInitDialog) without running it; showing it does the same.
    void EnsureInitialized();
    bool IsInitialized() const { return m_bInitialized; }
    // Moves values: save true reads the controls (validating), false fills them. False on a failure.
    bool UpdateData(bool save = true);
    void EndDialog(int result);
    int GetHelpContextId() const { return m_helpId; }
    void SetHelpContextId(int id) { m_helpId = id; }

    // Control builders; rectangles in pixels of the dialog's client area.
    QLineEdit* AddEdit(int id, const CRect& r);
    QLabel* AddStatic(int id, const QString& text, const CRect& r, int style = 0);
    QPushButton* AddButton(int id, const QString& text, const CRect& r, bool isDefault = false);
    QCheckBox* AddCheckBox(int id, const QString& text, const CRect& r, bool threeState = false);
    // groupStart begins a new group of radio buttons; the others join the last group.
    QRadioButton* AddRadio(int id, const QString& text, const CRect& r, bool groupStart);
    QSlider* AddSlider(int id, const CRect& r, bool vertical);
    QComboBox* AddCombo(int id, const CRect& r, bool editable, bool sorted = false);
    // The client size a template gives the dialog.
    void SetClientSize(int cx, int cy);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();
    // The window is going away (the dialog ended or is deleted).
    virtual void OnDestroy();
    // True when the background was painted; false lets Qt paint it.
    virtual bool OnEraseBkgnd(CDC& dc);
    virtual void OnSize(int cx, int cy);

    void done(int result) override;
    void accept() override;
    void reject() override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    void WireButton(QWidget* button);

private:
    int m_templateId;
    int m_helpId = 0;
    bool m_bInitialized = false;
    QButtonGroup* m_pRadioGroup = nullptr;
};
