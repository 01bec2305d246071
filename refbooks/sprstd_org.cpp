// Organisations: the counterparties of the agency, their parameter values, accounts and people.
#include "sprstd_org.h"

#include "sprstd_bank.h"
#include "sprstd_bound.h"
#include "sprstd_org_tree.h"
#include "sprstd_staff.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/script/fw_script.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_export.h>

#include <memory>

namespace {

// The cast relies on RegisterOrgClasses having paired TpdOrg with TSQLpdOrg; registering another
// mapper for the class would break it without a compile error.
TSQLpdOrg *orgMapper(TDMSession *session)
{
    return static_cast<TSQLpdOrg *>(GetDMObject(session, &TpdOrg::staticMetaObject, false));
}

// Shared path of the list factories: the callback opens one query on the mapper, then Fill turns
// its rows into TpdOrg items. The callback runs before this function returns, so the lambdas may
// capture the caller's raw pointers.
TpdOrgList *fillOrgs(TFWObject *owner, const std::function<void(TSQLpdOrg *)> &open)
{
    auto *list = new TpdOrgList(owner);
    TSQLpdOrg *dm = orgMapper(list->Session());
    open(dm);
    list->Fill(&TpdOrg::staticMetaObject, dm);
    return list;
}

} // namespace

TpdOrg::TpdOrg(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TpdOrg *TpdOrg::CreateByKod(TFWObject *owner, const QString &kod)
{
    auto *org = static_cast<TpdOrg *>(TPDObject::Create(&TpdOrg::staticMetaObject, owner));
    org->LoadByKod(kod);
    return org;
}

bool TpdOrg::LoadByKod(const QString &kod)
{
    TSQLpdOrg *dm = orgMapper(GetSession());
    dm->OpenByKod(kod);
    // A single fetch: of several organisations with the same code, the first row the query yields
    // is taken, and false means there was no row.
    return dm->FetchNext(this);
}

bool TpdOrg::LoadByName(const QString &name)
{
    TSQLpdOrg *dm = orgMapper(GetSession());
    dm->OpenByName(name);
    return dm->FetchNext(this);
}

bool TpdOrg::NameIsFree(TDMSession *session, const QString &name, TObjectID id)
{
    return orgMapper(session)->NameIsFree(name, id);
}

void TpdOrg::SetName(const QString &v)
{
    // The comparison is case-sensitive. With "ALFA" held, setting "ALFA" stops here, while "Alfa"
    // goes on to SetKodValue and, if that declines it, is stored as "ALFA".
    if (v == m_name)
        return;
    if (SetKodValue(v))
        return;
    SetStringField(m_name, v.toUpper());
}

// Runs one named query of the class with a single parameter. A result without a value turns into
// an empty string, and trimming makes a blank text empty too, which GetCityCode relies on in its
// isEmpty test.
QString TpdOrg::namedText(const QString &query, const QVariant &value, const QString &name)
{
    return NamedScalar(GetSession(), &TpdOrg::staticMetaObject, query, value, name).toString().trimmed();
}

QString TpdOrg::CountryName()
{
    if (m_countryId.isNull())
        return QString();
    return namedText(QStringLiteral("GetCountryName"), QVariant::fromValue(m_countryId), QStringLiteral("CountryID"));
}

QString TpdOrg::CityName()
{
    if (m_cityId.isNull())
        return QString();
    return namedText(QStringLiteral("GetCityName"), QVariant::fromValue(m_cityId), QStringLiteral("CityID"));
}

// Goes from the city id to the name and from the name to the code, so it takes two lookups, and
// the code depends on the text of the name rather than on the id.
QString TpdOrg::GetCityCode()
{
    const QString city = CityName();
    if (city.isEmpty())
        return QString();
    return namedText(QStringLiteral("GetCityCode"), city, QStringLiteral("City"));
}

TpdOrgParamsValuesList *TpdOrg::GetParamsValues()
{
    if (m_values)
        return m_values;
    m_values = TpdOrgParamsValuesList::CreateByOrg(this, GetID());
    // Runs from the end because deleting an item shortens the list: when item 3 of 0 to 4 goes,
    // the old item 4 moves to 3, which has already been visited. Counting upwards would skip it.
    for (int i = m_values->Count() - 1; i >= 0; --i) {
        auto *value = m_values->GetItemAt(i);
        if (value->OrgParams()->FlClose() == 1)
            delete value;
    }
    // Dropping the closed parameters' values only narrows this list and is no edit by the user, so
    // the modified mark is cleared again.
    m_values->SetModified(false);
    return m_values;
}

QString TpdOrg::GetParamValue(const QString &code)
{
    // The code is upper-cased once and then compared exactly, so "OrgName" is looked for as
    // "ORGNAME". A value whose parameter is closed is not found, because GetParamsValues has
    // dropped it.
    const QString wanted = code.toUpper();
    TpdOrgParamsValuesList *values = GetParamsValues();
    for (int i = 0; i < values->Count(); ++i) {
        auto *value = values->GetItemAt(i);
        if (value->OrgParams()->Kod() == wanted) {
            // A read also moves the list's cursor to the value found; code walking the same list
            // by its cursor must not count on its position after this call.
            values->SetCursor(i);
            return value->Fvalue();
        }
    }
    return QString();
}

// Changes the value inside the kept list and saves nothing itself. A code the organisation has no
// value for is passed over silently, so a caller cannot tell from this call whether the text was
// taken.
void TpdOrg::SetParamValue(const QString &code, const QString &text)
{
    if (!IsIdle())
        return;
    const QString wanted = code.toUpper();
    TpdOrgParamsValuesList *values = GetParamsValues();
    for (int i = 0; i < values->Count(); ++i) {
        auto *value = values->GetItemAt(i);
        if (value->OrgParams()->Kod() == wanted) {
            values->SetCursor(i);
            value->SetFvalue(text);
            return;
        }
    }
}

// Read with the id held at the first call and kept from then on; later calls return the same list,
// edits included. GetPeople works the same way.
TpdOrgBankAccList *TpdOrg::GetBankAccounts()
{
    if (!m_accounts)
        m_accounts = TpdOrgBankAccList::CreateByOrg(this, GetID());
    return m_accounts;
}

TpdPeopleList *TpdOrg::GetPeople()
{
    if (!m_people)
        m_people = TpdPeopleList::CreateByOrg(this, GetID());
    return m_people;
}

// The order of the two parts matters: LoadByKodValue takes position 0 as the name and position 1
// as the code.
QVariant TpdOrg::GetKodValue() const
{
    return QVariantList{m_name, m_kod};
}

bool TpdOrg::LoadByKodValue(const QVariant &key)
{
    const bool isArray = key.metaType().id() == QMetaType::QVariantList;
    // A plain value is wrapped as a list of one, so both forms share the path below. The key
    // ["ALFA", "A1"] tries the name ALFA and then the code A1; a plain "ALFA" is tried as a name
    // only.
    const QVariantList parts = isArray ? key.toList() : QVariantList{key};
    if (LoadByName(parts.value(0).toString()))
        return true;
    return parts.size() > 1 && LoadByKod(parts.value(1).toString());
}

bool TpdOrg::GetPropertyCaption(const QString &name, QString &caption) const
{
    if (name.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        caption = QStringLiteral("Название");
    else if (name.compare(QLatin1String("CountryID"), Qt::CaseInsensitive) == 0)
        caption = QStringLiteral("ID страны");
    else if (name.compare(QLatin1String("CountryName"), Qt::CaseInsensitive) == 0)
        caption = QStringLiteral("Страна");
    else
        return TpdBaseNsi::GetPropertyCaption(name, caption);
    return true;
}

void TpdOrg::Delete()
{
    if (HasID()) {
        // Asked before anything is removed, so a refusal leaves the organisation and its dependent
        // rows untouched.
        if (!ConfirmDeleteImported(QStringLiteral("org"), TpdSysExportFrom::RecReference, false, GetID()))
            return;
        // Rows that refer to the organisation go before its own row, which is removed last by
        // TPDObject::Delete. An object without an id skips this block.
        std::unique_ptr<TpdOrgTreeRefList> refs(TpdOrgTreeRefList::CreateByOrg(GetSession(), this));
        refs->DeleteAllAndSave();
        GetBankAccounts()->DeleteAllAndSave();
        // Closed parameters included: a fresh list of every value.
        std::unique_ptr<TpdOrgParamsValuesList> values(TpdOrgParamsValuesList::CreateByOrg(GetSession(), GetID()));
        values->DeleteAllAndSave();
        // The kept list still holds values whose rows are now gone. Resetting the pointer makes
        // the next GetParamsValues read again instead of returning the freed list.
        delete m_values;
        m_values = nullptr;
    }
    TPDObject::Delete();
}

TObjectID TpdOrg::targetParam(TpdOrgParams *source)
{
    // Parameters are matched by their code: their ids differ from one database to another.
    TpdOrgParams param(GetSession());
    // A parameter already present keeps its own settings; only its id is used. The source's
    // caption, flags and edit settings are copied just when the code is new here.
    if (param.LoadByKodValue(source->Kod()))
        return param.GetID();
    param.SetKod(source->Kod());
    param.SetNameRus(source->NameRus());
    param.SetFlClose(source->FlClose());
    param.SetNumForKod(source->NumForKod());
    param.SetParameter(source->Parameter());
    param.SetOrderNum(source->OrderNum());
    param.TypeEdit()->SetValueIndex(source->TypeEdit()->ValueIndex());
    param.SetEditParams(source->EditParams());
    param.SetFlReadonly(source->FlReadonly());
    param.SetFlComposite(source->FlComposite());
    param.SetCompositeParams(source->CompositeParams());
    // Saved at once, because the caller writes the returned id into value and declaration rows.
    param.Save();
    return param.GetID();
}

// Finds or creates the group in this object's session. A copy from the main session looks for the
// root's name, other copies look for its code. The caller owns the result; AssignNested holds it
// in a unique_ptr.
TpdOrgTree *TpdOrg::targetGroup(TpdOrgTree *sourceRoot, bool fromDefault)
{
    TDMSession *target = GetSession();
    TpdOrgTree *group = nullptr;
    if (fromDefault) {
        group = new TpdOrgTree(target);
        if (group->LoadByKodValue(sourceRoot->Name()))
            return group;
    } else {
        group = TpdOrgTree::CreateByCode(target, sourceRoot->Code());
        if (group->HasID())
            return group;
    }
    // No group of the key: a new one with the root's own properties, at the top.
    group->Loading = true;
    group->SetName(sourceRoot->Name());
    group->SetCode(sourceRoot->Code());
    group->TypeObject()->SetValueIndex(sourceRoot->TypeObject()->ValueIndex());
    group->SetParams(sourceRoot->Params());
    group->SetSettAccount(sourceRoot->SettAccount());
    group->SetPeople(sourceRoot->People());
    group->SetGroup(sourceRoot->Group());
    group->SetKod(sourceRoot->Kod());
    group->Loading = false;
    // The mark is set by hand once Loading is off, so Save does not depend on the setters above
    // having set it.
    group->SetModified(true);
    group->Save();
    return group;
}

// Copies the organisation in a fixed order: its own properties, the target group, the saved row,
// the membership, then the parameter values. Later steps store ids that earlier ones produce. A
// source that is not a TpdOrg gets the base copy only.
void TpdOrg::AssignNested(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists)
{
    TpdBaseNsi::AssignNested(source, typeInfo, asNew, skipLists);
    auto *src = qobject_cast<TpdOrg *>(source);
    if (!src)
        return;
    TDMSession *sourceSession = src->GetSession();
    TDMSession *target = GetSession();
    std::unique_ptr<TpdOrgTree> root(TpdOrgTree::CreateRoot(sourceSession));
    if (!root->HasID())
        throw EFWError(QStringLiteral("Не найден корневой узел. \r\nОбратитесь к администратору."));
    // This flag switches three things: how the group is found, whether values are limited to the
    // parameters declared for the source root, and whether missing declarations are added to the
    // target group.
    const bool fromDefault = sourceSession == MainSession();
    std::unique_ptr<TpdOrgTree> group(targetGroup(root.get(), fromDefault));
    const TObjectID groupId = group->GetID();

    // The membership and the values below store GetID(), so the organisation has to be saved
    // before them.
    SaveKeepModified();

    std::unique_ptr<TpdOrgTreeRefList> refs(TpdOrgTreeRefList::CreateByOrg(target, this));
    // Looked up first, so copying the same organisation again does not add a second membership in
    // the group.
    if (!refs->Locate(QStringLiteral("TreeID"), QVariant::fromValue(groupId), false)) {
        TpdOrgTreeRef ref(target);
        ref.SetOrgID(GetID());
        ref.SetTreeID(groupId);
        ref.Save();
    }

    // Stays null for a source other than the main session, which turns off the filter in the loop
    // and lets through each value that GetParamsValues kept.
    std::unique_ptr<TpdOrgParamsAndTreeList> declared;
    if (fromDefault)
        declared.reset(TpdOrgParamsAndTreeList::CreateByTree(sourceSession, root->GetID()));
    // Read straight from the target, closed parameters included, so a value stored under a closed
    // parameter is updated rather than added a second time.
    std::unique_ptr<TpdOrgParamsValuesList> existing(TpdOrgParamsValuesList::CreateByOrg(target, GetID()));
    TpdOrgParamsValuesList *values = src->GetParamsValues();
    for (int i = 0; i < values->Count(); ++i) {
        TpdOrgParamsValues *value = values->GetItemAt(i);
        if (declared
            && !declared->Locate(QStringLiteral("OrgParamsId"), QVariant::fromValue(value->OrgParamsId()), false))
            continue;
        // From here on the target's id counts. If "UNN" has id 12 in the source and 40 in the
        // target, the existing value is sought, or a new one created, under 40.
        const TObjectID paramId = targetParam(value->OrgParams());
        // The target's value of the parameter when it has one, else a new one.
        TpdOrgParamsValues *copy = nullptr;
        // Owns a newly made value until the end of this pass. An existing value stays with its
        // list, and copy merely points to whichever of the two applies.
        std::unique_ptr<TpdOrgParamsValues> fresh;
        if (existing->Locate(QStringLiteral("OrgParamsId"), QVariant::fromValue(paramId), false)) {
            copy = existing->Current();
        } else {
            fresh.reset(new TpdOrgParamsValues(target));
            copy = fresh.get();
            copy->SetOrgParamsId(paramId);
            copy->SetOrgId(GetID());
        }
        copy->SetFvalue(value->Fvalue());
        copy->SetFvalueID(value->FvalueID());
        copy->SetCommitUser(value->CommitUser());
        copy->Save();
        if (!fromDefault) {
            // Read again for each value, so a declaration saved in an earlier pass is found and
            // not repeated.
            std::unique_ptr<TpdOrgParamsAndTreeList> decl(TpdOrgParamsAndTreeList::CreateByTree(target, groupId));
            if (!decl->Locate(QStringLiteral("OrgParamsId"), QVariant::fromValue(paramId), false)) {
                TpdOrgParamsAndTree d(target);
                d.SetOrgParamsId(paramId);
                d.SetOrgTreeId(groupId);
                d.Save();
            }
        }
    }
}

// ---- lists

TpdOrgList::TpdOrgList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdOrgList *TpdOrgList::CreateByTree(TFWObject *owner, TpdOrgTree *group)
{
    return fillOrgs(owner, [group](TSQLpdOrg *dm) { dm->OpenByTree(group); });
}

TpdOrgList *TpdOrgList::CreateByIds(TFWObject *owner, TPDList *list)
{
    // Without ids the query would end in an empty "in ()", which is not valid standard SQL, so
    // nothing is opened.
    if (!list || list->Count() == 0)
        return new TpdOrgList(owner);
    return fillOrgs(owner, [list](TSQLpdOrg *dm) { dm->OpenByIds(list); });
}

TpdOrgList *TpdOrgList::CreateWithAgreements(TFWObject *owner)
{
    return fillOrgs(owner, [](TSQLpdOrg *dm) { dm->OpenWithAgreements(); });
}

TpdOrgList *TpdOrgList::CreateHavingPdr(TFWObject *owner, TObjectID pdrId)
{
    return fillOrgs(owner, [pdrId](TSQLpdOrg *dm) { dm->OpenHavingPdr(pdrId); });
}

// ---- mapper

TSQLpdOrg::TSQLpdOrg(TDMSession *session)
    : TdmBaseNsi(session)
{
    // Ties property names to columns of org. WholeName, UNN and the other properties declared
    // STORED false have no entry, since their text lives in parameter values and not in this
    // table.
    const QMetaObject *c = &TpdOrg::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Kod"), QStringLiteral("Kod"), QString(), 500);
    AddField(c, QStringLiteral("CountryID"), QStringLiteral("country_id"), QStringLiteral("COUNTRY"));
    AddField(c, QStringLiteral("CityID"), QStringLiteral("city_id"), QStringLiteral("CITY"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("ChangeTime"));
}

void TSQLpdOrg::OpenByKod(const QString &kod)
{
    // Both sides are upper-cased, the column by the database and the argument by Qt, so "su" finds
    // a stored "Su". The argument is bound, so quotes in it cannot alter the statement.
    OpenBound(this, SelectWhere(this, QStringLiteral("upper(kod) = :KOD_VALUE")),
        {{QStringLiteral("KOD_VALUE"), kod.toUpper()}});
}

void TSQLpdOrg::OpenByName(const QString &name)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("upper(name) = :NAME_VALUE")),
        {{QStringLiteral("NAME_VALUE"), name.toUpper()}});
}

