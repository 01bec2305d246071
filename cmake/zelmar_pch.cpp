// Compiles the shared precompiled header once for every library and program to reuse.
