// The document of one panel: its tree of clusters and widgets under a root cluster, its registers
// of dependents, the value block compiled code reads, the code buffer and compile-all, the
// update bracket, marks, look-ups and hit tests, the tracks it was built for and the default
// panel for a set of tracks, the selection and its design edits, and the panel's bodies and
// images in files, on the clipboard and in undo records. The window comes later.
#pragma once

#include "QRVUtil/Dict.h"
#include "QRVUtil/Set.h"
#include "QRVUtil/WArray.h"
#include "QRVUtil/WList.h"
#include "panels/model/ExprCompiler.h"
#include "panels/model/PanelRect.h"
#include "panels/model/SharedBitmap.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAction;
class CEvent;
class CFile;
class CExpression;
class CFormula;
class CSeq;
class CTrack;
class CVariable;
class CWCluster;
class CWidget;
class IPanelcraftHostApp;
class IPanelGeometryRecorder;
class IPanelRecorder;
class IPanelWindow;

constexpr int kStrCompilingPanelcraft = 29028;
// The panel record of bodies: frame placement, modes, marks, the window's grid and the writing
// display's measures, the number of tracks.
constexpr int kPanelRecordSize = 88;
constexpr int kPanelPlacementSize = 44;
// A body read for a layout restores the tracks; one read from a panel file takes the layout's
// name and keeps the view's tracks.
enum EPanelReadMode : int { kPanelReadLayout = 0, kPanelReadPanelFile = 1 };
// Clusters nest no deeper than this in a body or image.
constexpr int kPanelMaxNesting = 128;
// Coordinates read from a body or image are kept within this distance of the origin.
constexpr int32_t kPanelMaxCoordinate = 1 << 24;
constexpr int kStrDefaultTrackName = 29176;

class CSongIterator;

class CPanel {
public:
    CPanel(IPanelcraftHostApp* host, CSeq* song);
    virtual ~CPanel();
    CPanel(const CPanel&) = delete;
    CPanel& operator=(const CPanel&) = delete;

    IPanelcraftHostApp* GetHostApp() const { return m_host; }
    // Whether widgets show their pictures; without, they draw in their colours. Copied from the
    // host at construction.
    bool ShowsBitmaps() const { return m_showsBitmaps; }
    void SetShowsBitmaps(bool on) { m_showsBitmaps = on; }
    CSeq* GetSeq() const { return m_song; }
    // The song's Now time, 0 without a song.
    int32_t GetNow() const;
    CWCluster* GetRootCluster() const { return m_root.get(); }

    // The window that shows the panel (not owned); without one the model skips every drawing.
    void SetPanelWnd(IPanelWindow* window) { m_window = window; }
    IPanelWindow* GetPanelWnd() const { return m_window; }
    void SetRecorder(IPanelRecorder* recorder) { m_recorder = recorder; }
    IPanelRecorder* GetRecorder() const { return m_recorder; }
    void SetGeometryRecorder(IPanelGeometryRecorder* recorder) { m_geometryRecorder = recorder; }
    IPanelGeometryRecorder* GetGeometryRecorder() const { return m_geometryRecorder; }

    // Update bracket: nestable; closing the outermost refreshes every widget's active state.
    void BeginUpdate() { ++m_updateDepth; }
    void EndUpdate();
    bool IsUpdating() const { return m_updateDepth > 0; }
    // Every widget's active state, from the root.
    void RefreshActive();

    // Marks.
    void SetModified();
    void ClearModified() { m_modified = 0; }
    bool IsModified() const { return m_modified != 0; }
    void SetCustomized() { m_customized = 1; }
    void ClearCustomized() { m_customized = 0; }
    bool IsCustomized() const { return m_customized != 0; }
    void RefreshTitle();
    void SetReady(bool ready) { m_ready = ready; }
    bool IsReady() const { return m_ready; }
    void SetName(const char* name) { m_name = name ? name : ""; }
    const char* GetName() const { return m_name.c_str(); }
    // Leading blanks are dropped.
    void SetPassword(const char* password);
    const char* GetPassword() const { return m_password.c_str(); }
    void SetModes(int record, int update)
    {
        m_recordMode = record;
        m_updateMode = update;
    }
    void GetModes(int* record, int* update) const;
    // Design mode: the window selects, drags and inserts widgets instead of playing them. Not
    // stored with the panel; a panel starts in use mode.
    bool IsDesignMode() const { return m_designMode; }
    void SetDesignMode(bool on) { m_designMode = on; }

