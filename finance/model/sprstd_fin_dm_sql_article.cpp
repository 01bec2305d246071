// The mapper of the financial articles.
#include "sprstd_fin_dm_sql_article.h"

#include "fin_bound.h"
#include "fin_pd_article.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_bound.h>

namespace {

// Loads and saves financial articles column by column, opens lists of them by place in the tree,
// code, name or connection, and sums the money booked to them. The list methods append a condition
// to SelectSQL() and leave the rows in the dataset, from which LoadFields fills the objects. The
// money methods instead return one number, computed by the database from fin_money_oborot. These
// two words are the text form of the sign: LoadFields writes them and SaveFields compares against
// them exactly, so changing their spelling changes what is saved.
const QString Income = QStringLiteral("доход");
const QString Expense = QStringLiteral("расход");
// The width of the code and name columns: a longer text matches no row.
constexpr int TextWidth = 250;

// Only the exact text "0=0" counts as empty besides blanks; "0 = 0" with spaces is treated as a
// real condition and gets a prefix.
bool noCondition(const QString &where)
{
    const QString w = where.trimmed();
    return w.isEmpty() || w == QLatin1String("0=0");
}

// " and " + the prefixed where text, nothing for "0=0".
QString andPrefixed(const QString &prefix, const QString &where)
{
    // The prefix lands once, before the first word, so the where text must begin with a bare
    // column name: "mol_id = 5" with "l." gives " and l.mol_id = 5".
    return noCondition(where) ? QString() : QStringLiteral(" and ") + prefix + where;
}

} // namespace

TSQLArticle::TSQLArticle(TDMSession *session)
    : TSQLObject(session)
{
}

// The object must be a TpdArticle, as the cast is not checked. The article's own columns are read
// unconditionally, the report columns only when the open query has them.
void TSQLArticle::LoadFields(TPDObject *object)
{
    auto *a = static_cast<TpdArticle *>(object);
    const int sign = GetInteger(QStringLiteral("znak"));
    a->SetSign(sign);
    // Cleared first so that an object loaded a second time does not keep its former word; a sign
    // other than 1 or -1 leaves it empty.
    a->SetSignStr(QString());
    if (sign == 1)
        a->SetSignStr(Income);
    else if (sign == -1)
        a->SetSignStr(Expense);
    a->SetParentId(GetObjectID(QStringLiteral("parent_id")));
    a->SetTypeZap(GetInteger(QStringLiteral("type_zap")));
    a->SetKod(GetString(QStringLiteral("kod")));
    a->SetName(GetString(QStringLiteral("name")));
    a->SetShortName(GetString(QStringLiteral("short_name")));
    a->SetOwner(GetString(QStringLiteral("owner")));
    a->SetChangeTime(GetDateTime(QStringLiteral("changetime")));
    // The report properties come only with the money queries' columns.
    const auto has = [this](const char *column) { return Dataset()->FieldIndex(QLatin1String(column)) >= 0; };
    // A property whose column is absent is left as it was, not reset.
    if (has("SumBank"))
        a->SetSumBank(GetFloat(QStringLiteral("SumBank")));
    if (has("SumKassa"))
        a->SetSumKassa(GetFloat(QStringLiteral("SumKassa")));
    if (has("dat"))
        a->SetDat(GetDateTime(QStringLiteral("dat")));
    if (has("rem"))
        a->SetRem(GetString(QStringLiteral("rem")));
    if (has("BankRaccID"))
        a->SetBankRaccID(GetObjectID(QStringLiteral("BankRaccID")));
    if (has("MolID"))
        a->SetMolID(GetObjectID(QStringLiteral("MolID")));
    if (has("DocNum"))
        a->SetDocNum(GetFloat(QStringLiteral("DocNum")));
    if (has("DocDat"))
        a->SetDocDat(GetDateTime(QStringLiteral("DocDat")));
    if (has("DocProcessName"))
        a->SetDocProcessName(GetString(QStringLiteral("DocProcessName")));
}

// Writes the article's own columns; the report properties that LoadFields may have filled are not
// saved.
void TSQLArticle::SaveFields(TPDObject *object)
{
    auto *a = static_cast<TpdArticle *>(object);
    // The parameter list names the same columns on every write (the statement texts are
    // made once): a sign word that is neither income nor expense writes NULL.
    SetInteger(QStringLiteral("znak"), 0);
    // The saved sign comes from the word, not from Sign(): changing only the number has no effect
    // on the row. The parameter was set to 0 just above, so the last branch, which uses
    // FindParam's result without a null test, has one to find.
    if (a->SignStr() == Income)
        SetInteger(QStringLiteral("znak"), 1);
    else if (a->SignStr() == Expense)
        SetInteger(QStringLiteral("znak"), -1);
    else
        Params().FindParam(QStringLiteral("znak"))->Value = QVariant();
    SetObjectID(QStringLiteral("parent_id"), a->GetParentId());
    SetInteger(QStringLiteral("type_zap"), a->TypeZap());
    SetString(QStringLiteral("kod"), a->Kod());
    SetString(QStringLiteral("name"), a->Name());
    SetString(QStringLiteral("short_name"), a->ShortName());
    SetString(QStringLiteral("owner"), a->Owner());
    SetDateTime(QStringLiteral("changetime"), a->ChangeTime());
}

