// "Clip Properties": name, start, length, colour and link count of the selected clips. Fields the
// clips disagree on open empty (or disabled, or the default-colour box indeterminate) and are left
// alone unless the user fills them in.
#pragma once

#include "ui/GenDialog.h"

#include <functional>

class CClipProperties;
class CColorSwatch;
class CSeq;
class CTunemillDoc;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CClipPropsDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 233, kNameId = 1044, kStartId = 1019, kLengthId = 1187, kLinkedId = 1188, kSwatchId = 1189,
        kChooseColorId = 1190, kDefaultColorId = 1191,
    };

    // props: the gathered values; OK writes the chosen ones and the apply flags back into it.
    CClipPropsDlg(CClipProperties& props, CSeq* song, QWidget* parent);

    // The colour chooser (the system's colour dialog by default): false when cancelled.
    static void SetColorChooser(std::function<bool(COLORREF& color, QWidget* parent)> chooser);

    QLineEdit* GetNameEdit() const { return m_name; }
    QLineEdit* GetStartEdit() const { return m_start; }
    QLineEdit* GetLengthEdit() const { return m_length; }
    QLabel* GetLinkedCount() const { return m_linked; }
    CColorSwatch* GetSwatch() const { return m_swatch; }
    QCheckBox* GetDefaultColorBox() const { return m_default; }
    QPushButton* GetChooseColorButton() const { return m_choose; }
    int GetColor() const { return m_color; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnChooseColor();
    void OnDefaultColor();
    void UpdateSwatch();
    COLORREF Resolved() const;

    CClipProperties& m_props;
    CSeq* m_song;
    int m_color;
    bool m_applyName, m_applyStart, m_applyColor;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_length = nullptr;
    QLabel* m_linked = nullptr;
    CColorSwatch* m_swatch = nullptr;
    QPushButton* m_choose = nullptr;
    QCheckBox* m_default = nullptr;
};

// The Clip Properties command on the document's selection: gathers, asks, and applies what the
// user changed as one undo step. False when no clip is selected, on Cancel or when nothing changed.
bool RunClipProperties(CTunemillDoc* doc, QWidget* parent);