void TSQLpdOrg::OpenByTree(TpdOrgTree *group)
{
    // The columns are written out here instead of coming from SelectWhere, so a new mapped field
    // does not reach these rows until it is added to this text as well.
    OpenBound(this,
        QStringLiteral("select o.org_id ID, o.org_id, o.name, o.country_id, o.city_id, o.link_id, o.changetime, "
                       "o.owner from org o join org_tree_ref r on r.org_id = o.org_id where r.tree_id = :TREE_ID"),
        {{QStringLiteral("TREE_ID"), QVariant::fromValue(group ? group->GetID() : TObjectID())}});
}

bool TSQLpdOrg::KodIsFree(const QString &kod, TObjectID id)
{
    return !ExistsBound(this, QStringLiteral("select org_id from org where upper(kod) = :KOD_VALUE and org_id <> :OWN_ID"),
        {{QStringLiteral("KOD_VALUE"), kod.toUpper()}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

bool TSQLpdOrg::NameIsFree(const QString &name, TObjectID id)
{
    // The organisation's own row is left out, so keeping its name is no conflict. If 7 is called
    // "ALFA", then "Alfa" is free for id 7 and taken for id 8.
    return !ExistsBound(this,
        QStringLiteral("select org_id from org where upper(name) = :NAME_VALUE and org_id <> :OWN_ID"),
        {{QStringLiteral("NAME_VALUE"), name.toUpper()}, {QStringLiteral("OWN_ID"), QVariant::fromValue(id)}});
}

void TSQLpdOrg::OpenWithAgreements()
{
    // A subquery rather than a join, so an organisation with several agreements still comes once.
    OpenBound(this, SelectWhere(this, QStringLiteral("org_id in (select org_id from scs_contract_doc)")), {});
}

void TSQLpdOrg::OpenByIds(TPDList *list)
{
    QVariantList ids;
    // Takes nothing but the ids, so the items may be of another class as long as their ids are
    // organisation ids.
    for (int i = 0; i < list->Count(); ++i)
        ids << QVariant::fromValue(IDToStr(list->Item(i)->GetID()));
    OpenBound(this, SelectWhere(this, QStringLiteral("org_id in (") + SQLNumberList(ids) + QLatin1Char(')')), {});
}

void TSQLpdOrg::OpenHavingPdr(TObjectID pdrId)
{
    // A null id drops the condition on pdr_id, so one method serves both the list of organisations
    // having sub-divisions and the search for a sub-division's organisation.
    if (pdrId.isNull())
        OpenBound(this, SelectWhere(this, QStringLiteral("org_id in (select org_id from pdr)")), {});
    else
        OpenBound(this, SelectWhere(this, QStringLiteral("org_id in (select org_id from pdr where pdr_id = :PDR_ID)")),
            {{QStringLiteral("PDR_ID"), QVariant::fromValue(pdrId)}});
}

// ---- registration

void RegisterOrgClasses()
{
    // The captions are Cyrillic literals passed as const char*, so they are decoded as UTF-8; a
    // Latin-1 conversion would garble them.
    auto reg = [](const QMetaObject *cls, const char *caption, const QMetaObject *mapper) {
        RegisterClassOnce(cls, QString::fromUtf8(caption), mapper);
    };
    reg(&TpdOrg::staticMetaObject, "Организация", &TSQLpdOrg::staticMetaObject);
    reg(&TpdOrgTree::staticMetaObject, "Группы организаций", &TSQLpdOrgTree::staticMetaObject);
    // Memberships have a mapper but no place in the domain-class registry.
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdOrgTreeRef::staticMetaObject, &TSQLpdOrgTreeRef::staticMetaObject);
    reg(&TpdOrgParams::staticMetaObject, "Параметры организаций", &TdmOrgParams::staticMetaObject);
    reg(&TpdOrgParamsAndTree::staticMetaObject, "Настройка параметров организации",
        &TdmOrgParamsAndTree::staticMetaObject);
    reg(&TpdOrgParamsValues::staticMetaObject, "Значения параметров организаций", &TdmOrgParamsValues::staticMetaObject);
    RegisterStaffClasses();
    RegisterBankClasses();
}
