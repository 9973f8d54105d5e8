// The mouse editing of the clips pane: clicks and bands select clips, tracks and time (the lasso
// zooms instead), a press on a clip drags the selection away through Qt's drag and drop with the
// clipboard song rendered only when a target asks, drops move or copy within the song or paste
// material from other songs and programs, dropped files are merged in, and the context menu and
// double clicks reach the clip commands and the editors. It watches the pane's events, so the
// pane keeps to painting.
#pragma once

#include "resources/CommandIds.h"

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>

class CClipsView;
class CCommand;
class CStream;
class CTrkEvtSelection;
class CTunemillDoc;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QRubberBand;

class CClipsViewEditor : public QObject {
public:
    // The context menu's command ids.
    enum { 
           ID_DELETE = ID_EDIT_DELETE, ID_PROPERTIES = ID_CLIPS_PROPERTIES,
           kContextMenuId = 339 };

    // Watches pane's events and takes its drops.
    explicit CClipsViewEditor(CClipsView* pane);
    ~CClipsViewEditor() override;

    static CClipsViewEditor* Of(CClipsView* pane);
    CClipsView* GetPane() const { return m_pane; }

    // A clip command on the document's selection: done and pushed on the undo history, deleted
    // when it fails or is cancelled. False when it changed nothing.
    bool RunClipCommand(CCommand* command);
    // Whether the pane's command applies now.
    bool CanRunCommand(int id) const;
    // Split, Combine, Create Clips, Unlink and the drag-and-drop options (Clip Properties is the
    // pane's own).
    static bool IsOwnCommand(int id);
    // Handles one of the pane's own commands; false for a command that is not the pane's.
    bool OnCommand(int id);
    // A context-menu item: enabled as the main menus would show it; run where it is handled.
    bool IsMenuCommandEnabled(int id);
    void RunMenuCommand(int id);

    // The drag of the selection, in its parts (the drag itself runs them in Qt's drag loop): the
    // data offered, and what the source does with the result (a move deletes the selection,
    // unless the drop was into this pane, which reports a copy).
    QMimeData* MakeDragData();
    void FinishDrag(Qt::DropAction result);
    // Snapped drop position for a point: time and first track.
    void DropPosition(QPoint pt, int32_t* time, int* track) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DragGeometry {
        int32_t from = 0;        // selection start
        int firstTrack = 0;      // first track with a selected clip
        int32_t length = 0;      // thru - from + 1
        int trackCount = 0;
        int grabX = 0, grabY = 0;
        int snapPixels = 0;
    };

    CTunemillDoc* Doc() const;
    CTrkEvtSelection* Selection() const;
    void NotifySelection();
    bool IsPlaying() const;
    void SetNow(int32_t t);
    void MakeCurrentTrack(int track);
    int32_t SnapTime(int32_t t) const;
    int32_t GridLength(int32_t t) const;

    void OnPress(QMouseEvent* e);
    void OnPressOnClip(QMouseEvent* e, CStream* clip);
    void OnMove(QMouseEvent* e);
    void OnRelease(QMouseEvent* e);
    void OnRightPressDuringBand();
    void OnDoubleClick(QMouseEvent* e);
    void OnContextMenu(QContextMenuEvent* e);
    void ReleaseBand(QPoint pt);
    void ZoomWithLasso(int lo, int hi, int32_t t, int32_t u, bool click, bool alt);
    void SelectClipsInBand(int32_t t0, int32_t t1, int y0, int y1, bool ctrl);
    void UpdateBandFeedback();
    void CancelGesture();
    void ComputeDragGeometry(CStream* pressed, QPoint pt);
    void StartDrag();

    void OnDragEnter(QDragEnterEvent* e);
    void OnDragMove(QDragMoveEvent* e);
    void OnDragLeave();
    void OnDrop(QDropEvent* e);
    bool AcceptsDrop(const QMimeData* data);
    Qt::DropAction EffectFor(Qt::KeyboardModifiers modifiers) const;
    bool DropFromElsewhere(const QMimeData* data, int32_t time, int track);
    bool DropFiles(const QMimeData* data, QPoint pt);
    bool MergeDroppedFile(const QString& path, int32_t time, int track);
    void DrawDropOutline(bool show, int32_t time, int track);

    CClipsView* m_pane;
    // Band gesture.
    enum { modeNone, modeBand, modeClipPressed } m_mode = modeNone;
    QPoint m_bandAnchor, m_bandCorner;
    int32_t m_anchorTime = 0, m_cornerTime = 0;
    int m_anchorTrack = 0;
    bool m_altBand = false;
    int m_lassoExpansion = 0;
    QRubberBand* m_band = nullptr;
    // Clip press waiting to become a drag.
    CStream* m_pressedClip = nullptr;
    bool m_pressedWasSelected = false;
    Qt::KeyboardModifiers m_pressModifiers;
    QPoint m_pressPoint;
    DragGeometry m_geometry;
    // Drop feedback.
    bool m_dropAcceptable = false;
    bool m_dropFromSelf = false;
    DragGeometry m_dropGeometry;
    int32_t m_outlineTime = -1;
    int m_outlineTrack = -1;
    Qt::DropAction m_outlineEffect = Qt::IgnoreAction;
    QRubberBand* m_outline = nullptr;
};
