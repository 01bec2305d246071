// Staff: posts, sub-divisions, natural persons, employees, MOLs and non-working periods.
#include "sprstd_staff.h"

#include "sprstd_bound.h"
#include "sprstd_constants.h"
#include "sprstd_org.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_factory.h>

namespace {

// An unchecked cast: T must be the mapper class registered for cls in RegisterStaffClasses or a
// base of it. TSQLpdEmployes therefore also serves TpdMol, whose mapper derives from it.
template<typename T>
T *mapperFor(TDMSession *session, const QMetaObject *cls)
{
    return static_cast<T *>(GetDMObject(session, cls, false));
}

// Lets the caption lookups accept "NAME" or "name" for the property Name.
bool sameName(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

// The order matters: the list supplies the session for the mapper, open runs the query, and Fill
// then reads its rows. The item class chooses both the mapper and the objects created, so M has to
// fit it. The callback runs before the function returns and is not kept.
template<typename L, typename M>
L *fillList(TFWObject *owner, const QMetaObject *itemClass, const std::function<void(M *)> &open)
{
    auto *list = new L(owner);
    auto *dm = mapperFor<M>(list->Session(), itemClass);
    open(dm);
    list->Fill(itemClass, dm);
    return list;
}

// A date bound of the work period takes part only when it is set.
QString bounded(const QString &comparison, TDateTime bound)
{
    // A value of 0 or less counts as no bound. "1=1" keeps the surrounding and/or expression valid
    // and makes that side true for every row; the matching parameter must then be left out as
    // well.
    return bound.value > 0 ? comparison : QStringLiteral("1=1");
}

} // namespace

// ---- posts

TpdPost::TpdPost(TFWObject *owner)
    : TPDObject(owner)
{
}

// The key of a post is its name. Using metaObject() and not TpdPost itself lets a derived class be
// read with its own mapper.
bool TpdPost::LoadByKodValue(const QVariant &key)
{
    auto *dm = mapperFor<TSQLpdPost>(GetSession(), metaObject());
    dm->OpenByName(key.toString());
    return dm->FetchNext(this);
}

bool TpdPost::GetPropertyCaption(const QString &name, QString &caption) const
{
    // Other properties keep the caption of the base class.
    if (!sameName(name, "Name"))
        return TPDObject::GetPropertyCaption(name, caption);
    caption = QStringLiteral("Название");
    return true;
}

// ---- sub-divisions

TpdPdr::TpdPdr(TFWObject *owner)
    : TPDObject(owner)
{
}

// Returns an object even when no sub-division has that name, because the result of FetchNext is
// not passed on; the caller has to look at the object to tell. The object is created first since
// its session supplies the mapper.
TpdPdr *TpdPdr::CreateByName(TFWObject *owner, const QString &name)
{
    auto *pdr = static_cast<TpdPdr *>(TPDObject::Create(&TpdPdr::staticMetaObject, owner));
    auto *dm = mapperFor<TSQLpdPdr>(pdr->GetSession(), &TpdPdr::staticMetaObject);
    dm->OpenByName(name);
    dm->FetchNext(pdr);
    return pdr;
}

// Takes the number as text and, unlike CreateByName, reports whether a row was found.
bool TpdPdr::LoadByNum(const QString &num)
{
    auto *dm = mapperFor<TSQLpdPdr>(GetSession(), &TpdPdr::staticMetaObject);
    dm->OpenByNum(num);
    return dm->FetchNext(this);
}

// Meant to be called before saving: throws EFWError when another record has this number. The
// record's own id is excluded, so saving it again with its number unchanged passes.
void TpdPdr::CheckNumUnique()
{
    if (mapperFor<TSQLpdPdr>(GetSession(), &TpdPdr::staticMetaObject)->NumExists(m_num, GetID()))
        throw EFWError(QStringLiteral("Запись не уникальна."));
}

// The id and object members are a pair; getter, setter and GetOrg() must hand over the same two.
TObjectID TpdPdr::GetOrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdPdr::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdPdr::GetOrg()
{
    return GetReference(m_org, m_orgId);
}

// Num is numeric, so the key is converted first: "12" searches for 12. QVariant::toInt gives 0 for
// text that is no number.
bool TpdPdr::LoadByKodValue(const QVariant &key)
{
    return LoadByFilter(QStringList{QStringLiteral("Num")}, QVariantList{key.toInt()});
}

// Each branch that knows the name falls to the common return; a name not listed here goes to the
// base class, whose answer is returned as it is.
bool TpdPdr::GetPropertyCaption(const QString &name, QString &caption) const
{
    if (sameName(name, "Name"))
        caption = QStringLiteral("Название");
    else if (sameName(name, "Num"))
        caption = QStringLiteral("Номер");
    else if (sameName(name, "Address"))
        caption = QStringLiteral("Адрес");
    else
        return TPDObject::GetPropertyCaption(name, caption);
    return true;
}

// ---- persons

TpdPeople::TpdPeople(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TObjectID TpdPeople::GetOrgID()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdPeople::SetOrgID(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdPeople::GetOrg()
{
    return GetReference(m_org, m_orgId);
}

// Codes 0 and 1 have a text; any other value gives an empty one, so an unknown code shows as
// blank.
QString TpdPeople::GetSexName() const
{
    if (m_sex == 0)
        return QStringLiteral("Муж.");
    if (m_sex == 1)
        return QStringLiteral("Жен.");
    return QString();
}

// The setter for a part of the name. The composed names are rebuilt when SetStringField returns
// true and the object is idle; outside that state the values of Name and NameTo are left as they
// are.
void TpdPeople::setNamePart(QString &field, const QString &v)
{
    if (SetStringField(field, v) && IsIdle())
        BuildNames();
}

// Composes the short and the full name. For the parts Surname, First and Second the short name
// grows from "Surname F" to "Surname F.S" and ends as "Surname F.S."; the full one is "Surname
// First Second". Both overwrite what was there, so a name typed by hand lasts until a part
// changes.
void TpdPeople::BuildNames()
{
    QString name = m_surname + QLatin1Char(' ') + m_firstName.left(1);
    // The dot after the first initial is added together with the second initial, so with no second
    // name the result is "Surname F.".
    if (!m_firstName.trimmed().isEmpty())
        name += QLatin1Char('.') + m_secondName.left(1);
    if (!m_secondName.trimmed().isEmpty())
        name += QLatin1Char('.');
    SetName(name);
    SetNameTo(m_surname + QLatin1Char(' ') + m_firstName + QLatin1Char(' ') + m_secondName);
}

// ---- employees

const QStringList &TpdEmployes::MolKindNames()
{
    // The position is what the mapper stores in is_mol through IsMol.ValueIndex: 0 "Нет", 1
    // "Полный", 2 "Касса", 3 "ТМЦ". New kinds may be added at the end alone; reordering would
    // change the meaning of stored records. The static list lives until the program ends, so
    // returning a reference is valid.
    static const QStringList names{QStringLiteral("Нет"), QStringLiteral("Полный"), QStringLiteral("Касса"),
                                   QStringLiteral("ТМЦ")};
    return names;
}

TpdEmployes::TpdEmployes(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

// A null class means TpdEmployes; another one must derive from it because of the cast. The object
// is returned whether or not the number was found, as the result of LoadByTabNum is dropped.
TpdEmployes *TpdEmployes::CreateByTabNum(TPDClass cls, TFWObject *owner, const QString &tabNum, bool inWorkPeriod)
{
    auto *e = static_cast<TpdEmployes *>(TPDObject::Create(cls ? cls : &TpdEmployes::staticMetaObject, owner));
    e->LoadByTabNum(tabNum, inWorkPeriod);
    return e;
}

// Reads the first row that matches. With inWorkPeriod set, a number held by somebody outside the
// work period is not found.
bool TpdEmployes::LoadByTabNum(const QString &tabNum, bool inWorkPeriod)
{
    auto *dm = mapperFor<TSQLpdEmployes>(GetSession(), metaObject());
    dm->OpenByTabNum(tabNum, inWorkPeriod);
    return dm->FetchNext(this);
}

// Just reports a duplicate, where TpdPdr::CheckNumUnique throws; reacting to it is up to the
// caller.
bool TpdEmployes::TabNumExists()
{
    return mapperFor<TSQLpdEmployes>(GetSession(), metaObject())->TabNumExists(m_tabNum, GetID());
}

void TpdEmployes::SetTabNum(const QString &v)
{
    if (v == m_tabNum)
        return;
    // A true result means that SetKodValue has dealt with the value, so the field must not be
    // overwritten here.
    if (SetKodValue(v))
        return;
    // The field is changed before SetModified and SetKod are called, so whatever they trigger
    // already sees the new number.
    m_tabNum = v;
    SetModified(true);
    SetKod(v);
}

// People, sub-division and post follow the same scheme: an id and an object, passed together to
// the reference helpers.
TObjectID TpdEmployes::GetPeopleID()
{
    return ReferenceID(m_peopleId, m_people);
}

void TpdEmployes::SetPeopleID(TObjectID v)
{
    SetReference(m_peopleId, m_people, v);
}

TpdPeople *TpdEmployes::GetPeople()
{
    return GetReference(m_people, m_peopleId);
}

TObjectID TpdEmployes::GetPdrID()
{
    return ReferenceID(m_pdrId, m_pdr);
}

void TpdEmployes::SetPdrID(TObjectID v)
{
    SetReference(m_pdrId, m_pdr, v);
}

TpdPdr *TpdEmployes::GetPdr()
{
    return GetReference(m_pdr, m_pdrId);
}

TObjectID TpdEmployes::GetPostID()
{
    return ReferenceID(m_postId, m_post);
}

void TpdEmployes::SetPostID(TObjectID v)
{
    SetReference(m_postId, m_post, v);
}

TpdPost *TpdEmployes::GetPost()
{
    return GetReference(m_post, m_postId);
}

// Created on first use with this employee as its owner, then reused, so the result is not null and
// must not be deleted by the caller. The mapper reaches it through the path IsMol.ValueIndex.
TPickObject *TpdEmployes::GetIsMol()
{
    if (!m_isMol)
        m_isMol = new TPickObject(this, MolKindNames());
    return m_isMol;
}

// The id is tested first, so that an employee without a person gives an empty name and GetPeople()
// is not dereferenced. The names of sub-division and post are guarded in the same way.
QString TpdEmployes::GetName()
{
    return GetPeopleID().isNull() ? QString() : GetPeople()->Name();
}

QString TpdEmployes::GetPdrName()
{
    return GetPdrID().isNull() ? QString() : GetPdr()->Name();
}

QString TpdEmployes::GetPostName()
{
    return GetPostID().isNull() ? QString() : GetPost()->Name();
}

// A number entered as a key finds employees of the work period; to reach others, call LoadByTabNum
// with false.
bool TpdEmployes::LoadByKodValue(const QVariant &key)
{
    return LoadByTabNum(key.toString(), true);
}

void TpdEmployes::GetDisplayText(QString &text) const
{
    // The cast is needed because GetName() goes through reference getters that are not const.
    // Number 15 gives the person's name followed by " таб. номер 15".
    text = const_cast<TpdEmployes *>(this)->GetName() + QStringLiteral(" таб. номер ") + m_tabNum;
}

TpdMol::TpdMol(TFWObject *owner)
    : TpdEmployes(owner)
{
}

TpdEmployesSalaryFrez::TpdEmployesSalaryFrez(TFWObject *owner)
    : TPDObject(owner)
{
}

// ---- lists

TpdPostList::TpdPostList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdPdrList::TpdPdrList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdPeopleList::TpdPeopleList(TFWObject *owner)
    : TPDList(owner)
{
}

// Filters by the property OrgID and needs no query in the mapper. The cast is valid because the
// list class is passed as the last argument.
TpdPeopleList *TpdPeopleList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    return static_cast<TpdPeopleList *>(TPDList::CreateByFilter(owner, QVariantList{QVariant::fromValue(orgId)},
        QStringList{QStringLiteral("OrgID")}, &TpdPeople::staticMetaObject, &TpdPeopleList::staticMetaObject));
}

TpdEmployesList::TpdEmployesList(TFWObject *owner)
    : TPDList(owner)
{
}

// Reads the employees without any condition, past ones included. A given item class needs a mapper
// based on TSQLpdEmployes.
TpdEmployesList *TpdEmployesList::CreateAllEmployes(TFWObject *owner, TPDClass itemClass)
{
    const QMetaObject *cls = itemClass ? itemClass : &TpdEmployes::staticMetaObject;
    return fillList<TpdEmployesList, TSQLpdEmployes>(owner, cls, [](TSQLpdEmployes *dm) { dm->OpenAllEmployes(); });
}

TpdEmployesList *TpdEmployesList::CreateBySalaryOrg(TFWObject *owner, TObjectID orgId)
{
    return fillList<TpdEmployesList, TSQLpdEmployes>(
        owner, &TpdEmployes::staticMetaObject, [orgId](TSQLpdEmployes *dm) { dm->OpenBySalaryOrg(orgId); });
}

TpdMolList::TpdMolList(TFWObject *owner)
    : TpdEmployesList(owner)
{
}

// Creates TpdMol items unless another class is given, whereas the two factories below create
// TpdEmployes.
TpdMolList *TpdMolList::CreateMols(TFWObject *owner, TPDClass itemClass)
{
    const QMetaObject *cls = itemClass ? itemClass : &TpdMol::staticMetaObject;
    return fillList<TpdMolList, TSQLpdEmployes>(owner, cls, [](TSQLpdEmployes *dm) { dm->OpenMols(); });
}

// The items are TpdEmployes objects and must not be cast to TpdMol. A null sub-division lists the
// MOLs of all sub-divisions.
TpdMolList *TpdMolList::CreateByPdr(TFWObject *owner, TObjectID pdrId)
{
    return fillList<TpdMolList, TSQLpdEmployes>(
        owner, &TpdEmployes::staticMetaObject, [pdrId](TSQLpdEmployes *dm) { dm->OpenMolsByPdr(pdrId); });
}

// Unlike CreateByPdr, has no special case for a null id: both ids are part of the condition.
TpdMolList *TpdMolList::CreateByPdrPost(TFWObject *owner, TObjectID pdrId, TObjectID postId)
{
    return fillList<TpdMolList, TSQLpdEmployes>(owner, &TpdEmployes::staticMetaObject,
        [pdrId, postId](TSQLpdEmployes *dm) { dm->OpenMolsByPdrPost(pdrId, postId); });
}

TpdEmployesSalaryFrezList::TpdEmployesSalaryFrezList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdEmployesSalaryFrezList *TpdEmployesSalaryFrezList::CreateForPeriod(TFWObject *owner, TObjectID employesId,
                                                                      TDateTime begin, TDateTime end)
{
    // The lambda copies the id and both dates, so it depends on nothing outside itself.
    return fillList<TpdEmployesSalaryFrezList, TdmEmployesSalaryFrez>(owner,
        &TpdEmployesSalaryFrez::staticMetaObject,
        [=](TdmEmployesSalaryFrez *dm) { dm->OpenForPeriod(employesId, begin, end); });
}

// ---- mappers

TSQLpdPost::TSQLpdPost(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdPost::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("NameFull"), QStringLiteral("full_name"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("Rem"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 250);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

// Upper case on both sides makes the search ignore case. Spaces around the name are not removed,
// unlike in TSQLpdPdr::OpenByName.
void TSQLpdPost::OpenByName(const QString &name)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("upper(Name) = :NAME_VALUE")),
        {{QStringLiteral("NAME_VALUE"), name.toUpper()}});
}

TSQLpdPdr::TSQLpdPdr(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdPdr::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Num"), QStringLiteral("num"));
    AddField(c, QStringLiteral("Address"), QStringLiteral("address"));
    AddField(c, QStringLiteral("NameFull"), QStringLiteral("full_name"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("IsFiscal"), QStringLiteral("is_fiscal"));
}

void TSQLpdPdr::OpenByNum(const QString &value)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("num = :NUM_VALUE")), {{QStringLiteral("NUM_VALUE"), value}});
}

