// A KSP host for tests: records what a run shows and answers its questions as told.
#pragma once

#include "ksp/KspHost.h"
#include "props/Property.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

struct KspTestHost : IKspHost {
    std::vector<std::string> reports;      // warning boxes with a text
    std::vector<int> warnings;             // warning boxes with a string id
    std::vector<std::string> statusTexts;  // "<none>" for a cleared line
    std::vector<std::string> pauses;
    std::vector<int> commandsRun;
    std::set<int> enabledCommands;
    int escapeBoxes = 0;
    int beeps = 0;
    int waitCursors = 0;
    bool mainWindowEnabled = true;
    bool playing = false;
    bool pauseAnswer = true;
    bool allowsFiles = true;
    // Escape reads as held from this many polls on (-1: never).
    long escapeAfterPolls = -1;
    long polls = 0;
    // The prompt: false for Cancel; may change the property's value first.
    std::function<bool(const std::string& caption, const std::string& prompt, CProperty&, int helpId)> prompt;
    std::function<void()> onPause;
    // Run KSP's Open dialog: the folder it was asked to start in, and the answer ("" for Cancel).
    std::vector<std::string> fileDialogs;
    std::string fileAnswer;
    int waitDepth = 0, waitCursorsBegun = 0;

    KspTestHost() { IKspHost::Install(this); }
    ~KspTestHost() override { IKspHost::Install(nullptr); }

    void SetStatusText(const char* text) override { statusTexts.push_back(text ? text : "<none>"); }
    void WarningMessageText(const std::string& text) override { reports.push_back(text); }
    void WarningMessage(int id) override { warnings.push_back(id); }
    bool InfoOkCancel(const std::string& text) override
    {
        pauses.push_back(text);
        if (onPause)
            onPause();
        return pauseAnswer;
    }
    void EscapeBox() override { ++escapeBoxes; }
    bool IsEscapeHeld() override { return escapeAfterPolls >= 0 && ++polls > escapeAfterPolls; }
    void Beep() override { ++beeps; }
    void SetWaitCursor() override { ++waitCursors; }
    bool PromptProperty(const char* caption, const std::string& text, CProperty& property, int helpId) override
    {
        return prompt ? prompt(caption, text, property, helpId) : false;
    }
    bool IsMainWindowEnabled() override { return mainWindowEnabled; }
    bool IsCommandEnabled(int id) override { return enabledCommands.count(id) != 0; }
    void RunCommand(int id) override { commandsRun.push_back(id); }
    bool IsSongPlaying(CTunemillDoc*) override { return playing; }
    bool AllowsFilesAndLibraries() override { return allowsFiles; }
    std::string AskKspFile(const std::string& folder) override
    {
        fileDialogs.push_back(folder);
        return fileAnswer;
    }
    void BeginWaitCursor() override
    {
        ++waitDepth;
        ++waitCursorsBegun;
    }
    void EndWaitCursor() override { --waitDepth; }
};
