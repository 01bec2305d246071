// The entry engine.
#include "export_process.h"

#include "fin_type_calc_new.h"
#include "wire_doc_detail.h"

#include <entries/model/wire.h>
#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_article.h>
#include <flow/flow_class_wire.h>
#include <flow/flow_doc.h>
#include <flow/flow_doc_datnum.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/script/sys_pd_parser.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QHash>
#include <QLocale>
#include <QMetaProperty>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Climbs the QObject parent chain starting at the owner itself, so a session passed as owner is
// found on the first step. A null owner skips the loop and ends in the exception below.
TDMSession *sessionOf(TFWObject *owner)
{
    for (QObject *o = owner; o; o = o->parent()) {
        if (auto *session = qobject_cast<TDMSession *>(o))
            return session;
    }
    throw EFWError(QStringLiteral("TExportProcess: владелец без сеанса"));
}

// A warning box and the silent stop of the posting.
[[noreturn]] void warnAndStop(const QString &text)
{
    // The box comes first because EAbort is the silent stop: the tolerant handlers in this file
    // catch EAbort ahead of EFWError and rethrow it, so a missing analytic or account ends the
    // whole posting instead of being passed over as an unreadable value.
    ShowInfo(text);
    throw EAbort(text);
}

void trace(const QString &text)
{
    // Outside admin mode this does nothing. In it, each traced lookup opens its own box, so a
    // trace put inside a loop stops the posting once per pass.
    if (BrxAdminMode())
        ShowInfo(text);
}

[[noreturn]] void notANumber(const QString &text)
{
    // Shared by ReadNumber, Evaluate and the rate check in MakeEntry, so that text which should be
    // numeric stops the posting with the offending text quoted rather than counting as 0.
    throw EFWError(u'\'' + text + QStringLiteral("' не является числом"));
}

// The wait window, hidden again on every path.
struct WaitWindow
{
    WaitWindow() { ShowWaitForm(); }
    ~WaitWindow() { HideWaitForm(); }
};

// The owner session's progress callback, also given to the second session; a cancel the
// callback asks for ends the posting, and the progress is closed on every path.
class Progress
{
public:
    explicit Progress(TDMSession *session) : m_handler(session->OnProgress)
    {
        if (TDMSession *second = SecondSession(); second && second != session)
            second->OnProgress = m_handler;
    }
    // Runs during stack unwinding too, when a step or an entry has thrown. An exception leaving a
    // destructor at that moment would terminate the program, hence the catch of everything around
    // the closing call. The cancel flag is not looked at here, since there is nothing left to
    // stop.
    ~Progress()
    {
        if (!m_handler)
            return;
        bool cancel = false;
        try {
            m_handler(nullptr, QString(), cancel, 0, 0);
        } catch (...) {
            // The closing call only ends the progress display.
        }
    }
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    void step(const QString &caption, int index, int count)
    {
        if (!m_handler)
            return;
        bool cancel = false;
        // The index is zero-based, so the display stays below 100 while work remains: step 3 of 4
        // gives lround(300 / 4) = 75. A count of 0 gives 0 instead of a division by zero.
        const int percent = count > 0 ? int(std::lround(double(index) * 100 / count)) : 0;
        m_handler(nullptr, caption, cancel, percent, index);
        // This type has its own rethrow in StoreValues, so a cancel is not taken there for a value
        // that merely could not be stored.
        if (cancel)
            throw TIgnorExportException();
    }

private:
    TProgressEvent m_handler;
};

// Runs a named query and hands the resulting list to the caller, who owns it. Values and names are
// paired by position, so the two lists must keep the same length and order. The cast is unchecked:
// it holds because the list is created from the meta object of that same List type.
template<class List>
std::unique_ptr<List> namedList(TFWObject *owner, TPDClass itemClass, const QVariantList &values,
                                const QStringList &names, const QString &query)
{
    return std::unique_ptr<List>(static_cast<List *>(TPDList::CreateBySQLFile(
        &List::staticMetaObject, owner, itemClass, QVariant(values), QVariant(names), query)));
}

// Keeps the id in the variant under its own type, TObjectID, rather than as a plain integer.
QVariant idValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

// The reference of a template text: the name between its first "[" (or "[.") and the first
// "]" after it, and whether it names a line field; false when the text holds no reference.
bool parseReference(const QString &text, QString &name, bool &line)
{
    // "[.Sum]" has its bracket at 0 and a dot at 1, so the name starts at 2 and gives "Sum" with
    // line = true; "[Sum]" gives the same name with line = false. Text around the brackets is
    // ignored. When the answer is false, name and line keep what the caller put in them.
    const qsizetype open = text.indexOf(u'[');
    if (open < 0)
        return false;
    const qsizetype close = text.indexOf(u']', open + 1);
    if (close < 0)
        return false;
    line = open + 1 < text.size() && text.at(open + 1) == u'.';
    const qsizetype from = open + (line ? 2 : 1);
    name = text.mid(from, close - from);
    return true;
}

TpdWireDocDetail *findValue(const QString &reference, TpdWireDocDetailList *docValues,
                            TpdWireDocDetailList *lineValues)
{
    QString name;
    bool line = false;
    if (!parseReference(reference, name, line))
        return nullptr;
    // For a per-document template MakeEntry receives the document's list in both roles, so
    // "[.Sum]" then looks among the document's values. A null list and an unknown name both give
    // nullptr, which each reader turns into its own empty answer.
    TpdWireDocDetailList *list = line ? lineValues : docValues;
    return list ? list->FindByName(name) : nullptr;
}

// The parent of an analytic item, each item loaded once per posting.
class ItemParents
{
public:
    // One object serves both sides of an entry in MakeEntry, because debit and credit often point
    // at the same items and each miss costs a load. It keeps the session pointer without owning
    // it, so it must not outlive the session.
    explicit ItemParents(TDMSession *session) : m_session(session) { }
    TObjectID parentOf(TObjectID item)
    {
        if (item.isNull())
            return TObjectID();
        auto it = m_parents.find(item.raw);
        if (it != m_parents.end())
            return it.value();
        std::unique_ptr<TpdWireNsi> nsi(new TpdWireNsi(m_session));
        TObjectID parent;
        try {
            nsi->Load(item);
            parent = nsi->ParentId();
        } catch (const EAbort &) {
            throw;
        } catch (const EFWError &) {
            // An item that is no longer there stands for no dictionary.
        }
        // A failed load is remembered as well, with a null parent, so the same lost item is not
        // looked up again. A null parent matches no dictionary, since MakeEntry asks only about
        // dictionaries that are not null.
        m_parents.insert(item.raw, parent);
        return parent;
    }

private:
    TDMSession *m_session;
    QHash<qint64, TObjectID> m_parents;
};