// Trims the argument but not the column, so a stored name with leading spaces does not match.
void TSQLpdPdr::OpenByName(const QString &name)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("upper(name) = :NAME_VALUE")),
        {{QStringLiteral("NAME_VALUE"), name.trimmed().toUpper()}});
}

// Table and key are written out here and must follow any change of the mapper's own names.
bool TSQLpdPdr::NumExists(int num, TObjectID id)
{
    return ExistsBound(this, QStringLiteral("select pdr_id from pdr where num = :NUM_VALUE and pdr_id <> :OWN_ID"),
        {{QStringLiteral("NUM_VALUE"), num}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

TdmPeople::TdmPeople(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdPeople::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("Address"), QStringLiteral("Address"));
    AddField(c, QStringLiteral("Telephone"), QStringLiteral("telephone"), QString(), 100);
    AddField(c, QStringLiteral("Passport"), QStringLiteral("Passport"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("org"));
    AddField(c, QStringLiteral("Surname"), QStringLiteral("Surname"));
    AddField(c, QStringLiteral("FirstName"), QStringLiteral("FirstName"));
    AddField(c, QStringLiteral("SecondName"), QStringLiteral("SecondName"));
    AddField(c, QStringLiteral("Sex"), QStringLiteral("Sex"));
    AddField(c, QStringLiteral("DocType"), QStringLiteral("DocType"));
    AddField(c, QStringLiteral("DocIssue"), QStringLiteral("DocIssue"));
    AddField(c, QStringLiteral("DocDat"), QStringLiteral("DocDat"));
    AddField(c, QStringLiteral("NameTo"), QStringLiteral("NameTo"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("Rem"), QString(), 500);
    AddField(c, QStringLiteral("email"), QStringLiteral("email"), QString(), 50);
}

TSQLpdEmployes::TSQLpdEmployes(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdEmployes::staticMetaObject;
    AddField(c, QStringLiteral("PeopleId"), QStringLiteral("people_id"), QStringLiteral("PEOPLE"));
    AddField(c, QStringLiteral("TabNum"), QStringLiteral("tabnum"), QString(), 20);
    AddField(c, QStringLiteral("PdrId"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("PostId"), QStringLiteral("post_id"), QStringLiteral("POST"));
    AddField(c, QStringLiteral("DatIn"), QStringLiteral("dat_in"));
    AddField(c, QStringLiteral("DatOut"), QStringLiteral("dat_out"));
    // A path, not a plain property: the value goes to ValueIndex of the pick object returned by
    // IsMol, so is_mol holds the position in MolKindNames.
    AddField(c, QStringLiteral("IsMol.ValueIndex"), QStringLiteral("is_mol"));
    AddField(c, QStringLiteral("ImageFile"), QStringLiteral("image_file"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("LinkID"), QStringLiteral("link_id"));
}

void TSQLpdEmployes::OpenAllEmployes()
{
    OpenBound(this, SelectSQL(), {});
}

// A null is_mol marks an employee who is no MOL; the other MOL queries repeat this condition.
void TSQLpdEmployes::OpenMols()
{
    OpenBound(this, SelectWhere(this, QStringLiteral("is_mol is not null")), {});
}

void TSQLpdEmployes::OpenMolsByPdr(TObjectID pdrId)
{
    // A null id drops the restriction instead of looking for rows without a sub-division.
    if (pdrId.isNull())
        OpenMols();
    else
        OpenBound(this, SelectWhere(this, QStringLiteral("is_mol is not null and pdr_id = :PDR_ID")),
            {{QStringLiteral("PDR_ID"), QVariant::fromValue(pdrId)}});
}

void TSQLpdEmployes::OpenMolsByPdrPost(TObjectID pdrId, TObjectID postId)
{
    OpenBound(this,
        SelectWhere(this, QStringLiteral("is_mol is not null and pdr_id = :PDR_ID and post_id = :POST_ID")),
        {{QStringLiteral("PDR_ID"), QVariant::fromValue(pdrId)}, {QStringLiteral("POST_ID"), QVariant::fromValue(postId)}});
}

// The subquery lists an employee once however many salary rows he has with the organisation.
void TSQLpdEmployes::OpenBySalaryOrg(TObjectID orgId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("id in (select employes_id from employes_salary where org_id = :ORG_ID)")),
        {{QStringLiteral("ORG_ID"), QVariant::fromValue(orgId)}});
}

// With a work period of days 10 to 20, someone who came on day 15 and has not left is found, as is
// one who came on day 1 and left on day 12. One who left on day 9 is not. Without either date the
// employee always passes.
void TSQLpdEmployes::OpenByTabNum(const QString &tabNum, bool inWorkPeriod)
{
    QString condition = QStringLiteral("tabnum = :TAB_NUM");
    TBoundValues values{{QStringLiteral("TAB_NUM"), tabNum}};
    if (inWorkPeriod) {
        const TDateTime b = GetDateWPeriodBegin(Session());
        const TDateTime e = GetDateWPeriodEnd(Session());
        // Casting to a date drops the time, so somebody leaving during the first day of the period
        // still counts.
        const QString outFromB = bounded(QStringLiteral("cast(dat_out as date) >= :WP_BEG"), b);
        const QString inToE = bounded(QStringLiteral("cast(dat_in as date) <= :WP_END"), e);
        // A missing date leaves its side open. The four cases are spelled out because a comparison
        // with NULL is not true and would lose these rows.
        condition += QStringLiteral(" and ((dat_in is null and dat_out is null) or (dat_in is null and ") + outFromB
            + QStringLiteral(") or (dat_out is null and ") + inToE + QStringLiteral(") or (") + inToE
            + QStringLiteral(" and ") + outFromB + QStringLiteral("))");
        // Added under the same test as in bounded(), so the values match the placeholders present
        // in the SQL. :WP_BEG occurs twice in the text but is bound once, by name.
        if (b.value > 0)
            values.append({QStringLiteral("WP_BEG"), QVariant::fromValue(TDateTime::fromDate(b.toDate()))});
        if (e.value > 0)
            values.append({QStringLiteral("WP_END"), QVariant::fromValue(TDateTime::fromDate(e.toDate()))});
    }
    OpenBound(this, SelectWhere(this, condition), values);
}

// Leaves out the employee's own row, so an unchanged number is not reported as a duplicate.
bool TSQLpdEmployes::TabNumExists(const QString &tabNum, TObjectID id)
{
    return ExistsBound(this, QStringLiteral("select id from employes where tabnum = :TAB_NUM and id <> :OWN_ID"),
        {{QStringLiteral("TAB_NUM"), tabNum}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

// Adds no fields: a MOL is read with the columns of an employee. The separate class gives TpdMol a
// mapper of its own to register.
TSQLpdMol::TSQLpdMol(TDMSession *session)
    : TSQLpdEmployes(session)
{
}

TdmEmployesSalaryFrez::TdmEmployesSalaryFrez(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdEmployesSalaryFrez::staticMetaObject;
    AddField(c, QStringLiteral("EmployesId"), QStringLiteral("employes_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
}

// Rows whose employes_id is 0 or null apply to everybody and are returned along with the
// employee's own. For days 10 to 20 a period of days 5 to 10 is included and one of days 21 to 25
// is not. A row lacking either date does not match.
void TdmEmployesSalaryFrez::OpenForPeriod(TObjectID employesId, TDateTime begin, TDateTime end)
{
    // Every period that overlaps the range, both ends included, also one that encloses it.
    OpenBound(this,
        SelectWhere(this, QStringLiteral("(employes_id = :EMP_ID or employes_id = 0 or employes_id is null) "
                                         "and cast(dat_beg as date) <= :RANGE_END and cast(dat_end as date) >= :RANGE_BEG")),
        {{QStringLiteral("EMP_ID"), QVariant::fromValue(employesId)},
            {QStringLiteral("RANGE_BEG"), QVariant::fromValue(TDateTime::fromDate(begin.toDate()))},
            {QStringLiteral("RANGE_END"), QVariant::fromValue(TDateTime::fromDate(end.toDate()))}});
}

// Ties each staff class to its caption and mapper. The casts in mapperFor depend on these pairs,
// so the mapper of TpdMol has to remain a TSQLpdEmployes.
void RegisterStaffClasses()
{
    RegisterClassOnce(&TpdPost::staticMetaObject, QStringLiteral("Должности"), &TSQLpdPost::staticMetaObject);
    RegisterClassOnce(&TpdPdr::staticMetaObject, QStringLiteral("Подразделение"), &TSQLpdPdr::staticMetaObject);
    RegisterClassOnce(&TpdPeople::staticMetaObject, QStringLiteral("Физические лица"), &TdmPeople::staticMetaObject);
    RegisterClassOnce(&TpdEmployes::staticMetaObject, QStringLiteral("Сотрудник"), &TSQLpdEmployes::staticMetaObject);
    RegisterClassOnce(&TpdMol::staticMetaObject, QStringLiteral("Мол"), &TSQLpdMol::staticMetaObject);
    RegisterClassOnce(&TpdEmployesSalaryFrez::staticMetaObject, QStringLiteral("Нерабочие дни"),
        &TdmEmployesSalaryFrez::staticMetaObject);
}
