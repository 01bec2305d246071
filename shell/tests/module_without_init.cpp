// A run-time module for the client's tests: a library without the entry "Initialize".
extern "C" __attribute__((visibility("default"))) int ModuleVersion()
{
    return 1;
}
