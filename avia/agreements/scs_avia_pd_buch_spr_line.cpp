// Lines of the certificates of sales.
#include "scs_avia_pd_buch_spr_line.h"

#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <utility>

namespace {

// Rates of the certificates are taken by rate type 2.
constexpr int CertificateRateType = 2;

} // namespace

// Keeps the sums of a certificate line beside their national amounts and maps both to table
// columns. A sum setter stores the sum in the line currency and, while the line is idle, converts
// it at a cached rate. That rate comes from the line currency, the certificate's national currency
// and the certificate's date. Changing the currency of an idle line goes through Recount, which
// drops the rate and converts the eight pairs again.
TObjectID TpdScsAviaBuchSprLine::OrgId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org);
}

void TpdScsAviaBuchSprLine::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdScsAviaBuchSprLine::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdScsAviaBuchSprLine::CurrencyId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

void TpdScsAviaBuchSprLine::SetCurrencyId(TObjectID v)
{
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        Recount();
}

TpdCurrency *TpdScsAviaBuchSprLine::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TpdCurrency *TpdScsAviaBuchSprLine::GetNdeCurrency()
{
    // Without a certificate there is no national currency, and Course() then returns 0 without
    // asking for a rate.
    auto *doc = qobject_cast<TpdScsAviaBuchSprDoc *>(Doc());
    return doc ? doc->CurrencyNDE() : nullptr;
}

double TpdScsAviaBuchSprLine::Course()
{
    // 0 doubles as the mark for "not taken yet", so a missing currency, certificate or rate is
    // tried again on the next call. A rate other than 0 stays until Recount clears it.
    if (m_course == 0) {
        TpdCurrency *currency = Currency();
        TpdCurrency *nde = GetNdeCurrency();
        TpdFlowDocDatNum *doc = Doc();
        if (currency && currency->HasID() && nde && nde->HasID() && doc)
            m_course = currency->GetCrossCourse(nde, CertificateRateType, doc->Dat());
    }
    return m_course;
}

double TpdScsAviaBuchSprLine::ndeOf(double value)
{
    return ConvertSum(GetSession(), value, Course(), 1);
}

void TpdScsAviaBuchSprLine::setSum(double &field, double &ndeField, double value)
{
    // The conversion reads the stored field, not the argument, so the national amount matches what
    // the line really holds.
    if (SetSumInCurrency(field, Currency(), value) && IsIdle())
        setNde(ndeField, ndeOf(field));
}

void TpdScsAviaBuchSprLine::setNde(double &ndeField, double value)
{
    SetSumInCurrency(ndeField, GetNdeCurrency(), value);
}

double TpdScsAviaBuchSprLine::PSumTotal() const
{
    return m_tarif + m_tax + m_old + m_strah + m_fine + m_okrugl + m_cks;
}

double TpdScsAviaBuchSprLine::PSumTotalNde() const
{
    return m_tarifNde + m_taxNde + m_oldNde + m_strahNde + m_fineNde + m_okruglNde + m_cksNde;
}

void TpdScsAviaBuchSprLine::Recount()
{
    // The rate must be cleared first, because ndeOf reads it through Course() and would otherwise
    // convert at the rate of the previous currency.
    m_course = 0;
    for (auto [sum, nde] : {std::pair{&m_tarif, &m_tarifNde}, std::pair{&m_okrugl, &m_okruglNde},
                            std::pair{&m_komis, &m_komisNde}, std::pair{&m_tax, &m_taxNde},
                            std::pair{&m_strah, &m_strahNde}, std::pair{&m_old, &m_oldNde},
                            std::pair{&m_fine, &m_fineNde}, std::pair{&m_cks, &m_cksNde}})
        setNde(*nde, ndeOf(*sum));
}

TpdScsAviaBuchSprLineList::TpdScsAviaBuchSprLineList(TFWObject *owner)
    : TpdFlowLineCurList(owner)
{
    SetPDClass(&TpdScsAviaBuchSprLine::staticMetaObject);
}

TdmScsAviaBuchSprLine::TdmScsAviaBuchSprLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("scs_buch_spr_doc_id"), QStringLiteral("SCS_BUCH_SPR_DOC"))
{
    const QMetaObject *c = &TpdScsAviaBuchSprLine::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    const char *const sums[] = {"Tarif", "Komis", "Okrugl", "Tax", "Strah", "Old", "Fine", "Cks"};
    for (const char *s : sums) {
        // Property and column names are built from one word: "Tarif" gives PsumTarif with
        // psum_tarif, and PsumTarifNde with psum_tarif_nde. A new word therefore needs properties
        // of exactly these names.
        const QString name = QStringLiteral("Psum") + QLatin1String(s);
        const QString column = QStringLiteral("psum_") + QString::fromLatin1(s).toLower();
        AddField(c, name, column);
        AddField(c, name + QStringLiteral("Nde"), column + QStringLiteral("_nde"));
    }
}
