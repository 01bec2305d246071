// Registration of the tour desk's domain classes and their mappers.
#pragma once

// Registers the classes (and those of the modules below); a second call registers nothing twice.
void RegisterTourClasses();
