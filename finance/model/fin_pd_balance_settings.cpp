// Types of financial calculation, balance settings and rules, connected filters and the
// finance business process.
#include "fin_pd_balance_settings.h"

#include "fin_dm_sql_type_calc.h"
#include "fin_fields.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_primary_doc.h"

#include <refbooks/sprstd_bound.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>

#include <memory>

namespace {


// Keeps the accounting set-up that turns primary-document lines into balance postings, and ties
// finance processes to it. A type of calculation owns a list of settings, read on first use, and a
// setting inside such a list takes its type from the list's parent rather than from its own stored
// id. References to other objects are held as an id and an object pointer side by side, with the
// object fetched through the id when asked for. The mappers at the end move these objects to and
// from their tables, translating formulas between user names and column names on the way. A
// process also travels as text lines, in which its type and article are written by code and looked
// up again on loading.
double typeCalcCode(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().replace(u',', u'.').toDouble(&ok);
    // Empty or non-numeric text becomes code 0, so the caller still runs a search, for a type with
    // that code.
    return ok ? value : 0;
}

} // namespace

// --- types of calculation ------------------------------------------------------------------------

QVariant TpdFinTypeCalc::GetKodValue() const
{
    // Fifteen significant digits hide binary rounding noise: a code of 12.5 is written "12.5" and
    // 0.1 is written "0.1", and both read back through typeCalcCode as the same number.
    return QString::number(m_kod, 'g', 15);
}

bool TpdFinTypeCalc::LoadByKodValue(const QVariant &key)
{
    // The row is fetched into this very object, so a successful call replaces what it held with
    // the type found.
    auto *mapper = static_cast<TdmFinTypeCalc *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByKod(typeCalcCode(key.toString()));
    return mapper->FetchNext(this);
}

TpdBalanceSettingList *TpdFinTypeCalc::BalanceSettingList()
{
    // The list is read once, with the id the type has at that moment, and then kept. Later calls
    // return the same list without querying again.
    if (!m_settings) {
        m_settings = TpdBalanceSettingList::CreateByTypeCalc(this, GetID());
        // The handler is attached after the list has been filled, so reading the stored rows does
        // not trigger it.
        m_settings->OnItemChange = [this](QObject *, TPDObject *item, int code) {
            if (code == 1 && IsIdle())
                static_cast<TpdBalanceSetting *>(item)->SetTypeCalcID(GetID());
        };
    }
    return m_settings;
}

void TpdFinTypeCalc::Delete()
{
    // Going through the accessor reads the settings if nobody has asked for them yet, so stored
    // ones are deleted as well.
    TpdBalanceSettingList *settings = BalanceSettingList();
    for (int i = 0; i < settings->Count(); ++i)
        settings->ItemAt(i)->Delete();
    TPDObject::Delete();
}

void TpdFinTypeCalc::CopyFromEx(TPDObject *source, const QMetaObject *typeInfo, bool asNew, bool skipLists, bool byKey)
{
    TPDObject::CopyFromEx(source, typeInfo, asNew, skipLists, byKey);
    if (!byKey)
        return;
    // The type is saved before its id is handed out below, so the settings refer to the id it has
    // after saving.
    SaveKeepModified();
    TpdBalanceSettingList *settings = BalanceSettingList();
    for (int i = 0; i < settings->Count(); ++i)
        settings->ItemAt(i)->SetTypeCalcID(GetID());
    settings->SaveAll();
}

// --- balance settings ----------------------------------------------------------------------------

TpdFinTypeCalc *TpdBalanceSetting::typeCalc()
{
    // The expected chain is setting, then list, then type. Both links are tested because a setting
    // can also stand alone or in a list with another parent; then the stored id is used. Inside
    // the type's own list the live owner is returned, so its unsaved name or code is what the Doc
    // properties show.
    TFWObject *list = Parent();
    if (qobject_cast<TPDList *>(list)) {
        if (auto *owner = qobject_cast<TpdFinTypeCalc *>(list->Parent()))
            return owner;
    }
    return GetReference(m_typeCalc, m_typeCalcId);
}

TObjectID TpdBalanceSetting::TypeCalcID()
{
    TFWObject *list = Parent();
    if (qobject_cast<TPDList *>(list)) {
        // The member is written directly, not through SetTypeCalcID, so merely reading the id
        // refreshes it. The stored value then remains valid if the setting later leaves the list.
        if (auto *owner = qobject_cast<TpdFinTypeCalc *>(list->Parent()))
            m_typeCalcId = owner->GetID();
    }
    return m_typeCalcId;
}