// The account of a template's debit or credit text: by the id its reference gives, else by
// the whole text as the account's code; 0 when there is none.
std::unique_ptr<TpdWireBalanceArticle> loadAccount(TExportProcess &engine, TDMSession *session,
                                                   const QString &text, TpdWireDocDetailList *docValues,
                                                   TpdWireDocDetailList *lineValues)
{
    std::unique_ptr<TpdWireBalanceArticle> account(new TpdWireBalanceArticle(session));
    // A plain code such as "62.1" holds no brackets, so ReadId gives a null id and the search goes
    // by code. A reference whose value is missing or is no id takes the same branch, with its
    // bracketed text as the code.
    const TObjectID id = engine.ReadId(text, docValues, lineValues);
    try {
        if (!id.isNull())
            account->Load(id);
        else if (!text.isEmpty())
            account->LoadByFilter({QStringLiteral("Kod")}, {text});
    } catch (const EAbort &) {
        throw;
    } catch (const EFWError &) {
        // Not found: the caller reports the missing account.
    }
    // One test covers the three ways to end without an account: empty text, a load that threw and
    // a search that found nothing. MakeEntry turns the null into its warning for the side
    // concerned.
    if (!account->HasID())
        return nullptr;
    return account;
}

// The analytic item for dictionary k of an account: a side's pair whose item lies in the
// dictionary (the last one), else a document value's item there, else a line value's.
TObjectID resolveAnalytic(TDMSession *session, ItemParents &parents, TObjectID dictionary,
                          const std::pair<TObjectID, QString> pairs[5], TpdWireDocDetailList *docValues,
                          TpdWireDocDetailList *lineValues)
{
    TObjectID result;
    // There is no break, so a later pair replaces an earlier one: if pairs 1 and 3 both lie in the
    // dictionary, pair 3 is the answer. Pairs left empty by the template, or whose value has no
    // item, are skipped.
    for (int i = 0; i < 5; ++i) {
        if (pairs[i].first.isNull())
            continue;
        trace(QStringLiteral("function ArrayToBalanceArticle\r\nWireNSIID=") + IDToStr(pairs[i].first)
              + QStringLiteral(" TableName=") + pairs[i].second);
        if (parents.parentOf(pairs[i].first) == dictionary)
            result = pairs[i].first;
    }
    // Fallback for accounts whose dictionary no pair of the template covers. The document's list
    // goes first and the line's list is reached only if that gave nothing; inside one list the
    // last match wins, as with the pairs. When both pointers are the same list, the second pass
    // adds nothing.
    for (TpdWireDocDetailList *values : {docValues, lineValues}) {
        if (!result.isNull() || !values)
            break;
        for (int i = 0; i < values->Count(); ++i) {
            const TObjectID item = values->ItemAt(i)->WireNsiId();
            if (!item.isNull() && parents.parentOf(item) == dictionary) {
                trace(QStringLiteral("function DetailListToBalanceArticle\r\nWireNSIID=") + IDToStr(item));
                result = item;
            }
        }
    }
    // An account that demands a dictionary gets no entry without an item of it. The dictionary is
    // loaded only to name it in the warning; if even that fails, its id stands in for the name.
    if (result.isNull()) {
        std::unique_ptr<TpdWireNsi> nsi(new TpdWireNsi(session));
        QString name;
        try {
            nsi->Load(dictionary);
            name = nsi->Name();
        } catch (const EAbort &) {
            throw;
        } catch (const EFWError &) {
            name = IDToStr(dictionary);
        }
        warnAndStop(QStringLiteral("Нет аналитики ") + name);
    }
    return result;
}

// The national currency of the session, or none.
std::unique_ptr<TpdCurrency> nationalCurrency(TDMSession *session)
{
    // The pointer returned is not null even when the session has no national currency. "None" is
    // then a currency object without an ID, which roundIn recognises and handles with its fallback
    // rounding.
    std::unique_ptr<TpdCurrency> national(new TpdCurrency(session));
    if (const TObjectID id = GetNdeCurrencyID(session); !id.isNull())
        national->Load(id);
    return national;
}

double roundIn(TpdCurrency *currency, double value)
{
    // Accepts a null pointer and a currency without an ID alike, so MakeEntry can pass the entry's
    // currency without testing it first. Both cases round by fwRoundTo with 2 instead of the
    // currency's own rule.
    return currency && currency->HasID() ? currency->RoundSum(value) : fwRoundTo(2, value);
}

std::unique_ptr<TPDObject> loadDocument(TDMSession *session, const QString &className, TObjectID docId)
{
    // The class is resolved by name at run time, so the result is held as a plain TPDObject and
    // callers cast it to the kind they need. The smart pointer takes the object before Load, so a
    // failing load does not leak it.
    TPDClass cls = RequireDocumentClass(className);
    std::unique_ptr<TPDObject> doc(TPDObject::Create(cls, session));
    doc->Load(docId);
    return doc;
}

TObjectID processOf(TPDObject *doc)
{
    // An object that is not a flow document has no process and gives a null id, which callers must
    // be ready for.
    auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc);
    return flowDoc ? flowDoc->FlowProcessInID() : TObjectID();
}

// The operations of the document's process; none refused with the process's name.
std::unique_ptr<TpdFinTypeCalcNewList> operationsOf(TDMSession *session, TpdFlowDoc *flowDoc)
{
    // A null flowDoc is accepted and ends in the same refusal, with an empty name. Callers may
    // therefore pass the result of a cast unchecked, and after a normal return the list has at
    // least one operation.
    const TObjectID processId = flowDoc ? flowDoc->FlowProcessInID() : TObjectID();
    std::unique_ptr<TpdFinTypeCalcNewList> operations;
    if (!processId.isNull())
        operations = namedList<TpdFinTypeCalcNewList>(session, &TpdFinTypeCalcNew::staticMetaObject,
                                                      {idValue(processId)}, {QStringLiteral("ProcessId")},
                                                      QStringLiteral("CreateByProcess"));
    if (!operations || operations->Count() == 0) {
        const QString name = flowDoc && flowDoc->FlowProcessIn() ? flowDoc->FlowProcessIn()->Name() : QString();
        throw EFWError(name + QStringLiteral(" не настроены учетные операции. "));
    }
    return operations;
}

