// The mapper of the balance articles.
#include "sprstd_fin_dm_sql_balance_article.h"

#include "fin_pd_balance_article.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <refbooks/sprstd_bound.h>

namespace {

// The width of the code column: a longer code matches no row.
constexpr int KodWidth = 250;

// The text starts with the alias " a", so it has to follow SelectSQL() directly, before any other
// where. Both tables have balance_article_id, type_zap and parent_id, so a condition added after
// it needs the prefix a. (the account) or b. (the service).
QString withBankServices(TObjectID bankAccId)
{
    return QStringLiteral(" a, bank_service b where a.balance_article_id = b.balance_article_id and b.bank_acc_id=")
        + IDToStr(bankAccId) + QStringLiteral(" and b.type_zap=0");
}

// Here the link column sits in fin_article, so one financial article leads to at most one balance
// account, while a bank account can reach several through its services.
QString withFinArticle(TObjectID finArticleId)
{
    return QStringLiteral(" a, fin_article b where a.balance_article_id = b.balance_article_id and b.fin_article_id=")
        + IDToStr(finArticleId);
}

} // namespace

TSQLBalanceArticle::TSQLBalanceArticle(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdBalanceArticle::staticMetaObject;
    // Most columns refer to no table: the null refTable becomes an empty QLatin1String, and size 0
    // stands for no width given.
    const auto field = [&](const char *property, const char *column, int size = 0, const char *refTable = nullptr) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("Name", "Name", 250);
    field("ShortName", "short_name", 20);
    field("ChangeTime", "Changetime");
    field("Owner", "owner", 32);
    field("TypeBal", "type_bal", 5);
    field("TypeZap", "type_zap", 5);
    field("ParentId", "parent_id", 0, "FIN_BALANCE_ARTICLE");
    field("Kod", "Kod", 250);
    field("AccountsOwner", "ACCOUNTS_OWNER", 250);
    field("GlBookAcc", "account_gl_book", 6);
    field("KRKreditAcc", "account_kr_credit", 6);
    field("KRDebetAcc", "account_kr_debet", 6);
    field("Curency", "currency", 1);
}

void TSQLBalanceArticle::OpenChildren(const QString &where, TObjectID parentId)
{
    ExecSQL(SelectSQL() + FinChildrenWhere(where, parentId), nullptr);
}

void TSQLBalanceArticle::OpenFolders(const QString &where)
{
    ExecSQL(SelectSQL() + QStringLiteral(" where type_zap = 1 and ") + FinWhereOrAll(where), nullptr);
}

void TSQLBalanceArticle::OpenNotInTree(int numTree)
{
    // The "is not null" is essential: if the sub-select returned a single null, "not in" would be
    // true for no row and the result would be empty.
    ExecSQL(SelectSQL() + QStringLiteral(" where type_zap = 0 and balance_article_id not in(")
                + QStringLiteral("select balance_article_id from fin_connected_filter where num_tree = ")
                + QString::number(numTree) + QStringLiteral(" and balance_article_id is not null )"),
            nullptr);
}

void TSQLBalanceArticle::OpenConnectedExcept(const QString &idList)
{
    // The sub-select is tested with "in" and not joined, so an account that several filters name
    // still comes once.
    ExecSQL(SelectSQL() + QStringLiteral(" where balance_article_id in (select balance_article_id from fin_connected_filter)")
                + QStringLiteral(" and not ") + FinIdInCondition(QStringLiteral("balance_article_id"), idList),
            nullptr);
}

void TSQLBalanceArticle::openWithKod(const QString &sql, const QString &kod)
{
    // With a code of 251 characters the statement is not run at all; the dataset is closed so that
    // rows of an earlier query are not taken for the answer.
    if (kod.size() > KodWidth) {
        Dataset()->Close();
        return;
    }
    OpenBound(this, sql, {{QStringLiteral("KOD"), kod}});
}

void TSQLBalanceArticle::OpenByKod(const QString &kod)
{
    openWithKod(SelectSQL() + QStringLiteral(" where kod = :KOD"), kod);
}