// FinChildrenWhere brings its own " where", so nothing may be put between it and SelectSQL(). A
// parentId of 0 lists the root rows.
void TSQLArticle::OpenChildren(const QString &where, TObjectID parentId)
{
    ExecSQL(SelectSQL() + FinChildrenWhere(where, parentId) + QStringLiteral("  order by kod "), nullptr);
}

// FinWhereOrAll parenthesises the caller's text; without that, an "or" in it would let rows
// through that are not folders.
void TSQLArticle::OpenFolders(const QString &where)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where type_zap = 1 and ") + FinWhereOrAll(where), nullptr);
}

// Matches a null parent only; a row that stores 0 as its parent is reached through OpenChildren
// with 0.
void TSQLArticle::OpenRoots()
{
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id is null "), nullptr);
}

// The text is bound as a parameter, but column and extra become part of the statement and must
// come from program code. A non-empty extra has to end in "and ", because the comparison follows
// directly.
void TSQLArticle::openByUpperText(const QString &column, const QString &text, const QString &extra)
{
    // 250 characters still go to the database; 251 close the dataset, so the caller sees no rows
    // instead of those of an earlier search.
    if (text.size() > TextWidth) {
        Dataset()->Close();
        return;
    }
    OpenBound(this, SelectSQL() + QStringLiteral(" where ") + extra + QStringLiteral("upper(") + column
                        + QStringLiteral(") = :TEXT_VALUE"),
              {{QStringLiteral("TEXT_VALUE"), text.toUpper()}});
}

// Restricted to type_zap = 0, so a folder, which has 1, is not returned even when its code
// matches.
void TSQLArticle::OpenByKod(const QString &kod)
{
    openByUpperText(QStringLiteral("kod"), kod, QStringLiteral("type_zap = 0 and "));
}

// Unlike the search by code, this puts no limit on type_zap, so folders can be among the rows.
void TSQLArticle::OpenByName(const QString &name)
{
    openByUpperText(QStringLiteral("name"), name, QString());
}

// The null test in the sub-select is essential: a single null there would make "not in" true for
// no article at all.
void TSQLArticle::OpenNotInBudget()
{
    ExecSQL(SelectSQL() + QStringLiteral(" where fin_article_id not in (select fin_article_id ")
                + QStringLiteral(" from fin_budget_article_service where fin_article_id is not null)"),
            nullptr);
}

// Only direct children with the sign 1 qualify; an article without a sign is left out. A parentId
// of 0 is compared literally here and does not stand for the roots.
void TSQLArticle::OpenIncomeChildren(TObjectID parentId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where parent_id = ") + IDToStr(parentId)
                + QStringLiteral(" and znak = 1  order by kod "),
            nullptr);
}

// A null among the selected ids does no harm to "in", so the null test that OpenNotConnected needs
// is absent.
void TSQLArticle::OpenConnected(TObjectID filterArticleId)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where fin_article_id in (select fin_article_id from ")
                + QStringLiteral(" fin_connected_filter where filter_fin_article_id = ") + IDToStr(filterArticleId)
                + QStringLiteral(" )"),
            nullptr);
}

void TSQLArticle::OpenNotConnected(TObjectID filterArticleId)
{
    // Connected-filter rows of balance accounts carry no article: without the null test the
    // "not in" would match nothing.
    ExecSQL(SelectSQL() + QStringLiteral(" where fin_article_id not in (select fin_article_id from ")
                + QStringLiteral(" fin_connected_filter where filter_fin_article_id = ") + IDToStr(filterArticleId)
                + QStringLiteral(" and fin_article_id is not null )"),
            nullptr);
}

