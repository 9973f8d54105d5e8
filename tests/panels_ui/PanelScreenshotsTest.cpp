// Screenshots of every widget type, active, inactive and with reversed ranges, with the
// panel's pictures and in colours, under test-output/panels/ (looked at, not compared).
#include "PanelDrawingFixture.h"

#include "panels/model/Variable.h"

class PanelScreens : public PanelDrawing {
protected:
    // One row per look: active, inactive, reversed range; in a cluster with a shadow.
    void AddRow(int y, int look);
    // Made inactive once all are added (adding a widget works out who is active).
    std::vector<CWidgetCtl*> inactive;
};

void PanelScreens::AddRow(int y, int look)
{
    auto* row = static_cast<CWCluster*>(Add(kWidgetCluster, 8, y, 584, 190,
                                                 look == 0 ? "Active" : look == 1 ? "Inactive" : "Reversed", nullptr));
    row->GetCtl()->SetShadow(true);
    CWidget* widgets[] = {
        Add(kWidgetSlider, 16, y + 20, 32, 144, "Vol", row),
        Add(kWidgetSlider, 56, y + 20, 120, 40, "Pan", row),
        Add(kWidgetKnob, 56, y + 70, 40, 56, "Cut", row),
        Add(kWidgetKnob, 104, y + 70, 64, 80, "Res", row),
        Add(kWidgetButton, 184, y + 20, 32, 48, "Mute", row),
        Add(kWidgetButton, 224, y + 20, 32, 48, "Solo", row),
        Add(kWidgetLed, 264, y + 20, 12, 48, nullptr, row),
        Add(kWidgetLed, 284, y + 20, 28, 48, nullptr, row),
        Add(kWidgetMeter, 320, y + 20, 24, 144, "Lvl", row),
        Add(kWidgetMeter, 352, y + 20, 120, 24, nullptr, row),
        Add(kWidgetText, 352, y + 56, 120, 16, "Level %d dB", row),
        Add(kWidgetText, 352, y + 80, 120, 40, "A label too long for one line wraps", row),
        Add(kWidgetImage, 480, y + 20, 48, 48, nullptr, row),
        Add(kWidgetCluster, 184, y + 100, 120, 70, "Inner", row),
    };
    widgets[10]->SetValueText("level");
    widgets[13]->GetCtl()->SetBackBitmap(CSharedBitmap());
    const int values[] = {96, 40, 100, 30, 127, 0, 127, 0, 90, 50, 64, 1, 0, 0};
    for (size_t i = 0; i < std::size(widgets); ++i) {
        CWidgetCtl* ctl = widgets[i]->GetCtl();
        if (look == 2 && ctl->GetType() != kWidgetCluster)
            ctl->SetRange(127, 0, 127, 0);
        widgets[i]->SetValue(values[i], 1, nullptr, 0);
        if (look == 1)
            inactive.push_back(ctl);
    }
}


TEST_F(PanelScreens, EveryTypeActiveInactiveAndReversedWithAndWithoutPictures)
{
    panel->GetVariable("level")->SetValue(-6, 0, nullptr, 0);
    Root()->SetRect(0, 0, 600, 620);
    for (int look = 0; look < 3; ++look)
        AddRow(8 + look * 204, look);
    for (CWidgetCtl* ctl : inactive)
        ctl->SetActive(false);
    CPanelTestHost& host = Show(600, 620);
    EXPECT_FALSE(host.SavePicture("types-pictures").empty());
    panel->SetShowsBitmaps(false);
    host.Repaint();
    EXPECT_FALSE(host.SavePicture("types-colours").empty());
}
