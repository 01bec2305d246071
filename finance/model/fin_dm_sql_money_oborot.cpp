// The mapper of the money turnover register.
#include "fin_dm_sql_money_oborot.h"

#include "fin_bound.h"
#include "fin_pd_money_oborot.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>

#include <memory>

namespace {

// Loads and saves the rows of fin_money_oborot and builds the rest and turnover statements over
// them. Rows with pr_oborot 0 are stored rests and rows with 1 are movements. A rest at a date is
// the newest earlier stored rest plus what follows it, so the snapshot date is looked up first and
// then passed to the statement builders. Report rows use the same column names as table rows,
// which lets LoadFields read both.
const QString RestKey = QStringLiteral("l.pdr_id, l.bank_racc_id, l.currency_id, l.mol_id, l.status_mol");

} // namespace

TdmFinMoneyOborot::TdmFinMoneyOborot(TDMSession *session)
    : TSQLObject(session)
{
}

// Columns are found by name, so a statement opened through this mapper has to deliver each of
// them, with constants where it has no real value. The object must be a TpdFinMoneyOborot, as the
// cast is unchecked.
void TdmFinMoneyOborot::LoadFields(TPDObject *object)
{
    auto *o = static_cast<TpdFinMoneyOborot *>(object);
    o->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    o->SetPrOborot(GetFloat(QStringLiteral("pr_oborot")));
    o->SetChangeTime(GetDateTime(QStringLiteral("changetime")));
    o->SetOwner(GetString(QStringLiteral("owner")));
    o->SetDat(GetDateTime(QStringLiteral("dat")));
    o->SetPsumIn(GetFloat(QStringLiteral("psum_in")));
    o->SetPsumOut(GetFloat(QStringLiteral("psum_out")));
    o->SetBankRaccId(GetObjectID(QStringLiteral("bank_racc_id")));
    o->SetPdrId(GetObjectID(QStringLiteral("pdr_id")));
    o->SetMolId(GetObjectID(QStringLiteral("mol_id")));
    o->SetStatusMol(GetFloat(QStringLiteral("status_mol")));
    o->SetDocId(GetObjectID(QStringLiteral("doc_id")));
    // The group text exists only in the report statements, so its presence is tested first;
    // SaveFields does not write it.
    if (Dataset()->FieldIndex(QStringLiteral("typedoc")) >= 0)
        o->SetTypeDoc(GetString(QStringLiteral("typedoc")));
}

void TdmFinMoneyOborot::SaveFields(TPDObject *object)
{
    auto *o = static_cast<TpdFinMoneyOborot *>(object);
    SetObjectID(QStringLiteral("currency_id"), o->CurrencyID());
    SetFloat(QStringLiteral("pr_oborot"), o->PrOborot());
    SetDateTime(QStringLiteral("changetime"), o->ChangeTime());
    SetString(QStringLiteral("owner"), o->Owner());
    SetDateTime(QStringLiteral("dat"), o->Dat());
    SetMoneyParam(this, QStringLiteral("psum_in"), o->PsumIn());
    SetMoneyParam(this, QStringLiteral("psum_out"), o->PsumOut());
    SetObjectID(QStringLiteral("bank_racc_id"), o->BankRaccId());
    SetObjectID(QStringLiteral("pdr_id"), o->PdrId());
    SetObjectID(QStringLiteral("mol_id"), o->MolId());
    SetFloat(QStringLiteral("status_mol"), o->StatusMol());
    SetObjectID(QStringLiteral("doc_id"), o->DocId());
}

// Strictly earlier than dat: with rests stored on 1 and 10 March, asking for 10 March gives 1
// March.
TDateTime TdmFinMoneyOborot::snapshotBefore(TDateTime dat)
{
    const QVariant v = BoundScalar(Session(), &TpdFinMoneyOborot::staticMetaObject,
                                   QStringLiteral("select max(dat) from fin_money_oborot  where pr_oborot=0 and dat<")
                                       + FinDateText(Session(), dat),
                                   {});
    // max() over no rows still returns one row holding null, which becomes an empty date.
    return v.isNull() ? TDateTime() : TDateTime::fromDateTime(v.toDateTime());
}