QString TpdBalanceSetting::TypeCalcName()
{
    return typeCalc()->Name();
}

// The Doc properties read the type of calculation, not a document; this one gives the same text as
// TypeCalcName.
QString TpdBalanceSetting::DocName()
{
    return typeCalc()->Name();
}

QString TpdBalanceSetting::DocShortName()
{
    return typeCalc()->ShortName();
}

QString TpdBalanceSetting::DocInfo()
{
    return typeCalc()->Info();
}

double TpdBalanceSetting::DocKod()
{
    return typeCalc()->Kod();
}

// Generates the id getter, the id setter and the object getter over one pair of members. Note the
// argument order: SetReference takes the id first, the other two helpers take the pointer first.
// Swapping them, or pairing a pointer with another reference's id, would mix up two references.
#define ZELMAR_SETTING_REF(Class, Type, Name, member, idMember)                                                        \
    TObjectID Class::Name##ID() const { return FinRefId(member, idMember); }                                             \
    void Class::Set##Name##ID(TObjectID v) { SetReference(idMember, member, v); }                                     \
    Type *Class::Name() { return GetReference(member, idMember); }

ZELMAR_SETTING_REF(TpdBalanceSetting, TpdPrimaryDocArticle, PrimaryDocArticle, m_primaryDocArticle,
                   m_primaryDocArticleId)
ZELMAR_SETTING_REF(TpdBalanceSetting, TpdBalanceArticle, BalanceArticleSr, m_balanceArticleSr, m_balanceArticleSrId)
ZELMAR_SETTING_REF(TpdBalanceSetting, TpdBalanceArticle, BalanceArticleOb, m_balanceArticleOb, m_balanceArticleObId)
ZELMAR_SETTING_REF(TpdBalanceRule, TpdProcessIn, ProcessIn, m_processIn, m_processInId)
ZELMAR_SETTING_REF(TpdBalanceRule, TpdBalanceSetting, BalanceSetting, m_balanceSetting, m_balanceSettingId)
#undef ZELMAR_SETTING_REF

QString TpdBalanceSetting::PrimaryDocArticleShortName()
{
    // The id is tested first, so an unset reference gives an empty text instead of being followed.
    // The other short name and code getters below do the same.
    return PrimaryDocArticleID().isNull() ? QString() : PrimaryDocArticle()->ShortName();
}

void TpdBalanceSetting::SetPrimaryDocArticleShortName(const QString &v)
{
    if (v.isEmpty())
        SetPrimaryDocArticleID(TObjectID());
}

QString TpdBalanceSetting::BalanceArticleSrShortName()
{
    return BalanceArticleSrID().isNull() ? QString() : BalanceArticleSr()->ShortName();
}

// Only clearing works through the text, as for the primary document article: a non-empty text
// leaves the id as it was.
void TpdBalanceSetting::SetBalanceArticleSrShortName(const QString &v)
{
    if (v.isEmpty())
        SetBalanceArticleSrID(TObjectID());
}

QString TpdBalanceSetting::BalanceArticleSrKod()
{
    return BalanceArticleSrID().isNull() ? QString() : BalanceArticleSr()->Kod();
}

QString TpdBalanceSetting::BalanceArticleObShortName()
{
    return BalanceArticleObID().isNull() ? QString() : BalanceArticleOb()->ShortName();
}

void TpdBalanceSetting::SetBalanceArticleObShortName(const QString &v)
{
    if (v.isEmpty())
        SetBalanceArticleObID(TObjectID());
}

QString TpdBalanceSetting::BalanceArticleObKod()
{
    return BalanceArticleObID().isNull() ? QString() : BalanceArticleOb()->Kod();
}

void TpdBalanceSetting::deriveTypeDK()
{
    // Only emptiness counts, not content: a formula of a single space is taken as filled. With
    // "Сум" in FormulaSr and nothing in FormulaOb the result is debit; filling FormulaOb too turns
    // it into none.
    const bool sr = !m_formulaSr.isEmpty();
    const bool ob = !m_formulaOb.isEmpty();
    const TTypeDK kind = ob && !sr ? TTypeDK::tdkCredit : sr && !ob ? TTypeDK::tdkDebet : TTypeDK::tdkNone;
    SetTypeDKValue(TypeDKToInt(kind));
}

void TpdBalanceSetting::SetFormulaSr(const QString &v)
{
    // The idle test keeps the derivation out of loading and other non-idle states, where TypeDK is
    // set on its own.
    if (SetStringField(m_formulaSr, v) && IsIdle())
        deriveTypeDK();
}

