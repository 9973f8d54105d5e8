// The about box: the program's picture, name and version, the legal notice on a gradient, and
// the credits, which the first click of a run on the icon shows over a shuffled screen.
#pragma once

#include "platform/ui/Dialog.h"

class CAboutDlg : public CDialog {
public:
    enum { kTemplateId = 543, IDC_ICON_PLACE = 1000, IDC_PRODUCT = 1001, IDC_LEGAL = 1002, IDC_PICTURE = 1005 };

    explicit CAboutDlg(QWidget* parent);

    // The credits effect: the screen shuffled in tiles, the credits box over it, until the time
    // is up or the left button goes down; then everything is put back. Tests shorten the time.
    static void RunCredits(QWidget* parent);
    static void SetCreditsMilliseconds(int ms);
    static int CreditsRunCount();
    static QString CreditsText();

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(CDC& dc) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QRect PlaceOf(int id) const;
};
