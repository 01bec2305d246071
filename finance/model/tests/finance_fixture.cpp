// The finance model's test database.
#include "finance_fixture.h"

#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <core/model/dmobject.h>
#include <core/system/sys_common.h>
#include <core/model/fw.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>

#include <memory>

namespace zelmar::testing {

void FinanceTest::SetUp()
{
    SysDbTest::SetUp();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
}

void FinanceTest::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    for (const QString &statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            session->ExecSQL(q.get(), statement, nullptr, nullptr);
    }
}

QVariant FinanceTest::value(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

QList<FinanceTest::Statement> FinanceTest::statementsDuring(const std::function<void()> &call)
{
    QList<Statement> statements;
    TSQLMonitorListener listener(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *params, TPDObject *) {
            Statement s {text, {}};
            for (int i = 0; params && i < params->Count(); ++i)
                s.values << params->Item(i)->Name + QLatin1Char('=') + params->Item(i)->Value.toString();
            statements << s;
        });
    call();
    return statements;
}

QList<qint64> FinanceTest::fetchIds(TDMObject *mapper, const QMetaObject *cls)
{
    QList<qint64> ids;
    std::unique_ptr<TPDObject> row(TPDObject::Create(cls, session));
    while (mapper->FetchNext(row.get())) {
        ids << row->GetID().toInt();
        row.reset(TPDObject::Create(cls, session));
    }
    return ids;
}

TDMObject *FinanceTest::mapperOf(const QMetaObject *cls)
{
    return GetDMObject(session, cls, false);
}

} // namespace zelmar::testing
