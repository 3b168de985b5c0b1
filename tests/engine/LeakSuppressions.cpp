// Opening a window looks up the UI font, and fontconfig keeps the configuration it parsed then
// until the process ends, beyond the reach of FcFini. That is the library's, not ours: leave it
// out of the leak report so that a real leak in the engine still fails the run.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
