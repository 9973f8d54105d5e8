// Whole pictures against reviewed golden images: planetblupi's music000.mid and a file python3-mido
// writes with every symbol (tests/data/notation/every_symbol.py), to which the program's own chord,
// expression and hairpin events are added. A picture matches when at most 40 of its pixels differ by
// more than a third of the range in some channel: edge pixels of anti-aliased text may change with
// the font library, a moved head (about a hundred pixels) may not. HD_UPDATE_GOLDEN=1 writes the
// golden images instead.
#include "PaintFixture.h"
#include "notation/StaffAssignment.h"
#include "song/PercussionBindings.h"
#include "song/SeqFile.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {
const std::string kGolden = hd::test::DataPath() + "/notation/golden/";

// The number of pixels that differ clearly; all of them when the sizes differ.
int64_t DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return static_cast<int64_t>(a.width()) * a.height();
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int64_t differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col]))});
            differing += d > 85;
        }
    }
    return differing;
}

CEvent Chord(int tick, const char* name, std::vector<std::pair<int, int>> strings)
{
    CEvent e;
    e.Init(CEvent::Chord, tick);
    e.SetText(name);
    if (!strings.empty()) {
        e.SetChordStringCount(static_cast<int>(strings.size()));
        for (int i = 0; i < static_cast<int>(strings.size()); ++i) {
            e.SetChordFret(i, strings[i].first);
            e.SetChordFinger(i, strings[i].second);
        }
    }
    return e;
}
} // namespace

class StaffGolden : public PaintFixture {
protected:
    // Lays out the loaded song's tracks with notes, paints the first measures and compares.
    void PaintAndCompare(const std::string& name, std::vector<int> tracks, int width, int resolution = 2)
    {
        m_doc = std::make_unique<CStaffDoc>(m_song.get());
        m_doc->SetResolution(resolution);
        ASSERT_TRUE(m_fonts.Create(*m_doc, 26, 96));
        m_layout = std::make_unique<CStaffLayout>(m_song.get(), m_doc.get());
        m_layout->SetMetrics(m_fonts.metrics);
        ASSERT_EQ(m_layout->SetStaffTracks(tracks), 1);
        m_layout->SetSongStartShown(true);
        m_layout->SetLeftTime(0);
        ASSERT_EQ(m_layout->RebuildLayout(-1, 1, width), -1);
        m_painter = std::make_unique<CStaffPainter>(*m_layout, m_fonts);
        const StaffInfo& last = m_layout->GetStaff(m_layout->GetStaffCount() - 1);
        // Room above the first staff for chord grids.
        const int pad = 6 * m_fonts.metrics.staffSpace;
        const int height = last.y + 4 * m_fonts.metrics.staffSpace + last.bottomMargin - m_layout->GetOriginY();
        m_canvas = std::make_unique<RecordingCanvas>(m_fonts.metrics.staffSpace, width, height + pad);
        m_painter->clientWidth = width;
        m_painter->clientHeight = height;
        m_painter->now = -1; // no now line in the picture
        m_canvas->painter->translate(0, pad);
        m_painter->PaintLayout(*m_canvas->dc, 1, RowRight(), 0, false);
        const QImage& image = m_canvas->image;
        image.save(StaffOutputPath(QString::fromStdString(name)));
        const std::string golden = kGolden + name;
        if (std::getenv("HD_UPDATE_GOLDEN")) {
            ASSERT_TRUE(image.save(QString::fromStdString(golden)));
            GTEST_SKIP() << "wrote " << golden;
        }
        QImage expected(QString::fromStdString(golden));
        ASSERT_FALSE(expected.isNull()) << "no golden image " << golden;
        EXPECT_LE(DifferingPixels(image, expected), 40) << name << " differs from its golden image";
        // The comparison sees a head moved by a staff space.
        QImage moved = expected.copy();
        {
            QPainter p(&moved);
            p.fillRect(QRect(moved.width() / 3, moved.height() / 3, m_fonts.metrics.headWidth, m_fonts.metrics.staffSpace),
                       Qt::black);
        }
        EXPECT_GT(DifferingPixels(moved, expected), 40);
    }

