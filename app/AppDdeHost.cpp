/*
 * Answers a DDE host's questions from the application object and the KSP engine, and evaluates
 * text against the active song.
 */
#include "app/AppDdeHost.h"

#include "app/TunemillApp.h"
#include "ksp/KspEntry.h"
#include "ksp/KspRun.h"

namespace {

class CAppDdeHost : public IDdeHost {
public:
    explicit CAppDdeHost(CTunemillApp& app) : m_app(app) {}
    bool IsKspRunning() override { return KspGetRunning(); }
    bool IsTransportRunning() override { return m_app.IsTransportRunning(); }
    bool HasActiveSong() override { return m_app.GetActiveTunemillDoc() != nullptr; }
    int Evaluate(const std::string& text, char* out, size_t outLength) override
    {
        // Without an active song nothing is evaluated: the result is 0 and out is left untouched.
        CTunemillDoc* doc = m_app.GetActiveTunemillDoc();
        return doc ? KspEvaluate(doc, text.c_str(), out, outLength, nullptr, nullptr) : 0;
    }

private:
    // Not owned; the application must outlive the host.
    CTunemillApp& m_app;
};

} // namespace

std::unique_ptr<IDdeHost> MakeAppDdeHost(CTunemillApp& app)
{
    return std::make_unique<CAppDdeHost>(app);
}