// Refuses a document whose entries for the process are made: its status is "posted" while it
// posts for its own process, or entries of the document and process are stored.
void refusePosted(TDMSession *session, TPDObject *doc, TObjectID processId)
{
    auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc);
    // The status speaks only for the document's own process, so for another process just the
    // stored entries count. It is tested first because it needs no query; the query still matters
    // when entries exist although the status does not say posted.
    bool posted = flowDoc && processId == flowDoc->FlowProcessInID() && flowDoc->Status() == FlowStatus::Posted;
    if (!posted) {
        auto entries = namedList<TpdWireList>(session, &TpdWire::staticMetaObject,
                                              {idValue(doc->GetID()), idValue(processId)},
                                              {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")},
                                              QStringLiteral("CreateByDocId"));
        posted = entries->Count() > 0;
    }
    if (posted)
        throw EFWError(QString::fromUtf8(WirePostedTwiceText));
}

// A property value as stored values hold it: an id or a number in the one number form, a text as
// it is.
QString valueText(const QVariant &v)
{
    double number = 0;
    if (v.metaType() == QMetaType::fromType<TObjectID>())
        return IDToStr(v.value<TObjectID>());
    // Strings leave before the number test, so a code like "007" is stored with its zeros instead
    // of being rewritten by NumberText.
    if (v.metaType() == QMetaType::fromType<QString>())
        return v.toString();
    if (fwNumberOf(v, number))
        return TExportProcess::NumberText(number);
    return v.toString();
}

// Every "[…]" of the text replaced by what the reader gives for it, scanning once from left to
// right: a replaced value is not read again, an unmatched bracket stays as it is.
QString substituteWith(const QString &text, const std::function<QString(const QString &)> &read)
{
    // With x read as 5, "A[x]B[y" gives "A5B[y": "A" is copied, "[x]" is read and pos moves to 4,
    // then the second bracket has no partner and the rest is copied as it stands. Because output
    // is never scanned, a value that itself contains brackets cannot start another replacement.
    QString out;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'[', pos);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0) {
            out += text.mid(pos);
            break;
        }
        out += text.mid(pos, open - pos);
        // The reader gets the reference with its brackets on, the form parseReference expects.
        out += read(text.mid(open, close - open + 1));
        pos = close + 1;
    }
    return out;
}

// Two condition texts, upper-cased, compared by "=", ">", "<" or "<>"; any other symbol is false.
bool compareBySymbol(const QString &left, const QString &right, const QString &symbol)
{
    // Both sides are ordered as text even when they hold numbers: "10" comes before "9" because
    // "1" sorts before "9". Templates that use ">" or "<" on amounts depend on this order.
    const int c = QString::compare(left.toUpper(), right.toUpper(), Qt::CaseSensitive);
    if (symbol == QLatin1String("="))
        return c == 0;
    if (symbol == QLatin1String(">"))
        return c > 0;
    if (symbol == QLatin1String("<"))
        return c < 0;
    if (symbol == QLatin1String("<>"))
        return c != 0;
    return false;
}

} // namespace

// --- numbers ---------------------------------------------------------------------------------------------

