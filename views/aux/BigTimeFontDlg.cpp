/*
 * Adds a colour button to the toolkit's font dialog and refuses OK for sizes outside its limits.
 * The chosen colour lives in the dialog, mirrored as a swatch on the button, until the caller
 * reads it.
 */
#include "views/aux/BigTimeFontDlg.h"

#include "platform/ui/MessageBox.h"
#include "ui/UiStrings.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {
enum { kStrColorButton = 42101, kStrSizeRange = 42102 };
}

CBigTimeFontDlg::CBigTimeFontDlg(const QFont& initial, const QColor& color, QWidget* parent)
    : QFontDialog(parent), m_color(color)
{
    // Our own widgets go into the dialog, so it cannot be the desktop's.
    setOption(QFontDialog::DontUseNativeDialog);
    setOption(QFontDialog::ScalableFonts);
    setCurrentFont(initial);
    m_colorButton = new QPushButton(LoadUiString(kStrColorButton), this);
    m_colorButton->setObjectName(QStringLiteral("color"));
    // rowCount() is one past the last row, so the button gets a new row below the toolkit's
    // widgets.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_colorButton, grid->rowCount(), 0, Qt::AlignLeft);
    QObject::connect(m_colorButton, &QPushButton::clicked, this, [this] { ChooseColor(); });
    SetColor(color);
}

void CBigTimeFontDlg::SetColor(const QColor& color)
{
    m_color = color;
    QPixmap swatch(24, 14);
    swatch.fill(color);
    QPainter(&swatch).drawRect(0, 0, 23, 13);
    m_colorButton->setIcon(QIcon(swatch));
}

void CBigTimeFontDlg::ChooseColor()
{
    const QColor chosen = QColorDialog::getColor(m_color, this);
    // A cancelled colour dialog returns an invalid colour; the old one then stays.
    if (chosen.isValid())
        SetColor(chosen);
}

void CBigTimeFontDlg::done(int result)
{
    const int size = currentFont().pointSize();
    // Returning without the base call keeps the dialog open. Cancel passes with any size.
    if (result == QDialog::Accepted && (size < kMinSize || size > kMaxSize)) {
        MessageBoxText(this, LoadUiString(kStrSizeRange), windowTitle(), MB_OK | MB_ICONWARNING);
        return;
    }
    QFontDialog::done(result);
}
