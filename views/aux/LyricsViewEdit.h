// The lyrics view's text: a plain-text edit that turns Tab into a space, keeps '/' from the
// program's keys, keeps the line of the highlighted syllable in the middle while the song plays
// and draws the play marker (a frame and a box round that line) over its text.
#pragma once

#include <QPlainTextEdit>

#include <functional>

class CLyricsViewEdit : public QPlainTextEdit {
public:
    explicit CLyricsViewEdit(QWidget* parent);

    // Whether the song plays; the view sets where to ask (the application's transport).
    void SetRunningQuery(std::function<bool()> running) { m_running = std::move(running); }
    bool IsRunning() const { return m_running && m_running(); }

    // The visual line of the selection's start and the first visible line.
    int CurrentLine() const;
    int FirstVisibleLine() const;
    int VisibleLines() const;
    int LineHeight() const;
    // Scrolls the current line to the middle of the window (or as near as the text allows).
    void CenterCurrentLine();
    // Centres again when the transport started or stopped since the last centring.
    void FollowTransportState();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void OnCursorMoved();
    void DrawPlayMarker();

    std::function<bool()> m_running;
    bool m_runningSeen = false;
    int m_currentLine = -1;
};
