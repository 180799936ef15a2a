// Linked into every program and test of the sanitizer build only. Shared
// libraries stay loaded until the process ends: a library that SDL, GTK or
// the GL loader unloads early would leave its allocations in the leak report
// without a module name, which no suppression (scripts/lsan.supp) can match,
// and its still-reachable globals would turn into false leaks.
extern "C" __attribute__((visibility("default"), used)) int dlclose(void*) { return 0; }
