// Font and display libraries keep caches for the life of the process, and JACK's client library
// keeps its metadata database (libdb) open until exit; the leak checker is told so.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libdb-5.3\n";
}