QString TExportProcess::NumberText(double value)
{
    // Infinity and NaN have no stored form. They become "0", which StoreValues then treats as no
    // value at all.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 is written "0.3" and two
    // calculations of one amount compare equal as text.
    QString text = QString::number(value, 'g', 15);
    if (text.contains(u'e')) {
        // Outside the range 'g' writes plainly: as many places as 15 significant digits need.
        const int magnitude = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
        // For 0.00001234 the magnitude is -5, so 14 + 5 = 19 places are written and the trailing
        // zeros cut, leaving "0.00001234". For 1e20 the formula would give -6 places, which the
        // max raises to 0.
        text = QString::number(value, 'f', std::max(0, 14 - magnitude));
        // Zeros may be cut only behind a decimal point; without this test 1e20 would lose its own
        // zeros and shrink to "1".
        if (text.contains(u'.')) {
            while (text.endsWith(u'0'))
                text.chop(1);
            if (text.endsWith(u'.'))
                text.chop(1);
        }
    }
    // A negative zero prints as "-0", which the comparisons with "0" elsewhere would not recognise
    // as an empty value.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

bool TExportProcess::ReadNumberText(const QString &text, double &value)
{
    bool ok = false;
    // The C locale fixes the decimal point whatever the user's regional settings, matching what
    // NumberText writes. Blanks around the number are allowed, empty text is not a number, and
    // value is left untouched on failure.
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (ok)
        value = v;
    return ok;
}

void TExportProcess::CheckLineFilter(const QString &filter)
{
    // The filter goes to the group query as a piece of condition, so a statement end or a comment
    // mark in it would change the rest of that query. Raw characters are tested: a ";" inside a
    // quoted literal is refused as well.
    if (filter.contains(u';') || filter.contains(QLatin1String("--")) || filter.contains(QLatin1String("/*"))
        || filter.contains(QLatin1String("*/")))
        throw EFWError(QStringLiteral("Условие отбора строк шаблона проводки не может содержать \";\" или "
                                      "комментарий: ")
                       + filter);
}

// --- readers ---------------------------------------------------------------------------------------------

TObjectID TExportProcess::ReadId(const QString &reference, TpdWireDocDetailList *docValues,
                                 TpdWireDocDetailList *lineValues)
{
    // Tolerant by design: text without a reference, a field without a value and a value that is no
    // id all give a null id. loadAccount relies on this to move on to the search by code.
    const TpdWireDocDetail *v = findValue(reference, docValues, lineValues);
    if (!v)
        return TObjectID();
    try {
        return StrToID(v->FValue());
    } catch (const EFWError &) {
        return TObjectID();
    }
}

double TExportProcess::ReadNumber(const QString &reference, TpdWireDocDetailList *docValues,
                                  TpdWireDocDetailList *lineValues)
{
    // Only a reference is read: a bare "5" in the template has no brackets and gives 0, not 5. A
    // missing value is also 0, while a value that is present but not numeric raises an error.
    const TpdWireDocDetail *v = findValue(reference, docValues, lineValues);
    if (!v)
        return 0;
    double value = 0;
    if (!ReadNumberText(v->FValue(), value))
        notANumber(v->FValue());
    return value;
}

QString TExportProcess::ReadText(const QString &reference, TpdWireDocDetailList *docValues,
                                 TpdWireDocDetailList *lineValues)
{
    const TpdWireDocDetail *v = findValue(reference, docValues, lineValues);
    // "0" for a missing value mirrors StoreValues, which does not store empty and zero values, so
    // a field left out there reads back as zero. Conditions see "0" on that side, the rate becomes
    // 0, and MakeEntry clears a description that is nothing but "0".
    return v ? v->FValue() : QStringLiteral("0");
}

std::pair<TObjectID, QString> TExportProcess::ReadAnalytic(const QString &reference, TpdWireDocDetailList *docValues,
                                                           TpdWireDocDetailList *lineValues)
{
    // A value may exist without an analytic item; the pair then has a null id beside its table
    // name, and resolveAnalytic skips it.
    TpdWireDocDetail *v = findValue(reference, docValues, lineValues);
    if (!v)
        return {TObjectID(), QString()};
    trace(QStringLiteral("function SettingStrToWireId\r\n") + reference + QStringLiteral(" WireNSIID=")
          + IDToStr(v->WireNsiId()) + QStringLiteral(" TableName=") + v->TableName());
    return {v->WireNsiId(), v->TableName()};
}

QString TExportProcess::Substitute(const QString &text, TpdWireDocDetailList *docValues,
                                   TpdWireDocDetailList *lineValues)
{
    return substituteWith(text, [&](const QString &reference) { return ReadText(reference, docValues, lineValues); });
}

double TExportProcess::Evaluate(const QString &formula, const QString &sign, TpdWireDocDetailList *docValues,
                                TpdWireDocDetailList *lineValues)
{
    double result = 0;
    if (!formula.trimmed().isEmpty()) {
        TParser parser;
        // A reference is a variable (the evaluator hands over the text inside the brackets):
        // its stored number, its text when it is none, 0 when the field has no value. Values
        // are never spliced into the formula's text.
        parser.OnVariable = [&](const QString &name, QVariant &value) {
            // The brackets are put back so that a variable goes through the same parsing as other
            // references: ".Sum" becomes "[.Sum]" and is looked up among the line's values.
            const TpdWireDocDetail *v = findValue(u'[' + name + u']', docValues, lineValues);
            double number = 0;
            if (!v)
                value = 0.0;
            else if (ReadNumberText(v->FValue(), number))
                value = number;
            else
                value = v->FValue();
        };
        const QVariant v = parser.Evaluate(formula);
        double number = 0;
        // The evaluator may answer with a number or with text, as a formula made of one text field
        // does. Numeric text is accepted through the second test; other text stops the posting.
        if (!fwNumberOf(v, number) && !ReadNumberText(v.toString(), number))
            notANumber(v.toString());
        result = number;
    }
    // An empty sign keeps the sign of the formula. Otherwise the formula gives only the size: a
    // result of -5 becomes 5 for "+" and stays -5 for "-", and a result of 5 becomes -5 for "-".
    if (!sign.isEmpty()) {
        result = std::fabs(result);
        if (sign == QLatin1String("-"))
            result = -result;
    }
    return result;
}

bool TExportProcess::ConditionHolds(TpdBalanceSettingNew *setting, TpdWireDocDetailList *docValues,
                                    TpdWireDocDetailList *lineValues)
{
    // No condition columns means the template applies unconditionally, whatever its symbol and
    // values say. Otherwise both sides are expanded first, with missing fields as "0", and
    // compared as text.
    if (setting->ConditionColumns().isEmpty())
        return true;
    return compareBySymbol(Substitute(setting->ConditionColumns(), docValues, lineValues),
                           Substitute(setting->ConditionValues(), docValues, lineValues), setting->ConditionSymbol());
}

// --- analytic items --------------------------------------------------------------------------------------

TObjectID TExportProcess::FindAnalyticById(TFWObject *owner, const QString &value, const QString &tableName)
{
    // Empty and "0" mean no object is referenced, so no query is made. Other text that is no id
    // makes StrToID throw, and that is left to the caller: StoreValues and fillFromObject both
    // pass over the single value.
    if (value.isEmpty() || value == QLatin1String("0"))
        return TObjectID();
    const TObjectID id = StrToID(value);
    if (id.isNull())
        return TObjectID();
    auto items = namedList<TPDList>(sessionOf(owner), &TpdWireNsi::staticMetaObject, {idValue(id), tableName},
                                    {QStringLiteral("IdIn"), QStringLiteral("TableName")},
                                    QStringLiteral("CreateByIDIn"));
    // Translates the id of an object in its own table into the id of the analytic item that stands
    // for it. If several items match, the first one of the query is taken.
    return items->Count() > 0 ? items->Item(0)->GetID() : TObjectID();
}

TObjectID TExportProcess::FindAnalyticByValue(TFWObject *owner, const QString &value, const QString &tableName)
{
    // Used for fields that hold plain text instead of an object. Unlike the search by id, "0" is a
    // legitimate value to look for here.
    if (value.isEmpty())
        return TObjectID();
    auto items = namedList<TPDList>(sessionOf(owner), &TpdWireNsi::staticMetaObject, {tableName, value},
                                    {QStringLiteral("TableName"), QStringLiteral("FieldValue")},
                                    QStringLiteral("CreateByValue"));
    return items->Count() > 0 ? items->Item(0)->GetID() : TObjectID();
}

// --- storing values ---------------------------------------------------------------------------------------

void TExportProcess::StoreValues(TFWObject *owner, TpdWireDocDetailList *descriptions, TPDObject *object,
                                 TObjectID docId, TObjectID lineId, TObjectID processId)
{
    TDMSession *session = sessionOf(owner);
    for (int i = 0; i < descriptions->Count(); ++i) {
        const TpdWireDocDetail *description = descriptions->ItemAt(i);
        // The try block sits inside the loop so that one unreadable field costs only itself and
        // the remaining descriptions are still stored.
        try {
            std::unique_ptr<TpdWireDocDetail> value(new TpdWireDocDetail(session));
            value->TakeField(description);
            value->SetDocInID(docId);
            value->SetDocLineInID(lineId);
            value->SetOwner(object->Owner());
            value->SetChangeTime(object->ChangeTime());
            const QString text = valueText(GetPDPropValue(object, description->NamePd()));
            value->SetFValue(text);
            // The field's kind decides the search: an object field holds an id to be matched, a
            // plain field a text value. Fields without a table name carry no analytic item.
            if (!description->TableName().isEmpty())
                value->SetWireNsiId(description->IsObject()
                                        ? FindAnalyticById(session, text, description->TableName())
                                        : FindAnalyticByValue(session, text, description->TableName()));
            value->SetFlowProcessInId(processId);
            // Empty and zero values are not saved, because the readers answer 0, "0" or a null id
            // for a missing field anyway.
            if (text.isEmpty() || text == QLatin1String("0"))
                continue;
            value->Save();
        } catch (const EAbort &) {
            throw;
        } catch (const TIgnorExportException &) {
            throw;
        } catch (const EFWError &) {
            // A value that cannot be read or stored is left out.
        }
    }
}

void TExportProcess::GroupLines(TPDList *lines, TpdWireDocDetailList *lineDescriptions)
{
    QStringList keyNames;
    QStringList summed;
    QStringList joined;
    for (int i = 0; i < lineDescriptions->Count(); ++i) {
        const TpdWireDocDetail *d = lineDescriptions->ItemAt(i);
        // Fields tied to a dictionary table form the grouping key: lines may be merged only when
        // they agree in all of these.
        if (!d->TableName().isEmpty())
            keyNames << d->NamePd();
    }
    const QString key = keyNames.join(u';');
    // When no description has a table name this order by ID is final, and with an empty key the
    // loop below folds the whole list into one line.
    lines->Sort(QStringLiteral("ID"), false);
    if (lines->Count() < 2)
        return;
    // Properties are examined on the first line's class only, so the list is taken to hold lines
    // of one class. Fields it does not have, or whose type is neither double nor string, are not
    // merged: the surviving line keeps its own value.
    const QMetaObject *lineClass = lines->Item(0)->metaObject();
    for (int i = 0; i < lineDescriptions->Count(); ++i) {
        const QString name = lineDescriptions->ItemAt(i)->NamePd();
        const QMetaProperty p = FindPropInfoByPathQuiet(lineClass, name);
        if (!p.isValid())
            continue;
        if (p.metaType().id() == QMetaType::Double)
            summed << name;
        else if (p.metaType().id() == QMetaType::QString)
            joined << name;
    }
    // Only neighbours are compared below, so lines with equal keys must stand next to each other.
    if (!key.isEmpty())
        lines->Sort(key, false);
    // Works from the end upwards, so the next line already holds the total of those below it. Sums
    // 10, 20, 5 under one key: first 20 + 5 = 25 and the last line goes, then 10 + 25 = 35 and the
    // first line alone remains, with its own ID.
    for (int i = lines->Count() - 2; i >= 0; --i) {
        TPDObject *line = lines->Item(i);
        TPDObject *next = lines->Item(i + 1);
        // The loading mark covers the changes to the line. It must be cleared on the skip path as
        // well as after a merge, or an unmerged line would stay marked.
        line->SetLoading(true);
        if (!key.isEmpty() && ComparePDObjects(line, next, key) != 0) {
            line->SetLoading(false);
            continue;
        }
        for (const QString &name : std::as_const(summed)) {
            bool ok = false;
            try {
                const double sum = GetPDPropValue(line, name).toDouble() + GetPDPropValue(next, name).toDouble();
                ok = SetPropValueByPath(line, name, sum);
            } catch (const EFWError &) {
            }
            // The failure is reported here, outside the try block, so the EFWError handler above
            // has no part in the stop. Losing an amount silently would falsify the entry, hence
            // the stop.
            if (!ok)
                warnAndStop(QStringLiteral("Нет группировки по полю ") + name);
        }
        for (const QString &name : std::as_const(joined)) {
            bool ok = false;
            try {
                const QString later = GetPDPropValue(next, name).toString();
                // A text that belongs to the key is the same in both lines and is kept once. Other
                // texts are chained with the later line in front: A, B, C become "C - B" and then
                // "C - B - A".
                const QString text = keyNames.contains(name)
                                         ? later
                                         : later + QStringLiteral(" - ") + GetPDPropValue(line, name).toString();
                ok = SetPropValueByPath(line, name, text);
            } catch (const EFWError &) {
            }
            if (!ok)
                warnAndStop(QStringLiteral("Нет группировки по полю ") + name);
        }
        line->SetLoading(false);
        // Last use of the merged line. StoreFieldValues afterwards walks the list by its Count, so
        // it relies on a deleted line having left the list.
        delete next;
    }
}

void TExportProcess::StoreFieldValues(TFWObject *owner, const QString &className, TObjectID processId,
                                      TObjectID docId)
{
    TDMSession *session = sessionOf(owner);
    std::unique_ptr<TPDObject> doc = loadDocument(session, className, docId);
    // The values go under the document's own process, as its entries do.
    const TObjectID ownProcess = processOf(doc.get());
    // Checked before the first value is written, so a document that is already posted gets no new
    // set of stored values.
    refusePosted(session, doc.get(), ownProcess);
    // The field descriptions are chosen by the process passed in, while the values themselves go
    // under ownProcess; the two ids may differ.
    std::unique_ptr<TpdWireDocDetailList> docFields(
        TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::DocFields, processId));
    StoreValues(session, docFields.get(), doc.get(), docId, TObjectID(), ownProcess);
    std::unique_ptr<TpdWireDocDetailList> lineFields(
        TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::LineFields, processId));
    if (lineFields->Count() == 0)
        return;
    // Lines are known only for dated documents that name a line class. For others the document's
    // values already stored above are the whole result.
    auto *datedDoc = qobject_cast<TpdFlowDocDatNum *>(doc.get());
    if (!datedDoc || !datedDoc->LineClass())
        return;
    std::unique_ptr<TpdFlowLineDatNumList> lines(
        TpdFlowLineDatNumList::CreateByDocID(session, datedDoc->LineClass(), docId));
    // A document without lines stores no line values; its per-document templates still post.
    if (lines->Count() == 0)
        return;
    // Grouping changes the loaded lines in memory; they are not saved here. Their values are then
    // stored under the ID of the line that survived each merge.
    GroupLines(lines.get(), lineFields.get());
    for (int i = 0; i < lines->Count(); ++i)
        StoreValues(session, lineFields.get(), lines->Item(i), docId, lines->Item(i)->GetID(), ownProcess);
}

