// Qt's offscreen platform plugin never frees its screen objects; the leak
// sanitizer ignores just that, so leaks of the panel's own still fail.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n";
}
