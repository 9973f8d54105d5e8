// The "Drag and Drop" options page: linked clips, audio splitting, what happens to the material at
// the destination, measure alignment and whether to ask before every drop.
#pragma once

#include "editing/DragDropOptions.h"
#include "ui/GenPropertyPage.h"

class CDragDropPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 170, kLinkedId = 1011, kSplitAudioId = 1012, kAlignId = 1014, kBlendId = 1015,
           kReplaceId = 1016, kSlideId = 1017, kAskId = 1018 };
    enum EMode { modeMove = 0, modeCopy = 1, modeSheet = 2 };

    CDragDropPropPage(CDragDropOptions& options, EMode mode, bool transposing, bool hasAudio);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    void EnableAlign();

    CDragDropOptions& m_options;
    EMode m_mode;
    bool m_transposing;
    bool m_hasAudio;
};

// The options sheet ("Drag and Drop Options") at the mouse pointer; OK keeps the page's choices
// in options. mode and flags as for the page.
bool RunDragDropOptionsSheet(CDragDropOptions& options, CDragDropPropPage::EMode mode, bool transposing,
                             bool hasAudio, QWidget* parent = nullptr);
