// Finds texts on a screen picture as the program draws them: each text is drawn here in the
// program's interface font (the application font at 8 points; run it on the program's X display,
// whose font settings give the same glyphs), left, right or centred in a box as the program draws
// its texts, its dark pixels become a mask, and the picture's dark pixels are searched for that
// mask with nothing dark beside it. For end-to-end tests that check what a view shows.
// Usage: hd_screentext [--region X,Y,W,H] [--bold] [--app-font] [--any] SCREEN.png TEXT...
// --app-font: the application's font as the platform gives it, which the main window's bars and the
// tool tips are drawn in, instead of the interface font.
// Prints "found TEXT X Y" for a text found and "missing TEXT" for one not found; exits 0 when every
// text (with --any: one of them) was found, 1 otherwise, 2 on bad arguments.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInk = 128;  // darker than this is ink on white
constexpr int kRoughMisses = 8;

struct SMask {
    int width = 0, height = 0;
    std::vector<char> ink;
    bool At(int x, int y) const { return ink[size_t(y * width + x)] != 0; }
};

bool Dark(QRgb c) { return qGray(c) < kInk; }

SMask DrawText(const QString& text, const QFont& font, int align, int widthExtra, int heightExtra)
{
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        const QFontMetrics fm(font);
        p.drawText(QRect(8, 10, fm.horizontalAdvance(text) + 20 + widthExtra, fm.height() + 6 + heightExtra),
                   align | Qt::TextSingleLine, text);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Dark(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    SMask mask;
    if (box.isEmpty())
        return mask;
    mask.width = box.width();
    mask.height = box.height();
    mask.ink.resize(size_t(mask.width * mask.height));
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.ink[size_t(y * mask.width + x)] = Dark(image.pixel(box.left() + x, box.top() + y)) ? 1 : 0;
    return mask;
}

// The mask's top-left on the picture inside the region, with no ink in the columns just left and
// right of it; false when there is none. A text's edge pixels are blends of ink and background:
// ink there is what is darker than half the background's grey (the lightest pixel of the box), as
// it is on the white the mask was drawn on.
bool Find(const QImage& screen, const QRect& region, const SMask& mask, QPoint& at)
{
    const QRect area = region & screen.rect();
    for (int y = area.top(); y + mask.height <= area.bottom() + 1; ++y)
        for (int x = area.left() + 1; x + mask.width < area.right() + 1; ++x) {
            // Most places differ in many pixels even at a fixed threshold: passed by at once.
            int differ = 0;
            for (int j = 0; differ <= kRoughMisses && j < mask.height; ++j)
                for (int i = 0; differ <= kRoughMisses && i < mask.width; ++i)
                    differ += Dark(screen.pixel(x + i, y + j)) != mask.At(i, j);
            if (differ > kRoughMisses)
                continue;
            int background = 0;
            for (int j = 0; j < mask.height; ++j)
                for (int i = -1; i <= mask.width; ++i)
                    background = std::max(background, qGray(screen.pixel(x + i, y + j)));
            const int threshold = background * kInk / 255;
            auto dark = [&](int px, int py) { return qGray(screen.pixel(px, py)) < threshold; };
            bool same = true;
            for (int j = 0; same && j < mask.height; ++j)
                for (int i = 0; same && i < mask.width; ++i)
                    same = dark(x + i, y + j) == mask.At(i, j);
            for (int j = 0; same && j < mask.height; ++j)
                same = !dark(x - 1, y + j) && !dark(x + mask.width, y + j);
            if (same) {
                at = QPoint(x, y);
                return true;
            }
        }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QRect region(0, 0, 1 << 20, 1 << 20);
    bool bold = false, any = false, appFont = false;
    while (!args.isEmpty() && args.first().startsWith("--")) {
        const QString option = args.takeFirst();
        if (option == "--bold") {
            bold = true;
        } else if (option == "--any") {
            any = true;
        } else if (option == "--app-font") {
            appFont = true;
        } else if (option == "--region" && !args.isEmpty()) {
            const QStringList n = args.takeFirst().split(',');
            if (n.size() != 4)
                return 2;
            region = QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        } else {
            return 2;
        }
    }
    if (args.size() < 2)
        return 2;
    const QImage screen = QImage(args.takeFirst()).convertToFormat(QImage::Format_RGB32);
    if (screen.isNull())
        return 2;
    QFont font = QGuiApplication::font();
    if (!appFont)
        font.setPointSize(8);
    font.setWeight(bold ? QFont::DemiBold : QFont::Normal);
    int found = 0;
    for (const QString& text : args) {
        QPoint at;
        bool hit = false;
        // Where the program starts a text between two pixels depends on how it aligns the text in
        // its box: the same alignments in boxes of either parity give the same starts.
        for (int step = 0; step < 16 && !hit; ++step) {
            const int horizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignHCenter};
            const int vertical[] = {Qt::AlignTop, Qt::AlignBottom, Qt::AlignVCenter, Qt::AlignVCenter};
            const SMask mask = DrawText(text, font, horizontal[step % 4] | vertical[step / 4], step % 4 == 3 ? 1 : 0,
                                        step / 4 == 3 ? 1 : 0);
            hit = mask.width > 0 && Find(screen, region, mask, at);
        }
        if (hit) {
            ++found;
            std::printf("found %s %d %d\n", text.toUtf8().constData(), at.x(), at.y());
        } else {
            std::printf("missing %s\n", text.toUtf8().constData());
        }
    }
    return (any ? found > 0 : found == int(args.size())) ? 0 : 1;
}
