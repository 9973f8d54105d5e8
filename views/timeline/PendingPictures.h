// Rows of a pane of waveforms (the clips pane, the audio view) whose pictures were not ready when
// painted: a 200 ms timer of the pane polls them and repaints each row once all its pictures are
// ready. A null event stands for a row that waits only for the transport to stop.
#pragma once

#include <functional>
#include <map>
#include <set>

class CAudEvent;
class QObject;

class CPendingPictures {
public:
    static constexpr int kPeriodMsec = 200;

    // owner: the object whose timer polls.
    explicit CPendingPictures(QObject* owner) : m_owner(owner) {}
    ~CPendingPictures();
    CPendingPictures(const CPendingPictures&) = delete;
    CPendingPictures& operator=(const CPendingPictures&) = delete;

    // Row index counted from the top row; starts the timer when it is not running.
    void Add(int row, const CAudEvent* event);
    // One timer tick. Nothing while the transport is busy unless pictures are drawn then;
    // otherwise every row whose pictures are all ready is handed to invalidateRow and dropped,
    // and the timer stops when none is left.
    void Poll(bool transportBusy, bool drawPlayingAudio, const std::function<void(int row)>& invalidateRow);
    void Clear();
    bool IsEmpty() const { return m_rows.empty(); }
    int TimerId() const { return m_timer; }
    size_t RowCount() const { return m_rows.size(); }

private:
    void StopTimer();

    QObject* m_owner;
    std::map<int, std::set<const CAudEvent*>> m_rows;
    int m_timer = 0;
};
