/*
 * Builds and paints the about box and plays its credits effect. The constructor lays out the
 * controls; two of them are empty and only mark where the background painting puts the picture and
 * the icon, and the icon's rectangle also serves as the click target. The credits run on a
 * separate top-level widget inside a nested event loop, so RunCredits returns only when the effect
 * is over. The display time, the run counter and the click toggle are shared by all instances of
 * the dialog and outlive each one.
 */
#include "app/AboutDlg.h"

#include "views/base/AppIcon.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// Given as left, top, right, bottom: the picture is 320 by 90 and the icon place 32 by 32, the
// size of the pixmap drawn there.
const CRect kPicture(10, 10, 330, 100);
const CRect kIconPlace(14, 112, 46, 144);
int g_creditsMs = 5000;
int g_creditsRuns = 0;
// Every click of the run toggles it; clicks made while it is set may start the credits.
bool g_clickArmed = true;

const char kLegal[] =
    "Copyright (C) the Hearthdesk developers. Hearthdesk is free software: you may copy, change and "
    "share it under the terms of its licence. It comes with no warranty of any kind.";

// Our own picture: a keyboard under an evening sky with the program's name.
QImage AboutPicture()
{
    QImage img(kPicture.Width(), kPicture.Height(), QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, img.height());
    sky.setColorAt(0, QColor(40, 40, 110));
    sky.setColorAt(1, QColor(200, 120, 80));
    p.fillRect(img.rect(), sky);
    const int keysTop = img.height() - 30;
    p.fillRect(0, keysTop, img.width(), 30, Qt::white);
    p.setPen(QColor(60, 60, 60));
    for (int x = 0; x < img.width(); x += 12)
        p.drawLine(x, keysTop, x, img.height());
    // A black key covers x + 8 to x + 14 and so straddles the line at x + 12. Leaving out keys 2
    // and 6 of each seven gives the piano's groups of two and three.
    for (int x = 0, n = 0; x < img.width(); x += 12, ++n)
        if (n % 7 != 2 && n % 7 != 6)
            p.fillRect(x + 8, keysTop, 7, 18, Qt::black);
    QFont title = CInterfaceFont::Bold();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    p.setFont(title);
    p.setPen(QColor(255, 235, 190));
    p.drawText(QRect(0, 4, img.width(), keysTop - 4), Qt::AlignCenter, QStringLiteral("Hearthdesk"));
    return img;
}

// The full-screen stage of the credits: a copy of the screen that is shuffled and put back.
class CCreditsStage : public QWidget {
public:
    explicit CCreditsStage(const QPixmap& screen) : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_screen(screen)
    {
        // paintEvent covers the widget with the screen copy, so Qt need not clear the background
        // first, which could flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QPixmap m_screen;
    // A null box means that only the screen copy is drawn; RunCredits sets it for the credits and
    // clears it before putting the tiles back.
    QRect m_box;
    QString m_text;
    // Not owned: points to the loop on RunCredits' stack, and is null until that loop exists.
    QEventLoop* m_loop = nullptr;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawPixmap(0, 0, m_screen);
        if (m_box.isNull())
            return;
        // Light lines at the top and left and dark ones at the bottom and right make the box look
        // raised.
        p.fillRect(m_box, ToQColor(GetSysColor(COLOR_BTNFACE)));
        p.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
        p.drawLine(m_box.topLeft(), m_box.topRight());
        p.drawLine(m_box.topLeft(), m_box.bottomLeft());
        p.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
        p.drawLine(m_box.bottomLeft(), m_box.bottomRight());
        p.drawLine(m_box.topRight(), m_box.bottomRight());
        QFont font = CInterfaceFont::Bold();
        // The factor 1.3 and the margin of 12 must match those RunCredits measures with, or the
        // text will not fit its box.
        font.setPointSizeF(font.pointSizeF() * 1.3);
        p.setFont(font);
        p.setPen(ToQColor(GetSysColor(COLOR_BTNTEXT)));
        p.drawText(m_box.adjusted(12, 12, -12, -12), Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && m_loop)
            m_loop->quit();
    }
};

// Swapping the same pair again restores the pixmap, which is how the shuffle is undone. This needs
// a and b to be equal in size and either identical or disjoint, as tiles of one grid are.
void SwapTiles(QPixmap& pixmap, const QRect& a, const QRect& b)
{
    // Both copies are taken before any drawing, because the first draw overwrites tile a.
    const QPixmap first = pixmap.copy(a);
    const QPixmap second = pixmap.copy(b);
    QPainter p(&pixmap);
    p.drawPixmap(a.topLeft(), second);
    p.drawPixmap(b.topLeft(), first);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("About Hearthdesk"));
    SetClientSize(340, 240);
    AddStatic(IDC_ICON_PLACE, QString(), kIconPlace);
    AddStatic(IDC_PRODUCT, QString(), CRect(56, 114, 330, 134));
    QLabel* legal = AddStatic(IDC_LEGAL, QString(), CRect(56, 140, 330, 196));
    legal->setWordWrap(true);
    legal->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddStatic(IDC_PICTURE, QString(), kPicture);
    AddButton(IDOK, QStringLiteral("OK"), CRect(250, 206, 330, 230), true);
}

// Gives a null rectangle when the control does not exist; such a rectangle contains no point.
QRect CAboutDlg::PlaceOf(int id) const
{
    QWidget* w = GetDlgItem(this, id);
    return w ? w->geometry() : QRect();
}

