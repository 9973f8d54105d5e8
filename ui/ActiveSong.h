// The song of the active document, handed to the properties of dialogs and edit fields; null when
// no song document is active. The application sets it as documents are activated.
#pragma once

class CSeq;

CSeq* GetActiveSong();
void SetActiveSong(CSeq* song);
