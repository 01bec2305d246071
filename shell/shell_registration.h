// The registration of every library the client links, run once at start.
#pragma once

// Form framework, list forms and their filter frames, reference books and their windows, the
// document flow, the aviation domain and the report definitions; a second call does nothing.
void RegisterShellLibraries();