// --- posting ---------------------------------------------------------------------------------------------

void TExportProcess::MakeEntry(TFWObject *owner, TpdBalanceSettingNew *setting, TObjectID processId,
                               TpdWireDocDetailList *docValues, TpdWireDocDetailList *lineValues,
                               bool conditionChecked, TObjectID docId)
{
    // Builds one entry from one template, or adds to a matching entry made before. Accounts come
    // first, then the analytics those accounts demand, then the search for the match, and last the
    // sums. Warnings for missing accounts or analytics all fall before the save, so a refused
    // template writes nothing itself.
    TDMSession *session = sessionOf(owner);
    // The flag is set by ExportByObjects for line templates, which it has already tested against
    // the live objects through CheckCondition.
    if (!conditionChecked && !ConditionHolds(setting, docValues, lineValues))
        return;
    std::unique_ptr<TpdWireBalanceArticle> debit = loadAccount(*this, session, setting->dt(), docValues, lineValues);
    std::unique_ptr<TpdWireBalanceArticle> credit = loadAccount(*this, session, setting->kt(), docValues, lineValues);
    if (!debit)
        warnAndStop(QStringLiteral("Не заполнен счет дебета"));
    if (!credit)
        warnAndStop(QStringLiteral("Не заполнен счет кредита"));

    std::pair<TObjectID, QString> pairs[2][5];
    const TpdBalanceSettingNew::Text first[2] = {TpdBalanceSettingNew::tAd1, TpdBalanceSettingNew::tAk1};
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 5; ++k) {
            // Walks the template's analytic texts by adding k to the first one of each side, so
            // the five debit and the five credit enumerators must stay consecutive in
            // TpdBalanceSettingNew.
            const QString reference = setting->TextOf(TpdBalanceSettingNew::Text(first[side] + k));
            if (!reference.isEmpty())
                pairs[side][k] = ReadAnalytic(reference, docValues, lineValues);
        }
    }
    ItemParents parents(session);
    TObjectID analytics[2][5];
    TpdWireBalanceArticle *accounts[2] = {debit.get(), credit.get()};
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 5; ++k) {
            // The account decides what is needed: a position without a dictionary stays null even
            // if the template names an item for it, and a position with one must be filled or the
            // posting stops. AnID counts from 1, the arrays from 0.
            const TObjectID dictionary = accounts[side]->AnID(k + 1);
            if (!dictionary.isNull())
                analytics[side][k] = resolveAnalytic(session, parents, dictionary, pairs[side], docValues, lineValues);
        }
    }

    const TObjectID currencyId = ReadId(setting->Currency(), docValues, lineValues);
    TObjectID entryDocId = docId;
    // The values carry the id of the document they were stored or filled for, and it has priority.
    // The argument serves when the list is empty, as when all the document's fields were zero.
    if (docValues && docValues->Count() > 0)
        entryDocId = docValues->ItemAt(0)->DocInID();
    // An entry of a per-document template belongs to no line. That case is recognised by both
    // lists being the same pointer, so callers must pass the identical list and not a copy.
    const TObjectID lineId = lineValues && lineValues != docValues && lineValues->Count() > 0
                                 ? lineValues->ItemAt(0)->DocLineInID()
                                 : TObjectID();

    // These fifteen values identify an entry: document, two accounts, ten analytics, currency and
    // process, in the same order as the names. Line, date and rate are not among them, so lines
    // that agree in the fifteen share one entry, which keeps the line id, date, rate and
    // description of the last one posted.
    QVariantList values {idValue(entryDocId), idValue(debit->GetID()), idValue(credit->GetID())};
    QStringList names {QStringLiteral("DocInID"), QStringLiteral("aDt"), QStringLiteral("aKt")};
    for (int side = 0; side < 2; ++side) {
        for (int k = 0; k < 5; ++k) {
            values << idValue(analytics[side][k]);
            names << (side == 0 ? QStringLiteral("ad") : QStringLiteral("ak")) + QString::number(k + 1);
        }
    }
    values << idValue(currencyId) << idValue(processId);
    names << QStringLiteral("CurrencyId") << QStringLiteral("FlowProcID");
    auto found = namedList<TpdWireList>(session, &TpdWire::staticMetaObject, values, names,
                                        QStringLiteral("CreateGrouppingForAnalytics"));
    std::unique_ptr<TpdWire> entry(new TpdWire(session));
    // A match is loaded in full by its ID, so the setters below work on its stored sums and the
    // list is no longer needed. Without a match the entry is a new one.
    if (found->Count() > 0)
        entry->Load(found->Item(0)->GetID());
    found.reset();

    entry->SetdtID(debit->GetID());
    entry->SetktID(credit->GetID());
    entry->SetCurrencyId(currencyId);
    entry->SetDocInId(entryDocId);
    entry->SetDocLineInId(lineId);
    for (int k = 0; k < 5; ++k) {
        entry->SetAnalytic(true, k + 1, analytics[0][k]);
        entry->SetAnalytic(false, k + 1, analytics[1][k]);
    }
    entry->SetDat(TDateTime(ReadNumber(setting->Dat(), docValues, lineValues)));
    // Added to what the entry holds: two lines of 100 and 50 with equal analytics give 150. This
    // needs the match to have been loaded before.
    entry->SetPsummCurr(entry->PsummCurr() + Evaluate(setting->PsummCurr(), setting->Znak(), docValues, lineValues));
    const QString rateText = ReadText(setting->Kurs(), docValues, lineValues);
    double rate = 0;
    if (!ReadNumberText(rateText, rate))
        notANumber(rateText);
    entry->SetKurs(rate);
    QString overview = Substitute(setting->Info(), docValues, lineValues);
    // A description made of a single reference without a value comes back as "0" and is cleared.
    // In longer texts a missing reference stays visible as a 0.
    if (overview == QLatin1String("0"))
        overview.clear();
    entry->SetOverview(overview);
    entry->SetFlowProcessInID(processId);

    std::unique_ptr<TpdCurrency> national = nationalCurrency(session);
    if (!setting->PSumNde().isEmpty()) {
        // With its own formula the national sum is accumulated line by line, just like the
        // currency sum, and the template's rate stays on the entry.
        entry->SetPSumNde(entry->PSumNde() + Evaluate(setting->PSumNde(), setting->Znak(), docValues, lineValues));
    } else {
        // Without a formula the national sum is recalculated from the whole accumulated currency
        // sum, so it is set and not added: after 100 and 50 it is the conversion of 150. The
        // course at the entry's date also replaces the template's rate. Currency, date and
        // currency sum must therefore be set before this point.
        TpdCurrency *currency = entry->Currency();
        const double course = currency && currency->HasID() ? currency->GetCourse(2, entry->Dat()) : 0;
        entry->SetKurs(course);
        entry->SetPSumNde(roundIn(national.get(), ConvertSum(session, entry->PsummCurr(), course, 1)));
    }
    // Sums that round to nothing in their currencies make no entry (0.1 + 0.2 - 0.3 is not 0).
    if (roundIn(entry->Currency(), entry->PsummCurr()) != 0 || roundIn(national.get(), entry->PSumNde()) != 0)
        entry->Save();
}

