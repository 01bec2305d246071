#include "forms_list_registration.h"

#include <forms/base/ask_type.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_choose.h>
#include <forms/base/form_base_db.h>
#include "nsi_select.h"

#include <QApplication>
#include <QHash>
#include <QPalette>

#include <memory>

namespace {

// The book of the descriptions of domain classes.
constexpr int PDClassesBook = 6113;

bool &registered()
{
    static bool done = false;
    return done;
}

// The conflict question of one import: an answer given "Для всех" holds for the records of
// that class until the scope ends. It is kept here rather than in the class's mapper, which
// outlives the import and would answer every later import without asking.
TImportConflictHandler importConflictForScope()
{
    auto answers = std::make_shared<QHash<const QMetaObject *, int>>();
    return [answers](TPDObject *existing, TPDObject *imported, bool &remember) {
        remember = false;
        const QMetaObject *cls = existing->metaObject();
        const auto known = answers->constFind(cls);
        if (known != answers->constEnd())
            return *known;
        bool forAll = false;
        const int answer = AskImportConflict(existing, imported, forAll);
        if (forAll)
            answers->insert(cls, answer);
        return answer;
    };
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
        const QVariantList classes{QLatin1String(object->metaObject()->className()),
                                   QLatin1String(dialog->metaObject()->className())};
        SelectFromNsi(QStringLiteral("ID"), value, PDClassesBook, QString(), QString(), nullptr, false, QString(),
                      false, false, classes);
    };
    GlobalFormColor() = QApplication::palette().color(QPalette::Button);
    // "Справочник" of the import question opens the book's list form as a chooser
    BaseChooseSelector() = [](TpdTree *node, QVariant &value) {
        return SelectFromTreeNode(QStringLiteral("ID"), value, node);
    };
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
    : m_conflict(std::exchange(ImportConflictHandler(), importConflictForScope()))
    , m_matcher(std::exchange(ImportMatcher(), &AskNsiForMissing))
{
}

TImportQuestionsScope::~TImportQuestionsScope()
{
    ImportConflictHandler() = std::move(m_conflict);
    ImportMatcher() = std::move(m_matcher);
}
