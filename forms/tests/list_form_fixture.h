// The shared fixture of the list-form tests: a fresh database with the rows of "edit_rows",
// plain SQL on a connection of its own (what other users see), a second attachment that holds
// row locks, and finding rows of a list form by name.
#pragma once

#include "edit_test_domain.h"
#include "forms_testing.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <utility>

class TFormBaseDBGrid;
class TSDIBSession;

namespace zelmar::testing {

class ListFormFixture
{
public:
    explicit ListFormFixture(const QString &plainConnection);
    ~ListFormFixture();
    ListFormFixture(const ListFormFixture &) = delete;
    ListFormFixture &operator=(const ListFormFixture &) = delete;

    // A fresh environment (logged in as the administrator) with the rows (name, kod), ids 1, 2, …
    // committed; false when the database could not be made (the reason in env's errorString).
    bool makeEnv(const QList<std::pair<QString, QString>> &rows);
    // Drops the second attachment, the plain connection and the environment.
    void dropEnv();

    TSDIBSession *session() const;
    // A statement in the working session, not committed.
    void exec(const QString &sql);
    // The first column of the first row of a query on a connection of its own, the values bound
    // in order; invalid when there is no row, "no connection" when the database cannot be opened.
    QVariant plain(const QString &sql, const QVariantList &values = {});
    // A second attachment of the user PETROV, made on first use.
    TSDIBSession *second();
    // The dataset row of the list whose "Name" is the name; -1 when none.
    static int rowOf(TFormBaseDBGrid *form, const QString &name);
    static void goTo(TFormBaseDBGrid *form, const QString &name);
    // Types the text into the field's cell of the current row as a user does: the cell's editor
    // opened, its text replaced (an empty text deletes it), Return.
    static void typeCell(TFormBaseDBGrid *list, const QString &field, const QString &text);
    // Leaves the edited row: the grid posts it.
    static void leaveRow(TFormBaseDBGrid *list);

    std::unique_ptr<FormsTestEnv> env;
    TSDIBSession *other = nullptr;

private:
    QString m_plainName;
};

} // namespace zelmar::testing
