// A run-time module for the client's tests: loads and initialises.
extern "C" __attribute__((visibility("default"))) void Initialize() { }
