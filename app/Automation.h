// The automation object that scripts drive the program through, under the name "Application":
// "Play" (the transport runs; setting it starts or stops), "Minimize()", "Maximize()" and
// "GetActiveDocument()", the active song's object (null without one) whose "Application" gives
// this object back.
#pragma once

#include <QObject>

class CTunemillApp;

class CAppAutomation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Play READ GetPlay WRITE SetPlay)

public:
    explicit CAppAutomation(CTunemillApp& app, QObject* parent = nullptr);

    bool GetPlay() const;
    void SetPlay(bool play);
    Q_INVOKABLE void Minimize();
    Q_INVOKABLE void Maximize();
    // A new object each call, owned by the script engine that asked for it.
    Q_INVOKABLE QObject* GetActiveDocument();

private:
    CTunemillApp& m_app;
};

// A song document as scripts see it.
class CDocAutomation : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* Application READ GetApplication WRITE SetApplication)

public:
    explicit CDocAutomation(CAppAutomation* application) : m_application(application) {}
    QObject* GetApplication() const { return m_application; }
    // Setting it does nothing.
    void SetApplication(QObject*) {}

private:
    CAppAutomation* m_application;
};
