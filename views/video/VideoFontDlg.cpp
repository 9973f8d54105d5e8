/*
 * Lets the user pick a font face, a size and a color, with the color button showing the current
 * choice as its background. The getters read the face and size straight from the controls, so they
 * are valid while the dialog object exists, also after it closes.
 */
#include "views/video/VideoFontDlg.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

CVideoFontDlg::CVideoFontDlg(const QString& face, int size, COLORREF color, QWidget* parent)
    : QDialog(parent), m_color(color)
{
    setWindowTitle(QStringLiteral("Font"));
    auto* form = new QFormLayout(this);
    m_face = new QFontComboBox(this);
    // Outline faces only: the readout is drawn large.
    m_face->setFontFilters(QFontComboBox::ScalableFonts);
    m_face->setCurrentFont(QFont(face));
    m_size = new QSpinBox(this);
    m_size->setRange(kMinSize, kMaxSize);
    // A size outside the limits is moved to the nearer one, so GetSize can differ from the size
    // passed in.
    m_size->setValue(std::clamp(size, kMinSize, kMaxSize));
    m_colorButton = new QPushButton(this);
    form->addRow(QStringLiteral("&Font:"), m_face);
    form->addRow(QStringLiteral("&Size:"), m_size);
    form->addRow(QStringLiteral("&Color:"), m_colorButton);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        const QColor chosen = QColorDialog::getColor(ToQColor(m_color), this);
        // A cancelled color dialog returns an invalid color, and the old one stays.
        if (chosen.isValid())
            SetColor(FromQColor(chosen));
    });
    SetColor(color);
}

QString CVideoFontDlg::GetFace() const { return m_face->currentFont().family(); }
int CVideoFontDlg::GetSize() const { return m_size->value(); }

void CVideoFontDlg::SetColor(COLORREF color)
{
    // Keeps the three color bytes and drops the top one: 0x010000FF is stored as 0x0000FF.
    m_color = color & 0xFFFFFF;
    m_colorButton->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(m_color).name()));
}