void TExportProcess::ExportByStoredValues(TFWObject *owner, const QString &className, TObjectID operationId,
                                          TObjectID docId)
{
    TDMSession *session = sessionOf(owner);
    std::unique_ptr<TPDObject> doc = loadDocument(session, className, docId);
    auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc.get());
    const TObjectID processId = processOf(doc.get());
    // Both refusals, no operations and already posted, come before the wait window opens and
    // before the first entry is written.
    std::unique_ptr<TpdFinTypeCalcNewList> operations = operationsOf(session, flowDoc);
    refusePosted(session, doc.get(), processId);
    {
        // This scope ends the progress display and hides the wait window before the document is
        // saved below, and does so on an exception as well.
        WaitWindow wait;
        Progress progress(session);
        // Loaded once and shared by all operations and templates, since MakeEntry only reads the
        // lists it is given.
        auto docValues = namedList<TpdWireDocDetailList>(session, &TpdWireDocDetail::staticMetaObject,
                                                         {idValue(docId), idValue(processId)},
                                                         {QStringLiteral("DocId"), QStringLiteral("FlowProcessInId")},
                                                         QStringLiteral("CreateByDocInId"));
        for (int o = 0; o < operations->Count(); ++o) {
            TpdFinTypeCalcNew *operation = operations->ItemAt(o);
            // A null id selects all operations of the process; otherwise the others are passed
            // over.
            if (!operationId.isNull() && operation->GetID() != operationId)
                continue;
            TpdBalanceSettingNewList *settings = operation->BalanceSettingNewList();
            for (int i = 0; i < settings->Count(); ++i) {
                TpdBalanceSettingNew *setting = settings->ItemAt(i);
                if (setting->LinesDoc() != QLatin1String("T")) {
                    progress.step(QStringLiteral("Формирование проводок по документу"), i, settings->Count());
                    // The document's list is passed in both places, which tells MakeEntry that no
                    // line is involved and lets "[.name]" references resolve against the document.
                    MakeEntry(session, setting, processId, docValues.get(), docValues.get(), false, docId);
                    continue;
                }
                CheckLineFilter(setting->FilterSql());
                // The filter of the template picks the groups; from each one only its line id is
                // used, to load that line's full set of values below.
                auto groups = namedList<TpdWireDocDetailList>(
                    session, &TpdWireDocDetail::staticMetaObject,
                    {idValue(docId), idValue(processId), setting->FilterSql()},
                    {QStringLiteral("DocId"), QStringLiteral("FlowProcessInId"), QStringLiteral("FilterSQL")},
                    QStringLiteral("CreateGroupByDocInId"));
                for (int g = 0; g < groups->Count(); ++g) {
                    auto lineValues = namedList<TpdWireDocDetailList>(
                        session, &TpdWireDocDetail::staticMetaObject,
                        {idValue(docId), idValue(groups->ItemAt(g)->DocLineInID()), idValue(processId)},
                        {QStringLiteral("DocId"), QStringLiteral("LineId"), QStringLiteral("FlowProcessInId")},
                        QStringLiteral("CreateByLineInId"));
                    if (lineValues->Count() == 0)
                        continue;
                    progress.step(QStringLiteral("Формирование проводок по линиям док-та"), g, groups->Count());
                    MakeEntry(session, setting, processId, docValues.get(), lineValues.get(), false, docId);
                }
            }
        }
    }
    // Reached only when all entries went through, so an exception leaves the status unchanged.
    // Entries saved before the exception are not undone here: this method neither opens nor rolls
    // back a transaction, which is left to its caller.
    if (flowDoc) {
        flowDoc->SetStatus(FlowStatus::Posted);
        flowDoc->Save();
    }
}