    // Registers; called by the dependents' constructors and destructors; null is ignored.
    void AddVariable(CVariable* variable);
    void RemoveVariable(CVariable* variable);
    void AddFormula(CFormula* formula);
    void RemoveFormula(CFormula* formula);
    void AddExpression(CExpression* expression);
    void RemoveExpression(CExpression* expression);
    void AddAction(CAction* action);
    void RemoveAction(CAction* action);
    // A widget is being destroyed: it leaves the window's capture, the current widget, its group
    // ring (not re-normalised), its parent and the selection. 0 for the root cluster.
    int RemoveWidget(CWidget* widget);

    // Names compare without regard to case.
    CVariable* FindVariable(const char* name) const;
    // The variable of that name, made (and registered) when missing; null without memory.
    CVariable* GetVariable(const char* name);
    CVariable* GetVariableAt(int index) const;
    int GetVariableCount() const { return m_variables.GetCount(); }
    int GetFormulaCount() const { return m_formulas.GetCount(); }
    int GetExpressionCount() const { return m_expressions.GetCount(); }
    int GetActionCount() const { return m_actions.GetCount(); }
    CAction* GetActionAt(int index) const { return m_actions.GetAt(index); }

    // One 32-bit value per variable in list order, made (filled from the variables) on first use.
    int32_t* GetValueBlock();
    bool HasValueBlock() const { return !m_valueBlock.empty(); }
    void FreeValueBlock();
    // The byte offset of the variable's slot (position times 4); 0 when it is not listed.
    int GetValueSlot(CVariable* variable) const;
    // A variable's new value reaches the block only when the variable is laid out in it.
    void StoreSlot(int offset, int32_t value);
    CExprCompiler& GetCodeBuffer() { return m_compiler; }

    // Generates the code of every formula and expression when the host's setting asks for it,
    // with the host's progress when showProgress; a cancel leaves the buffer empty.
    void CompileAll(int showProgress);

    // Look-ups and hit tests, through the root cluster.
    int WidgetFromPoint(int32_t x, int32_t y, CWidget** widget);
    // The innermost cluster holding the point, else the root; always 1.
    int ClusterFromPoint(int32_t x, int32_t y, CWidget** widget);
    CWidget* SelectedWidgetFromPoint(int32_t x, int32_t y);
    CWidget* FindWidgetById(uint32_t id);
    bool GetPanelRect(SPanelRect* rect) const;
    int ValidateTree();

    // The selection, in tree order. Toggling answers 1 when the widget became selected. The
    // controls are told; the window paints the handles.
    int ToggleWidgetSelection(CWidget* widget);
    void Deselect(CWidget* widget);
    void ClearSelection();
    int GetSelectedCount() const { return m_selection.GetCount(); }
    CWidget* GetSelectedAt(int index) const;
    CWidget* GetFirstSelected() const { return GetSelectedAt(0); }
    bool IsSelected(const CWidget* widget) const;
    // The widget or a cluster that contains it is selected.
    bool IsWidgetSelected(const CWidget* widget) const;
    // The union of the selected controls' rectangles; false without a selection.
    bool GetSelectionBounds(SPanelRect* rect) const;