// Builds one row per RestKey combination, with the net sum in psum_in and 0 in psum_out: entries
// of 100 in and 30 out give 70, and the sum is negative when more went out. The fourteen columns
// must keep the order and types of the movements part, because the report unites them by position.
// Both fixedDay and typeDoc go between quotes as they are, so they must contain no apostrophe.
QString TdmFinMoneyOborot::restsSelect(const QString &fixedDay, const QString &typeDoc, const QString &conditions)
{
    const TSQLSession *kind = SQLSession();
    // Empty for session kinds that express the outer join in the from clause; otherwise it has to
    // be added to the conditions.
    const QString bankJoin = kind->OuterJoinWhere(QStringLiteral("l.bank_racc_id"), QStringLiteral("a.bank_acc_id"));
    return QStringLiteral("select ") + kind->CastId(QStringLiteral("0")) + QStringLiteral(" money_oborot_id, ")
        + kind->CastInteger(QStringLiteral("0")) + QStringLiteral(" pr_oborot, ")
        + kind->CastDate(QLatin1Char('\'') + fixedDay + QLatin1Char('\'')) + QStringLiteral(" dat, l.pdr_id, ")
        + kind->CastId(QStringLiteral("0")) + QStringLiteral(" doc_id, ") + kind->CastText(QStringLiteral("''"), 32)
        + QStringLiteral(" owner, max(l.dat) changetime, l.bank_racc_id, l.currency_id, l.mol_id, l.status_mol, ")
        + kind->CastMoney(QStringLiteral("Sum(l.psum_in - l.psum_out)")) + QStringLiteral(" psum_in, ")
        + kind->CastMoney(QStringLiteral("0")) + QStringLiteral(" psum_out, ")
        + kind->CastText(QLatin1Char('\'') + typeDoc + QLatin1Char('\''), 250) + QStringLiteral(" typedoc")
        + QStringLiteral(" from fin_money_oborot l")
        + kind->OuterJoinFrom(QStringLiteral("org_bank_acc a"), QStringLiteral("l.bank_racc_id"),
                              QStringLiteral("a.bank_acc_id"))
        + QStringLiteral(" where ") + conditions + (bankJoin.isEmpty() ? QString() : QStringLiteral(" and ") + bankJoin)
        + QStringLiteral(" group by ") + RestKey;
}

// Sums from the snapshot inclusive to dat exclusive, without filtering pr_oborot, so the stored
// rest serves as the starting amount: 500 stored on 1 March and 20 received on 5 March give 520
// for 10 March. The snapshot must be the latest one before dat, since an older one would bring a
// second stored rest into the sum.
QString TdmFinMoneyOborot::RestsSQL(TDateTime dat, const QString &condition, TDateTime snapshot)
{
    // The join condition of the kinds that join in the where clause goes in too: without it
    // the bank-account table would multiply the sums.
    return restsSelect(QStringLiteral("30.12.1899"), QStringLiteral("1.Остатки на начало периода"),
                       (condition.isEmpty() ? QStringLiteral("(0=0)") : condition) + QStringLiteral(" and l.dat < ")
                           + FinDateText(Session(), dat) + QStringLiteral(" and l.dat >= ")
                           + FinDateText(Session(), snapshot));
}

