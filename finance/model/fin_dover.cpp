// Powers of attorney, their goods lines and business trips.
#include "fin_dover.h"

#include "fin_code_refs.h"

#include <core/sql/sql_params.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_country.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

namespace {

// Implements powers of attorney, their goods lines and business trips, together with the mappers
// that store them. In both documents, choosing the employee on an idle document reaches the person
// behind that employee and copies the identity data into the document's own fields, where it is
// stored with the row. Captions come from a small table per class, with the base class asked for
// names the table lacks. Both document mappers share one lookup by number.
struct Caption
{
    const char *property;
    const char *caption;
};

// Searches a class's caption table by property name. N is deduced from the array, so a table can
// grow without a count to keep in step.
template<std::size_t N>
bool captionOf(const Caption (&captions)[N], const QString &name, QString &caption)
{
    for (const Caption &c : captions) {
        // Case is ignored, so "datend" finds the "DatEnd" row.
        if (name.compare(QLatin1String(c.property), Qt::CaseInsensitive) == 0) {
            caption = QString::fromUtf8(c.caption);
            return true;
        }
    }
    // On a miss the caller's caption is left untouched, which lets the base class fill it next.
    return false;
}

} // namespace

// ---- power of attorney

const QMetaObject *TpdFinDoverDoc::LineClass() const
{
    return &TpdFinDoverLine::staticMetaObject;
}

bool TpdFinDoverDoc::GetPropertyCaption(const QString &name, QString &caption) const
{
    static const Caption captions[] = {
        {"DatEnd", "Действ. по"},         {"OrgPotrebId", "Потребитель"}, {"OrgPlatId", "Плательщик"},
        {"PasportSerie", "Тип док-та"},   {"PasportDatVyd", "Дата выдачи"}, {"PasportVydan", "Кем выдан"},
        {"OrgKontrId", "Поставщик"},      {"NameDoc", "ТМЦ по ..."}};
    // The own table goes first, so it wins over a base caption of the same name; the base is asked
    // only after a miss.
    return captionOf(captions, name, caption) || TpdFlowDocDatNum::GetPropertyCaption(name, caption);
}

// Each of these macro lines supplies the id getter, id setter and object getter that the header
// declares. Mol is written out by hand because its setter also fills other fields.
ZELMAR_FIN_REFERENCE(TpdFinDoverDoc, OrgPotreb, TpdOrg, m_orgPotrebId, m_orgPotreb)

ZELMAR_FIN_REFERENCE(TpdFinDoverDoc, OrgPlat, TpdOrg, m_orgPlatId, m_orgPlat)

ZELMAR_FIN_REFERENCE(TpdFinDoverDoc, BankAcc, TpdOrgBankAcc, m_bankAccId, m_bankAcc)

TObjectID TpdFinDoverDoc::MolId()
{
    return ReferenceID(m_molId, m_mol);
}

void TpdFinDoverDoc::SetMolId(TObjectID v)
{
    // When SetReference reports no change, or the document is not idle, nothing is copied. In the
    // second case the new id is still kept, while the passport fields hold the values they had.
    if (!SetReference(m_molId, m_mol, v) || !IsIdle())
        return;
    // Runs after the id was replaced, so Mol() resolves the new employee and not the former one.
    TpdPeople *person = Mol()->GetPeople();
    // The setters are used rather than the members, so each copied value goes through the same
    // field handling as an edit.
    SetPasportNum(person->Passport());
    SetPasportSerie(person->DocType());
    SetPasportDatVyd(person->DocDat());
    SetPasportVydan(person->DocIssue());
}

TpdEmployes *TpdFinDoverDoc::Mol()
{
    return GetReference(m_mol, m_molId);
}

ZELMAR_FIN_REFERENCE(TpdFinDoverDoc, OrgKontr, TpdOrg, m_orgKontrId, m_orgKontr)

// ---- goods line

ZELMAR_FIN_REFERENCE(TpdFinDoverLine, Ediz, TpdEDIZ, m_edizId, m_ediz)

// ---- business trip

const QMetaObject *TpdFinKomandirovkaDoc::LineClass() const
{
    // The trip has no line class of its own, so the plain base line class stands in.
    return &TpdFlowLineDatNum::staticMetaObject;
}

bool TpdFinKomandirovkaDoc::GetPropertyCaption(const QString &name, QString &caption) const
{
    static const Caption captions[] = {
        {"MolId", "Сотрудник"},   {"PdrId", "Подразделение"},   {"PostId", "Должность"},
        {"OrgId", "Организация"}, {"CityId", "Город"},          {"CountryId", "Страна"},
        {"InfoKom", "Цель командировки"}, {"InfoDoc", "Удостоверение личности"}};
    return captionOf(captions, name, caption) || TpdFlowDocDatNum::GetPropertyCaption(name, caption);
}

TObjectID TpdFinKomandirovkaDoc::MolId()
{
    return ReferenceID(m_molId, m_mol);
}

