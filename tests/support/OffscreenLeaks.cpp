// Qt's offscreen platform plugin never frees its screen objects, even when the
// application is destroyed properly; the leak sanitizer is told to ignore just
// that, so that leaks of our own still fail the widget tests.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libqoffscreen.so\n";
}
