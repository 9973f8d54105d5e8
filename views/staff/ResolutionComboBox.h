// The staff frame's display-resolution box: four pictures of our own (a quarter, an eighth, a
// sixteenth and a thirty-second note); the index is the settings' resolution index.
#pragma once

#include <QComboBox>

class CResolutionComboBox : public QComboBox {
public:
    explicit CResolutionComboBox(QWidget* parent = nullptr);
    // The picture of an item: a note with as many flags as the index.
    static QPixmap NotePicture(int index);
    // Shows the index without telling anyone.
    void ShowIndex(int index);
};