// Unites three parts: opening rests before datBeg, the single movements of the period, and closing
// rests at datEnd. The caller's condition may use the aliases l and a, which all three parts
// define.
QString TdmFinMoneyOborot::TurnoverReportSQL(const QString &where, TDateTime datBeg, TDateTime datEnd,
                                             TObjectID currencyId, TDateTime snapshot)
{
    const TSQLSession *kind = SQLSession();
    const QString currency = currencyId.isNull() ? QString() : QStringLiteral("l.currency_id=") + IDToStr(currencyId);
    // The neutral condition gives the following "and" something to attach to when no currency is
    // chosen.
    QString c = currency.isEmpty() ? QStringLiteral("(0=0)") : currency;
    if (!where.trimmed().isEmpty())
        c += QStringLiteral(" and ") + FinWhereOrAll(where);
    const QString beg = FinDateText(Session(), datBeg);
    const QString end = FinDateText(Session(), datEnd);
    const QString since = FinDateText(Session(), snapshot);
    const QString bankJoin = kind->OuterJoinWhere(QStringLiteral("l.bank_racc_id"), QStringLiteral("a.bank_acc_id"));

    // Movements keep their own money_oborot_id, so the plain union, which removes equal rows, does
    // not merge two movements with the same date and sums.
    QString movements = QStringLiteral("select l.money_oborot_id, ") + kind->CastInteger(QStringLiteral("1"))
        + QStringLiteral(" pr_oborot, l.dat, l.pdr_id, l.doc_id, l.owner, l.changetime, l.bank_racc_id, l.currency_id,"
                         " l.mol_id, l.status_mol, l.psum_in, l.psum_out, ")
        + kind->CastText(QStringLiteral("'2.Обороты'"), 250) + QStringLiteral(" typedoc from fin_money_oborot l")
        + kind->OuterJoinFrom(QStringLiteral("org_bank_acc a"), QStringLiteral("l.bank_racc_id"),
                              QStringLiteral("a.bank_acc_id"))
        + QStringLiteral(" where 0=0");
    if (!bankJoin.isEmpty())
        movements += QStringLiteral(" and ") + bankJoin;
    if (!where.trimmed().isEmpty())
        movements += QStringLiteral(" and ") + FinWhereOrAll(where);
    if (!currency.isEmpty())
        movements += QStringLiteral(" and ") + currency;
    // Both ends of the period are included; pr_oborot=1 keeps rests stored within the period out
    // of the movements.
    movements += QStringLiteral(" and l.dat <= ") + end + QStringLiteral(" and l.dat >= ") + beg
        + QStringLiteral(" and l.pr_oborot=1");

    // Adds the opening range, taken as in RestsSQL, to the movements of the period. Only the
    // second range demands pr_oborot=1: with an opening rest of 520 and movements of 30 in and 10
    // out the result is 540, while a rest stored on datBeg itself would otherwise be counted on
    // top.
    const QString closing = restsSelect(QStringLiteral("31.12.1899"), QStringLiteral("3.Остатки на конец периода"),
                                        c + QStringLiteral(" and ((l.dat < ") + beg + QStringLiteral(" and l.dat >= ")
                                            + since + QStringLiteral(") or (l.dat <= ") + end
                                            + QStringLiteral(" and l.dat >= ") + beg
                                            + QStringLiteral(" and l.pr_oborot=1))"));
    // A union keeps no row order of its own: the group text, then the date, puts opening
    // rests, movements and closing rests in that order.
    return RestsSQL(datBeg, c, snapshot) + QStringLiteral(" union ") + movements + QStringLiteral(" union ") + closing
        + QStringLiteral(" order by 14, 3");
}

// Gives the rests before dat; movements dated dat itself are not included.
void TdmFinMoneyOborot::OpenRestsAt(TDateTime dat)
{
    ExecSQL(RestsSQL(dat, QString(), snapshotBefore(dat)), nullptr);
}

// Unlike snapshotBefore, this accepts a rest stored on dat itself; an empty date means there is
// none up to then.
TDateTime TdmFinMoneyOborot::LastRestDate(TDateTime dat)
{
    const QVariant v = BoundScalar(Session(), &TpdFinMoneyOborot::staticMetaObject,
                                   QStringLiteral(" select MAX(dat) from fin_money_oborot where pr_oborot = 0  and dat <= ")
                                       + FinDateText(Session(), dat),
                                   {});
    return v.isNull() ? TDateTime() : TDateTime::fromDateTime(v.toDateTime());
}

// Removes stored rests only, from dat inclusive, and leaves the movements. Later rest calculations
// then start from an older snapshot and add up more movements.
void TdmFinMoneyOborot::DeleteRestsFrom(TDateTime dat)
{
    ExecSQL(QStringLiteral(" delete from fin_money_oborot where pr_oborot = 0 and dat >= ") + FinDateText(Session(), dat),
            nullptr);
}

// Selects the same rows that DeleteRestsFrom removes for the same date, as plain table rows
// without the group text.
void TdmFinMoneyOborot::OpenRestRowsFrom(TDateTime dat)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where pr_oborot=0 and dat >= ") + FinDateText(Session(), dat), nullptr);
}

void TdmFinMoneyOborot::OpenTurnoverReport(const QString &where, TDateTime datBeg, TDateTime datEnd,
                                           TObjectID currencyId)
{
    // The snapshot is taken relative to the start of the period, because both the opening and the
    // closing rests are built up from it.
    ExecSQL(TurnoverReportSQL(where, datBeg, datEnd, currencyId, snapshotBefore(datBeg)), nullptr);
}

void TdmFinMoneyOborot::OpenRestsAt2(TDateTime dat)
{
    OpenRestsAt(dat);
}

// Returns stored rests and movements alike if they carry the document id, in no set order.
void TdmFinMoneyOborot::OpenByDoc(TObjectID docId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where doc_id=") + IDToStr(docId), nullptr);
}
