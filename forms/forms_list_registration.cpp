/*
 * Plugs the reference-book choosers into the global hooks of the button edits and database
 * dialogs, and clears them again; a shared flag makes a repeated call of either function do
 * nothing. Separately, a scope object swaps in the import questions for its lifetime.
 */
#include "forms_list_registration.h"

#include "ask_type.h"
#include "brx_db_controls.h"
#include "form_base_db.h"
#include "nsi_select.h"

#include <QApplication>
#include <QPalette>

namespace {

// The book of the descriptions of domain classes.
constexpr int PDClassesBook = 6113;

// Returned by reference, so both functions read and set the same flag.
bool &registered()
{
    static bool done = false;
    return done;
}

} // namespace

void RegisterFormsList()
{
    if (registered())
        return;
    registered() = true;
    DBButtonEditChooser() = &SelectNsiIntoField;
    CxDBButtonEditChooser() = &SelectNsiIntoField;
    FormBaseDBAdminChooser() = [](TFormBaseDB *dialog, TPDObject *object) {
        QVariant value;
        // The book is given two class names, the object's and the dialog's; the value picked is
        // not used afterwards.
        const QVariantList classes{QLatin1String(object->metaObject()->className()),
                                   QLatin1String(dialog->metaObject()->className())};
        SelectFromNsi(QStringLiteral("ID"), value, PDClassesBook, QString(), QString(), nullptr, false, QString(),
                      false, false, classes);
    };
    GlobalFormColor() = QApplication::palette().color(QPalette::Button);
}

void UnregisterFormsList()
{
    if (!registered())
        return;
    registered() = false;
    DBButtonEditChooser() = nullptr;
    CxDBButtonEditChooser() = nullptr;
    FormBaseDBAdminChooser() = nullptr;
}

TImportQuestionsScope::TImportQuestionsScope()
    : m_conflict(std::exchange(ImportConflictHandler(), &AskImportConflict))
    , m_matcher(std::exchange(ImportMatcher(), &AskNsiForMissing))
{
}

// Puts back the handlers saved at construction, so nested scopes must end in reverse order.
TImportQuestionsScope::~TImportQuestionsScope()
{
    ImportConflictHandler() = std::move(m_conflict);
    ImportMatcher() = std::move(m_matcher);
}
