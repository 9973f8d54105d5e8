/*
 * Moves selected events toward the points of a groove pattern and blends start, length and
 * velocity by separate strengths. The options, the chosen names and the current pattern are shared
 * state outside the command. Binding script arguments drops the current pattern, Prepare obtains
 * one if none is set, and Apply copies the options and works out the range and the sensitivity
 * window before walking the clips. OnStream then looks up a groove point for each event that
 * qualifies, decides what to do when it lies outside the window, and writes the event back.
 */
#include "editing/CmdGrooveQuantize.h"
#include "props/ScriptArgument.h"

#include <algorithm>
#include <cstring>

#include "settings/UserPath.h"
#include "editing/GrooveFile.h"
#include "editing/GrooveOptions.h"
#include "editing/GroovePoint.h"
#include "editing/OptionBinding.h"
#include "editing/QuantizeTime.h"
#include "editing/StretchAudioEvent.h"
#include "editing/Selection.h"
#include "platform/sys/File.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "props/Variant.h"

namespace {

void AllGrooveOptions(CProperty* props[GrooveOptions::kCount])
{
    for (int i = 0; i < GrooveOptions::kCount; ++i)
        props[i] = GetGrooveOptions().At(i);
}

// Names of a legacy preset longer than a path are not names; they are cut there.
constexpr uint32_t kMaxLegacyName = 260;

// Reads a little-endian 32-bit length and then that many bytes. The position moves past the whole
// string even when the name is cut, so the next one is read from the right place: a length of 300
// keeps 260 bytes and advances 304. The position must not be beyond the size on entry, as the
// unsigned subtraction would wrap.
bool ReadLegacyString(const uint8_t* data, size_t size, size_t& pos, std::string& out)
{
    if (size - pos < 4)
        return false;
    uint32_t length = data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 | static_cast<uint32_t>(data[pos + 3]) << 24;
    pos += 4;
    if (length > size - pos)
        return false;
    out.assign(reinterpret_cast<const char*>(data + pos), std::min(length, kMaxLegacyName));
    pos += length;
    return true;
}

bool HasDuration(int type)
{
    return type == CEvent::Note || type == CEvent::Hairpin;
}

} // namespace

bool CCmdGrooveQuantize::GetKspArguments(std::vector<std::string>& args)
{
    GrooveOptions& o = GetGrooveOptions();
    return ScriptArguments({&o.resolution, &o.sensitivity, &o.timeStrength, &o.durationStrength, &o.velocityStrength,
                            &o.outside, &o.fileName, &o.patternName, &o.onlyNotes, &o.stretchAudio},
                           args);
}

bool CCmdGrooveQuantize::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    size_t n = args.size();
    if (n != 7 && n != 9 && n != 10) {
        error = "EditGrooveQuantize40: Wrong number of arguments";
        return false;
    }
    GrooveOptions& o = GetGrooveOptions();
    CProperty* props[10] = {&o.resolution, &o.sensitivity, &o.timeStrength, &o.durationStrength,
                            &o.velocityStrength, &o.outside, nullptr, nullptr, &o.onlyNotes, &o.stretchAudio};
    // The seven-argument form has no file name, so its last argument is the pattern. Nine
    // arguments end at onlyNotes and the tenth is stretchAudio.
    if (n == 7) {
        props[6] = &o.patternName;
    } else {
        props[6] = &o.fileName;
        props[7] = &o.patternName;
    }
    if (!BindArgumentsInOrder(args, props, error))
        return false;
    // A script's run reads its pattern afresh.
    SetCurrentGroovePattern(nullptr);
    // The seven-argument form names a pattern of the file chosen last.
    if (n != 7)
        GrooveChosenFile() = o.fileName.m_text;
    GrooveChosenPattern() = o.patternName.m_text;
    return true;
}

