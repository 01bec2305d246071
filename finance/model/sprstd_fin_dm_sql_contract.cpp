// The mapper of the contracts and their enclosures.
#include "sprstd_fin_dm_sql_contract.h"

#include "fin_bound.h"
#include "fin_contract.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>
#include <refbooks/sprstd_text_lookup.h>

namespace {

// The first column of the first row of a statement, on a query of its own.
QVariant contractScalar(TSQLContract *mapper, const QString &sql, const TBoundValues &values = {})
{
    // The numbering and existence checks below go through this helper, so they can be called while
    // the mapper's own dataset is in use.
    return BoundScalar(mapper->Session(), &TpdContract::staticMetaObject, sql, values);
}

} // namespace

TSQLContract::TSQLContract(TDMSession *session)
    : TdmObjectParent(session)
{
    const QMetaObject *c = &TpdContract::staticMetaObject;
    const auto text = [&](const char *property, const char *column, int size) {
        AddField(c, QLatin1String(property), QLatin1String(column), QString(), size);
    };
    // Sums, percentages and also the record number Num share the size 18 with 6 decimals, which is
    // why the numbering methods work with double.
    const auto number = [&](const char *property, const char *column) {
        AddField(c, QLatin1String(property), QLatin1String(column), QString(), 18, 6);
    };
    const auto plain = [&](const char *property, const char *column, const char *refTable = nullptr) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable));
    };
    number("Num", "Num");
    plain("Dat", "Dat");
    text("Name", "Name", 250);
    text("Owner", "owner", 250);
    plain("ChangeTime", "changetime");
    plain("OrgID", "org_id", "ORG");
    plain("OrgKontrID", "org_kontr_id", "ORG");
    text("Text", "text", 2000);
    plain("DatEnd", "dat_end");
    number("ConditionPay", "condition_pay");
    number("DayPay", "day_pay");
    plain("CurrencyID", "currency_id", "CURRENCY");
    number("PSum", "Psum");
    plain("DatClose", "dat_close");
    text("Rem", "Rem", 250);
    text("NumContract", "num_contract", 250);
    plain("FinArticleID", "fin_article_id", "FIN_ARTICLE");
    text("FormulaOrg", "formula_org", 250);
    plain("DatBeg", "dat_beg");
    plain("DeliveDat", "post_dat");
    AddField(c, QStringLiteral("DelivePeriod"), QStringLiteral("post_period"), QString(), 2);
    AddField(c, QStringLiteral("DeliveDayAfterPay"), QStringLiteral("post_day_posle_opl"), QString(), 18);
    number("DeliveShtraf", "post_fine");
    plain("PayDat", "opl_dat");
    AddField(c, QStringLiteral("PayPeriod"), QStringLiteral("opl_period"), QString(), 2);
    AddField(c, QStringLiteral("PayDayAfterDelive"), QStringLiteral("opl_day_posle_post"), QString(), 18);
    number("PayShtraf", "opl_fine");
    number("PSumAccount", "psum_doc");
    number("PSumOpl", "psum_opl");
    number("PSumNds", "psum_nds");
    number("PercentNds", "percent_nds");
    number("PSumAccountPodtv", "psum_doc_podtv");
    AddField(c, QStringLiteral("TypeOpl"), QStringLiteral("type_opl"), QString(), 1);
}

void TSQLContract::OpenByOrg(TObjectID orgId)
{
    const QString id = IDToStr(orgId);
    // One "or" condition covers both parties, so a contract that names the organisation on both
    // sides still comes once.
    ExecSQL(SelectSQL() + QStringLiteral(" where org_id=") + id + QStringLiteral(" or org_kontr_id=") + id, nullptr);
}

void TSQLContract::OpenLatestEnclosuresOfOrg(TObjectID orgId)
{
    const QString id = IDToStr(orgId);
    // The latest date is one date over all the organisation's contracts, not one per contract.
    // With enclosures of 1 March and 5 April under one contract and 3 March under another, only
    // those of 5 April come, and all of them if several share that date. The sub-select repeats
    // the party condition so that other organisations' dates don't count; without any enclosure
    // max is null and no row matches.
    ExecSQL(SelectSQL() + QStringLiteral(" a, fin_contract b where ") + QStringLiteral(" a.parent_id = b.contract_id and ")
                + QStringLiteral(" ( b.org_id = ") + id + QStringLiteral(" or b.org_kontr_id= ") + id
                + QStringLiteral(" ) and a.dat in ")
                + QStringLiteral(" (  select max(c.dat) from fin_contract c, fin_contract d ")
                + QStringLiteral("    where c.parent_id = d.contract_id and ") + QStringLiteral("    ( d.org_id= ") + id
                + QStringLiteral(" or d.org_kontr_id= ") + id + QStringLiteral(") )"),
            nullptr);
}

