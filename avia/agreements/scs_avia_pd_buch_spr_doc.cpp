// Certificates of sales.
#include "scs_avia_pd_buch_spr_doc.h"

#include "scs_avia_pd_buch_spr_line.h"

#include <finance/model/fin_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>

namespace {

// Holds the certificate's links to its organisation, report and department, its national currency,
// the check of its number, and the mapper that stores it. Each link is an id with an object
// fetched on demand, and the two are changed together through the reference helpers. Choosing a
// report can fill the posting date, and the number check asks the mapper for another certificate
// in the same process.
QString certificateDate(TDateTime v)
{
    return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// A date counts as set after 30.12.1899.
bool certificateDateSet(TDateTime v)
{
    return v.value > 0;
}

} // namespace

const QMetaObject *TpdScsAviaBuchSprDoc::LineClass() const
{
    return &TpdScsAviaBuchSprLine::staticMetaObject;
}

TObjectID TpdScsAviaBuchSprDoc::OrgId() const
{
    // Read through the helper together with the held object, not straight from the field; the
    // other two links do the same.
    return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org);
}

void TpdScsAviaBuchSprDoc::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdScsAviaBuchSprDoc::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdScsAviaBuchSprDoc::ScsReportId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_reportId), m_report);
}

void TpdScsAviaBuchSprDoc::SetScsReportId(TObjectID v)
{
    // The date is filled in only when the helper reports success and the document is idle, and a
    // posting date already set is kept.
    if (!SetReference(m_reportId, m_report, v) || !IsIdle())
        return;
    TpdScsReport *report = ScsReport();
    if (report && !certificateDateSet(m_datProv))
        SetDatProv(report->DatEnd());
}

TpdScsReport *TpdScsAviaBuchSprDoc::ScsReport()
{
    return GetReference(m_report, m_reportId);
}

QString TpdScsAviaBuchSprDoc::Report()
{
    TpdScsReport *report = ScsReport();
    if (!report || !report->HasID())
        return QString();
    // Fifteen digits keep large numbers out of exponent form: 1234567 prints in full, where the
    // default six digits would give 1.23457e+06. A whole number shows no decimals.
    return QStringLiteral("№") + QString::number(report->Num(), 'g', 15) + QStringLiteral(" с ")
        + certificateDate(report->DatBegin()) + QStringLiteral(" по ") + certificateDate(report->DatEnd());
}

TObjectID TpdScsAviaBuchSprDoc::PdrId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_pdrId), m_pdr);
}

void TpdScsAviaBuchSprDoc::SetPdrId(TObjectID v)
{
    SetReference(m_pdrId, m_pdr, v);
}

TpdPdr *TpdScsAviaBuchSprDoc::Pdr()
{
    return GetReference(m_pdr, m_pdrId);
}

TpdCurrency *TpdScsAviaBuchSprDoc::CurrencyNDE()
{
    if (!m_currencyNde) {
        m_currencyNde = new TpdCurrency(this);
        m_currencyNde->IsReference = true;
        // If no national currency is set up, an empty currency object is kept and returned, so
        // callers get a non-null pointer and the id is not asked for again.
        const TObjectID id = GetNdeCurrencyID(GetSession());
        if (!id.isNull())
            m_currencyNde->Load(id);
    }
    return m_currencyNde;
}

void TpdScsAviaBuchSprDoc::CheckNumUnique(TpdScsAviaBuchSprDoc *doc)
{
    auto *mapper =
        static_cast<TdmScsAviaBuchSprDoc *>(::GetDMObject(doc->GetSession(), &TpdScsAviaBuchSprDoc::staticMetaObject, false));
    // The number has to be unique only within its process: number 5 may occur once in each of two
    // processes.
    if (mapper->ExistsNum(doc->Num(), doc->GetID(), doc->FlowProcessInID()))
        throw EFWError(QStringLiteral("Номер документа должен быть уникален"));
}

TpdScsAviaBuchSprDocList::TpdScsAviaBuchSprDocList(TFWObject *owner)
    : TpdFlowDocDatNumList(owner)
{
    // Tells the list which document class its items have.
    SetPDClass(&TpdScsAviaBuchSprDoc::staticMetaObject);
}

TdmScsAviaBuchSprDoc::TdmScsAviaBuchSprDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdScsAviaBuchSprDoc::staticMetaObject;
    // The first name is the document's property, the second the table column. They are plain
    // strings, so renaming a property has to be repeated here by hand.
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ScsReportId"), QStringLiteral("scs_report_to_airline_id"),
             QStringLiteral("SCS_REPORT_TO_AIRLINE"));
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("DatProv"), QStringLiteral("dat_prov"));
}

bool TdmScsAviaBuchSprDoc::ExistsNum(double num, TObjectID ownId, TObjectID processId)
{
    // The certificate's own row is left out, so saving it again under its number is no clash. In
    // SQL a <> test against null is true for no row, which would hide the duplicates of a new
    // certificate; hence the 0 bound below.
    return ExistsBound(this,
                       QStringLiteral("select 1 from scs_buch_spr_doc where num = :NUM_VALUE"
                                      " and scs_buch_spr_doc_id <> :OWN_ID and flow_process_in_id = :PROCESS_ID"),
                       {{QStringLiteral("NUM_VALUE"), num},
                        // A new certificate (no id yet) is compared with every stored one.
                        {QStringLiteral("OWN_ID"), QVariant::fromValue(ownId.isNull() ? TObjectID::fromInt(0) : ownId)},
                        {QStringLiteral("PROCESS_ID"), QVariant::fromValue(processId)}});
}
