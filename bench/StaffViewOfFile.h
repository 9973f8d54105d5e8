// A song file opened through the loader with a staff view of all its tracks in a frame of the
// main window's size (no program around it), for the benchmarks of the staff view.
#pragma once

#include "BigSong.h"

#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/staff/StaffView.h"
#include "views/staff/StaffViewFrame.h"

#include <QApplication>

#include <map>
#include <string>

struct StaffViewOfFile {
    CTunemillDoc doc;
    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;  // null when the file did not open

    explicit StaffViewOfFile(const std::string& path)
    {
        UseBenchHome();
        CUiApp::Ensure();
        if (path.empty() || !OnOpenDocument(doc, path))
            return;
        frame = new CStaffViewFrame(&doc, nullptr);
        view = frame->GetStaffView();
        frame->resize(1300, 900);
        frame->show();
        std::map<int, CTrack*> all;
        const auto& tracks = doc.GetSong()->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            if (tracks.GetValueAt(i)->GetStreams().GetCount() > 0)
                all[tracks.GetKeyAt(i)] = tracks.GetValueAt(i);
        view->OnInitialUpdate();
        view->ApplyPickedTracks(all);
        QApplication::processEvents();
    }
    ~StaffViewOfFile() { delete frame; }
    StaffViewOfFile(const StaffViewOfFile&) = delete;
    StaffViewOfFile& operator=(const StaffViewOfFile&) = delete;
};
