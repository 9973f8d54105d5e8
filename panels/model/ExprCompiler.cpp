// The code buffer of a panel. The generator itself is not built yet: every code gets no entry
// and the interpreter runs.
#include "panels/model/ExprCompiler.h"

#include "panels/model/ExprCode.h"

CExprCompiler::~CExprCompiler()
{
    FreeExecutable();
}

bool CExprCompiler::IsAvailable()
{
    return false;
}

void CExprCompiler::Reset()
{
    m_enabled = false;
    m_staging.clear();
    m_spans.clear();
    FreeExecutable();
}

void CExprCompiler::FreeExecutable()
{
    m_exec = nullptr;
    m_execSize = 0;
}

int CExprCompiler::Generate(const CExprCode& /*code*/)
{
    return -1;
}

bool CExprCompiler::Finish()
{
    m_enabled = false;
    return false;
}

int32_t CExprCompiler::Call(const int32_t* /*block*/, int /*entry*/) const
{
    return 0;
}
