#include "ui/print/PrintFont.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QPaintDevice>

#include <algorithm>

CPrintFont::CPrintFont() : m_face(QString::fromLatin1(DefaultFace()))
{
    // The printer font of older settings names a face this system rarely has; its metric twin
    // keeps the columns where the face would put them.
    static const bool substituted = [] {
        QFont::insertSubstitutions(QString::fromLatin1(DefaultFace()),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    (void)substituted;
}

void CPrintFont::SetPointSize(int points)
{
    m_pointSize = std::clamp(points, 4, 72);
}

QFont CPrintFont::Create(QPaintDevice* device) const
{
    QFont font(m_face);
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    font.setWeight(QFont::Normal);
    if (device) {
        // The height in the device's pixels, so that painters on any device agree.
        font.setPixelSize(std::max(1, (m_pointSize * device->logicalDpiY() + 36) / 72));
    } else {
        font.setPointSize(m_pointSize);
    }
    return font;
}

bool CPrintFont::Configure(QWidget* parent)
{
    QFont initial(m_face);
    initial.setPointSize(m_pointSize);
    initial.setFixedPitch(true);
    QFontDialog dialog(initial, parent);
    dialog.setOptions(QFontDialog::MonospacedFonts | QFontDialog::ScalableFonts);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont chosen = dialog.selectedFont();
    m_face = chosen.family();
    SetPointSize(chosen.pointSize() > 0 ? chosen.pointSize() : m_pointSize);
    return true;
}
