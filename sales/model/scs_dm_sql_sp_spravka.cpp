// The mappers of the refund certificates and their lines.
#include "scs_dm_sql_sp_spravka.h"

#include "scs_sp_spravka.h"

// Builds the column maps of the refund certificates and their lines, and adds no queries to those
// of the base classes. A certificate and its line hold the same four amounts, each in its own
// table. Nothing here adds the lines up, so the totals of the certificate are stored as they were
// set.
TdmScsSpSpravka::TdmScsSpSpravka(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdScsSpSpravka::staticMetaObject;
    AddField(c, QStringLiteral("PsumVozvrat"), QStringLiteral("psum_vozvrat"));
    AddField(c, QStringLiteral("PsumUderg"), QStringLiteral("psum_uderg"));
    AddField(c, QStringLiteral("PsumTax"), QStringLiteral("psum_tax"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("PsumTarif"), QStringLiteral("psum_tarif"));
    AddField(c, QStringLiteral("Address"), QStringLiteral("Address"));
    AddField(c, QStringLiteral("Passport"), QStringLiteral("Passport"));
    AddField(c, QStringLiteral("Fio"), QStringLiteral("Fio"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
}

// The base class is told that scs_sp_spravka_id links a line to its certificate.
TdmScsSpSpravkaLine::TdmScsSpSpravkaLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("scs_sp_spravka_id"), QStringLiteral("scs_sp_spravka"))
{
    const QMetaObject *c = &TpdScsSpSpravkaLine::staticMetaObject;
    AddField(c, QStringLiteral("PsumVozvrat"), QStringLiteral("psum_vozvrat"));
    AddField(c, QStringLiteral("PsumUderg"), QStringLiteral("psum_uderg"));
    AddField(c, QStringLiteral("PsumTax"), QStringLiteral("psum_tax"));
    AddField(c, QStringLiteral("PsumTarif"), QStringLiteral("psum_tarif"));
    // This id and the next both point to scs_sale, so one line can refer to two sales. Since the
    // table is the same, a swap of the two columns would not show up as a broken link.
    AddField(c, QStringLiteral("ScsSaleBsoId"), QStringLiteral("scs_sale_bso_id"), QStringLiteral("scs_sale"));
    AddField(c, QStringLiteral("ScsSaleKvitId"), QStringLiteral("scs_sale_kvit_id"), QStringLiteral("scs_sale"));
}
