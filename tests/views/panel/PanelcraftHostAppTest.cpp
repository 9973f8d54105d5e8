// The host services a panel asks of the program: settings in their lookup orders, key bindings,
// tracks, hints and the modified flag of the song document, media command lines to its transport.
#include "PanelLiveFixture.h"

#include "editing/Hints.h"
#include "resources/CommandIds.h"
#include "settings/RegKey.h"
#include "panels/model/PanelJoystick.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/PanelComboBox.h"

#include <functional>

namespace {

using PanelcraftHostApp = PanelLiveFixture;

// Calls the panel's host object directly, or through a widget whose first action leads to it, and
// checks what reaches the rest of the program. The fixture's view host stands at the far end: it
// supplies the INI values, the transport flags and the key bindings, and collects the record
// lights and media commands. Hints and the modified flag are read from the song's document. Tests
// put that shared state in place before the call, and clear lists and flags that earlier steps may
// have touched.
TEST_F(PanelcraftHostApp, SettingsFollowTheirLookupOrders)
{
    CSongPanel s;
    CPanelcraftHostApp& host = *s.host;
    struct Case {
        const char* name;
        std::map<std::string, int> ini;
        std::map<std::string, int> registry;
        // Deferred until the case's INI and registry values are in place; calling the host while
        // the table is built would read the settings too early.
        std::function<int()> read;
        int expected;
    };
    // Read together, the undo step cases fix one order: INI MaxPanelUndoSteps, registry
    // MaxPanelUndoSteps, INI MaxUndoSteps, registry MaxUndoSteps, then 128. The polling rate goes
    // the other way, registry before INI. It is read with a comma expression because
    // GetJoystickSettings has to run first: that call fetches the rate which
    // GetJoystickPollingRate then returns. The base octave is held to -8 to 89, so -20 gives -8
    // and 200 gives 89.
    const std::vector<Case> cases = {
        {"undo steps default", {}, {}, [&] { return host.GetMaxUndoSteps(); }, 128},
        {"undo steps: registry MaxUndoSteps", {}, {{"MaxUndoSteps", 20}}, [&] { return host.GetMaxUndoSteps(); }, 20},
        {"undo steps: INI MaxUndoSteps before registry", {{"MaxUndoSteps", 30}}, {{"MaxUndoSteps", 20}},
         [&] { return host.GetMaxUndoSteps(); }, 30},
        {"undo steps: registry MaxPanelUndoSteps before INI MaxUndoSteps", {{"MaxUndoSteps", 30}},
         {{"MaxPanelUndoSteps", 40}}, [&] { return host.GetMaxUndoSteps(); }, 40},
        {"undo steps: INI MaxPanelUndoSteps first", {{"MaxPanelUndoSteps", 50}}, {{"MaxPanelUndoSteps", 40}},
         [&] { return host.GetMaxUndoSteps(); }, 50},
        {"base octave INI before registry", {{"BaseOctave", 3}}, {{"BaseOctave", 5}}, [&] { return host.GetBaseOctave(); }, 3},
        {"base octave clamped low", {{"BaseOctave", -20}}, {}, [&] { return host.GetBaseOctave(); }, -8},
        {"base octave clamped high", {}, {{"BaseOctave", 200}}, [&] { return host.GetBaseOctave(); }, 89},
        {"bitmaps default", {}, {}, [&] { return host.ShowsWidgetBitmaps(); }, 1},
        {"bitmaps answered as 0 or 1", {}, {{"PanelsShowWidgetBitmaps", 7}}, [&] { return host.ShowsWidgetBitmaps(); }, 1},
        {"bitmaps off in INI", {{"PanelsShowWidgetBitmaps", 0}}, {{"PanelsShowWidgetBitmaps", 1}},
         [&] { return host.ShowsWidgetBitmaps(); }, 0},
        {"joysticks default on", {}, {}, [&] { return host.GetJoystickSettings(); }, 1},
        {"joysticks INI before registry", {{"PanelcraftJoystickEnable", 0}}, {{"PanelcraftJoystickEnable", 1}},
         [&] { return host.GetJoystickSettings(); }, 0},
        {"polling rate: registry before INI", {{"PanelcraftJoystickPollingRate", 10}},
         {{"PanelcraftJoystickPollingRate", 25}}, [&] { return host.GetJoystickSettings(), GetJoystickPollingRate(); }, 25},
        {"polling rate: INI when the registry has none", {{"PanelcraftJoystickPollingRate", 10}}, {},
         [&] { return host.GetJoystickSettings(), GetJoystickPollingRate(); }, 10},
        {"compilation default off", {}, {}, [&] { return host.IsCompilationEnabled(); }, 0},
        {"compilation on from the registry", {}, {{"PanelcraftCompilationEnable", 9}},
         [&] { return host.IsCompilationEnabled(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegUnloadAll();
        CRegKey key(nullptr, CRegKey::modeCreate);
        for (const auto& [name, value] : c.registry)
            key.SetDword(name.c_str(), uint32_t(value));
        // Assigning the whole map also drops the previous case's INI values.
        viewHost.ini = c.ini;
        EXPECT_EQ(c.read(), c.expected);
        // Registry values outlive the case, unlike the INI map. A polling rate of 25 left behind
        // would win over the INI's 10 in the next case. The check above is an EXPECT, so this
        // cleanup also runs after a failed case.
        for (const auto& [name, value] : c.registry)
            key.DeleteValue(name.c_str());
    }
}

// Records what the key bindings ask of the program; a command posted runs at once and may ask
// the panel's host for another binding, as a bound command that moves a widget would.
struct CBindingHost : IBindingHost {
    // Agreeing to every command lets the binding get as far as PostCommand, where it is recorded.
    bool CanRunCommand(int) override { return true; }
    void PostCommand(int id) override
    {
        // Recorded before the nested call, so an inner command that got through would appear as a
        // second entry.
        posted.push_back(id);
        if (nested)
            nested();
    }
    bool PressDialogButton(int) override { return false; }
    bool RunKspFile(const std::string&) override { return false; }
    bool OpenLayoutFile(const std::string&) override { return false; }
    bool OpenPanelFile(const std::string&) override { return false; }
    std::string ConfiguredFolder(const char*) override { return {}; }
    void Beep() override { ++beeps; }
    std::vector<int> posted;
    std::function<void()> nested;
    int beeps = 0;
};

TEST_F(PanelcraftHostApp, ABindingActionRunsTheBoundCommandAndANestedOneBeeps)
{
    CKeyBindings bindings;
    CBindingHost bindingHost;
    bindings.SetHost(&bindingHost);
    viewHost.bindings = &bindings;
    CSongPanel s;
    s.Clip(0, {}); // the widget's track: a widget without one is inactive
    const int index = CKeyBindings::CommandIndex(ID_TRANSPORT_REWIND);
    ASSERT_GT(index, 0);
    CPanel panel(s.host.get(), s.Song());
    CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &panel, panel.GetRootCluster());
    w->SetRect(0, 0, 32, 48);
    // Widgets count tracks from 1, so this is the song's track 0, which got its clip above.
    w->SetTrackNumber(1);
    w->SetValueText("b");
    w->GetCtl()->SetRange(0, 127, 0, 0);
    ASSERT_EQ(w->GetFirstAction().Set(kActBinding, nullptr, nullptr, nullptr, uint32_t(index), 0), 0);
    // Runs the binding straight through the host first, so a failure further down points to the
    // widget's action or the nesting and not to the binding itself.
    s.host->ExecuteBinding(uint32_t(index));
    ASSERT_EQ(bindingHost.posted, std::vector<int>{ID_TRANSPORT_REWIND});
    // Cleared so that the next comparison sees only what the widget's move posts.
    bindingHost.posted.clear();
    // Asks for the same binding from inside PostCommand, while the outer one is still running. The
    // host has to stop it there: if it were posted, this function would call itself without end.
    bindingHost.nested = [&] { s.host->ExecuteBinding(uint32_t(index)); };
    w->SetValue(1, 1, w, 0);
    EXPECT_EQ(bindingHost.posted, std::vector<int>{ID_TRANSPORT_REWIND});
    EXPECT_EQ(bindingHost.beeps, 1) << "the binding asked for while one runs only beeps";
}

TEST_F(PanelcraftHostApp, TracksHintsAndTheModifiedFlagGoThroughTheDocument)
{
    CSongPanel s;
    CPanelcraftHostApp& host = *s.host;
    EXPECT_EQ(host.EnsureTrack(4), 1);
    ASSERT_NE(s.Song()->GetTrack(4), nullptr);
    EXPECT_EQ(s.Song()->GetTrack(4)->GetStreams().GetCount(), 1) << "made with a clip";
    // A track number the song cannot take is answered with 0.
    EXPECT_EQ(host.EnsureTrack(300), 0);
    // Making the track may have sent hints of its own; after this the list holds just what
    // TrackChanged sends, and the comparison also fixes the order of the two.
    s.views.hints.clear();
    host.TrackChanged(s.Song()->GetTrack(4));
    EXPECT_EQ(s.views.hints, (std::vector<std::pair<int, intptr_t>>{{hintTracksChanged, 4}, {hintTrackVolPan, 4}}));
    // Cleared first, since the track made above may already have marked the document as modified.
    s.doc.SetModifiedFlag(false);
    host.SetDocumentModified();
    EXPECT_TRUE(s.doc.IsModified());
    viewHost.transport.running = true;
    viewHost.transport.recording = false;
    EXPECT_EQ(host.IsPlaying(), 1);
    EXPECT_EQ(host.IsRecording(), 0);
    host.SetRecordLight(1);
    EXPECT_EQ(viewHost.lights, std::vector<bool>{true});
    // A program runs on the song with the host variable: its value is the result, and the
    // variable takes what the program left in it.
    char result[32] = "x";
    int32_t value = 5;
    // 5 + 2 gives 7, which comes back as text with a blank after it. The program only reads v, so
    // the host's variable stays 5.
    EXPECT_EQ(host.RunProgram("(+ v 2)", result, int(sizeof result), "v", &value), 1);
    EXPECT_STREQ(result, "7 ");
    EXPECT_EQ(value, 5);
    // Here the program assigns to v: 5 * 3 = 15 is copied back into the host's variable.
    EXPECT_EQ(host.RunProgram("(= v (* v 3))", result, int(sizeof result), "v", &value), 1);
    EXPECT_EQ(value, 15);
    int titles = 0;
    host.onTitleChanged = [&] { ++titles; };
    host.PanelTitleChanged();
    EXPECT_EQ(titles, 1);
}

TEST_F(PanelcraftHostApp, MediaCommandLinesGoToTheDocumentsTransport)
{
    CSongPanel s;
    s.Clip(0, {});
    CPanel panel(s.host.get(), s.Song());
    CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &panel, panel.GetRootCluster());
    w->SetRect(0, 0, 32, 48);
    w->SetTrackNumber(1);
    w->SetValueText("v");
    w->GetCtl()->SetRange(0, 127, 0, 0);
    // The text holds two commands, one on each line. The widget's value replaces %d, so a move to
    // 7 sends "play 7" and then "stop" as separate entries.
    ASSERT_EQ(w->GetFirstAction().Set(kActMci, nullptr, "play %d\nstop", nullptr, 0, 0), 0);
    w->SetValue(7, 1, w, 0);
    EXPECT_EQ(viewHost.transport.mci, (std::vector<std::string>{"play 7", "stop"}));
}

TEST_F(PanelcraftHostApp, TheBindingListStartsWithTheStandardButtons)
{
    // Qt widgets need an application object, so this comes before the first combo box.
    TestApp();
    CSongPanel s;
    CComboBox combo;
    s.host->FillBindingList(&combo, 6);
    ASSERT_GE(combo.count(), 6);
    // Each item's verb is the binding code the key bindings run: the buttons' commands 1, 6, 7, 2.
    const std::vector<std::pair<std::string, int>> head = {{"--- Standard Buttons ---", -1}, {"OK", 1}, {"Yes", 6},
                                                          {"No", 7}, {"Cancel", 2}, {"--- Menu Commands ----", -1}};
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(combo.itemText(int(i)).toStdString(), head[i].first);
        // Headings carry 65535 as their data, which marks them as no binding. Other items carry an
        // index that CommandAt turns into the command.
        const uint data = combo.itemData(int(i)).toUInt();
        if (head[i].second < 0)
            EXPECT_EQ(data, 65535u);
        else
            EXPECT_EQ(CKeyBindings::CommandAt(int(data)), head[i].second);
    }
    // Item 2 is "Yes". Its data is taken from the first list, so the second list is asked to
    // select a verb it is known to contain.
    const uint32_t yes = combo.itemData(2).toUInt();
    CComboBox again;
    s.host->FillBindingList(&again, yes);
    EXPECT_EQ(again.currentIndex(), 2) << "the current verb is selected";
    // Moves away from the verb the list was filled with, so the value read back must come from the
    // current item, "Cancel".
    again.setCurrentIndex(4);
    uint32_t verb = 0;
    s.host->ReadBindingList(&again, &verb);
    EXPECT_EQ(verb, combo.itemData(4).toUInt());
}

} // namespace
