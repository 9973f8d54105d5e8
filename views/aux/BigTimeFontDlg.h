// The big time view's font dialog: the toolkit's font dialog for face and size, with a colour
// button below it and a size check (18 to 96 points) before it closes with OK.
#pragma once

#include <QColor>
#include <QFontDialog>

class QPushButton;

class CBigTimeFontDlg : public QFontDialog {
public:
    static constexpr int kMinSize = 18;
    static constexpr int kMaxSize = 96;

    CBigTimeFontDlg(const QFont& initial, const QColor& color, QWidget* parent);

    QColor GetColor() const { return m_color; }
    void SetColor(const QColor& color);
    QPushButton* GetColorButton() const { return m_colorButton; }

    void done(int result) override;

private:
    void ChooseColor();

    QColor m_color;
    QPushButton* m_colorButton = nullptr;
};