void TSQLBalanceArticle::openNotIn(const QString &idList, const QString &tail)
{
    // A blank list becomes "(0)", which keeps the condition well formed and excludes only an id of
    // 0. The trimming serves the test alone; a filled list is passed on as it came.
    const QString list = idList.trimmed().isEmpty() ? QStringLiteral("(0)") : idList;
    ExecSQL(SelectSQL() + QStringLiteral(" where not ") + FinIdInCondition(QStringLiteral("balance_article_id"), list)
                + tail,
            nullptr);
}

void TSQLBalanceArticle::OpenNotIn(const QString &idList)
{
    openNotIn(idList, QStringLiteral(" and type_zap = 0 order by kod "));
}

void TSQLBalanceArticle::OpenNotInWithKR(const QString &idList)
{
    openNotIn(idList, QStringLiteral(" and type_zap = 0 and account_kr_credit is not null and account_kr_debet is not null "
                                     "order by kod "));
}

// The caller can't tell from the result which of the two statements filled the dataset. The
// fallback is the whole table, folders included, without any order.
void TSQLBalanceArticle::openOrAll(const QString &sql)
{
    ExecSQL(sql, nullptr);
    // Eof straight after opening means that the first statement gave no row.
    if (Dataset()->Eof())
        ExecSQL(SelectSQL(), nullptr);
}

void TSQLBalanceArticle::OpenByBankAcc(TObjectID bankAccId, TObjectID parentId)
{
    QString sql = SelectSQL() + withBankServices(bankAccId);
    // The parent is that of the service (b), not of the account. If the bank account has services
    // but none under this parent, the join is empty and openOrAll lists every account.
    if (!parentId.isNull())
        sql += QStringLiteral(" and b.parent_id = ") + IDToStr(parentId);
    openOrAll(sql);
}

void TSQLBalanceArticle::OpenByBankAccAndKod(const QString &kod, TObjectID bankAccId)
{
    // Unlike OpenByBankAcc there is no fallback here: a code that none of the bank account's
    // services leads to gives an empty result.
    openWithKod(SelectSQL() + withBankServices(bankAccId) + QStringLiteral(" and a.kod = :KOD"), kod);
}

void TSQLBalanceArticle::OpenByFinArticleAndKod(const QString &kod, TObjectID finArticleId)
{
    openWithKod(SelectSQL() + withFinArticle(finArticleId) + QStringLiteral(" and a.kod = :KOD"), kod);
}

void TSQLBalanceArticle::OpenByFinArticle(TObjectID finArticleId, TObjectID parentId)
{
    QString sql = SelectSQL() + withFinArticle(finArticleId);
    // b.parent_id is the parent of the financial article itself, so any other parent id empties
    // the join and openOrAll then lists every account.
    if (!parentId.isNull())
        sql += QStringLiteral(" and b.parent_id = ") + IDToStr(parentId);
    openOrAll(sql);
}

void TSQLBalanceArticle::OpenOfCashServices(TObjectID)
{
    // type_zap=1 picks the cash services, where withBankServices takes type_zap=0.
    ExecSQL(SelectSQL()
                + QStringLiteral(" a, bank_service b where a.balance_article_id = b.balance_article_id and b.type_zap=1"),
            nullptr);
}

bool TSQLBalanceArticle::KodExists(const QString &kod, TObjectID ownId)
{
    if (kod.isEmpty() || kod.size() > KodWidth)
        return false;
    // No type_zap condition is set, so a folder's code counts as taken too. Both sides are upper
    // case: with "ab1" stored, "AB1" is reported as existing here although OpenByKod("AB1") does
    // not find that row.
    return ExistsBound(this,
                       SelectSQL() + QStringLiteral(" where balance_article_id <> ") + IDToStr(ownId)
                           + QStringLiteral(" and upper(kod) = :KOD"),
                       {{QStringLiteral("KOD"), kod.toUpper()}});
}

void TSQLBalanceArticle::OpenRootFolders()
{
    // The parentheses keep "or" from binding more loosely than "and"; without them elements with a
    // null parent would come as well.
    ExecSQL(SelectSQL() + QStringLiteral(" where (parent_id is null or parent_id = 0) and ") + QStringLiteral("TYPE_ZAP = 1"),
            nullptr);
}
