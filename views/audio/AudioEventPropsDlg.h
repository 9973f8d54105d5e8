// "Audio Event Properties": an audio clip's start as a time or as a sample (each field following
// the other while the user types), its velocity and name; the anchor shown, not edited.
#pragma once

#include "props/PropInt.h"
#include "props/PropText.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

#include <cstdint>

class CEvent;
class CSeq;

class CAudioEventPropsDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 221, kTimeId = 1019, kSampleId = 1145, kVelocityId = 1146, kNameId = 1044, kAnchorId = 1801,
        kDurationId = 1147
    };
    static constexpr int kStrSamples = 16880;

    CAudioEventPropsDlg(CSeq* song, const CEvent& event, int64_t startSample, QWidget* parent = nullptr);

    // After OK: the values taken.
    int32_t GetTime() const { return m_time.m_value; }
    int32_t GetSample() const { return m_sample.m_value; }
    int GetVelocity() const { return m_velocity.m_value; }
    const std::string& GetName() const { return m_name.m_text; }

protected:
    bool OnInitDialog() override;

private:
    void OnTimeEdited();
    void OnSampleEdited();

    CSeq* m_song;
    CPropTime m_time;
    CPropInt m_sample;
    CPropInt m_velocity;
    CPropText m_name;
    CPropInt m_anchor;
    int64_t m_duration = 0;
    int32_t m_currentTime = 0;
    int32_t m_currentSample = 0;
    // Set once the fields are filled: typing in one field rewrites the other.
    bool m_mirror = false;
};
