// One run of a script typed into Enter Script: its own JavaScript engine (QJSEngine, no
// extensions) whose only global name of ours is "Application". Holding Escape interrupts a
// script that does not end: a thread reads the key's state as KSP's runs poll it and interrupts
// the engine.
#pragma once

#include <QString>

class QJSValue;
class QObject;

struct SScriptOutcome {
    enum EKind { ran, parseFailed, runFailed } kind = ran;
    // The error's report ("Script error detected at line %d." with the source line and the
    // description), empty when the script ran.
    QString report;
};

SScriptOutcome RunAutomationScript(const QString& text, QObject* application);
// The report of an error value the engine gave for the text.
QString ScriptErrorReport(const QJSValue& error, const QString& text);
