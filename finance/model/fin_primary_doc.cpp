// Primary documents and their details.
#include "fin_primary_doc.h"

const QMetaObject *TpdPrimaryDoc::LineClass() const
{
    return &TpdPrimaryDocDetail::staticMetaObject;
}

TdmPrimaryDoc::TdmPrimaryDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdPrimaryDoc::staticMetaObject;
    AddField(c, QStringLiteral("OrgRecID"), QStringLiteral("org_rec_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("OrgSupID"), QStringLiteral("org_sup_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("DatReg"), QStringLiteral("dat_reg"));
    AddField(c, QStringLiteral("NumReg"), QStringLiteral("num_reg"));
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"), QString(), 500);
}

TdmPrimaryDocDetail::TdmPrimaryDocDetail(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("primary_doc_id"), QStringLiteral("PRIMARY_DOC"))
{
    const QMetaObject *c = &TpdPrimaryDocDetail::staticMetaObject;
    AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    const char *const sums[][2] = {{"PSum", "psum"},       {"PSumNDE", "psum_nde"}, {"PSumUch", "psum_uch"},
                                   {"PSumUchNDE", "psum_uch_nde"}, {"Tax1", "tax1"}, {"Tax1NDE", "tax1_nde"},
                                   {"Tax2", "tax2"},       {"Tax2NDE", "tax2_nde"}, {"Tax3", "tax3"},
                                   {"Tax3NDE", "tax3_nde"}, {"Tax4", "tax4"},      {"Tax4NDE", "tax4_nde"},
                                   {"Psum2", "psum2"},     {"Psum2Nde", "psum2_nde"}, {"Psum3", "psum3"},
                                   {"Psum3Nde", "psum3_nde"}};
    for (const auto &s : sums)
        AddField(c, QLatin1String(s[0]), QLatin1String(s[1]));
}
