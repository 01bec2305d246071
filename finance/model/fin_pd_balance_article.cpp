// The balance articles.
#include "fin_pd_balance_article.h"

#include "fin_pd_balance_accounts.h"
#include "sprstd_fin_dm_sql_balance_article.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/system/sys_pd_routines.h>

#include <memory>

namespace {

// Throws when the mapper lacks the interface and never returns null, so callers can use the result
// directly.
IdmBalanceArticle *accountMapper(TDMObject *dm)
{
    auto *m = qobject_cast<IdmBalanceArticle *>(dm);
    if (!m)
        throw EFWError(TreeInterfaceError(dm, "IdmBalanceArticle"));
    return m;
}

// The common path of the list factories: each passes the query to open, and FillTreeList fills a
// new list from it. A null item class means TpdBalanceArticle.
TpdBalanceArticleList *accountList(TFWObject *owner, TPDClass itemClass,
                                   const std::function<void(IdmBalanceArticle *)> &open)
{
    return static_cast<TpdBalanceArticleList *>(
        FillTreeList(new TpdBalanceArticleList(owner), itemClass ? itemClass : &TpdBalanceArticle::staticMetaObject,
                     [&](TDMObject *dm) { open(accountMapper(dm)); }));
}

// The width of the general-ledger column: a longer code is nobody's general-ledger account.
constexpr int GlBookAccWidth = 6;

// Works on its own copy of the text, for example "50,01" becomes "50.01".
QString withDots(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

// ---- kinds

const QStringList &TpdBalanceArticle::TypeBalList()
{
    // The position in this list is the stored TypeBal value. Reordering the texts would change the
    // meaning of saved accounts and break TypeBalArt, which compares with 1 and 2.
    static const QStringList kinds = {QStringLiteral("Активно/Пассивный"), QStringLiteral("Актив"),
                                      QStringLiteral("Пассив"), QStringLiteral("Забалансовый")};
    return kinds;
}

QString TpdBalanceArticle::TypeBalName() const
{
    const double index = m_typeBal;
    // TypeBal is a double, so a fraction is refused as well: 1.5 lies in the range but differs
    // from int(1.5) = 1.
    if (index < 0 || index >= TypeBalList().size() || index != int(index))
        throw EFWError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return TypeBalList().at(int(index));
}

void TpdBalanceArticle::SetTypeBalName(const QString &v)
{
    const qsizetype index = TypeBalList().indexOf(v);
    if (index >= 0)
        SetTypeBal(double(index));
}

// Kinds 0 and 3 both give tbaNone, as does a value outside the list; unlike TypeBalName this does
// not throw.
TTypeBalanceArticle TpdBalanceArticle::TypeBalArt() const
{
    if (m_typeBal == 1)
        return TTypeBalanceArticle::tbaActive;
    if (m_typeBal == 2)
        return TTypeBalanceArticle::tbaPassive;
    return TTypeBalanceArticle::tbaNone;
}

// ---- setters

void TpdBalanceArticle::SetShortName(const QString &v)
{
    // Commas are replaced only in an edit; a value being read in keeps its stored form.
    SetStringField(m_shortName, IsIdle() ? withDots(v) : v);
}

void TpdBalanceArticle::SetCurency(const QString &v)
{
    SetStringField(m_curency, v);
    // A read keeps what the row holds: only an edit clears the exchange-difference accounts.
    if (IsIdle() && v != QLatin1String("T")) {
        SetKRKreditAcc(QString());
        SetKRDebetAcc(QString());
    }
}

// An edited code goes through four steps: commas are replaced, the code is stored, it becomes this
// account's general-ledger code, and the accounts that used the old code are dealt with.
void TpdBalanceArticle::SetKod(const QString &v)
{
    // While a row is read the code is only stored; otherwise loading would overwrite the
    // general-ledger code and could ask the user a question.
    if (!IsIdle()) {
        SetStringField(m_kod, v);
        return;
    }
    const QString kod = withDots(v);
    // Copied before the store below overwrites it, because replaceGlBookAcc searches by the old
    // code.
    const QString oldKod = m_kod;
    // Typed into a reference object the code reloads it instead: nothing else changes.
    const bool reloads = CanReloadByKod();
    if (!SetStringField(m_kod, kod, true) || reloads)
        return;
    SetGlBookAcc(kod);
    replaceGlBookAcc(oldKod, kod);
}

void TpdBalanceArticle::replaceGlBookAcc(const QString &oldKod, const QString &newKod)
{
    // No account rolls up into an empty code: a filter on it would take every account
    // without a general-ledger account.
    if (oldKod.isEmpty() || oldKod.size() > GlBookAccWidth || !Session())
        return;
    // The search may also find this account, whose row can still hold the old code, so the loop
    // below leaves it out by id.
    std::unique_ptr<TPDList> users(TPDList::CreateByFilter(GetSession(), {oldKod}, {QStringLiteral("GlBookAcc")},
                                                            &TpdBalanceArticle::staticMetaObject));
    QList<TpdBalanceArticle *> others;
    for (int i = 0; i < users->Count(); ++i) {
        auto *account = static_cast<TpdBalanceArticle *>(users->Item(i));
        // An account without an id has no row of its own yet, so every account found counts as
        // another.
        if (!HasID() || account->GetID() != GetID())
            others << account;
    }
    if (others.isEmpty())
        return;
    // One answer covers all the accounts found, and with none the question is not asked.
    const bool replace = AskYesNo(QStringLiteral("Заменить ли счета главной книги у иных счетов ?"), TQuestionKind::Warning);
    for (TpdBalanceArticle *account : others) {
        // Neither answer keeps the old code. If 51 becomes 52, an account 51.01 that rolled up
        // into 51 gets 52 on Yes and 51.01 on No.
        account->SetGlBookAcc(replace ? newKod : account->Kod());
        // The other accounts are saved at once, during the edit of the code, while this account is
        // not saved here. The pointers come from users, which must outlive the loop.
        account->Save();
    }
}

// ---- lookups and checks

bool TpdBalanceArticle::LoadByKodValue(const QVariant &key)
{
    const QString kod = key.toString();
    // The query opened here is read by the next line through a second GetDMObjectOf call, so both
    // calls have to give the same mapper. The two lookups below rely on this too.
    accountMapper(GetDMObjectOf(GetSession(), this))->OpenByKod(kod);
    const bool read = GetDMObjectOf(GetSession(), this)->FetchNext(this);
    return read && !kod.isEmpty();
}

bool TpdBalanceArticle::LoadByKodForBankAcc(const QString &kod, TObjectID bankAccId)
{
    accountMapper(GetDMObjectOf(GetSession(), this))->OpenByBankAccAndKod(kod, bankAccId);
    return GetDMObjectOf(GetSession(), this)->FetchNext(this);
}

bool TpdBalanceArticle::LoadByKodForFinArticle(const QString &kod, TObjectID finArticleId)
{
    accountMapper(GetDMObjectOf(GetSession(), this))->OpenByFinArticleAndKod(kod, finArticleId);
    return GetDMObjectOf(GetSession(), this)->FetchNext(this);
}

bool TpdBalanceArticle::KodExists(TFWObject *owner, const QString &kod, TObjectID id)
{
    // The probe only supplies the owner's session; it is neither loaded nor saved.
    const TpdBalanceArticle probe(owner);
    return accountMapper(::GetDMObject(probe.GetSession(), &TpdBalanceArticle::staticMetaObject, false))
        ->KodExists(kod, id);
}

void TpdBalanceArticle::CheckGlBookAcc()
{
    if (m_glBookAcc.isEmpty())
        throw EFWError(QStringLiteral("Не заполнен счет главной книги"));
    std::unique_ptr<TPDList> owners(TPDList::CreateByFilter(GetSession(), {m_glBookAcc}, {QStringLiteral("Kod")},
                                                             &TpdBalanceArticle::staticMetaObject));
    // No match is accepted, just like a single one; only a code shared by several accounts fails.
    if (owners->Count() > 1) {
        // Set before the throw, so the account already holds its own code when the error reaches
        // the form.
        SetGlBookAcc(m_kod);
        throw EFWError(QStringLiteral("Введенный счет главной книги не единичен"));
    }
}

// ---- lists

TpdBalanceArticleList *TpdBalanceArticleList::Create(TFWObject *owner, const QString &idList)
{
    return accountList(owner, nullptr, [&](IdmBalanceArticle *m) { m->OpenConnectedExcept(idList); });
}

TpdBalanceArticleList *TpdBalanceArticleList::CreateNotIn(TFWObject *owner, const QString &idList)
{
    return accountList(owner, nullptr, [&](IdmBalanceArticle *m) { m->OpenNotIn(idList); });
}

TpdBalanceArticleList *TpdBalanceArticleList::CreateNotInWithKR(TFWObject *owner, const QString &idList)
{
    return accountList(owner, nullptr, [&](IdmBalanceArticle *m) { m->OpenNotInWithKR(idList); });
}

TpdBalanceArticleList *TpdBalanceArticleList::CreateByBankAcc(TFWObject *owner, TPDClass itemClass, TObjectID parentId,
                                                              TObjectID bankAccId)
{
    // The mapper takes the bank account first and the parent second, the reverse of this method's
    // parameters. Both are TObjectID, so the compiler would not notice a swap.
    return accountList(owner, itemClass, [&](IdmBalanceArticle *m) { m->OpenByBankAcc(bankAccId, parentId); });
}

TpdBalanceArticleList *TpdBalanceArticleList::CreateByFinArticle(TFWObject *owner, TPDClass itemClass,
                                                                 TObjectID parentId, TObjectID finArticleId)
{
    return accountList(owner, itemClass, [&](IdmBalanceArticle *m) { m->OpenByFinArticle(finArticleId, parentId); });
}

TpdBalanceArticleList *TpdBalanceArticleList::CreateOfServiceFolders(TFWObject *owner, TPDClass itemClass, TObjectID id)
{
    return accountList(owner, itemClass, [&](IdmBalanceArticle *m) { m->OpenOfCashServices(id); });
}

// ---- the accounts of the accounting entries

TObjectID TpdWireBalanceArticle::AnID(int n)
{
    // Numbers start at 1 and array slots at 0: analytics 1 is slot 0 and 5 is slot 4. Callers must
    // keep n within 1 to 5.
    return m_anId[n - 1];
}

void TpdWireBalanceArticle::SetAnID(int n, TObjectID v)
{
    // Passes the id and cached dictionary of the same slot, so that An(n) matches the new id.
    SetReference(m_anId[n - 1], m_an[n - 1], v);
}

TpdWireNsi *TpdWireBalanceArticle::An(int n)
{
    return GetReference(m_an[n - 1], m_anId[n - 1]);
}

// The caller chooses the search through lookup, for instance by code alone or within a bank
// account. The article is temporary and only its id leaves the function.
TObjectID BalanceArticleIdByKod(TDMSession *session, const QString &kod,
                                const std::function<bool(TpdBalanceArticle *)> &lookup)
{
    if (kod.isEmpty())
        return TObjectID();
    std::unique_ptr<TpdBalanceArticle> article(new TpdBalanceArticle(session));
    // A lookup that succeeds but leaves the article without an id counts as not found too.
    if (!lookup(article.get()) || !article->HasID())
        Abort();
    return article->GetID();
}
