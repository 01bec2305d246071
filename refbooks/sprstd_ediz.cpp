// Units of measure and their ratios: rows, lists and mappers.
#include "sprstd_ediz.h"
#include "sprstd_text_lookup.h"

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>

namespace {

// Units and ratios reach the database through mappers: a loader takes the mapper from the session,
// opens a query with it and then reads the rows into an object or a list. A unit reads its ratio
// list on first use and keeps it, and deleting the unit goes through the same list. Links to units
// are held as an id together with an object pointer, and the base class helpers always receive
// both halves.
TSQLEDIZRecalc *recalcMapper(TDMSession *session)
{
    return static_cast<TSQLEDIZRecalc *>(GetDMObject(session, &TpdEDIZRecalc::staticMetaObject, false));
}

QString fullNameOf(TpdEDIZ *unit)
{
    return unit->NameFull();
}

} // namespace

TpdEDIZ::TpdEDIZ(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TObjectID TpdEDIZ::EDIZBaseID()
{
    return ReferenceID(m_edizBaseId, m_edizBase);
}

void TpdEDIZ::SetEDIZBaseID(TObjectID v)
{
    // The id is not assigned directly: the helper also gets the object pointer, because both
    // fields describe the same base unit.
    SetReferenceID(m_edizBaseId, m_edizBase, v);
}

TpdEDIZ *TpdEDIZ::EDIZBase()
{
    return static_cast<TpdEDIZ *>(GetReferenceObject(&TpdEDIZ::staticMetaObject, m_edizBase, m_edizBaseId));
}

QString TpdEDIZ::EDIZBaseNameShort()
{
    return EDIZBase()->NameShort();
}

QString TpdEDIZ::EDIZBaseNameFull()
{
    return fullNameOf(EDIZBase());
}

TpdEDIZRecalcList *TpdEDIZ::GetRecalcList()
{
    // The list is read for the id the unit has at this first call. Later calls return the same
    // object without querying again, so a ratio row stored elsewhere in the meantime does not
    // appear in it.
    if (!m_recalc)
        m_recalc = TpdEDIZRecalcList::CreateByEDIZ(this, GetID());
    return m_recalc;
}

bool TpdEDIZ::LoadByKodValue(const QVariant &key)
{
    // The mapper is opened first, then one row is fetched into this object; the result is false
    // when no unit has the name.
    auto *mapper = static_cast<TSQLEDIZ *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByNameShort(key.toString());
    return mapper->FetchNext(this);
}

void TpdEDIZ::Delete()
{
    // The ratios go first because their rows hold this unit's id. The list covers both sides, so
    // ratios where the unit is only the denominator are removed too, and SaveAll runs before the
    // unit's own deletion.
    TpdEDIZRecalcList *ratios = GetRecalcList();
    ratios->DeleteAll();
    ratios->SaveAll();
    TpdBaseNsi::Delete();
}

TpdEDIZRecalc::TpdEDIZRecalc(TFWObject *owner)
    : TpdBaseNsi(owner)
{
}

TObjectID TpdEDIZRecalc::NominatorID()
{
    return ReferenceID(m_nominatorId, m_nominator);
}

void TpdEDIZRecalc::SetNominatorID(TObjectID v)
{
    SetReferenceID(m_nominatorId, m_nominator, v);
}

TpdEDIZ *TpdEDIZRecalc::Nominator()
{
    return static_cast<TpdEDIZ *>(GetReferenceObject(&TpdEDIZ::staticMetaObject, m_nominator, m_nominatorId));
}

TObjectID TpdEDIZRecalc::DeNominatorID()
{
    return ReferenceID(m_deNominatorId, m_deNominator);
}

void TpdEDIZRecalc::SetDeNominatorID(TObjectID v)
{
    SetReferenceID(m_deNominatorId, m_deNominator, v);
}

TpdEDIZ *TpdEDIZRecalc::DeNominator()
{
    return static_cast<TpdEDIZ *>(GetReferenceObject(&TpdEDIZ::staticMetaObject, m_deNominator, m_deNominatorId));
}

QString TpdEDIZRecalc::NomName()
{
    return fullNameOf(Nominator());
}

QString TpdEDIZRecalc::DeNomName()
{
    return fullNameOf(DeNominator());
}

double TpdEDIZRecalc::PriceInDeNominator(double price) const
{
    // With Nom 1 and DeNom 1000 (one kilogram is 1000 grams), a price of 500 per kilogram gives
    // 500 × 1 / 1000 = 0.5 per gram. The result is not rounded.
    return m_deNom == 0 ? 0 : price * m_nom / m_deNom;
}

TpdEDIZRecalcList *TpdEDIZRecalcList::CreateByEDIZ(TFWObject *owner, TObjectID edizId)
{
    auto *list = new TpdEDIZRecalcList(owner);
    // Only an owner is passed in, so the session is taken from the new list. The query must be
    // open before Fill reads from the mapper.
    TSQLEDIZRecalc *mapper = recalcMapper(list->Session());
    mapper->OpenByEDIZ(edizId);
    list->Fill(&TpdEDIZRecalc::staticMetaObject, mapper);
    return list;
}

TpdEDIZRecalcList *TpdEDIZRecalcList::CreateByPair(TDMSession *session, TObjectID nominatorId,
                                                   TObjectID deNominatorId)
{
    // The session itself becomes the owner of this list, unlike the list of a unit, which belongs
    // to that unit.
    auto *list = new TpdEDIZRecalcList(session);
    TSQLEDIZRecalc *mapper = recalcMapper(session);
    mapper->OpenByPair(nominatorId, deNominatorId);
    list->Fill(&TpdEDIZRecalc::staticMetaObject, mapper);
    return list;
}

TSQLEDIZ::TSQLEDIZ(TDMSession *session)
    : TdmBaseNsi(session)
{
    // Each entry ties a property, named by text, to a column; a renamed property must be renamed
    // here as well.
    const QMetaObject *c = &TpdEDIZ::staticMetaObject;
    AddField(c, QStringLiteral("RoundTo"), QStringLiteral("round_to"), QString(), 5);
    AddField(c, QStringLiteral("NameFull"), QStringLiteral("name_full"));
    AddField(c, QStringLiteral("NameShort"), QStringLiteral("name_short"), QString(), 50);
    AddField(c, QStringLiteral("FlagDel"), QStringLiteral("flag_del"), QString(), 1);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("Inword5"), QStringLiteral("inword5"), QString(), 20);
    AddField(c, QStringLiteral("Inword3"), QStringLiteral("inword3"), QString(), 20);
    AddField(c, QStringLiteral("Inword1"), QStringLiteral("inword1"), QString(), 20);
    AddField(c, QStringLiteral("InwordSum"), QStringLiteral("inwordsum"), QString(), 20);
    // The base unit is another row of the same table, so the reference names EDIZ itself.
    AddField(c, QStringLiteral("EDIZBaseID"), QStringLiteral("ed_iz_base_id"), QStringLiteral("EDIZ"));
}

