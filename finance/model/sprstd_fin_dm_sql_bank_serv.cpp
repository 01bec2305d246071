// The mapper of the bank and cash services.
#include "sprstd_fin_dm_sql_bank_serv.h"

#include "fin_pd_small_books.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>

#include <QRegularExpression>

TdmBankServ::TdmBankServ(TDMSession *session)
    : TSQLObject3(session)
{
    // Three of the ids name the table they refer to; MolID is mapped as a plain column.
    const QMetaObject *c = &TpdBankServ::staticMetaObject;
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("CURRENCY_ID"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("BalanceArticleId"), QStringLiteral("balance_article_id"),
             QStringLiteral("fin_balance_article"));
    AddField(c, QStringLiteral("BankAccId"), QStringLiteral("bank_acc_id"), QStringLiteral("org_bank_acc"));
    AddField(c, QStringLiteral("TypeZap"), QStringLiteral("type_zap"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("MOL_ID"));
}

void TdmBankServ::OpenByKeyValue(const QVariant &key)
{
    // Only 1 to 15 digits pass, which fits a 64-bit integer. " 42 " is trimmed and accepted; "",
    // "-1" and "4.5" are refused, and the dataset is closed so that no earlier row stays open.
    static const QRegularExpression whole(QStringLiteral("^\\d{1,15}$"));
    const QString text = key.toString().trimmed();
    if (!whole.match(text).hasMatch()) {
        Dataset()->Close();
        return;
    }
    ExecSQL(SelectSQL() + QStringLiteral(" where bank_service_id = ") + IDToStr(StrToID(text)), nullptr);
}

void TdmBankServ::OpenByBankAcc(TObjectID bankAccId)
{
    // No type_zap condition is set, so the kind of the service does not matter here.
    ExecSQL(SelectSQL() + QStringLiteral(" where bank_acc_id=") + IDToStr(bankAccId), nullptr);
}

void TdmBankServ::OpenByCurrencyAndMol(TObjectID currencyId, TObjectID molId)
{
    // type_zap=1 limits the search to cash services, and several rows may come back if the person
    // has more than one in the currency.
    ExecSQL(SelectSQL() + QStringLiteral(" where currency_id=") + IDToStr(currencyId)
                + QStringLiteral(" and type_zap=1 and mol_id=") + IDToStr(molId),
            nullptr);
}
