/*
 * Runs a script in a fresh engine that exposes the application as the global "Application", and
 * sorts the result into ran, failed to parse or failed to run. Evaluation blocks the calling
 * thread, so a second thread watches for Escape and interrupts the engine.
 */
#include "app/ScriptEngine.h"

#include "platform/sys/SysThread.h"
#include "platform/ui/KeyState.h"

#include <QJSEngine>
#include <QJSValue>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

QString ScriptErrorReport(const QJSValue& error, const QString& text)
{
    // The engine counts lines from 1; the report from 0.
    const int line = std::max(0, error.property(QStringLiteral("lineNumber")).toInt() - 1);
    QString report = QStringLiteral("Script error detected at line %1.").arg(line);
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (line < lines.size() && !lines[line].trimmed().isEmpty())
        report += QStringLiteral("\nSource line: ") + lines[line].trimmed();
    const QString description = error.toString();
    if (!description.isEmpty())
        report += QStringLiteral("\nDescription: ") + description;
    return report;
}

SScriptOutcome RunAutomationScript(const QString& text, QObject* application)
{
    QJSEngine engine;
    // Without this, the engine's garbage collector could delete a parentless object that the
    // caller still owns.
    QJSEngine::setObjectOwnership(application, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("Application"), engine.newQObject(application));

    std::atomic<bool> done{false};
    std::thread watch([&] {
        SetCurrentThreadName("script watch");
        while (!done.load()) {
            if (IsEscapeKeyHeld()) {
                engine.setInterrupted(true);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const QJSValue result = engine.evaluate(text, QString(), 1);
    // The watcher uses engine and done by reference, so it must be joined before either goes out
    // of scope; it notices the flag within about 20 ms.
    done = true;
    watch.join();

    SScriptOutcome outcome;
    if (result.isError()) {
        outcome.kind = result.errorType() == QJSValue::SyntaxError ? SScriptOutcome::parseFailed : SScriptOutcome::runFailed;
        outcome.report = ScriptErrorReport(result, text);
    } else if (engine.isInterrupted()) {
        // An interrupted script counts as failed even if its result is no error.
        outcome.kind = SScriptOutcome::runFailed;
    }
    return outcome;
}
