/*
 * Keeps one process-wide host pointer, null until Install, never deleted here.
 */
#include "song/SeqVideoHost.h"

namespace {

ISeqVideoHost* g_seqVideoHost = nullptr;

}  // namespace

ISeqVideoHost* ISeqVideoHost::Get() { return g_seqVideoHost; }
void ISeqVideoHost::Install(ISeqVideoHost* host) { g_seqVideoHost = host; }
