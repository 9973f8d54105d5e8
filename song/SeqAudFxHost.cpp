/*
 * Keeps the installed effect host's pointer without owning it; null until Install.
 */
#include "song/SeqAudFxHost.h"

namespace {

ISeqAudFxHost* g_seqAudFxHost = nullptr;

}  // namespace

ISeqAudFxHost* ISeqAudFxHost::Get() { return g_seqAudFxHost; }
void ISeqAudFxHost::Install(ISeqAudFxHost* host) { g_seqAudFxHost = host; }
