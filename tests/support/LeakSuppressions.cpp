// Font and display libraries keep caches for the life of the process, and JACK's client library
// keeps its metadata database (libdb) open until exit; swh's look-ahead limiter plug-in frees an
// instance's buffer but not its 64-byte chunk table when the instance is freed. The leak checker
// is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libdb-5.3\nleak:fast_lookahead_limiter-swh.lv2\n";
}
