// The readout's font: an existing face, a size of 18 to 96 points and a colour.
#pragma once

#include "platform/ui/SysColor.h"

#include <QDialog>

class QFontComboBox;
class QPushButton;
class QSpinBox;

class CVideoFontDlg : public QDialog {
public:
    static constexpr int kMinSize = 18, kMaxSize = 96;

    CVideoFontDlg(const QString& face, int size, COLORREF color, QWidget* parent = nullptr);

    QString GetFace() const;
    int GetSize() const;
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color);

private:
    QFontComboBox* m_face;
    QSpinBox* m_size;
    QPushButton* m_colorButton;
    COLORREF m_color;
};
