// A module whose initialisation leaves a mark in the environment, so a test sees that it ran.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void Initialize()
{
    const char *runs = std::getenv("FORMS_TEST_MODULE_RUNS");
    const int count = runs ? std::atoi(runs) : 0;
    const char *next[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    setenv("FORMS_TEST_MODULE_RUNS", next[count < 8 ? count : 8], 1);
}