void TSQLContract::OpenContractsOfKontr(TObjectID kontrId)
{
    // type_zap above 0 leaves out the enclosures, which have 0.
    ExecSQL(SelectSQL() + QStringLiteral(" where org_kontr_id = ") + IDToStr(kontrId) + QStringLiteral(" and type_zap > 0"),
            nullptr);
}

bool TSQLContract::HasNoEnclosures(TObjectID contractId)
{
    // count(owner) skips rows whose owner is null, so a contract with only such rows still counts
    // as having no enclosures.
    return contractScalar(this, QStringLiteral("select count(owner) from fin_contract_enclosure where contract_id=")
                  + IDToStr(contractId))
               .toLongLong()
        == 0;
}

bool TSQLContract::NumExists(int typeZap, double num, TObjectID ownId)
{
    // The number is bound as a double, not written into the text. The kind must match exactly:
    // number 7 under type_zap 1 does not clash with 7 under type_zap 2, although NextContractNum
    // counts across both.
    return contractScalar(this, QStringLiteral(" Select Count(*) from fin_contract where contract_id!=") + IDToStr(ownId)
                      + QStringLiteral(" and num=:num") + QStringLiteral(" and ") + QStringLiteral("type_zap=")
                      + QString::number(typeZap),
                  {{QStringLiteral("num"), num}})
               .toLongLong()
        != 0;
}

double TSQLContract::NextContractNum()
{
    // The outer select has no type_zap condition, but that does no harm: any row it finds has the
    // same largest number, so num+1 is the same. Numbers 3 and 7 give 8.
    const double next = contractScalar(this, QStringLiteral("select num+1 from fin_contract where num = (select max(num) from "
                                              "fin_contract where type_zap > 0)"))
                            .toDouble();
    // Without contracts the inner max is null, the outer select finds no row and the value
    // converts to 0, which becomes the first number 1.
    return next == 0 ? 1 : next;
}

double TSQLContract::NextNumUnderParent(TObjectID parentId)
{
    // The inner alias a hides the outer one, so the parent limits only the max; the outer row may
    // belong elsewhere but bears the same number. A largest number of 4 gives 5, and a parent
    // without records gives 0 + 1 = 1.
    return contractScalar(this, QStringLiteral("select num from fin_Contract a where num = (select max(num) from fin_Contract a "
                                 "where a.parent_id =")
                  + IDToStr(parentId) + QLatin1Char(')'))
               .toDouble()
        + 1;
}

double TSQLContract::NextRootNum()
{
    // Only a null parent_id counts as a root here, whatever the type_zap, so the result can differ
    // from NextContractNum.
    return contractScalar(this, QStringLiteral("select num from fin_Contract a where num = (select max(num) from fin_Contract a "
                                 "where a.parent_id is null)"))
               .toDouble()
        + 1;
}

void TSQLContract::OpenByNumContract(const QString &numText)
{
    // The first name is the mapped property, while the condition uses the column. The upper() on
    // the column matches a text compared in upper case, and type_zap = 0 keeps contracts out.
    OpenByUpperText(this, QStringLiteral("NumContract"), numText,
                    QStringLiteral("type_zap = 0 and upper(num_contract) = :TEXT_VALUE"));
}

void TSQLContract::OpenEnclosuresIn(const QString &parentList)
{
    const QString list = parentList.trimmed();
    QString sql = SelectSQL() + QStringLiteral(" where type_zap = 0 ");
    // "0=0" and "(0=0)" are conditions that mean no restriction, not id lists, so they must be
    // caught before FinIdInCondition. A list such as "(5,8)" limits the enclosures to those two
    // parents.
    if (!list.isEmpty() && list != QLatin1String("(0=0)") && list != QLatin1String("0=0"))
        sql += QStringLiteral(" and ") + FinIdInCondition(QStringLiteral("parent_id"), list);
    ExecSQL(sql, nullptr);
}

void TSQLContract::OpenRoots()
{
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id is null"), nullptr);
}

void TSQLContract::OpenEnclosuresOfKontrCurrency(TObjectID kontrId, TObjectID currencyId)
{
    // Alias a is the enclosure and b its contract: the counterparty is read from the contract, the
    // currency from the enclosure, which may differ from the contract's own.
    ExecSQL(SelectSQL() + QStringLiteral(" a, fin_Contract b where a.parent_id = b.contract_id and ")
                + QStringLiteral(" b.org_kontr_id = ") + IDToStr(kontrId)
                + QStringLiteral(" and a.type_zap = 0 and a.currency_id = ") + IDToStr(currencyId),
            nullptr);
}