void TpdBalanceSetting::SetFormulaOb(const QString &v)
{
    if (SetStringField(m_formulaOb, v) && IsIdle())
        deriveTypeDK();
}

// Plain, case-sensitive text replacement without parsing: "СумУч-СумНДС" becomes
// "psumuch-psumnds", and everything else in the formula passes through untouched.
QString TpdBalanceSetting::FormulaToColumns(const QString &formula)
{
    QString s = formula;
    // the longer names first: "Сум" begins both others
    s.replace(QStringLiteral("СумУч"), QStringLiteral("psumuch"));
    s.replace(QStringLiteral("СумНДС"), QStringLiteral("psumnds"));
    // Comes last: run first, it would turn "СумУч" into "psumУч", which no later replacement would
    // recognise.
    s.replace(QStringLiteral("Сум"), QStringLiteral("psum"));
    return s;
}

QString TpdBalanceSetting::FormulaFromColumns(const QString &formula)
{
    QString s = formula;
    // The same order matters on the way back, since "psum" begins both longer column names;
    // replaced first, it would leave "Сумuch". Only lower-case column names are recognised.
    s.replace(QStringLiteral("psumuch"), QStringLiteral("СумУч"));
    s.replace(QStringLiteral("psumnds"), QStringLiteral("СумНДС"));
    s.replace(QStringLiteral("psum"), QStringLiteral("Сум"));
    return s;
}

TpdBalanceSettingList *TpdBalanceSettingList::CreateByTypeCalc(TFWObject *owner, TObjectID typeCalcId)
{
    // The pointer holds the list until it is filled, so an exception while opening or reading does
    // not leave a half-filled list behind. The caller gets a raw pointer.
    std::unique_ptr<TpdBalanceSettingList> list(new TpdBalanceSettingList(owner));
    auto *mapper = static_cast<TSQLBalanceSetting *>(
        GetDMObject(list->Session(), &TpdBalanceSetting::staticMetaObject, false));
    // The query must be open before Fill, which takes its rows from this mapper.
    mapper->OpenByTypeCalc(typeCalcId);
    list->Fill(&TpdBalanceSetting::staticMetaObject, mapper);
    return list.release();
}

// --- balance rules -------------------------------------------------------------------------------

QString TpdBalanceRule::ProcessInName()
{
    return ProcessInID().isNull() ? QString() : ProcessIn()->Name();
}

QString TpdBalanceRule::BalanceSettingShortName()
{
    return BalanceSettingID().isNull() ? QString() : BalanceSetting()->ShortName();
}

TpdBalanceRuleList *TpdBalanceRuleList::CreateByProcessIn(TFWObject *owner, TObjectID processInId)
{
    // Built the same way as the settings list: held by the pointer until filled, with the query
    // opened before Fill.
    std::unique_ptr<TpdBalanceRuleList> list(new TpdBalanceRuleList(owner));
    auto *mapper = static_cast<TSQLBalanceRule *>(GetDMObject(list->Session(), &TpdBalanceRule::staticMetaObject, false));
    mapper->OpenByProcessIn(processInId);
    list->Fill(&TpdBalanceRule::staticMetaObject, mapper);
    return list.release();
}

// --- connected filters ---------------------------------------------------------------------------

TObjectID TpdConnectedFilter::ArticleId() const
{
    return FinRefId(m_article, m_articleId);
}

void TpdConnectedFilter::SetArticleId(TObjectID v)
{
    SetReference(m_articleId, m_article, v);
}

TpdBalanceArticle *TpdConnectedFilter::Article()
{
    return GetReference(m_article, m_articleId);
}

void TpdConnectedFilter::SetArticle(TpdBalanceArticle *article)
{
    // Only the id is taken from the object passed in. Article() later resolves that id, so callers
    // should not count on getting this same instance back.
    SetArticleId(article ? article->GetID() : TObjectID());
}

QString TpdConnectedFilter::Name()
{
    return ArticleId().isNull() ? QString() : Article()->Name();
}

QString TpdConnectedFilter::Kod()
{
    return ArticleId().isNull() ? QString() : Article()->Kod();
}

QString TpdConnectedFilter::TypeBalName()
{
    return ArticleId().isNull() ? QString() : Article()->TypeBalName();
}

// --- the finance process -------------------------------------------------------------------------

TObjectID TpdFinProcessIn::TypeCalcId() const
{
    return FinRefId(m_typeCalc, m_typeCalcId);
}

void TpdFinProcessIn::SetTypeCalcId(TObjectID v)
{
    SetReference(m_typeCalcId, m_typeCalc, v);
}