    std::vector<int> TracksWithNotes() const
    {
        std::vector<int> out;
        const CDict<int, CTrack*>& tracks = m_song->GetTracks();
        for (int t = 0; t < tracks.GetCount(); ++t) {
            const CTrack* track = tracks.GetValueAt(t);
            if (track->GetStreams().GetCount() > 0 && track->GetStreams().GetAt(0)->FindFirstNote())
                out.push_back(tracks.GetKeyAt(t));
        }
        return out;
    }

    CTrack* TrackNamed(const char* name) const
    {
        const CDict<int, CTrack*>& tracks = m_song->GetTracks();
        for (int t = 0; t < tracks.GetCount(); ++t)
            if (std::string(tracks.GetValueAt(t)->GetName()) == name)
                return tracks.GetValueAt(t);
        return nullptr;
    }
};

TEST_F(StaffGolden, PlanetblupiMusic000)
{
    const std::string file = "/usr/share/planetblupi/music/music000.mid";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    m_song.reset(CSeq::Create());
    const int status = LoadSongFromPath(m_song.get(), file);
    ASSERT_TRUE(status == sfsSuccess || IsSongFileWarning(status)) << status;
    std::vector<int> tracks = TracksWithNotes();
    ASSERT_FALSE(tracks.empty());
    PaintAndCompare("music000.png", tracks, 900);
}

TEST_F(StaffGolden, EverySymbol)
{
    if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    const std::string path = m_home.Path() + "/every.mid";
    const std::string command = "/usr/bin/python3 " + hd::test::DataPath() + "/notation/every_symbol.py " + path;
    ASSERT_EQ(std::system(command.c_str()), 0);
    m_song.reset(CSeq::Create());
    const int status = LoadSongFromPath(m_song.get(), path);
    ASSERT_TRUE(status == sfsSuccess || IsSongFileWarning(status)) << status;

    const std::pair<const char*, int> clefs[] = {{"Melody", ClefTreble},    {"Bass", ClefBass},
                                                 {"Rests", ClefAlto},       {"Tenor", ClefTenor},
                                                 {"Octave", ClefOctaveTreble}, {"Drums", ClefPercussionStaff},
                                                 {"Cowbell", ClefPercussionLine}};
    std::vector<int> tracks;
    for (const auto& [name, clef] : clefs) {
        CTrack* t = TrackNamed(name);
        ASSERT_TRUE(t) << name << " among " << [&] {
            std::string names;
            for (int i = 0; i < m_song->GetTracks().GetCount(); ++i)
                names += std::string(" \"") + m_song->GetTracks().GetValueAt(i)->GetName() + "\"";
            return names;
        }();
        t->SetStoredPair(clef, 0);
        if (clef == ClefPercussionStaff)
            t->SetPercussionBindings(MakeDefaultPercussionBindings(0));
        tracks.push_back(t->GetNumber());
    }
    // The program's own symbols on the melody: chords with and without grids (a barre at the
    // fifth fret gets "fr."), dynamics, a crescendo and a decrescendo.
    CStream* clip = TrackNamed("Melody")->GetStreams().GetAt(0);
    const int Q = m_song->GetTimebase();
    auto insert = [&](const CEvent& e) { clip->InsertEvents(clip->FindTimeAfter(e.GetTime()), e, 1); };
    insert(Chord(0, "Am7", {{0, -1}, {0, 0}, {2, 2}, {0, 0}, {1, 1}, {0, 0}}));
    insert(Chord(2 * Q, "Bbmaj7", {}));
    insert(Chord(4 * Q, "D7", {{5, 1}, {5, 1}, {7, 3}, {5, 1}, {7, 4}, {5, 1}}));
    insert(Chord(6 * Q, "F#m7[b5]", {}));
    for (auto [tick, text] : {std::pair{0, "mf"}, {4 * Q, "p"}, {6 * Q, "dolce"}}) {
        CEvent e;
        e.Init(CEvent::Expression, tick);
        e.SetText(text);
        insert(e);
    }
    for (auto [tick, crescendo] : {std::pair{Q, true}, {5 * Q, false}}) {
        CEvent e;
        e.Init(CEvent::Hairpin, tick);
        e.SetDuration(2 * Q - 30);
        e.SetCrescendo(crescendo);
        insert(e);
    }
    PaintAndCompare("every-symbol.png", tracks, 900, 3);
}