void TpdFinKomandirovkaDoc::SetMolId(TObjectID v)
{
    // The same guard as in the power of attorney: outside the idle state only the id changes, and
    // InfoDoc and PdrId stay as they are.
    if (!SetReference(m_molId, m_mol, v) || !IsIdle())
        return;
    TpdEmployes *employee = Mol();
    TpdPeople *person = employee->GetPeople();
    // The separators are fixed text. Type "Паспорт", number "123" and issuer "ОВД" give "Паспорт
    // №123, выдан ОВД " and then the date; an empty part leaves its separators in place.
    SetInfoDoc(person->DocType() + QStringLiteral(" №") + person->Passport() + QStringLiteral(", выдан ")
               + person->DocIssue() + QLatin1Char(' ') + FinShortDateText(person->DocDat()));
    // The sub-division belongs to the employee record, unlike the identity data, which belongs to
    // the person.
    SetPdrId(employee->GetPdrID());
}

TpdEmployes *TpdFinKomandirovkaDoc::Mol()
{
    return GetReference(m_mol, m_molId);
}

ZELMAR_FIN_REFERENCE(TpdFinKomandirovkaDoc, Pdr, TpdPdr, m_pdrId, m_pdr)

ZELMAR_FIN_REFERENCE(TpdFinKomandirovkaDoc, Post, TpdPost, m_postId, m_post)

ZELMAR_FIN_REFERENCE(TpdFinKomandirovkaDoc, Org, TpdOrg, m_orgId, m_org)

ZELMAR_FIN_REFERENCE(TpdFinKomandirovkaDoc, City, TpdCity, m_cityId, m_city)

ZELMAR_FIN_REFERENCE(TpdFinKomandirovkaDoc, Country, TpdCountry, m_countryId, m_country)

// ---- mappers

void OpenFinStaffDocByNum(TSQLObjectBase *mapper, const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    TSQLParams params;
    // The number is bound as a float parameter, so the typed text itself never becomes part of the
    // SQL.
    AddParam(params, QStringLiteral("NUM_VALUE"), TFieldType::Float, number);
    // "12" selects the rows with num = 12, whereas "12a" runs the select with a condition that is
    // false for each row and leaves the mapper open on an empty result. The where is appended
    // directly, so SelectSQL() must not end in a where clause of its own.
    mapper->OpenSQLWithParams(
        mapper->SelectSQL() + (ok ? QStringLiteral(" where num = :NUM_VALUE") : QStringLiteral(" where 1 = 0")),
        QString(), params);
}

// Only the ids are mapped; the objects beside them, such as OrgPlat, are found from the id on
// demand. The property texts must match the Q_PROPERTY names of the class, and a new stored
// property needs a line here.
TdmFinDoverDoc::TdmFinDoverDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdFinDoverDoc::staticMetaObject;
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("OrgPotrebId"), QStringLiteral("org_potreb_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("OrgPlatId"), QStringLiteral("org_plat_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("BankAccId"), QStringLiteral("bank_acc_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("PasportSerie"), QStringLiteral("pasport_serie"));
    AddField(c, QStringLiteral("PasportNum"), QStringLiteral("pasport_num"));
    AddField(c, QStringLiteral("PasportDatVyd"), QStringLiteral("pasport_dat_vyd"));
    AddField(c, QStringLiteral("PasportVydan"), QStringLiteral("pasport_vydan"));
    AddField(c, QStringLiteral("OrgKontrId"), QStringLiteral("org_kontr_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("NameDoc"), QStringLiteral("name_doc"), QString(), 500);
}

// The base class receives the column and table of the parent document, which tie a line to its
// power of attorney.
TdmFinDoverLine::TdmFinDoverLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("fin_dover_doc_id"), QStringLiteral("FIN_DOVER_DOC"))
{
    const QMetaObject *c = &TpdFinDoverLine::staticMetaObject;
    AddField(c, QStringLiteral("NameTmc"), QStringLiteral("name_tmc"), QString(), 500);
    AddField(c, QStringLiteral("Kol"), QStringLiteral("Kol"));
    AddField(c, QStringLiteral("EdizId"), QStringLiteral("ediz_id"), QStringLiteral("EDIZ"));
}

TdmFinKomandirovkaDoc::TdmFinKomandirovkaDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdFinKomandirovkaDoc::staticMetaObject;
    // The base's columns declared again: each keeps its place; the status refers to nothing.
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("FlowProcessInID"), QStringLiteral("flow_process_in_id"),
             QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("ProcessStatusID"), QStringLiteral("status"));
    AddField(c, QStringLiteral("ConditionID"), QStringLiteral("condition_id"), QStringLiteral("FLOW_CONDITION"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("Num"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    // From here on come the trip's own columns, after those shared with the base.
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("PostId"), QStringLiteral("post_id"), QStringLiteral("POST"));
    AddField(c, QStringLiteral("MolId"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("CityId"), QStringLiteral("city_id"), QStringLiteral("CITY"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("InfoKom"), QStringLiteral("info_kom"), QString(), 500);
    AddField(c, QStringLiteral("PrikazNum"), QStringLiteral("prikaz_num"));
    AddField(c, QStringLiteral("PrikazDat"), QStringLiteral("prikaz_dat"));
    AddField(c, QStringLiteral("InfoDoc"), QStringLiteral("info_doc"), QString(), 500);
    AddField(c, QStringLiteral("CountryId"), QStringLiteral("country_id"), QStringLiteral("country"));
}
