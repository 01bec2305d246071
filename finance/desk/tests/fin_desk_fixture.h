// A Firebird database with the finance desk registered, a national currency, the own
// organisation and a counterparty, and the runners of the flow factories by name.
#pragma once

#include <finance/model/tests/finance_fixture.h>

#include <finance/desk/finance_desk.h>
#include <finance/model/fin_pd_balance_settings.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/tests/core_test_util.h>

#include <QString>

#include <functional>

namespace zelmar::testing {

// BYN 9104 is the national currency (2 digits, rate 1 from 2024); organisations 9301 (own) and 9302; persons 3
// and 4; sub-divisions 7 and 8.
inline const char *const FinDeskRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2024-01-01', 9104, 2, 1.0, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into employes (id) values (3);
insert into employes (id) values (4);
insert into pdr (pdr_id, name) values (7, 'Касса');
insert into pdr (pdr_id, name) values (8, 'Бухгалтерия');
)";

class FinDeskTest : public FinanceTest
{
protected:
    static constexpr qint64 Byn = 9104;

    void SetUp() override
    {
        FinanceTest::SetUp();
        RegisterFlowStdProcs();
        RegisterFinanceDeskClasses();
        loadNamedTexts();
        exec(QString::fromUtf8(FinDeskRows));
        SetNdeCurrencyID(session, id(Byn));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
    }

    TpdFinProcessIn *addProcess(const QString &kod, const QString &pdsClass)
    {
        auto *p = new TpdFinProcessIn(session);
        p->SetKod(kod);
        p->SetName(QStringLiteral("Процесс ") + kod);
        p->SetPDSClass(pdsClass);
        p->SetModified(true);
        p->Save();
        return p;
    }

    // The close procedure of that name run on the document as the engine runs it.
    void close(const char *name, TPDObject *document, TObjectID processId = TObjectID())
    {
        bool cancel = false;
        EXPECT_TRUE(TFlowCloseFactory::Instance()->Execute(QString::fromLatin1(name), document, processId, cancel));
        EXPECT_FALSE(cancel);
    }
    void open(const char *name, TPDObject *document, TObjectID processId = TObjectID())
    {
        bool cancel = false;
        TFlowOpenFactory::Instance()->Execute(QString::fromLatin1(name), document, processId, cancel);
        EXPECT_FALSE(cancel);
    }
    // The message of the refusal, empty when the procedure passed.
    QString closeRefusal(const char *name, TPDObject *document, TObjectID processId = TObjectID())
    {
        return failureText([&] {
            bool cancel = false;
            TFlowCloseFactory::Instance()->Execute(QString::fromLatin1(name), document, processId, cancel);
        });
    }
    QString openRefusal(const char *name, TPDObject *document, TObjectID processId = TObjectID())
    {
        return failureText([&] {
            bool cancel = false;
            TFlowOpenFactory::Instance()->Execute(QString::fromLatin1(name), document, processId, cancel);
        });
    }

    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    double number(const QString &sql) { return value(sql).toDouble(); }
};

} // namespace zelmar::testing