// --- in-memory carriers ----------------------------------------------------------------------------------

namespace {

// A fresh list of values with the fields of the descriptions.
std::unique_ptr<TpdWireDocDetailList> copyOf(TDMSession *session, TpdWireDocDetailList *descriptions)
{
    // The class must be set before the first AddNew, which creates items of it; the unchecked cast
    // below depends on that. Copies are needed because fillFromObject overwrites values and
    // deletes items, which would spoil the descriptions for the next template.
    std::unique_ptr<TpdWireDocDetailList> values(new TpdWireDocDetailList(session));
    values->SetPDClass(&TpdWireDocDetail::staticMetaObject);
    for (int i = 0; i < descriptions->Count(); ++i)
        static_cast<TpdWireDocDetail *>(values->AddNew())->TakeField(descriptions->ItemAt(i));
    return values;
}

// The number part of an analytic field name among the suffixes the object has ("3", "D2"),
// empty when the name is none of them.
QString analyticSuffix(const QString &upperName, bool line)
{
    // Expects the name in upper case. "ANALITIC3" gives "3" and, for a line only, "ANALITICD2"
    // gives "D2". "ANALITICTABLE3", "ANALITIC0" and "ANALITIC12" give an empty text.
    static const QString prefix = QStringLiteral("ANALITIC");
    if (!upperName.startsWith(prefix))
        return QString();
    const QString suffix = upperName.mid(prefix.size());
    if (suffix.size() == 1 && suffix.at(0) >= u'1' && suffix.at(0) <= u'9')
        return suffix;
    if (line && suffix.size() == 2 && (suffix.at(0) == u'D' || suffix.at(0) == u'K') && suffix.at(1) >= u'1'
        && suffix.at(1) <= u'5')
        return suffix;
    return QString();
}

void fillFromObject(TExportProcess &engine, TDMSession *session, TPDObject *object, TpdWireDocDetailList *values,
                    TObjectID processId, TObjectID docId, TObjectID lineId, bool line)
{
    // Runs backwards because DeleteAt shifts the items behind the deleted one, and those have been
    // handled already.
    for (int i = values->Count() - 1; i >= 0; --i) {
        TpdWireDocDetail *value = values->ItemAt(i);
        try {
            value->SetDocInID(docId);
            if (line)
                value->SetDocLineInID(lineId);
            const QString upper = value->NamePd().toUpper();
            // Ordinary fields are read by name. For an analytic field the id and its table come
            // from two sibling properties with the same suffix, such as AnaliticD2 and
            // AnaliticTableD2, and the table replaces the described one. A name that contains the
            // word but has no known suffix is not read from the object.
            if (!upper.contains(QLatin1String("ANALITIC"))) {
                value->SetFValue(valueText(GetPDPropValue(object, value->NamePd())));
            } else if (const QString suffix = analyticSuffix(upper, line); !suffix.isEmpty()) {
                const QString text = IDToStr(GetPDPropValue(object, QStringLiteral("Analitic") + suffix).value<TObjectID>());
                const QString table = GetPDPropValue(object, QStringLiteral("AnaliticTable") + suffix).toString();
                value->SetFValue(text);
                value->SetTableName(table);
                value->SetWireNsiId(engine.FindAnalyticById(session, text, table));
            }
            value->SetFlowProcessInId(processId);
            // Empty and zero values are removed, the counterpart of StoreValues not saving them,
            // so the readers see the same gaps in both ways of posting. This must be the last step
            // for an item, as the pointer is of no use after the deletion.
            if (value->FValue().isEmpty() || value->FValue() == QLatin1String("0"))
                values->DeleteAt(i);
        } catch (const EAbort &) {
            throw;
        } catch (const EFWError &) {
            // A value that cannot be read stays as its description was.
        }
    }
    values->First();
}

} // namespace

