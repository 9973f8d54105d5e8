/*
 * Collects waiting events per row in a map of sets, so a repaint that adds the same event again
 * changes nothing. Add starts the owner's timer; Poll, called from the owner's timer handling,
 * empties the map and stops it.
 */
#include "views/timeline/PendingPictures.h"

#include "audio/WavePictureSource.h"

#include <QObject>

CPendingPictures::~CPendingPictures()
{
    StopTimer();
}

void CPendingPictures::Add(int row, const CAudEvent* event)
{
    m_rows[row].insert(event);
    if (!m_timer && m_owner)
        m_timer = m_owner->startTimer(kPeriodMsec);
}

void CPendingPictures::Poll(bool transportBusy, bool drawPlayingAudio, const std::function<void(int)>& invalidateRow)
{
    if (transportBusy && !drawPlayingAudio)
        return;
    IWavePictureSource* source = IWavePictureSource::GetInstalled();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        bool ready = true;
        for (const CAudEvent* event : it->second)
            if (event && (!source || !source->IsPictureReady(event))) {
                ready = false;
                break;
            }
        if (ready) {
            // The callback must not call Clear, which would destroy the entry the loop stands on.
            if (invalidateRow)
                invalidateRow(it->first);
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    if (m_rows.empty())
        StopTimer();
}

void CPendingPictures::Clear()
{
    m_rows.clear();
    StopTimer();
}

void CPendingPictures::StopTimer()
{
    // The destructor comes here too, so the owner must still be alive then.
    if (m_timer && m_owner)
        m_owner->killTimer(m_timer);
    m_timer = 0;
}
