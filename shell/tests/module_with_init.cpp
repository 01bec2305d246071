// A run-time module for the client's tests: loads and initialises, and counts its initialisations.
namespace {
int moduleWithInitCount = 0;
}

extern "C" __attribute__((visibility("default"))) void Initialize()
{
    ++moduleWithInitCount;
}

extern "C" __attribute__((visibility("default"))) int InitializeCount()
{
    return moduleWithInitCount;
}
