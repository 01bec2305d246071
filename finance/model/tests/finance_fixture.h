// A Firebird database with the finance model's classes registered, and small helpers.
#pragma once

#include <core/system/tests/sys_fixture.h>

#include <core/base/fw_types.h>

#include <QDate>
#include <QList>
#include <QStringList>
#include <functional>

class TDMObject;

namespace zelmar::testing {

class FinanceTest : public SysDbTest
{
protected:
    void SetUp() override;

    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    static TDateTime day(int d, int m, int y) { return TDateTime::fromDate(QDate(y, m, d)); }

    // Loads the named texts of the reference books, the flow engine and the finance model.
    void loadNamedTexts();
    // Runs statements (separated by ";" at line ends) on the test's session.
    void exec(const QString &sql);
    // The first column of the first row, on the test's session (its own rows included).
    QVariant value(const QString &sql);
    // The texts and the bound values ("NAME=value") of the statements run during the call.
    struct Statement
    {
        QString text;
        QStringList values;
    };
    QList<Statement> statementsDuring(const std::function<void()> &call);
    // The ids of the rows left in the mapper's open result, read as objects of the class.
    QList<qint64> fetchIds(TDMObject *mapper, const QMetaObject *cls);
    TDMObject *mapperOf(const QMetaObject *cls);
    // The rows the values of the round trip refer to: currency 9101, unit 9201, organisation
    // 9301 with its account 9401, employee 9501, and the rows 9601 to 9612 of the books that the
    // staff documents and the enterprise module refer to, and 9613 to 9615 (a debt-control
    // record, a work, an order) with person 9501 for the accounts, their lines and orders, and
    // 9616 to 9618 (a financial article, a balance article, an analytics row).
    void addRoundTripReferences();
    // Writes a value into every declared column's property of a new object of the class (the
    // stamps and the flow engine's references left alone), saves it, reads it back by id and
    // compares every value, then deletes the row.
    void expectSavesLoadsAndDeletes(const QMetaObject *cls);
    template<class Mapper>
    Mapper *mapper(const QMetaObject *cls)
    {
        return static_cast<Mapper *>(mapperOf(cls));
    }
};

} // namespace zelmar::testing