// Starts from the latest stored rest before datBeg (pr_oborot = 0) and adds everything from that
// day on, up to but excluding datBeg. With a stored rest of 100 on 1 March, then 30 in on the 5th
// and 20 out on the 8th, the rest at the start of 10 March is 100 + 30 - 20 = 110.
double TSQLArticle::restAtStart(bool bank, const QString &where, TDateTime datBeg, TObjectID currencyId)
{
    const QString beg = FinDateText(Session(), datBeg);
    // The caller's where is used here on the table alone and below behind the alias "l.", so its
    // text has to be valid in both places.
    const QVariant closed = BoundScalar(Session(), &TpdArticle::staticMetaObject,
                                        QStringLiteral(" select max(dat) from fin_money_oborot   where pr_oborot=0 and dat<")
                                            + beg + QStringLiteral(" and ") + FinWhereOrAll(where),
                                        {});
    // With no stored rest max(dat) is null, and a default TDateTime becomes the lower bound.
    const TDateTime last = closed.isNull() ? TDateTime() : TDateTime::fromDateTime(closed.toDateTime());
    QString sql = bank ? QStringLiteral(" select Sum(l.psum_in - l.psum_out)  from fin_money_oborot l, org_bank_acc a "
                                        " where l.bank_racc_id=a.bank_acc_id and ")
                       : QStringLiteral(" select Sum(l.psum_in - l.psum_out)  from fin_money_oborot l  where ");
    // There is no test of pr_oborot, because the stored rest and the movements after it are to be
    // added together. The bound is ">=" so that the rest's own row is included.
    sql += QStringLiteral(" l.dat<") + beg + QStringLiteral(" and  l.dat >=") + FinDateText(Session(), last)
        + (bank ? QStringLiteral(" and l.bank_racc_id is not null") : QStringLiteral(" and l.mol_id is not null"))
        + QStringLiteral(" and l.currency_id = ") + IDToStr(currencyId) + andPrefixed(QStringLiteral("l."), where);
    return BoundScalar(Session(), &TpdArticle::staticMetaObject, sql, {}).toDouble();
}

// Both ends of the period count. restAtStart stops before datBeg and this sum begins on it, so
// adding the two counts no day twice.
double TSQLArticle::periodSum(bool bank, const QString &where, TDateTime datBeg, TDateTime datEnd,
                              TObjectID currencyId)
{
    QString sql = bank ? QStringLiteral(" select Sum(l.psum_in - l.psum_out)  from fin_money_oborot l, org_bank_acc a, "
                                        "fin_money_doc_contract dl  where l.bank_racc_id = a.bank_acc_id and ")
                       : QStringLiteral(" select Sum(l.psum_in - l.psum_out)  from fin_money_oborot l, "
                                        "fin_money_doc_contract dl  where ");
    // pr_oborot = 1 keeps stored rests out; they are already part of the rest at the start.
    sql += QStringLiteral(" dl.money_oborot_id = l.money_oborot_id and l.dat<=") + FinDateText(Session(), datEnd)
        + QStringLiteral(" and  l.dat>=") + FinDateText(Session(), datBeg)
        + QStringLiteral(" and l.pr_oborot=1 and dl.fin_article_id is not null and ")
        + (bank ? QStringLiteral(" l.bank_racc_id is not null and ") : QStringLiteral(" l.mol_id is not null and "))
        + QStringLiteral("l.currency_id = ") + IDToStr(currencyId) + andPrefixed(QStringLiteral("l."), where);
    return BoundScalar(Session(), &TpdArticle::staticMetaObject, sql, {}).toDouble();
}

double TSQLArticle::BankRestAtStart(const QString &where, TDateTime datBeg, TDateTime, TObjectID currencyId)
{
    return restAtStart(true, where, datBeg, currencyId);
}

double TSQLArticle::KassaRestAtStart(const QString &where, TDateTime datBeg, TDateTime, TObjectID currencyId)
{
    return restAtStart(false, where, datBeg, currencyId);
}

// The rest at the end is the rest at the start (stored rests included) plus the movements of
// the period that a line books to an article.
double TSQLArticle::BankRestAtEnd(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId)
{
    return restAtStart(true, where, datBeg, currencyId) + periodSum(true, where, datBeg, datEnd, currencyId);
}

double TSQLArticle::KassaRestAtEnd(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId)
{
    return restAtStart(false, where, datBeg, currencyId) + periodSum(false, where, datBeg, datEnd, currencyId);
}

// Money in minus money out for one article, both dates included: 500 in and 120 out give 380, and
// an article with more spent than received gives a negative sum. Without matching rows the result
// is 0. Unlike periodSum, it does not test pr_oborot.
double TSQLArticle::sumByArticle(bool bank, const QString &where, TDateTime datBeg, TDateTime datEnd,
                                 TObjectID articleId, TObjectID currencyId)
{
    const QString sql = QStringLiteral(" select sum( mo.psum_in - mo.psum_out )  from fin_money_oborot mo, "
                                       "fin_money_doc_contract dl  where (dl.MONEY_OBOROT_ID = mo.MONEY_OBOROT_ID) and ")
        + (bank ? QStringLiteral(" (mo.bank_racc_id is not null) and ") : QStringLiteral(" (mo.mol_id is not null) and "))
        + QStringLiteral(" dl.fin_article_id = ") + IDToStr(articleId) + QStringLiteral(" and  mo.currency_id = ")
        + IDToStr(currencyId) + QStringLiteral(" and  mo.dat <= ") + FinDateText(Session(), datEnd)
        + QStringLiteral(" and mo.dat >= ") + FinDateText(Session(), datBeg) + andPrefixed(QStringLiteral("mo."), where);
    return BoundScalar(Session(), &TpdArticle::staticMetaObject, sql, {}).toDouble();
}

