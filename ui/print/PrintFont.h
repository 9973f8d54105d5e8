// The fixed-pitch font a list view prints with: a face and a point size, made for the printer at
// the start of every job. The face defaults to "Courier New", which the font system substitutes
// by a metric-compatible monospaced face (Liberation Mono where installed); a face chosen with
// Configure stays for the view's later jobs, as does the size.
#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;
class QWidget;

class CPrintFont {
public:
    CPrintFont();

    const QString& GetFace() const { return m_face; }
    int GetPointSize() const { return m_pointSize; }
    void SetFace(const QString& face) { m_face = face; }
    void SetPointSize(int points);

    // The font for a device (its height in the device's pixels follows the point size).
    QFont Create(QPaintDevice* device) const;
    // The font dialog limited to monospaced scalable faces; OK keeps face and size.
    bool Configure(QWidget* parent);

    static const char* DefaultFace() { return "Courier New"; }

private:
    QString m_face;
    int m_pointSize = 10;
};
