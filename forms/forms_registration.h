// The registration function of the form framework.
#pragma once

// Registers the resource-string product of the framework ("Custom Resource Strings", gone at
// exit); the shell and the tests call it once at start, a second call registers nothing twice.
void RegisterForms();