void TExportProcess::FillFromClassWire(TFWObject *owner, TPDObject *document, TpdWireDocDetailList *values,
                                       TObjectID processId)
{
    // The values get the id of the source document the carrier refers to, not the carrier's own.
    const TObjectID docId = GetPDPropValue(document, QStringLiteral("DocInId")).value<TObjectID>();
    fillFromObject(*this, sessionOf(owner), document, values, processId, docId, TObjectID(), false);
}

void TExportProcess::FillFromClassWireLine(TFWObject *owner, TPDObject *line, TpdWireDocDetailList *values,
                                           TObjectID processId)
{
    // Both ids are taken from the line itself, so an entry can point back to the source line even
    // though the carrier exists only in memory.
    const TObjectID docId = GetPDPropValue(line, QStringLiteral("DocInId")).value<TObjectID>();
    const TObjectID lineId = GetPDPropValue(line, QStringLiteral("DocLineInId")).value<TObjectID>();
    fillFromObject(*this, sessionOf(owner), line, values, processId, docId, lineId, true);
}

bool TExportProcess::CheckCondition(TpdBalanceSettingNew *setting, TPDObject *document, TPDObject *line)
{
    if (setting->ConditionColumns().isEmpty())
        return true;
    // Reads the live objects where ConditionHolds reads stored values, with one difference for
    // templates: an empty text property compares as empty here, whereas a field without a stored
    // value compares as "0" there. The answer of parseReference needs no test, because
    // substituteWith passes bracketed text only.
    const auto read = [&](const QString &reference) {
        QString name;
        bool ofLine = false;
        parseReference(reference, name, ofLine);
        return valueText(GetPDPropValue(ofLine ? line : document, name));
    };
    return compareBySymbol(substituteWith(setting->ConditionColumns(), read),
                           substituteWith(setting->ConditionValues(), read), setting->ConditionSymbol());
}

void TExportProcess::ExportByObjects(TFWObject *owner, TpdClassWire *document, TPDList *lines)
{
    TDMSession *session = sessionOf(owner);
    if (!document)
        throw EFWError(QStringLiteral("Проводки по объектам формируются только по документу проводок"));
    const TObjectID processId = document->FlowProcessInID();
    std::unique_ptr<TpdFinTypeCalcNewList> operations = operationsOf(session, document);
    // A source document is posted once under the process: a second carrier of it would double
    // its entries.
    {
        // Asks by the source document's id, since that is what the entries are stored under; the
        // carrier's own status is not consulted.
        auto entries = namedList<TpdWireList>(session, &TpdWire::staticMetaObject,
                                              {idValue(document->DocInId), idValue(processId)},
                                              {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")},
                                              QStringLiteral("CreateByDocId"));
        if (entries->Count() > 0)
            throw EFWError(QString::fromUtf8(WirePostedTwiceText));
    }
    {
        WaitWindow wait;
        Progress progress(session);
        std::unique_ptr<TpdWireDocDetailList> docFields(
            TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::DocFields, processId));
        std::unique_ptr<TpdWireDocDetailList> lineFields(
            TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::LineFields, processId));
        // Without a list of lines the per-line templates simply make no entries, while the
        // per-document ones still post.
        const int lineCount = lines ? lines->Count() : 0;
        for (int o = 0; o < operations->Count(); ++o) {
            TpdBalanceSettingNewList *settings = operations->ItemAt(o)->BalanceSettingNewList();
            for (int i = 0; i < settings->Count(); ++i) {
                TpdBalanceSettingNew *setting = settings->ItemAt(i);
                // Taken afresh for each template, because filling deletes the empty fields from
                // the list.
                std::unique_ptr<TpdWireDocDetailList> docValues = copyOf(session, docFields.get());
                if (setting->LinesDoc() != QLatin1String("T")) {
                    progress.step(QStringLiteral("Формирование проводок по документу"), i, settings->Count());
                    FillFromClassWire(session, document, docValues.get(), processId);
                    MakeEntry(session, setting, processId, docValues.get(), docValues.get(), false, document->DocInId);
                    continue;
                }
                for (int l = 0; l < lineCount; ++l) {
                    TPDObject *line = lines->Item(l);
                    // The document's values are the same for all lines, so they are filled once
                    // per template. This stands before the condition test on purpose: were it
                    // after, a first line that fails the condition would leave the later lines
                    // with unfilled document values.
                    if (l == 0)
                        FillFromClassWire(session, document, docValues.get(), processId);
                    if (!CheckCondition(setting, document, line))
                        continue;
                    std::unique_ptr<TpdWireDocDetailList> lineValues = copyOf(session, lineFields.get());
                    progress.step(QStringLiteral("Формирование проводок по линиям док-та"), l, lineCount);
                    FillFromClassWireLine(session, line, lineValues.get(), processId);
                    // Passes true because CheckCondition has just decided for this line; MakeEntry
                    // would otherwise test again against the filled values, where missing fields
                    // read as "0".
                    MakeEntry(session, setting, processId, docValues.get(), lineValues.get(), true, document->DocInId);
                }
            }
        }
    }
    // Shown after the inner scope has closed the wait window, and only if nothing was thrown.
    // Unlike ExportByStoredValues, no status is set on the document here.
    ShowTrayHint(QStringLiteral("Формирование проводок"), QStringLiteral("Проводки успешно сформированы"),
                 TBalloonIcon::Info);
}