TpdFinTypeCalc *TpdFinProcessIn::TypeCalc()
{
    return GetReference(m_typeCalc, m_typeCalcId);
}

QString TpdFinProcessIn::TypeCalcShortName()
{
    return TypeCalcId().isNull() ? QString() : TypeCalc()->ShortName();
}

void TpdFinProcessIn::SetTypeCalcShortName(const QString &v)
{
    if (!IsIdle())
        return;
    if (v.isEmpty()) {
        SetTypeCalcId(TObjectID());
        return;
    }
    // The getter shows a short name while the setter expects a code. Writing the displayed text
    // back unchanged must therefore stop here, or it would be looked up as a code.
    if (v == TypeCalcShortName())
        return;
    TpdFinTypeCalc *type = TypeCalc();
    // The type is loaded into the referenced object itself, and when nothing matches that object
    // is cleared, so the previous type does not survive a wrong code.
    if (!type->LoadByKodValue(v))
        type->Clear();
    // The referenced object already holds the new data, so only the stored id is brought into line
    // with it.
    SetIDField(m_typeCalcId, type->GetID());
}

TObjectID TpdFinProcessIn::ArticleID() const
{
    return FinRefId(m_article, m_articleId);
}

void TpdFinProcessIn::SetArticleID(TObjectID v)
{
    SetReference(m_articleId, m_article, v);
}

TpdArticle *TpdFinProcessIn::Article()
{
    return GetReference(m_article, m_articleId);
}

QString TpdFinProcessIn::SaveExtraText()
{
    // "0" stands for no type, and LoadExtraText accepts it as such. A missing article is written
    // as an empty value instead. A process with type code 12.5 and no article gives
    // "TypeCalc=12.5" and "Article=", each ended by a carriage return and line feed.
    const QString typeCalc = TypeCalcId().isNull() ? QStringLiteral("0") : TypeCalc()->GetKodValue().toString();
    const QString article = ArticleID().isNull() ? QString() : Article()->Kod();
    return QStringLiteral("TypeCalc=") + typeCalc + QStringLiteral("\r\nArticle=") + article
        + QStringLiteral("\r\n");
}

namespace {

QString afterPrefix(const QStringList &lines, int index, const QString &prefix)
{
    // QStringList::value gives an empty string past the end, so a missing line, a line with
    // another prefix and an empty value all come out as empty text.
    const QString line = lines.value(index);
    return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
}

} // namespace

void TpdFinProcessIn::LoadExtraText(const QStringList &lines, int &index)
{
    const QString typeText = afterPrefix(lines, index, QStringLiteral("TypeCalc="));
    // A temporary object is used for the lookup and only its id is kept, so a failed search leaves
    // the process's current type untouched.
    std::unique_ptr<TpdFinTypeCalc> type(new TpdFinTypeCalc(GetSession()));
    const bool typeFound = type->LoadByKodValue(typeText) && type->HasID();
    // "0" is the one text allowed to find nothing, meaning no type. The lookup still runs for it,
    // so a type whose code really is 0 is taken. A missing line yields empty text, which fails
    // here unless such a type exists.
    if (!typeFound && typeText != QStringLiteral("0"))
        throw EFWError(QStringLiteral("Тип расчета ") + typeText + QStringLiteral(" не найден"));
    SetTypeCalcId(typeFound ? type->GetID() : TObjectID());
    // Advances only after the type has been accepted, so on an error the index still points at the
    // failing line. The two lines must come in the order SaveExtraText writes them.
    ++index;
    const QString articleText = afterPrefix(lines, index, QStringLiteral("Article="));
    // Unlike the type, an absent or empty article is no error and clears the reference.
    if (articleText.isEmpty()) {
        SetArticleID(TObjectID());
    } else {
        std::unique_ptr<TpdArticle> article(new TpdArticle(GetSession()));
        if (!article->LoadByKodValue(articleText) || !article->HasID())
            throw EFWError(QStringLiteral("Статья ") + articleText + QStringLiteral(" не найден"));
        SetArticleID(article->GetID());
    }
    ++index;
}

// --- mappers -------------------------------------------------------------------------------------

