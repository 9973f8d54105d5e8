// The gallery: every value control in its states, each state written as a PNG of its own and each
// control as a strip of its states enlarged three times, under test-output/controls.
#include "ControlTestKit.h"

#include "ui/Fader2.h"
#include "ui/Knob2.h"
#include "ui/PanFader2.h"
#include "ui/PeakIndicator.h"
#include "ui/VertFader.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

namespace {

// A test puts a control into one state after another and shoots each; the shots gather in strip
// until SaveStrip joins them into one sheet. Most checks only ask that the images were saved, so
// the looks themselves are for a person to judge.
struct Gallery : ::testing::Test {
    void SetUp() override
    {
        // Controls are grabbed through this parent, so their rectangles have to lie within 800 by
        // 600.
        parent.setGeometry(0, 0, 800, 600);
        parent.setAutoFillBackground(true);
        // A fatal failure in SetUp keeps the test body from running, so no pictures are taken of a
        // window that is not active.
        ASSERT_TRUE(parent.ShowActive());
    }
    // One state: the control as it shows on its parent.
    void Shoot(QWidget* w, const QString& name)
    {
        // Focus is set first and the short wait lets its events run, so that the picture shows the
        // focused look.
        w->setFocus();
        QTest::qWait(5);
        // Grabbing the parent's area rather than the control brings in the background wherever the
        // control leaves it unpainted.
        const QImage img = parent.grab(w->geometry()).toImage();
        ASSERT_TRUE(img.save(GalleryPath(name + QStringLiteral(".png"))));
        strip.push_back(img);
    }
    void ShootUnfocused(QWidget* w, const QString& name)
    {
        // Moves focus away from the control, which may still hold it from an earlier Shoot.
        parent.setFocus();
        QTest::qWait(5);
        const QImage img = parent.grab(w->geometry()).toImage();
        // A failed assertion leaves only this helper: the picture is missing from the strip, but
        // the calling test goes on.
        ASSERT_TRUE(img.save(GalleryPath(name + QStringLiteral(".png"))));
        strip.push_back(img);
    }
    void SaveStrip(const QString& name)
    {
        // A gap of 4 goes before the first image and after each one. Five images 40 wide and 40
        // high give 4 + 5 * 44 = 224 by 48, saved at 672 by 144.
        int w = 4, h = 0;
        for (const QImage& i : strip) {
            w += i.width() + 4;
            h = std::max(h, i.height());
        }
        QImage sheet(w, h + 8, QImage::Format_RGB32);
        sheet.fill(QColor(255, 255, 255));
        QPainter p(&sheet);
        int x = 4;
        for (const QImage& i : strip) {
            p.drawImage(x, 4, i);
            x += i.width() + 4;
        }
        // The painter has to finish with the sheet before the sheet is scaled and saved.
        p.end();
        // Fast transformation does no smoothing, so each pixel becomes a sharp block of 3 by 3.
        ASSERT_TRUE(sheet.scaled(sheet.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(GalleryPath(name + QStringLiteral("-sheet.png"))));
        // Emptied so that another sheet in the same test would start afresh.
        strip.clear();
    }
    // The controls are created with new and never deleted by the tests; as children they go when
    // this parent is destroyed.
    CodeParent parent;
    std::vector<QImage> strip;
};

TEST_F(Gallery, Knob)
{
    auto* knob = new CMFC_Knob2(&parent);
    knob->Create(&parent, CRect(20, 20, 60, 60), 1);
    knob->Init(0, 127, 0, 0, 0, 127, 10, 0, 0, 0, 0, GetSysColor(COLOR_BTNFACE), RGB(128, 0, 0));
    knob->UpdatePointer();
    ShootUnfocused(knob, QStringLiteral("knob-min"));
    // 63.5 is the exact midpoint of 0 to 127, so the pointer is shown halfway.
    knob->SetValue(63.5f, 0);
    ShootUnfocused(knob, QStringLiteral("knob-middle"));
    knob->SetValue(127, 0);
    ShootUnfocused(knob, QStringLiteral("knob-max"));
    knob->SetValue(90, 0);
    Shoot(knob, QStringLiteral("knob-focused"));
    knob->SetLocked(1);
    ShootUnfocused(knob, QStringLiteral("knob-locked"));
    SaveStrip(QStringLiteral("knob"));
}

TEST_F(Gallery, Faders)
{
    auto* fader = new CMFC_Fader(&parent);
    fader->Create(&parent, CRect(20, 20, 60, 156), 1);
    fader->SetRange(0, 127, 0, 0, 127);
    ShootUnfocused(fader, QStringLiteral("fader-min"));
    fader->SetValue(100, 0);
    ShootUnfocused(fader, QStringLiteral("fader-high"));
    fader->SetValue(127, 0);
    Shoot(fader, QStringLiteral("fader-max-focused"));
    fader->SetLocked(1);
    fader->SetValue(50, 0);
    ShootUnfocused(fader, QStringLiteral("fader-locked"));

    auto* console = new CMFC_Fader2(&parent);
    console->Create(&parent, CRect(100, 20, 160, 176), 2);
    console->SetRange(0, 127, 100, 0, 127);
    // Taken before any title or marking is set, as the bare counterpart of the next two pictures.
    ShootUnfocused(console, QStringLiteral("fader2-plain"));
    console->SetTitle(QStringLiteral("dB"));
    // The count comes before the texts, which then fill the indexes 0 to 4.
    console->SetMarkingCount(5);
    console->SetMarking(0, QStringLiteral("+6"), 127, 0);
    console->SetMarking(1, QStringLiteral("0"), 100, 0);
    console->SetMarking(2, QStringLiteral("-10"), 64, 2);
    console->SetMarking(3, QStringLiteral("-\u00a5"), 0, 1);
    console->SetMarking(4, QStringLiteral("tick"), 32, 7);
    ShootUnfocused(console, QStringLiteral("fader2-markings"));
    console->SetValue(20, 0);
    Shoot(console, QStringLiteral("fader2-markings-focused"));
    SaveStrip(QStringLiteral("faders"));
}

TEST_F(Gallery, PanFadersAndSlider)
{
    auto* pan = new CMFC_PanFader2(&parent);
    pan->Create(&parent, CRect(20, 20, 133, 50), 1);
    // Starts at -64, the low end of the range, so the first picture needs no SetValue.
    pan->Setup(-64, 63, -64, -64, 63, 0, RGB(255, 200, 0), QString());
    ShootUnfocused(pan, QStringLiteral("pan-left"));
    pan->SetValue(0, 0);
    ShootUnfocused(pan, QStringLiteral("pan-centre"));
    pan->SetValue(63, 0);
    Shoot(pan, QStringLiteral("pan-right-focused"));
    auto* labelled = new CMFC_PanFader(&parent);
    labelled->Create(&parent, CRect(20, 60, 133, 90), 2);
    labelled->Setup(-64, 63, 20, -64, 63, 0, RGB(0, 200, 255), QStringLiteral("Pan"));
    ShootUnfocused(labelled, QStringLiteral("pan-label"));
    labelled->SetLocked(1);
    labelled->update();
    ShootUnfocused(labelled, QStringLiteral("pan-locked"));
    auto* slider = new CMFC_VertFader(&parent);
    slider->Create(&parent, CRect(20, 100, 133, 130), 3);
    slider->Setup(0, 127, 90, 0, 127, 0, RGB(0, 220, 0), QString());
    ShootUnfocused(slider, QStringLiteral("slider"));
    // The same slider at the same value; only the focus differs from the picture before.
    Shoot(slider, QStringLiteral("slider-focused"));
    SaveStrip(QStringLiteral("pan-faders"));
}

TEST_F(Gallery, Lamps)
{
    auto* lamp = new CMFC_LEDIndicator(&parent);
    lamp->Create(&parent, CRect(20, 20, 34, 38), 1);
    ShootUnfocused(lamp, QStringLiteral("lamp-off"));
    lamp->SetState(1);
    ShootUnfocused(lamp, QStringLiteral("lamp-on"));
    lamp->Setup(1, RGB(0, 255, 0), RGB(0, 60, 0), 0, RGB(0, 0, 128));
    lamp->update();
    ShootUnfocused(lamp, QStringLiteral("lamp-green-opaque"));
    auto* peak = new CPeakIndicator(1.0f, &parent);
    peak->Create(&parent, CRect(50, 20, 64, 38), 2);
    // The level equals the 1.0 given to the constructor, so the lit picture is taken exactly at
    // that number.
    peak->Update(1.0f);
    ShootUnfocused(peak, QStringLiteral("peak-lit"));
    SaveStrip(QStringLiteral("lamps"));
}

TEST_F(Gallery, ZoomBarsAndPopups)
{
    // Orientation 1 makes a horizontal bar and 0 a vertical one. The range is 1 to 1000
    // throughout, with markings at both ends.
    auto make = [this](int orientation, int buttons, int bipolar, int scale, float value, int focusable, QPoint at) {
        auto* bar = new CZoomFader(1, 1000, 1, 1000, value, 1, scale, orientation, QStringLiteral("Zoom"), QString(),
                                   1, RGB(0, 0, 0), RGB(0, 96, 192), bipolar, 17, 100, 0, buttons, 1, 0, 4,
                                   focusable, &parent);
        // Only the corner matters for the layout here: the presses below go as far as x 95, well
        // past a width of 5.
        bar->Create(&parent, CRect(at.x(), at.y(), at.x() + 5, at.y() + 5), 1);
        bar->SetMarkingCount(2);
        bar->SetMarking(0, QStringLiteral("Out"), 1, 0);
        bar->SetMarking(1, QStringLiteral("In"), 1000, 0);
        // The image is thrown away; the grab makes the bar paint once before a test uses it.
        bar->grab();
        return bar;
    };
    // 31.6 is about the square root of 1000, so on a logarithmic scale it sits halfway between 1
    // and 1000.
    CZoomFader* h = make(1, 1, 0, 1, 31.6f, 0, {20, 20});
    ShootUnfocused(h, QStringLiteral("zoom-horizontal-log-middle"));
    h->SetPos(1000, 0);
    ShootUnfocused(h, QStringLiteral("zoom-horizontal-max"));
    // The button is held down while the picture is taken and released only afterwards.
    Press(h, QPoint(95, 8));
    ShootUnfocused(h, QStringLiteral("zoom-horizontal-plus-pressed"));
    Release(h, QPoint(95, 8));
    // The contrasting case: bipolar, linear, focusable and without buttons.
    CZoomFader* plain = make(1, 0, 1, 0, 700, 1, {20, 50});
    Shoot(plain, QStringLiteral("zoom-bipolar-focused"));
    CZoomFader* v = make(0, 1, 0, 1, 100, 0, {140, 20});
    ShootUnfocused(v, QStringLiteral("zoom-vertical"));
    // Saved before the popups, which are not put on a strip but write their own enlarged sheets.
    SaveStrip(QStringLiteral("zoom-bars"));

    for (CZoomFader* bar : {h, v}) {
        // Both bars go back to the logarithmic middle, since h was left at 1000 or near it and v
        // at 100.
        bar->SetPos(31.6f, 0);
        // A press at 50 along the bar's length, away from the button pressed earlier at 95, opens
        // the popup.
        Press(bar, bar->GetOrientation() == 1 ? QPoint(50, 8) : QPoint(8, 50));
        CZoomedFader* popup = bar->GetPopup();
        // Stops the test here, because the lines below use the popup without checking it.
        ASSERT_NE(popup, nullptr);
        popup->grab();
        const QImage img = popup->grab().toImage();
        const QString name = popup->IsHorizontal() ? QStringLiteral("zoom-popup-horizontal")
                                                   : QStringLiteral("zoom-popup-vertical");
        ASSERT_TRUE(img.save(GalleryPath(name + QStringLiteral(".png"))));
        ASSERT_TRUE(img.scaled(img.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                        .save(GalleryPath(name + QStringLiteral("-sheet.png"))));
        // Escape goes to the popup before the next bar is pressed, and draining discards the codes
        // this bar has reported.
        Key(popup, Qt::Key_Escape);
        parent.Drain();
    }
    ConfineCursor(nullptr);
}

}  // namespace
