// Certificates of entries and the lines of a correction.
#include "wire_spravka_doc.h"

#include "wire.h"

#include <finance/model/fin_pd_balance_article.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_session.h>

#include <memory>

namespace {
// One name for both the savepoint and the rollback to it, which must agree.
const char *const Savepoint = "WIRE_SPRAVKA_CORRECT";
}

const QMetaObject *TpdWireSpravkaDoc::LineClass() const
{
    return &TpdWire::staticMetaObject;
}

// Not const, because the id is worked out anew from the object and the id held, then written back
// to the field. The account and currency getters work the same way, and FormCorrectionLines reads
// them through these getters rather than from the fields.
TObjectID TpdWireSpravkaDoc::MolId()
{
    m_molId = PDObjectID(m_mol, m_molId);
    return m_molId;
}

void TpdWireSpravkaDoc::SetMolId(TObjectID v)
{
    SetReference(m_molId, m_mol, v);
}

TpdEmployes *TpdWireSpravkaDoc::Mol()
{
    return GetReference(m_mol, m_molId);
}

TObjectID TpdWireSpravkaDoc::BalanceArticleID()
{
    m_balanceArticleId = PDObjectID(m_balanceArticle, m_balanceArticleId);
    return m_balanceArticleId;
}

void TpdWireSpravkaDoc::SetBalanceArticleID(TObjectID v)
{
    SetReference(m_balanceArticleId, m_balanceArticle, v);
}

TpdWireBalanceArticle *TpdWireSpravkaDoc::BalanceArticle()
{
    return GetReference(m_balanceArticle, m_balanceArticleId);
}

TObjectID TpdWireSpravkaDoc::CurrencyId()
{
    m_currencyId = PDObjectID(m_currency, m_currencyId);
    return m_currencyId;
}

void TpdWireSpravkaDoc::SetCurrencyId(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdWireSpravkaDoc::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdWireSpravkaDoc::FormCorrectionLines()
{
    // The three checks come before the savepoint and the deletion, so a refused call leaves the
    // stored lines untouched.
    if (CurrencyId().isNull())
        throw EFWError(QStringLiteral("Не указана валюта!"));
    if (BalanceArticleID().isNull())
        throw EFWError(QStringLiteral("Не указан счет!"));
    if (Dat() == TDateTime())
        throw EFWError(QStringLiteral("Не указана дата!"));

    TDMSession *session = GetSession();
    // A savepoint, not a rollback of the whole transaction, lets the caller's earlier uncommitted
    // work survive a failure here.
    ExecInTransaction(session, QStringLiteral("SAVEPOINT ") + QLatin1String(Savepoint));
    try {
        // The old lines are read from the database by the certificate's id. They are deleted
        // inside the savepoint, so an error further down brings them back.
        std::unique_ptr<TPDList> old(TPDList::CreateBySQLFile(&TpdWireList::staticMetaObject, session,
                                                              &TpdWire::staticMetaObject, QVariant::fromValue(GetID()),
                                                              QStringLiteral("SpravkaDocId"),
                                                              QStringLiteral("CreateBySpravkaDoc")));
        old->DeleteAllAndSave();

        TpdWireBalanceArticle *account = BalanceArticle();
        QVariantList values;
        QStringList names;
        for (int n = 1; n <= 5; ++n) {
            // Values and names are parallel lists: the value at a position belongs to the name at
            // the same position, from BalanceArticleAn1ID to BalanceArticleAn5ID and then the
            // three below. Anything added must go into both.
            values << QVariant::fromValue(account->AnID(n));
            names << QStringLiteral("BalanceArticleAn%1ID").arg(n);
        }
        values << QVariant::fromValue(BalanceArticleID()) << QVariant::fromValue(CurrencyId())
               << QVariant::fromValue(Dat());
        names << QStringLiteral("BalanceArticleID") << QStringLiteral("DocCurrencyID") << QStringLiteral("DocDat");
        // the query belongs to the certificate's table
        std::unique_ptr<TPDList> rows(TPDList::CreateBySQLFileByPath(
            &TpdWireList::staticMetaObject, session, &TpdWire::staticMetaObject, QVariant(values), QVariant(names),
            SQLFilePath(session, &TpdWireSpravkaDoc::staticMetaObject, QStringLiteral("CreateLinesCorrect"))));
        // Read once, since all the lines share one currency and one date.
        const double rate = Currency()->GetCourse(2, Dat());
        for (int i = 0; i < rows->Count(); ++i) {
            auto *row = static_cast<TpdWire *>(rows->Item(i));
            std::unique_ptr<TpdWire> line(new TpdWire(session));
            // in this order, so that the query's analytics and sums replace what the entry fills in
            line->SetFlowProcessInID(FlowProcessInID());
            line->SetDat(Dat());
            // Debit and credit are the same account, so a line moves a sum between analytics and
            // leaves the account's total as it was.
            line->SetdtID(BalanceArticleID());
            line->SetktID(BalanceArticleID());
            line->SetCurrencyId(CurrencyId());
            line->SetKurs(rate);
            line->SetOverview(Info());
            line->SetSpravkaDocId(GetID());
            // Both sums come from the query; the national one is not worked out here from the rate
            // set above.
            line->SetPsummCurr(row->PsummCurr());
            line->SetPSumNde(row->PSumNde());
            for (int n = 1; n <= 5; ++n)
                line->SetAnalytic(true, n, row->Analytic(true, n));
            for (int n = 1; n <= 5; ++n)
                line->SetAnalytic(false, n, row->Analytic(false, n));
            line->SaveKeepModified();
        }
    } catch (...) {
        // Catches exceptions of every type, undoes the deletion together with the lines written so
        // far, and passes the original exception on to the caller.
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT ") + QLatin1String(Savepoint));
        throw;
    }
    // Reached only on success. The new lines are already written, but the certificate itself is
    // only marked as changed and still has to be saved by the caller.
    SetModified(true);
}

// Adds four columns to those of the base mapper. The last argument names the table a reference
// points to; JournalOrder is plain text and has none.
TdmWireSpravkaDoc::TdmWireSpravkaDoc(TDMSession *session)
    : TdmFinSpravkaDoc(session)
{
    const QMetaObject *c = &TpdWireSpravkaDoc::staticMetaObject;
    AddField(c, QStringLiteral("JournalOrder"), QStringLiteral("journal_order"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("employes"));
    AddField(c, QStringLiteral("BalanceArticleID"), QStringLiteral("bal_art_id"), QStringLiteral("fin_balance_article"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("currency"));
}
