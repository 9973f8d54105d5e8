// The command a plug-in's menu item makes: it owns a new object of the plug-in's class and shows
// the plug-in dialog, where the user sets the object up (parameters, presets, mixing). What the
// command then does to the selection belongs to the offline effects built on it.
#pragma once

#include "editing/Command.h"
#include "engine/MfxInterfaces.h"

#include <memory>
#include <string>

class CPlugInObject;
class CTunemillDoc;

class CCmdPlugIn : public CCommand {
public:
    CCmdPlugIn(std::unique_ptr<CPlugInObject> object, const MfxGuid& clsid, int id, std::string name);
    ~CCmdPlugIn() override;

    // The plug-in's menu name, whether or not a menu was built.
    const char* GetName() override { return m_name.c_str(); }
    int GetCommandId() override { return m_id; }
    // Shows the dialog; performs nothing on the selection yet, so answers false.
    bool Execute(CSelection* selection) override;
    void GetPresetClassId(uint8_t id[16]) override;
    // Nothing is applied yet, so there is nothing to hear.
    bool CanAudition() override { return false; }

    CPlugInObject* GetObject() const { return m_object.get(); }
    const MfxGuid& GetClassId() const { return m_clsid; }
    bool IsAudio() const;
    void SetDocument(CTunemillDoc* doc) { m_doc = doc; }
    CTunemillDoc* GetDocument() const { return m_doc; }
    // The dialog's answer of the last Execute.
    bool WasAccepted() const { return m_accepted; }

    // How the processed audio is mixed back (audio effects; the Mixing tab sets them).
    int mixMode = 0;
    int returnTrack = 0;
    bool keepOriginal = false;

private:
    std::unique_ptr<CPlugInObject> m_object;
    MfxGuid m_clsid;
    int m_id;
    std::string m_name;
    CTunemillDoc* m_doc = nullptr;
    bool m_accepted = false;
};