double TSQLArticle::BankSumByArticle(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                                     TObjectID currencyId)
{
    return sumByArticle(true, where, datBeg, datEnd, articleId, currencyId);
}

double TSQLArticle::KassaSumByArticle(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID articleId,
                                      TObjectID currencyId)
{
    return sumByArticle(false, where, datBeg, datEnd, articleId, currencyId);
}

// An article can have many money lines, and the joins would repeat it for each; "distinct" brings
// it back to one row.
void TSQLArticle::OpenWithMoney()
{
    ExecSQL(QStringLiteral(" select distinct fa.*  from fin_article fa, fin_money_doc_contract dl, fin_money_oborot mo "
                           " where dl.FIN_ARTICLE_ID = fa.FIN_ARTICLE_ID and  dl.MONEY_OBOROT_ID = mo.MONEY_OBOROT_ID "),
            nullptr);
}

// Joins two selects: lines without an article, with empty name and code, and lines with one, named
// from fin_article. The column aliases are the names LoadFields looks for, so renaming one here
// silently leaves its property unfilled. The article id is 0 in both halves, so rows show their
// article only by name and code.
QString TSQLArticle::MoneyMovementsSQL(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId)
{
    // An "and" always precedes this text, so an empty where needs "0=0" to keep the statement
    // valid.
    const QString condition = noCondition(where) ? QStringLiteral("0=0") : QStringLiteral("mo.") + where;
    // An empty article argument selects the half without articles: fin_article is then not joined
    // and the null test replaces the join condition.
    const auto part = [&](const QString &name, const QString &kod, const QString &article) -> QString {
        return QStringLiteral(" select 0 fin_article_id, mo.bank_racc_id BankRaccID, mo.mol_id MolID, d.num DocNum,"
                              " d.dat DocDat, fp.name DocProcessName, ")
            + name + QStringLiteral(" name, mo.dat dat, ") + kod
            + QStringLiteral(" kod, (mo.psum_in - mo.psum_out) SumBank, (mo.psum_in - mo.psum_out) SumKassa, d.rem rem"
                             " from fin_money_doc d, fin_money_doc_contract dl, flow_process_in fp, fin_money_oborot mo")
            + (article.isEmpty() ? QString() : QStringLiteral(", fin_article fa"))
            + QStringLiteral(" where d.FLOW_PROCESS_IN_ID = fp.ID and d.MONEY_DOC_ID = dl.MONEY_DOC_ID"
                             " and dl.MONEY_OBOROT_ID = mo.MONEY_OBOROT_ID and mo.dat >= ")
            + FinDateText(Session(), datBeg) + QStringLiteral(" and mo.dat <= ") + FinDateText(Session(), datEnd)
            + QStringLiteral(" and mo.currency_id = ") + IDToStr(currencyId) + QStringLiteral(" and ") + condition
            + QStringLiteral(" and ") + (article.isEmpty() ? QStringLiteral("dl.fin_article_id is null") : article);
    };
    const TSQLSession *kind = SQLSession();
    // The empty texts are cast to a stated width so that both halves of the union offer text
    // columns for name and code.
    return part(kind->CastText(QStringLiteral("''"), 250), kind->CastText(QStringLiteral("''"), 20), QString())
        + QStringLiteral(" union ")
        + part(QStringLiteral("fa.name"), QStringLiteral("fa.kod"), QStringLiteral("dl.FIN_ARTICLE_ID = fa.FIN_ARTICLE_ID"));
}

void TSQLArticle::OpenMoneyMovements(const QString &where, TDateTime datBeg, TDateTime datEnd, TObjectID currencyId)
{
    ExecSQL(MoneyMovementsSQL(where, datBeg, datEnd, currencyId), nullptr);
}

// The parentheses matter: "and" binds tighter than "or", so without them rows with a null parent
// would pass whatever their type_zap.
void TSQLArticle::OpenRootFolders()
{
    ExecSQL(SelectSQL() + QStringLiteral(" where (parent_id is null or parent_id = 0) and ") + QStringLiteral("TYPE_ZAP = 1"),
            nullptr);
}