void TSQLEDIZ::OpenByNameShort(const QString &name)
{
    // Ordering by id settles duplicates: if units 4 and 9 share a short name, the first row is
    // unit 4.
    OpenByUpperText(this, QStringLiteral("NameShort"), name,
                    QStringLiteral("upper(name_short) = :TEXT_VALUE order by ediz_id"));
}

TSQLEDIZRecalc::TSQLEDIZRecalc(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdEDIZRecalc::staticMetaObject;
    // The column Denominator holds the amount DeNom, while denominator_id below holds the unit;
    // Numerator and nominator_id differ in the same way.
    AddField(c, QStringLiteral("DeNom"), QStringLiteral("Denominator"));
    AddField(c, QStringLiteral("Nom"), QStringLiteral("Numerator"));
    AddField(c, QStringLiteral("NominatorID"), QStringLiteral("nominator_id"), QStringLiteral("EDIZ"));
    AddField(c, QStringLiteral("DeNominatorID"), QStringLiteral("denominator_id"), QStringLiteral("EDIZ"));
}

void TSQLEDIZRecalc::OpenByEDIZ(TObjectID edizId)
{
    // The same id is bound under two names, one for each side. A ratio with the unit on both sides
    // still comes back once, since it is one row.
    TSQLParams params;
    AddIdParam(params, QStringLiteral("NOM_ID"), edizId);
    AddIdParam(params, QStringLiteral("DENOM_ID"), edizId);
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where nominator_id = :NOM_ID or denominator_id = :DENOM_ID"
                                           " order by ed_iz_recalc_id"),
                      QString(), params);
}

void TSQLEDIZRecalc::OpenByPair(TObjectID nominatorId, TObjectID deNominatorId)
{
    // The order of the ids matters: a ratio stored as nominator 3 and denominator 5 is not found
    // by asking for 5 and 3.
    TSQLParams params;
    AddIdParam(params, QStringLiteral("NOM_ID"), nominatorId);
    AddIdParam(params, QStringLiteral("DENOM_ID"), deNominatorId);
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where nominator_id = :NOM_ID and denominator_id = :DENOM_ID"
                                           " order by ed_iz_recalc_id"),
                      QString(), params);
}

void RegisterEdizClasses()
{
    // The casts to TSQLEDIZ and TSQLEDIZRecalc above are unchecked and rely on each class being
    // paired here with its own mapper.
    RegisterClassOnce(&TpdEDIZ::staticMetaObject, QStringLiteral("Единицы измерения"), &TSQLEDIZ::staticMetaObject);
    RegisterClassOnce(&TpdEDIZRecalc::staticMetaObject, QStringLiteral("Конвертор единиц измерения"),
                      &TSQLEDIZRecalc::staticMetaObject);
}
