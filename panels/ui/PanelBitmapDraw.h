// Shared pictures drawn with QPainter: the drawable form (a QImage made from the packed DIB after
// the model's checks), at their own size or stretched, a part into an inclusive rectangle, with
// the top-left pixel's colour transparent, and tiled.
#pragma once

#include "panels/model/PanelRect.h"

#include <cstdint>

#include <QImage>

class CSharedBitmap;
class QPainter;

// A width or height of this value means the picture's own.
constexpr int32_t kOwnBitmapSize = INT32_MIN;

// Null for an empty or malformed picture.
QImage PanelBitmapImage(const CSharedBitmap& bitmap);
// At (x, y); a non-positive size after the own-size rule draws nothing. Stretching takes the
// nearest pixel.
void DrawPanelBitmap(QPainter& painter, const CSharedBitmap& bitmap, int32_t x, int32_t y, int32_t width, int32_t height);
// Stretched into destination whose right and bottom edges are inside, clipped to clip.
void DrawPanelBitmapPart(QPainter& painter, const CSharedBitmap& bitmap, const SPanelRect& destination, const SPanelRect& clip);
// The top-left pixel's colour lets the destination through; other pixels are ANDed with
// colourMask (a COLORREF; white keeps them) unless that colour is black.
void DrawPanelBitmapTransparent(QPainter& painter, const CSharedBitmap& bitmap, int32_t x, int32_t y, int32_t width,
                                int32_t height, uint32_t colourMask);
// Copies laid edge to edge with one copy's corner on the origin, covering the rectangle; an
// origin right of or below the rectangle's corner is moved back by whole copies. An empty
// picture fills the rectangle with fillColour (a COLORREF).
void TilePanelBitmap(QPainter& painter, const CSharedBitmap& bitmap, const SPanelRect& rect, int32_t originX,
                     int32_t originY, uint32_t fillColour);