    // Design edits (PanelEditing.cpp). The end of a drag moves (or copies) every selected widget
    // by the deltas into the cluster under its new place; false when refused (the root cannot
    // be copied or dropped into a cluster).
    bool MoveSelection(int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight, int copy);
    // The root loses its children and stays.
    void DeleteSelection();
    void ReorderSelection(bool toTop);
    void GroupSelection(bool radio);
    // Looks: each non-null item is applied. The colours are COLORREFs.
    void SetWidgetLook(CWidget* widget, const CSharedBitmap* fore, const uint32_t* foreColor, const CSharedBitmap* back,
                       const uint32_t* backColor);
    void SetSelectionLook(const CSharedBitmap* fore, const uint32_t* foreColor, const CSharedBitmap* back,
                          const uint32_t* backColor);
    // The kind's own pictures again; null: every selected widget.
    void ResetForegroundBitmap(CWidget* widget);
    void ResetBackgroundBitmap(CWidget* widget);
    // Drag limits while sizing: the delta reduced so every selected widget keeps at least 4
    // pixels and no cluster shrinks inside its children's bounds.
    int32_t LimitRightEdge(int32_t dx) const;
    int32_t LimitLeftEdge(int32_t dx) const;
    int32_t LimitBottomEdge(int32_t dy) const;
    int32_t LimitTopEdge(int32_t dy) const;
    // The outline every selected control would show moved by the window's drag offsets; the
    // window paints them (XOR-like, twice erases).
    void GetDragOutlines(int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight, std::vector<SPanelRect>& out) const;
    // Edit commands through the clipboard seam (IPanelClipboard).
    virtual bool HasSelection() const { return GetSelectedCount() > 0; }
    virtual bool CanPaste() const;
    virtual bool Copy();
    virtual bool Cut();
    // The pasted widgets are selected; false when nothing was pasted.
    virtual bool Paste();

    // Panel bodies and images (PanelFile.cpp). Writing answers false on a file error; reading
    // answers false on a short or malformed body, keeping what was read and the panel ready.
    bool WriteBody(CFile& file);
    bool ReadBody(CFile& file, int64_t length, int mode);
    bool WriteSelectionImage(CFile& file);
    // The widgets read go into the root (a root image replaces the root's own) and are selected.
    bool ReadImage(CFile& file, int64_t length = -1);
    void FillRecord(uint8_t* record) const;
    void ApplyRecord(const uint8_t* record);
    const uint8_t* GetFramePlacement() const { return m_placement; }
    // The frame's placement (44 bytes) as the next body written stores it.
    void SetFramePlacement(const uint8_t* placement);
    // The password as stored: kept and written back, never shown.
    bool HasPassword() const { return !m_password.empty(); }
    // A password the user gives is stored as an Argon2id string (a password read from a file
    // keeps its bytes); empty removes it. False when it could not be hashed.
    bool SetUserPassword(const char* password);
    // Whether typed matches: an Argon2id string is verified, an older stored form compared in
    // constant time. True when the panel has no password.
    bool CheckPassword(const char* typed) const;
    // The images of the body being written: each gets a key, 1, 2, ... in order; only the
    // savable ones are written.
    static int32_t RegisterBitmapForSave(const CSharedBitmap& bitmap);
    static bool WriteBitmaps(CFile& file);
    static bool ReadBitmaps(CFile& file, int64_t limit);
    // Key 0 answers true and sets nothing; an unknown key answers false.
    static bool ResolveBitmap(int32_t key, CSharedBitmap& bitmap);
    static void FreeLoadedBitmaps();
    // Undo records keep the pictures of their images as shared handles: while a sink is set,
    // the bitmaps section is written empty and its pictures go to the sink; a read finds the
    // preloaded ones by key.
    using SKeyedBitmaps = std::vector<std::pair<int32_t, CSharedBitmap>>;
    static void SetBitmapSink(SKeyedBitmaps* sink);
    static void PreloadBitmaps(const SKeyedBitmaps& bitmaps);

    // Empties the panel down to a bare root cluster.
    void RemoveAll();
    // Replaces the content by one strip per track (song track numbers); false when a widget
    // cannot be made (what was built stays).
    bool BuildDefaultPanel(const std::vector<int>& tracks);