void TSQLBalanceSetting::LoadFields(TPDObject *object)
{
    auto *s = static_cast<TpdBalanceSetting *>(object);
    s->SetSign(GetString(QStringLiteral("znak")));
    s->SetTypeCalcID(GetObjectID(QStringLiteral("type_calc_id")));
    s->SetPrimaryDocArticleID(GetObjectID(QStringLiteral("primary_doc_article_id")));
    s->SetBalanceArticleObID(GetObjectID(QStringLiteral("balance_article_ob_id")));
    s->SetBalanceArticleSrID(GetObjectID(QStringLiteral("balance_article_sr_id")));
    s->SetName(GetString(QStringLiteral("name")));
    s->SetShortName(GetString(QStringLiteral("short_name")));
    s->SetKod(GetInteger(QStringLiteral("kod")));
    // Converted before it reaches the setter, so the object holds formulas with user names only;
    // SaveFields converts them back.
    s->SetFormulaOb(TpdBalanceSetting::FormulaFromColumns(GetString(QStringLiteral("formula_ob"))));
    s->SetFormulaSr(TpdBalanceSetting::FormulaFromColumns(GetString(QStringLiteral("formula_sr"))));
    // Set after both formulas, so the stored value stands even if a formula setter has derived
    // one.
    s->SetTypeDKValue(GetInteger(QStringLiteral("type_dk")));
}

void TSQLBalanceSetting::SaveFields(TPDObject *object)
{
    auto *s = static_cast<TpdBalanceSetting *>(object);
    SetString(QStringLiteral("znak"), s->Sign());
    // This getter takes the id from the type owning the list, so a setting is saved under its
    // current owner even if its own stored id was out of date.
    SetObjectID(QStringLiteral("type_calc_id"), s->TypeCalcID());
    SetObjectID(QStringLiteral("primary_doc_article_id"), s->PrimaryDocArticleID());
    SetObjectID(QStringLiteral("balance_article_ob_id"), s->BalanceArticleObID());
    SetObjectID(QStringLiteral("balance_article_sr_id"), s->BalanceArticleSrID());
    SetString(QStringLiteral("name"), s->Name());
    SetString(QStringLiteral("short_name"), s->ShortName());
    SetInteger(QStringLiteral("kod"), s->Kod());
    SetString(QStringLiteral("formula_ob"), TpdBalanceSetting::FormulaToColumns(s->FormulaOb()));
    SetString(QStringLiteral("formula_sr"), TpdBalanceSetting::FormulaToColumns(s->FormulaSr()));
    SetString(QStringLiteral("owner"), s->Owner());
    SetDateTime(QStringLiteral("changetime"), s->ChangeTime());
    SetInteger(QStringLiteral("type_dk"), s->TypeDKValue());
}

void TSQLBalanceSetting::OpenByTypeCalc(TObjectID typeCalcId)
{
    // The parameter name in the condition and the one in the bound list must stay the same.
    OpenBound(this, SelectWhere(this, QStringLiteral("type_calc_id = :TYPE_CALC_ID")),
              {{QStringLiteral("TYPE_CALC_ID"), QVariant::fromValue(typeCalcId)}});
}

void TSQLBalanceRule::LoadFields(TPDObject *object)
{
    auto *r = static_cast<TpdBalanceRule *>(object);
    r->SetProcessInID(GetObjectID(QStringLiteral("flow_process_in_id")));
    r->SetBalanceSettingID(GetObjectID(QStringLiteral("balance_setting_id")));
}

void TSQLBalanceRule::SaveFields(TPDObject *object)
{
    auto *r = static_cast<TpdBalanceRule *>(object);
    SetObjectID(QStringLiteral("flow_process_in_id"), r->ProcessInID());
    SetObjectID(QStringLiteral("balance_setting_id"), r->BalanceSettingID());
    SetString(QStringLiteral("owner"), r->Owner());
    SetDateTime(QStringLiteral("changetime"), r->ChangeTime());
}

void TSQLBalanceRule::OpenByProcessIn(TObjectID processInId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("flow_process_in_id = :FLOW_PROCESS_IN_ID")),
              {{QStringLiteral("FLOW_PROCESS_IN_ID"), QVariant::fromValue(processInId)}});
}

TSQLpdFinProcessIn::TSQLpdFinProcessIn(TDMSession *session)
    : TSQLpdProcessIn(session)
{
    // The two finance columns are registered on top of the base mapper's, by property name rather
    // than through LoadFields and SaveFields. The names follow the spelling of the declared
    // properties, "TypeCalcId" but "ArticleID", so renaming a property means changing it here as
    // well.
    const QMetaObject *c = &TpdFinProcessIn::staticMetaObject;
    AddField(c, QStringLiteral("TypeCalcId"), QStringLiteral("type_calc_id"), QStringLiteral("FIN_TYPE_CALC"));
    AddField(c, QStringLiteral("ArticleID"), QStringLiteral("fin_article_id"), QStringLiteral("FIN_ARTICLE"));
}
