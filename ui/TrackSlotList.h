// The pick-track dialogs' list: all 256 track slots of the active song, numbered from 1, each with
// its track's name or "<blank>" in italics, drawn by the program.
#pragma once

#include "platform/ui/DC.h"

#include <QListWidget>

class CSeq;

enum { IDS_BLANK_TRACK = 16833 };

class CTrackSlotList : public QListWidget {
public:
    static constexpr int kSlots = 256;

    // multi: extended multiple selection; otherwise single selection.
    CTrackSlotList(QWidget* parent, bool multi);

    // The item height: the interface line height plus 2.
    static int ItemHeight();
    // Draws slot `index` of the song (which may be null) into the item rectangle.
    static void DrawItem(CDC& dc, const CRect& rect, int index, const CSeq* song, bool selected, bool focus);
};