    // Associated tracks: those the panel was built for or stored with.
    void ClearTracks() { m_tracks.RemoveAll(); }
    // Adds the song's track of that number when it exists.
    bool AddTrack(int number);
    int GetTrackCount() const { return m_tracks.GetCount(); }
    int GetTrackNumberAt(int index) const;

    // A received or played event offered to every action; those it matches take it. Answers
    // the number that did.
    int OfferEvent(const CEvent& event, int channel);
    // A track changed outside the panel (-1: any): its track-parameter widgets follow.
    void TrackChanged(int track);

    // Update mode (PanelTrackStreams.cpp): widgets follow the song's events up to the Now time
    // and the MIDI input; nothing moves while the mode is off.
    struct TrkStreams;
    bool IsUpdateMode() const { return m_updateMode != 0; }
    bool IsRecordMode() const { return m_recordMode != 0; }
    void BuildTrackStreams();
    void DestroyTrackStreams();
    void MarkTrackStreams(int32_t now, int reset);
    void UpdateToTime(int32_t now, int reset);
    // False for a track without a stream; index -1 when no event passed.
    bool GetTrackStreams(int track, CSongIterator** iterator, int* index);
    int32_t GetLastUpdateTime() const { return m_lastUpdate; }
    void OnMidiEvent(const CEvent& event);
    void OnSysxData(const uint8_t* bytes, int length);
    // Track-parameter widgets read their track (-1: every track) again.
    void RefreshActions(int track);

    // Widget moves recorded into tracks while the song plays (PanelRecording.cpp).
    bool StartRecording();
    bool StopRecording();
    // Stops recording and hands this panel's passes to its host as one undoable command.
    void CommitRecording();

    // Joystick inputs held by variables of their names (PanelJoystick.cpp); a claim counts only
    // while the host allows joysticks.
    bool ClaimJoystickInput(int index);
    bool ReleaseJoystickInput(int index);
    void ReleaseJoystickInputs();
    void SetJoystickInput(int index, int32_t value);

private:
    // Variables added or removed move every slot: the block and the compiled code go until
    // the next compile-all.
    void VariablesMoved();
    // The widget chunk at the file's position into widget (made in parent from the chunk's
    // type when null); depth counts the clusters around it.
    bool ReadWidgetChunk(CFile& file, int64_t limit, CWCluster* parent, CWidget*& widget, int depth);
    bool ReadWidgetRest(CFile& file, int64_t limit, CWidget* widget, int depth);
    // The parent of the next widget an image brings; null: the root itself.
    CWCluster* NextParentForRead();
    // Widgets of the read whose rings do not close stand alone.
    void CheckReadRings();
    void FinishRead();

    IPanelcraftHostApp* m_host = nullptr;
    CSeq* m_song = nullptr;
    IPanelWindow* m_window = nullptr;
    IPanelRecorder* m_recorder = nullptr;
    IPanelGeometryRecorder* m_geometryRecorder = nullptr;
    CExprCompiler m_compiler;
    std::vector<int32_t> m_valueBlock;
    int32_t m_modified = 0;
    int32_t m_customized = 0;
    std::string m_password;
    std::string m_name;
    int32_t m_updateDepth = 0;
    bool m_ready = true;
    CSet<CAction*> m_actions;
    CWList<CVariable*> m_variables;
    CSet<CFormula*> m_formulas;
    CSet<CExpression*> m_expressions;
    CWArray<CWidget*> m_selection;
    CDict<int, CTrack*> m_tracks;
    int32_t m_recordMode = 1;
    int32_t m_updateMode = 1;
    uint8_t m_placement[kPanelPlacementSize] = {};
    CDict<int, TrkStreams*> m_trackStreams;
    int32_t m_lastUpdate = INT32_MAX;
    uint32_t m_joystickClaims = 0;
    bool m_showsBitmaps = true;
    bool m_designMode = false;
    // Made after the registers, which its actions join.
    std::unique_ptr<CWCluster> m_root;
};
