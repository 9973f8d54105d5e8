// The warnings and questions of edit commands. The application installs its message boxes; the
// default keeps the last warning (tools print it, tests read it) and answers questions with the
// answer given as their default.
#pragma once

#include "QRVUtil/Installed.h"

class IEditMessages : public CInstalled<IEditMessages> {
public:
    enum EAnswer { answerYes = 6, answerNo = 7, answerCancel = 2 };

    virtual ~IEditMessages() = default;
    // A warning by its string id.
    virtual void Warn(int stringId);
    // A Yes/No/Cancel question by its string id.
    virtual int AskYesNoCancel(int /*stringId*/, int defaultAnswer) { return defaultAnswer; }

    // The string id of the last warning the default was given, 0 when none; Clear forgets it.
    static int LastWarning();
    static void ClearLastWarning();
};

// The warning through the installed messages.
inline void EditWarning(int stringId)
{
    IEditMessages::Get().Warn(stringId);
}