void CCmdGrooveQuantize::GetPresetClassId(uint8_t id[16])
{
    // {1EAD77C0-FCEC-11CF-953F-00AA00A76449}
    static const uint8_t kId[16] = {0xC0, 0x77, 0xAD, 0x1E, 0xEC, 0xFC, 0xCF, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

bool CCmdGrooveQuantize::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    CProperty* props[GrooveOptions::kCount];
    AllGrooveOptions(props);
    if (!old || size < 200)
        return false;
    // The two names follow a fixed block of 200 bytes, which the size check above guarantees is
    // there.
    size_t pos = 200;
    std::string file, pattern;
    if (!ReadLegacyString(old, size, pos, file) || !ReadLegacyString(old, size, pos, pattern))
        return false;
    // The shared options are touched only after both names have been read, so a preset cut short
    // fails without altering them.
    ReadLegacyPresetSlots(old, size, props, 10);
    GrooveOptions& o = GetGrooveOptions();
    o.fileName.m_text = file;
    o.patternName.m_text = pattern;
    return WritePresetVariants(out, props, GrooveOptions::kCount);
}

GroovePatternPtr CCmdGrooveQuantize::ObtainPattern(int timebase)
{
    const std::string& file = GrooveChosenFile();
    const std::string& name = GrooveChosenPattern();
    // One name is enough to choose the file. If the file then gives no pattern, the result is
    // null; the clipboard is not tried in its place.
    if (!file.empty() || !name.empty()) {
        std::string path = MakeGrooveFilePath(GetGrooveFolder().GetPath(), file);
        return path.empty() ? nullptr : ReadGroovePattern(path, name, static_cast<uint32_t>(timebase));
    }
    if (CStream* clip = GetGrooveClipboardClip())
        return MakeGrooveFromClip(*clip, GetGrooveOptions().resolution.m_value, timebase, nullptr);
    return nullptr;
}

bool CCmdGrooveQuantize::Prepare(CSelection* selection, CDuperSwapper*)
{
    m_song = selection->GetSong();
    // A pattern that is already current is kept, so repeated runs do not load it again until
    // something clears it, as KspBindArguments does.
    if (!GetCurrentGroovePattern())
        SetCurrentGroovePattern(ObtainPattern(m_song->GetTimebase()));
    return GetCurrentGroovePattern() != nullptr;
}

bool CCmdGrooveQuantize::Apply(CSelection* working)
{
    GrooveOptions& shared = GetGrooveOptions();
    if (!m_song || !m_song->GetMeterKeyMap() || !GetCurrentGroovePattern())
        return false;
    // This is a reference, so a corrected choice also lands in the shared record, and it must come
    // before the copy into m_options. Quantizing outside events needs a positive resolution, and
    // without one they are left alone.
    int& choice = shared.outside.m_value;
    if (choice < 0 || choice > 3 || (choice == outsideQuantize && shared.resolution.m_value <= 0))
        choice = outsideDoNotChange;
    m_options = shared;
    const GrooveOptions& o = m_options;
    if (o.timeStrength.m_value == 0 && o.durationStrength.m_value == 0 && o.velocityStrength.m_value == 0)
        return true;
    // Half the resolution, scaled by the sensitivity in percent: a resolution of 480 at 50 gives
    // 240 * 50 / 100 = 120 ticks to either side.
    m_halfWidth = static_cast<int64_t>(o.resolution.m_value / 2) * o.sensitivity.m_value / 100;
    m_from = working->GetFrom();
    m_thru = working->GetThru();
    // The batch has to outlive the walk, since OnStream stretches audio events while it runs.
    CAudioStretchBatch batch(working, o.durationStrength.m_value != 0 && o.stretchAudio.m_value);
    return working->ForEachStream(this, false);
}

int CCmdGrooveQuantize::OnStream(CSelection* selection, CStream* clip)
{
    const GrooveOptions& o = m_options;
    const GroovePattern& pattern = *GetCurrentGroovePattern();
    const CMeterKeyMap& map = *m_song->GetMeterKeyMap();
    bool changed = false;
    int count = clip->GetEventCount();
    // Moved events are written back at their old index and sorted only after the loop. Those still
    // ahead therefore keep their original order, and the loop can stop at the first one past the
    // range.
    for (int i = std::max(0, clip->FindTime(m_from)); i < count; ++i) {
        CEvent e;
        if (!clip->GetEvent(e, i))
            continue;
        if (e.GetTime() > m_thru)
            break;
        if (!selection->GetSelectedEventSpan(clip, i, 1, nullptr, nullptr))
            continue;
        int type = e.GetType();
        // This option reads the other way round from quantize's of the same label.
        if (!o.onlyNotes.m_value && type != CEvent::Note && type != CEvent::Lyric && type != CEvent::Audio)
            continue;
        int64_t t0 = e.GetTime();
        int64_t d0 = e.GetDurationTicks(m_song);
        // Types without a velocity get 0, which also keeps them out of the velocity step below.
        int velocity = type == CEvent::Note ? e.GetData2() & 0x7F : type == CEvent::Audio ? e.GetAudioVelocity() : 0;
        SGroovePoint point = LookupGroovePoint(pattern, map, t0, velocity);
        if (!point.found)
            continue;
        int64_t target = point.time;
        int64_t lengthTarget = point.duration;
        int velocityTarget = point.velocity;
        int durationStrength = o.durationStrength.m_value;
        // When the pattern gives no length, the event's end is looked up as a point too, and the
        // length runs between the two targets. An event from 100 to 300 whose ends go to 120 and
        // 330 aims at 210. An end that does not fall after the new start leaves the length target
        // as it was.
        if (durationStrength > 0 && HasDuration(type) && d0 >= 1 && !((pattern.flags & grvDurations) && lengthTarget)) {
            SGroovePoint end = LookupGroovePoint(pattern, map, t0 + d0, velocity);
            if (target < end.time)
                lengthTarget = std::min<int64_t>(end.time - target, 65535);
        }
        bool outside = std::abs(target - t0) > m_halfWidth;
        // Here the plain grid replaces the groove point. The length first runs to the next grid
        // time, then to the event's own quantized end if that is inside the window and differs
        // from the start.
        if (outside && o.outside.m_value == outsideQuantize) {
            SQuantizeResult q = QuantizeTime(map, t0, o.resolution.m_value, durationStrength, 50,
                                             o.sensitivity.m_value, 0);
            target = q.time;
            lengthTarget = std::min<int64_t>(q.next - target, 65535);
            if (durationStrength > 0 && HasDuration(type) && d0 > 0) {
                SQuantizeResult qe = QuantizeTime(map, t0 + d0, o.resolution.m_value, durationStrength, 50,
                                                  o.sensitivity.m_value, 0);
                if (qe.inside && qe.time != target)
                    lengthTarget = std::min<int64_t>(qe.time - target, 65535);
            }
            // A target of 0 means no velocity change, as the velocity step below skips it.
            velocityTarget = 0;
        }
        // Only this choice drops the event; the ones not handled here go on with the groove
        // point's own targets.
        if (outside && o.outside.m_value == outsideDoNotChange)
            continue;
        if (o.timeStrength.m_value > 0)
            e.SetTime(std::max<int64_t>(0, Blend(t0, target, o.timeStrength.m_value)));
        const bool stretch = type == CEvent::Audio && o.stretchAudio.m_value;
        // The test on the old length also protects the division that gives the stretch ratio.
        if (durationStrength > 0 && (HasDuration(type) || stretch) && d0 > 0 && lengthTarget > 0) {
            const int64_t length = std::clamp<int64_t>(Blend(d0, lengthTarget, durationStrength), 0, 65535);
            if (stretch) {
                // The stretched event keeps its new start.
                if (!StretchAudioEventTo(clip, i, selection, static_cast<double>(length) / d0, e))
                    return walkStop;
            } else {
                e.SetDuration(length);
            }
        }
        // Only the low byte of the target counts as a velocity, and a zero there leaves the
        // event's velocity alone. So does a velocity that is already 0.
        if (o.velocityStrength.m_value > 0 && (type == CEvent::Note || type == CEvent::Audio) && velocity > 0
            && (velocityTarget & 0xFF) != 0) {
            int v = static_cast<int>(std::clamp<int64_t>(Blend(velocity, velocityTarget & 0xFF, o.velocityStrength.m_value), 0, 127));
            if (type == CEvent::Audio)
                e.SetAudioVelocity(v);
            else
                e.SetVelocity(v);
        }
        clip->SetEvent(i, e);
        changed = true;
    }
    if (changed)
        clip->Sort();
    return walkNext;
}
