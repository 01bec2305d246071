// The mappers of the accounting certificates and their lines.
#include "fin_dm_sql_spravka.h"

#include "fin_pd_spravka.h"

// Names the class of a certificate's lines and maps certificates and lines to their columns. The
// document adds a single field to those of its base; the line's constructor keeps its fields in a
// table and registers them in a loop.
const QMetaObject *TpdFinSpravkaDoc::LineClass() const
{
    return &TpdFinSpravkaLine::staticMetaObject;
}

TdmFinSpravkaDoc::TdmFinSpravkaDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    AddField(&TpdFinSpravkaDoc::staticMetaObject, QStringLiteral("Info"), QStringLiteral("Info"));
}

// The first name given to the base is the key column of the certificate, the same as IdFieldName()
// of TdmFinSpravkaDoc.
TdmFinSpravkaLine::TdmFinSpravkaLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("spravka_doc_id"), QString())
{
    const QMetaObject *c = &TpdFinSpravkaLine::staticMetaObject;
    // Each entry holds the property, its column and the referenced class, empty for plain values.
    // The column cannot be derived from the property: OrgSrId is stored in org_id, but MolSrId in
    // mol_sr_id.
    const char *const columns[][3] = {
        {"Dat", "Dat", ""},
        {"CurrencyId", "currency_id", "CURRENCY"},
        {"PrBalance", "pr_balance", ""},
        {"Psum", "Psum", ""},
        {"PsumNde", "psum_nde", ""},
        {"Kurs", "Kurs", ""},
        {"OrgSrId", "org_id", "ORG"},
        {"OrgObId", "org_ob_id", "ORG"},
        {"MolSrId", "mol_sr_id", "EMPLOYES"},
        {"MolObId", "mol_ob_id", "EMPLOYES"},
        {"FinContractSrId", "fin_contract_sr_id", "FIN_CONTRACT"},
        {"FinContractObId", "fin_contract_ob_id", "FIN_CONTRACT"},
        {"BalanceArticleSrId", "balance_article_sr_id", "FIN_BALANCE_ARTICLE"},
        {"BalanceArticleObId", "balance_article_ob_id", "FIN_BALANCE_ARTICLE"},
        {"FinArticleSrId", "fin_article_id", "FIN_ARTICLE"},
        {"FinArticleObId", "fin_article_ob_id", "FIN_ARTICLE"},
        {"FinAnaliticaSrId", "fin_analitica_id", "FIN_ANALITICA"},
        {"FinAnaliticaObId", "fin_analitica_ob_id", "FIN_ANALITICA"},
        {"InfoSr", "info", ""},
        {"InfoOb", "info_ob", ""},
    };
    for (const auto &column : columns) {
        // The balance mark is a whole number of five digits.
        const int size = qstrcmp(column[0], "PrBalance") == 0 ? 5 : 0;
        AddField(c, QLatin1String(column[0]), QLatin1String(column[1]), QLatin1String(column[2]), size);
    }
}
