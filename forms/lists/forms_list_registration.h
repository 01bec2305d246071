// The registration of the list framework: it fills the hooks the lower form libraries leave
// open with the reference-book choosers.
#pragma once

#include <core/model/fw.h>

// Fills the chooser slots of both button edits with SelectNsiIntoField and the edit dialog's
// administration double click with the chooser of book 6113 (the descriptions of domain
// classes, filtered by the object's and the dialog's class names), and gives the global form
// colour its start value, the button face. A second call changes nothing.
void RegisterFormsList();
// Empties the slots again (program end).
void UnregisterFormsList();

// For the time of an import: the conflict question (AskImportConflict) and the question for a
// referenced record that is not found (AskNsiForMissing) become core's import hooks; the hooks
// that were set before come back when the scope ends. A conflict answered "Для всех" is not
// asked again for that class within the scope, and is asked again in the next one.
class TImportQuestionsScope
{
public:
    TImportQuestionsScope();
    ~TImportQuestionsScope();
    TImportQuestionsScope(const TImportQuestionsScope &) = delete;
    TImportQuestionsScope &operator=(const TImportQuestionsScope &) = delete;

private:
    TImportConflictHandler m_conflict;
    TImportMatcher m_matcher;
};
