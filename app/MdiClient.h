// The MDI client: a tiled wallpaper behind the song windows (setting "Wallpaper": empty for the
// built-in picture, "-none-" or a missing file for the plain workspace colour, else a picture
// file), minimised song windows kept inside when the client shrinks, and a window that goes handing
// over to the one used before it.
#pragma once

#include <QMdiArea>

class CMdiClient : public QMdiArea {
public:
    explicit CMdiClient(QWidget* parent = nullptr);
    // Kind 0 built-in, 1 none, 2 the file at path; false when no picture was loaded.
    bool SetWallpaper(int kind, const QString& path = {});
    bool HasWallpaper() const { return m_hasWallpaper; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_hasWallpaper = false;
    int m_lastWidth = 2147483647;
    int m_lastHeight = 2147483647;
};
