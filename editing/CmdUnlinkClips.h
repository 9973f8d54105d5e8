// Unlink: the selected clips stop sharing their events with other clips, either as one new linked
// group of their own or each independent.
#pragma once

#include "QRVUtil/Set.h"
#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"
#include "props/PropEnum.h"
#include "resources/CommandIds.h"

class CCmdUnlinkClips : public CCommand, IForEachStream {
public:
    enum EUnlinkMethod { unlinkNewGroup = 0, unlinkIndependent = 1 };

    static constexpr int kCommandId = ID_CLIPS_UNLINK;
    const char* GetName() override;
    int GetCommandId() override { return kCommandId; }
    // Shows the dialog; Cancel changes nothing, OK takes its method.
    bool Execute(CSelection* selection) override;
    bool Apply(CSelection* working) override;

    // The Unlink Clips dialog, installed by the application; false for Cancel. The method it is
    // given is the dialog's remembered choice, kept for the program run.
    using DialogHook = bool (*)(int& method);
    static void SetDialogHook(DialogHook hook);

    CPropEnum<EUnlinkMethod> method{0, 0, 1};

private:
    int OnStream(CSelection* selection, CStream* clip) override;

    CSet<CStream*> m_collected;
};
