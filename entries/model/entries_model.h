// Registration of the accounting entries' record and periods.
#pragma once

// The entry (with its caption "Проводки") and the period, each with its mapper, and their
// lists; the finance model below them first. A second call registers nothing twice.
void RegisterEntriesModelClasses();
