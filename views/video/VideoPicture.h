// The picture of the song's video: a widget of its own that the view takes as its child when the
// video is attached, sizes by the stretch mode, and hands to a screen of its own in full-screen
// mode. It paints the last frame the video engine decoded, which the engine makes at the size the
// picture is drawn at (scaled here only until the next frame after a resize).
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class CVideoPicture : public QWidget {
public:
    explicit CVideoPicture(QWidget* parent = nullptr);

    void SetFrame(const QImage& image);
    const QImage& Frame() const { return m_image; }
    // Where a picture of this native size is drawn, in device pixels: the whole widget, or on a
    // screen of its own the largest size of the picture's proportions.
    QSize DrawSize(QSize native) const;
    // Keys and clicks while the picture is a screen of its own go here (the view's handlers).
    std::function<void(QKeyEvent*)> onKey;
    std::function<void(QMouseEvent*)> onClick;
    std::function<void()> onResize;

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QImage m_image;
};
