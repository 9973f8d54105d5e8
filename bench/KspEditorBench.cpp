// The KSP editor on a program of 1 MB: a typed key (a letter, and ")" that shows its match) until
// the editor has repainted, the file loaded into an editor window (until its first screen, and
// until the whole text is in), and the window's text saved to its file.
#include "app/KspEditor.h"
#include "platform/ui/UiApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <cstdlib>
#include <malloc.h>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

namespace {

// A program of real forms, indented, with comments and accented letters, repeated to 1 MB.
const std::string& BigKspProgramFile()
{
    static const std::string path = [] {
        char folder[] = "/tmp/hdkspeditorbenchXXXXXX";
        const std::string dir = mkdtemp(folder);
        setenv("HEARTHDESK_HOME", dir.c_str(), 1);
        const std::string block =
            "; Voicing for the caf\x82 section\r\n"
            "(do\r\n"
            "\t(long n 0)\r\n"
            "\t(forEachEvent\r\n"
            "\t\t(if (== Event.Kind NOTE)\r\n"
            "\t\t\t(do (+= Note.Vel 4) (++ n))\r\n"
            "\t\t)\r\n"
            "\t)\r\n"
            "\t(EditTranspose40 5 0 0)\r\n"
            "\t(pause \"Done: \" n)\r\n"
            ")\r\n";
        std::string text;
        while (text.size() < (1u << 20))
            text += block;
        const std::string file = dir + "/big.KSP";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }();
    return path;
}

struct KspEditorOnBigProgram {
    std::unique_ptr<CKspViewFrame> frame;
    KspEditorOnBigProgram()
    {
        CUiApp::Ensure();
        CKspDoc doc;
        doc.Load(BigKspProgramFile(), nullptr);
        frame = std::make_unique<CKspViewFrame>(std::move(doc));
        frame->resize(1000, 700);
        frame->show();
        // The caret in the middle of the program.
        QTextCursor c = frame->View()->textCursor();
        c.setPosition(static_cast<int>(frame->View()->document()->characterCount() / 2));
        frame->View()->setTextCursor(c);
        QApplication::processEvents();
    }
};

// A letter, or ")" (which looks back through the text for its match and shows it).
void KeyToRepaint(benchmark::State& state, Qt::Key key, const QString& text)
{
    KspEditorOnBigProgram editor;
    CKspView* view = editor.frame->View();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(view, &press);
        QApplication::sendEvent(view, &release);
        // The paint the key asked for, drawn now.
        view->viewport()->repaint();
    }
    editor.frame->Document().SetModifiedFlag(false);
}

void BM_KspEditorKeyToRepaint1MB(benchmark::State& state)
{
    KeyToRepaint(state, Qt::Key_A, QStringLiteral("a"));
}
BENCHMARK(BM_KspEditorKeyToRepaint1MB)->Unit(benchmark::kMillisecond);

void BM_KspEditorCloseParenToRepaint1MB(benchmark::State& state)
{
    KeyToRepaint(state, Qt::Key_ParenRight, QStringLiteral(")"));
}
BENCHMARK(BM_KspEditorCloseParenToRepaint1MB)->Unit(benchmark::kMillisecond);

// File > Open's path: the file read and decoded, the editor window made and shown, and what
// showing it posted (its final size, its first paint) done: the program's first screen is there
// and the editor takes keys. With `whole`, on until the event loop has put in the rest of the text
// as well (a key or a click before then puts the rest in at once).
void LoadProgram(benchmark::State& state, bool whole)
{
    CUiApp::Ensure();
    const std::string& file = BigKspProgramFile();
    for (auto _ : state) {
        std::unique_ptr<CKspViewFrame> frame(OpenKspEditor(file));
        if (!frame) {
            state.SkipWithError("the program did not load");
            break;
        }
        QApplication::processEvents();
        while (whole && !frame->ViewFilling()->IsFilled())
            QApplication::processEvents();
        benchmark::DoNotOptimize(frame->ViewFilling()->document()->characterCount());
        // Closing the window is not part of loading the file. The next load starts as the first
        // in a program does, the memory this one freed handed back: reused, its pages already
        // there, it made a repeated load up to twice as fast as a first one.
        state.PauseTiming();
        frame.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void BM_KspEditorLoad1MB(benchmark::State& state)
{
    LoadProgram(state, false);
}
BENCHMARK(BM_KspEditorLoad1MB)->Unit(benchmark::kMillisecond);

void BM_KspEditorLoad1MBWhole(benchmark::State& state)
{
    LoadProgram(state, true);
}
BENCHMARK(BM_KspEditorLoad1MBWhole)->Unit(benchmark::kMillisecond);

void BM_KspEditorSave1MB(benchmark::State& state)
{
    KspEditorOnBigProgram editor;
    const std::string out = BigKspProgramFile() + ".saved.KSP";
    for (auto _ : state)
        if (!editor.frame->Save(out))
            state.SkipWithError("the program was not saved");
}
BENCHMARK(BM_KspEditorSave1MB)->Unit(benchmark::kMillisecond);

}  // namespace
