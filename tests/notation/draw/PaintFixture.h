// Songs laid out with the notation font's measured metrics and painted on a recording device.
#pragma once

#include "RecordingDC.h"
#include "notation/NotationFixture.h"
#include "notation/draw/NotationGlyphs.h"
#include "notation/draw/StaffPainter.h"
#include "support/TestPaths.h"
#include "ui/ScreenColors.h"

#include <QDir>

#include <functional>

inline QString StaffOutputPath(const QString& name)
{
    const QString dir = QString::fromStdString(hd::test::BuildPath()) + QStringLiteral("/test-output/staff");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

class PaintFixture : public NotationFixture {
protected:
    void SetUp() override
    {
        NotationFixture::SetUp();
        CUiApp::Ensure();
    }

    CStaffPainter& Lay(std::vector<int> tracks, const std::function<void(CStaffDoc&)>& tweak = {}, int width = 100000,
                       int pointSize = 26)
    {
        SaveAndLoad();
        m_doc = std::make_unique<CStaffDoc>(m_song.get());
        m_doc->SetResolution(2);
        m_doc->fill = false;
        m_doc->trim = false;
        if (tweak)
            tweak(*m_doc);
        EXPECT_TRUE(m_fonts.Create(*m_doc, pointSize, 96));
        m_layout = std::make_unique<CStaffLayout>(m_song.get(), m_doc.get());
        m_layout->SetMetrics(m_fonts.metrics);
        EXPECT_EQ(m_layout->SetStaffTracks(tracks), 1);
        m_layout->SetSongStartShown(true);
        m_layout->SetLeftTime(0);
        EXPECT_EQ(m_layout->RebuildLayout(-1, 1, width), -1);
        m_painter = std::make_unique<CStaffPainter>(*m_layout, m_fonts);
        return *m_painter;
    }

    int RowRight() const
    {
        const int last = m_layout->GetLastSlot();
        return m_painter->PositionX(last, m_layout->GetSlot(last).Length32(), 32);
    }

    // Paints the whole row on a recording canvas as wide as the row.
    RecordingDC& Paint(int height = 260)
    {
        const int width = std::min(RowRight() - m_layout->GetOriginX() + 20, 4000);
        m_canvas = std::make_unique<RecordingCanvas>(m_fonts.metrics.staffSpace, width, height);
        m_painter->clientWidth = width;
        m_painter->clientHeight = height;
        m_painter->PaintLayout(*m_canvas->dc, 1, RowRight(), 0, true);
        return *m_canvas->dc;
    }

    // The first measures of the picture, up to a width.
    void Save(const QString& name, int width = 520)
    {
        m_canvas->image.copy(0, 0, std::min(width, m_canvas->image.width()), m_canvas->image.height())
            .save(StaffOutputPath(name));
    }

    // A part of the picture enlarged, to look at.
    void SaveZoom(const QString& name, int width = 260, int height = 130, int factor = 3)
    {
        m_canvas->image.copy(0, 0, width, height).scaled(width * factor, height * factor).save(StaffOutputPath(name));
    }

    // Beam bars: filled rectangles as thick as a beam and wider than a stem.
    std::vector<DrawOp> Beams(const RecordingDC& dc) const
    {
        const int t = BeamThickness(m_fonts.metrics.staffSpace);
        std::vector<DrawOp> out;
        const int s = m_fonts.metrics.staffSpace;
        for (const DrawOp& op : dc.Ops('R')) {
            if (op.y2 - op.y1 != t || op.x2 - op.x1 <= 1)
                continue;
            // Not a half rest on the middle line nor a whole rest hanging from the line above.
            bool rest = false;
            for (int i = 0; i < m_layout->GetStaffCount(); ++i) {
                const int y = m_layout->GetStaff(i).y;
                rest = rest || op.y2 == y + 2 * s || op.y1 == y + s;
            }
            if (!rest)
                out.push_back(op);
        }
        return out;
    }
    // Stems: rules without width (one pixel), longer than two staff spaces.
    std::vector<DrawOp> Stems(const RecordingDC& dc) const
    {
        std::vector<DrawOp> out;
        for (const DrawOp& op : dc.Ops('R'))
            if (op.x2 == op.x1 && op.y2 - op.y1 > 2 * m_fonts.metrics.staffSpace &&
                op.y2 - op.y1 < 6 * m_fonts.metrics.staffSpace)
                out.push_back(op);
        return out;
    }

    CNotationFonts m_fonts;
    std::unique_ptr<CStaffPainter> m_painter;
    std::unique_ptr<RecordingCanvas> m_canvas;
};