bool CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    auto* product = static_cast<QLabel*>(GetDlgItem(this, IDC_PRODUCT));
    product->setFont(CInterfaceFont::Bold());
    product->setText(QStringLiteral("Hearthdesk 8.04"));
    static_cast<QLabel*>(GetDlgItem(this, IDC_LEGAL))->setText(QString::fromUtf8(kLegal));
    // The hidden control keeps its geometry, from which OnEraseBkgnd places the painted picture.
    GetDlgItem(this, IDC_PICTURE)->hide();
    return true;
}

bool CAboutDlg::OnEraseBkgnd(CDC& dc)
{
    const QRect picture = PlaceOf(IDC_PICTURE);
    // QRect::bottom() is the last row inside, so a picture over rows 10 to 99 gives 99 and the
    // gradient starts at 100.
    if (HasAtLeast256Colors()) {
        // White down to the picture's bottom, then a gradient to a light violet.
        dc.FillSolidRect(CRect(0, 0, width(), picture.bottom() + 1), RGB(255, 255, 255));
        FillGradientVertical(dc, CRect(0, picture.bottom() + 1, width(), height()), RGB(255, 255, 255),
                             RGB(128, 128, 200), GetSysColor(COLOR_BTNFACE));
    } else {
        dc.FillSolidRect(CRect(0, 0, width(), height()), GetSysColor(COLOR_BTNFACE));
    }
    dc.DrawImage(picture.left(), picture.top(), AboutPicture());
    const QRect icon = PlaceOf(IDC_ICON_PLACE);
    dc.Painter().drawPixmap(icon.topLeft(), AppIcon().pixmap(32, 32));
    return true;
}

// Left clicks on the dialog count wherever they land. If the first click of the run misses the
// icon, a second one on the icon only arms the toggle again, and a third one there starts the
// credits.
void CAboutDlg::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return CDialog::mousePressEvent(e);
    const bool armed = g_clickArmed;
    // Toggled before RunCredits, which does not return until the effect has ended.
    g_clickArmed = !g_clickArmed;
    if (armed && PlaceOf(IDC_ICON_PLACE).contains(e->position().toPoint()))
        RunCredits(this);
}

void CAboutDlg::SetCreditsMilliseconds(int ms) { g_creditsMs = ms; }
int CAboutDlg::CreditsRunCount() { return g_creditsRuns; }

QString CAboutDlg::CreditsText()
{
    return QStringLiteral("Hearthdesk\n\n"
                          "A MIDI and audio sequencer for Linux, on Qt and JACK.\n\n"
                          "Written by the Hearthdesk developers,\n"
                          "with thanks to everyone who tried it, broke it and told us.");
}

void CAboutDlg::RunCredits(QWidget* parent)
{
    // Counted before the screen is looked up, so a call that finds no screen counts too.
    ++g_creditsRuns;
    QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect geometry = screen->geometry();
    QPixmap shot = screen->grabWindow(0);
    // Some platforms do not allow grabbing the screen; plain grey then stands in, and the rest
    // runs unchanged.
    if (shot.isNull()) {
        shot = QPixmap(geometry.size());
        shot.fill(Qt::darkGray);
    }
    CCreditsStage stage(shot);
    stage.setGeometry(geometry);
    // 1. A 10 x 10 grid, 100 random swaps, each remembered.
    const int tw = std::max(1, geometry.width() / 10), th = std::max(1, geometry.height() / 10);
    // Seeded from the clock, so the shuffle differs from run to run.
    QRandomGenerator random{quint32(QDateTime::currentMSecsSinceEpoch())};
    std::vector<std::pair<QRect, QRect>> swaps;
    // Both tiles may turn out to be the same one; that swap changes nothing and is undone just as
    // harmlessly. Division rounds down: a screen 1366 wide has tiles of 136, and the last 6
    // columns stay in place.
    for (int i = 0; i < 100; ++i) {
        const QRect a(int(random.bounded(10)) * tw, int(random.bounded(10)) * th, tw, th);
        const QRect b(int(random.bounded(10)) * tw, int(random.bounded(10)) * th, tw, th);
        SwapTiles(stage.m_screen, a, b);
        swaps.emplace_back(a, b);
    }
    // 2. The credits box: half the work area wide, 12 pixels of margin, centred.
    const QRect work = screen->availableGeometry().translated(-geometry.topLeft());
    QFont font = CInterfaceFont::Bold();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    // Wraps the text at half the work area's width; the height of 10000 is only a generous limit.
    // The box then fits the wrapped text, with 12 pixels added on each side.
    const QRect text = QFontMetrics(font).boundingRect(QRect(0, 0, work.width() / 2, 10000),
                                                       Qt::AlignHCenter | Qt::TextWordWrap, CreditsText());
    QRect box(0, 0, text.width() + 24, text.height() + 24);
    box.moveCenter(work.center());
    stage.m_box = box;
    stage.m_text = CreditsText();
    stage.show();
    stage.raise();
    // 4. Until the time is up or the left button goes down.
    QEventLoop loop;
    stage.m_loop = &loop;
    // The loop is also the timer's context object, so when a click ends the loop early and it is
    // destroyed, the timer no longer fires.
    QTimer::singleShot(g_creditsMs, &loop, &QEventLoop::quit);
    loop.exec();
    // 5. The box goes, then the swaps are undone in reverse order.
    stage.m_box = QRect();
    // Order matters where swaps share a tile: after A with B and then B with C, undoing A with B
    // first would leave the tiles mixed up.
    for (auto it = swaps.rbegin(); it != swaps.rend(); ++it)
        SwapTiles(stage.m_screen, it->first, it->second);
    // Paints at once; update() would wait for an event loop, and the stage is hidden on the next
    // line.
    stage.repaint();
    stage.hide();
}
