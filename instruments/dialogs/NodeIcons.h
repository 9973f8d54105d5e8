// The editor's 16 x 16 node pictures, drawn here rather than loaded.
#pragma once

#include <QIcon>

enum ENodeImage {
    imgFolderClosed, imgFolderOpen, imgInstrument, imgBank, imgPatch, imgController, imgRpn, imgNrpn,
    imgBankSel, imgPatchList, imgNoteList, imgControllerList, imgRpnList, imgNrpnList, imgPatchItem,
    imgNoteItem, imgControllerItem, imgRpnItem, imgNrpnItem, imgMethod, imgCount
};

QPixmap NodePixmap(int image);
// Normal and selected pictures in one icon.
QIcon NodeIcon(int image, int selectedImage);
