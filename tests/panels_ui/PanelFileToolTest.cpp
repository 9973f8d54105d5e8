// A panel the program saved, put through paneldump --save and opened again by the program: every
// widget keeps its pictures, the kinds' built-in ones (wallpaper, knob, button, slider) included.
#include "PanelDrawingFixture.h"

#include "panels/model/PanelFileFrame.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "support/CommandLine.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace {

// What a widget shows as pictures: the image's identity for a built-in picture (one per kind
// in the process), its bytes for any other, nothing for none.
struct SPictures {
    const void* fore = nullptr;
    const void* back = nullptr;
    std::vector<uint8_t> foreDib, backDib;
    bool foreBuiltIn = false, backBuiltIn = false;
    bool operator==(const SPictures&) const = default;
};

std::vector<SPictures> PicturesOf(CPanel& panel)
{
    std::vector<SPictures> out;
    std::function<void(CWidget*)> walk = [&](CWidget* w) {
        CWidgetCtl* c = w->GetCtl();
        SPictures p;
        p.foreBuiltIn = c->IsForeBuiltIn();
        p.backBuiltIn = c->IsBackBuiltIn();
        if (c->HasForeBitmap())
            p.foreBuiltIn ? void(p.fore = c->GetForeIdentity()) : void(p.foreDib = c->GetForeBitmap().GetDib());
        if (c->HasBackBitmap())
            p.backBuiltIn ? void(p.back = c->GetBackIdentity()) : void(p.backDib = c->GetBackBitmap().GetDib());
        out.push_back(p);
        if (auto* cluster = dynamic_cast<CWCluster*>(w))
            for (int i = 0; i < cluster->GetChildCount(); ++i)
                walk(cluster->GetChild(i));
    };
    walk(panel.GetRootCluster());
    return out;
}

} // namespace

TEST_F(PanelDrawing, PaneldumpSaveKeepsTheBuiltInPicturesAndTheOwnOnes)
{
#ifndef HD_PANELDUMP
    GTEST_SKIP() << "paneldump is not built";
#else
    TestHome home;
    Add(kWidgetKnob, 10, 10, 32, 48, "Pan");
    Add(kWidgetButton, 50, 10, 40, 20, "Mute");
    Add(kWidgetSlider, 100, 10, 32, 144, "Volume");
    CWidget* own = Add(kWidgetImage, 150, 10, 40, 40);
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(0x336699);
    CSharedBitmap picture;
    ASSERT_TRUE(picture.SetDib(PanelDibFromImage(image)));
    own->GetCtl()->SetForeBitmap(picture);
    const std::vector<SPictures> made = PicturesOf(*panel);
    ASSERT_TRUE(made[0].backBuiltIn && made[0].back) << "the root's wallpaper";
    ASSERT_TRUE(made[1].backBuiltIn && made[1].back) << "the knob's picture";

    const std::string saved = home.File("made.TunemillPanelcraft"), again = home.File("again.TunemillPanelcraft");
    ASSERT_TRUE(SavePanelFile(*panel, saved, 0));
    const std::string tool = hd::test::BuildPath() + "/" HD_PANELDUMP;
    ASSERT_EQ(std::system(("'" + tool + "' --save '" + again + "' '" + saved + "' >/dev/null").c_str()), 0);
    for (const std::string& path : {saved, again}) {
        CPanel read(&hostApp, nullptr);
        std::string error;
        ASSERT_TRUE(LoadPanelFile(read, path, kPanelReadLayout, nullptr, &error)) << path << ": " << error;
        EXPECT_TRUE(PicturesOf(read) == made) << path;
    }
    // The tool itself tells the built-in pictures from the file's own.
    const std::string json = ShellOutput("'" + tool + "' '" + again + "'");
    EXPECT_NE(json.find("\"back\": \"built-in\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"fore\": {\"width\": 8, \"height\": 6}"), std::string::npos) << json;
#endif
}
