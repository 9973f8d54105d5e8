/*
 * Copies the audio that clips use into new store files and then switches the clips over to them. A
 * run begins with one of the two create calls, takes any number of Write calls and ends in Close
 * or Abort. Write appends each material's frames to an output file shared by materials of the same
 * channels, rate and format, and notes where they went; the clips themselves stay untouched. Close
 * commits the files, builds new materials from those notes and only then hands them to the clips.
 */
#include "audio/AudDataCompactor.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"

#include <algorithm>
#include <cmath>

#include <unistd.h>

CAudDataCompactor::CAudDataCompactor() = default;
CAudDataCompactor::~CAudDataCompactor() = default;

bool CAudDataCompactor::CreateFile(int)
{
    Abort();
    m_open = true;
    // Zero bits makes Write keep each material's own format.
    m_bits = 0;
    return true;
}

bool CAudDataCompactor::CreateForBitDepth(int bits, bool dither)
{
    Abort();
    if (bits != 16 && bits != 24) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    m_open = true;
    m_bits = bits;
    m_dither = dither;
    return true;
}

void CAudDataCompactor::Abort()
{
    // Writers not committed remove their files.
    m_outputs.clear();
    m_done.clear();
    m_events.clear();
    m_open = false;
}

// A writer that could not be created is not put in the map, so a null return leaves no half-made
// output behind.
CAudDataCompactor::Output* CAudDataCompactor::OutputFor(const CAudMaterial& m, int format)
{
    const Key key{m.GetChannels(), m.GetRate(), format};
    auto it = m_outputs.find(key);
    if (it != m_outputs.end())
        return it->second.get();
    auto out = std::make_unique<Output>();
    if (!out->writer.Create(m.GetChannels(), m.GetRate(), format))
        return nullptr;
    return m_outputs.emplace(key, std::move(out)).first->second.get();
}

// The difference of two uniform values has the same triangular shape as their sum, but is centred
// on zero. At 16 bits the step is 1/32768, so a sample moves by less than that either way.
void CAudDataCompactor::Dither(std::vector<double>& samples, int format)
{
    // Triangular noise of one step either way: the sum of two uniform values.
    const double step = 1.0 / std::ldexp(1.0, format - 1);
    // A xorshift generator: its state must never be zero, or it would stay zero, and the non-zero
    // seed ensures that. The top 53 bits fit a double exactly, giving values from 0 up to but not
    // including 1.
    auto uniform = [this] {
        m_noise ^= m_noise << 13;
        m_noise ^= m_noise >> 7;
        m_noise ^= m_noise << 17;
        return double(m_noise >> 11) / double(uint64_t(1) << 53);
    };
    for (double& v : samples)
        v += (uniform() - uniform()) * step;
}

bool CAudDataCompactor::Write(CAudEvent* event)
{
    if (!m_open || !event) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    const AudMaterialPtr& m = event->GetMaterial();
    if (!m)
        return true; // nothing of the store
    // Noted before the check for finished materials, so a second clip sharing the audio also gets
    // the new material in Close. After a failure further down, the clip is listed without a
    // finished material, which is why the caller must abort and not close.
    m_events.emplace_back(event, m.get());
    if (m_done.count(m.get()))
        return true;
    Pending pending;
    pending.made = m; // keeps the material (and the old files) alive until Close
    pending.channels = m->GetChannels();
    pending.rate = m->GetRate();
    const int from = m->GetFormat();
    const int format = m_bits ? m_bits : from;
    // Dither only where the depth goes down: from more bits, or from a floating format.
    const bool dither = m_bits && m_dither && (from < 0 || from > m_bits);
    constexpr int64_t kBlock = 65536;
    std::vector<double> block;
    std::vector<uint8_t> bytes;
    int64_t at = 0;
    for (const SAudSegment& s : m->GetSegments()) {
        if (!s.file) {
            // Silence takes no room in a file. The empty key marks it, and its length is kept so
            // that later segments stay in position.
            pending.segments.push_back({Key{}, SAudSegment{nullptr, -1, 0, s.count}});
            at += s.count;
            continue;
        }
        Output* out = OutputFor(*m, format);
        if (!out)
            return false;
        const Key key{m->GetChannels(), m->GetRate(), format};
        // The new start is the number of frames already in the output: after 1000 frames from
        // earlier segments, this one starts at 1000.
        pending.segments.push_back({key, SAudSegment{nullptr, -1, out->frames, s.count}});
        // A segment of a whole file of the output's format is copied as the file's bytes.
        const bool raw = !dither && s.channel < 0 && s.file->GetInfo().format == format &&
                         s.file->GetChannels() == m->GetChannels();
        // Works in blocks to bound the memory used: 150000 frames go as 65536, 65536 and 18928.
        for (int64_t done = 0; done < s.count; done += kBlock) {
            const int64_t n = std::min(kBlock, s.count - done);
            if (raw) {
                bytes.resize(static_cast<size_t>(n * m->GetChannels() * AudFormatBytes(format)));
                // When the raw read fails, the block falls through to the decoding path below
                // instead of ending the run.
                if (s.file->ReadRaw(s.start + done, n, bytes.data())) {
                    if (!out->writer.WriteRaw(bytes.data(), n))
                        return false;
                    continue;
                }
            }
            block.resize(static_cast<size_t>(n * m->GetChannels()));
            // A missing file's silence is written as it plays.
            m->Read(at + done, n, block.data());
            if (dither)
                Dither(block, format);
            if (!out->writer.Write(block.data(), n))
                return false;
        }
        out->frames += s.count;
        at += s.count;
    }
    m_done.emplace(m.get(), std::move(pending));
    return true;
}

bool CAudDataCompactor::Close()
{
    if (!m_open) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    // All files are committed before any clip changes, so a failure here can still be undone
    // completely.
    for (auto& [key, out] : m_outputs) {
        out->file = out->writer.Commit();
        if (!out->file) {
            // The files already in place are of no clip: they go again.
            for (auto& [k, o] : m_outputs)
                if (o->file)
                    unlink(o->file->GetPath().c_str());
            Abort();
            return false;
        }
    }
    std::map<const CAudMaterial*, AudMaterialPtr> made;
    for (auto& [old, pending] : m_done) {
        std::vector<SAudSegment> segments;
        for (auto& [key, s] : pending.segments) {
            SAudSegment n = s;
            // A real output has at least one channel, so its key never equals the empty one.
            if (key != Key{})
                n.file = m_outputs.at(key)->file;
            segments.push_back(n);
        }
        made[old] = std::make_shared<const CAudMaterial>(pending.channels, pending.rate, std::move(segments));
    }
    // Every new material exists by now, so clips that shared audio before share the new one too.
    for (auto& [event, old] : m_events)
        event->SetMaterial(made.at(old));
    // Only clears the lists on this path: the writers are committed, so their files stay, and the
    // hold on the old materials is released.
    Abort();
    return true;
}
