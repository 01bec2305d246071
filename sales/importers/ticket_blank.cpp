// The lines of a ticket file and the lookups of the books' records a loaded ticket names.
#include "ticket_blank.h"

#include "scs_ticket_functions.h"

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_type_pay_code.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_settings.h>

#include <avia/avia_airport.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/fw_list.h>
#include <core/model/fw_txt.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_condition.h>

#include <QDate>
#include <QFile>

#include <memory>

#include <sys/file.h>

// Turns a ticket file into lines, converts the short text fields found in them and resolves the
// codes they carry to records of the reference books. A lookup tries the stored records first;
// when that fails it either asks the caller's not-found function, whose answer may be a chosen
// record or leave to add one, or opens the chooser and throws if nothing is picked. The chooser is
// reached through the hook returned here, one for the whole process, which has to be set before a
// lookup that is not silent can ask. The cache sits in front of the static lookups, so that a code
// already resolved is neither sought nor asked about again.
TScsChooseFromNsiHook &ScsChooseFromNsi()
{
    static TScsChooseFromNsiHook hook;
    return hook;
}

namespace {

// These numbers are handed to the not-found function and to the chooser to tell them which book
// the missing code belongs to.
constexpr int CurrencyBook = 6009;
constexpr int ClassBook = 6027;
constexpr int AirportBook = 6029;
constexpr int TypeTaxBook = 6036;
constexpr int TypePayCodeBook = 11013;
constexpr qsizetype IataCodeLength = 3;

const QString LoadTitle = QStringLiteral("Загрузка билета");

// Asks the reader's function; no function adds nothing and leaves the id untouched.
int askNotFound(const TTicketNotFoundFunc &onNotFound, const QString &text, int book, TObjectID &id)
{
    return onNotFound ? onNotFound(text, book, id) : 0;
}

// Saves a new record of a book and answers its id.
TObjectID saveNew(TPDObject &record)
{
    record.SetModified(true);
    record.Save();
    return record.GetID();
}

// The rows restriction of a chooser to stored records: their ids, which are numbers only.
QString idCondition(const QString &column, const QList<TObjectID> &ids)
{
    // For airport_id and the ids 5 and 7 the result is " airport_id in (5,7)". An empty list would
    // give invalid SQL; the one caller passes at least two ids.
    QStringList texts;
    for (TObjectID id : ids)
        texts << IDToStr(id);
    return QLatin1Char(' ') + column + QStringLiteral(" in (") + texts.join(u',') + u')';
}

QString chosenText(const QVariant &value)
{
    // An unset value becomes an empty string, so callers need no separate test for it.
    return value.toString().trimmed();
}

} // namespace

// --- the file ----------------------------------------------------------------------------------

void TTicketBlank::LoadTicketFile(const QString &fileName, qint64 maxBytes)
{
    // The file closes when this object goes out of scope, so the refusal for size below gives up
    // the lock without an unlock of its own.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": ") + file.errorString());
    // Without sharing: a file another process still holds is not read half-written.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0)
        throw EFWError(QStringLiteral("Не удалось открыть файл ") + fileName + QStringLiteral(": файл занят"));
    // The size is tested before any byte is read, so an oversized file costs no memory.
    if (file.size() > maxBytes)
        throw EFWError(QStringLiteral("Файл ") + fileName + QStringLiteral(" больше допустимого размера (")
                       + QString::number(maxBytes) + QStringLiteral(" байт)"));
    const QByteArray bytes = file.read(maxBytes + 1);
    ::flock(file.handle(), LOCK_UN);
    QString text;
    // Only a byte order mark selects UTF-8, and its three bytes are cut off so that they do not
    // stick to the first line. Without the mark the text is taken as Windows-1251.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = DecodeWindows1251(bytes);
    // The pair has to go first: replacing single carriage returns before it would turn each CRLF
    // into two line breaks and put an empty line after every real one.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // "A\r\nB\rC\n" arrives here as "A\nB\nC\n" and splits into A, B, C and an empty tail, which
    // is dropped below. Only one tail goes, so a blank line at the end of the file is kept, and an
    // empty file ends with no lines at all.
    Lines = text.split(QLatin1Char('\n'));
    // the last line break ends the last line; it starts none
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
}

// Finds the first line that contains the text anywhere in it, with case respected; -1 means there
// is none, so test the answer before using it as an index.
int TTicketBlank::IndexOfText(const QString &text) const
{
    for (int i = 0; i < Lines.size(); ++i)
        if (Lines.at(i).contains(text))
            return i;
    return -1;
}

qint64 TTicketBlank::MaxFileBytes(TDMSession *session)
{
    const QString text = ScsReadText(session, {"SCS_TICKET_FILE_MAX_MB", ScsScope::Global}).trimmed();
    const double megabytes = text.isEmpty() ? 0 : ScsNumber::Read(text);
    // Fractions are allowed: 0.5 megabytes gives 524288 bytes. A missing, zero or negative setting
    // falls back to the default, so the limit cannot be switched off this way.
    return megabytes > 0 ? qint64(megabytes * 1024 * 1024) : DefaultMaxFileBytes;
}

// --- dates -------------------------------------------------------------------------------------

TDateTime StrToTicketDate(const QString &text, TDateTime notBefore)
{
    // The position in this list plus one is the month number, so the order matters. The comparison
    // respects case: "05MAR" is read, "05mar" gives a null date.
    static const QStringList months {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (text.isEmpty())
        return TDateTime();
    bool ok = false;
    const int day = text.left(2).toInt(&ok);
    // Two characters starting with a digit are required. toInt alone would also accept a sign, as
    // in "+5".
    if (!ok || text.left(2).size() < 2 || !text.at(0).isDigit())
        return TDateTime();
    // An unknown name has index -1 and becomes 0, which is the failure value tested next.
    const int month = months.indexOf(text.mid(2, 3)) + 1;
    if (month == 0)
        return TDateTime();
    // Without readable year digits after the month, the current year stands.
    int year = QDate::currentDate().year() % 100;
    if (text.size() > 5) {
        const QString digits = text.size() == 6 ? text.mid(5, 1) : text.mid(5, 2);
        bool yearOk = false;
        const int read = digits.toInt(&yearOk);
        if (yearOk && digits.at(0).isDigit())
            year = read;
    }
    // The year counts from 2000: "05MAR26" gives 5 March 2026. Impossible days such as 31 April
    // are caught by the validity test.
    QDate date(2000 + year, month, day);
    if (!date.isValid())
        return TDateTime();
    // Meant for dates that run over the new year: "05JAN25" with a lower bound of 20 December 2025
    // becomes 5 January 2026. The date moves by one year at most, so it can still lie before a
    // bound that is further away.
    if (!notBefore.isNull() && date < notBefore.toDate()) {
        date = QDate(date.year() + 1, month, day);
        // 29 February has no counterpart in the following year, so moving it forward ends in a
        // null date.
        if (!date.isValid())
            return TDateTime();
    }
    return TDateTime::fromDate(date);
}

int TicketFieldInteger(const QString &text)
{
    bool ok = false;
    // The whole field has to be a number: "12A" gives 0, not 12. A caller cannot tell a bad or
    // empty field from a real zero.
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

double TicketFieldNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

TTicketLookupCache::TTicketLookupCache() = default;
TTicketLookupCache::~TTicketLookupCache() = default;

// The list is loaded on the first call and then kept, so a later call does not use its session
// argument and does not see prefixes stored since. The cache owns the list: do not delete it, and
// do not use the pointer after the cache is gone.
TpdScsTypebsoNumList *TTicketLookupCache::Prefixes(TDMSession *session)
{
    if (!m_prefixes)
        m_prefixes.reset(TpdScsTypebsoNumList::CreateAll(session));
    return m_prefixes.get();
}

// A hit skips the search and with it any question to the user. A record picked by the user is
// remembered under the code like one that was found.
TObjectID TTicketLookupCache::remembered(const QString &key, const std::function<TObjectID()> &find)
{
    const auto at = m_ids.constFind(key);
    if (at != m_ids.constEnd())
        return at.value();
    const TObjectID id = find();
    // A null id is not kept, so an unresolved code is sought and asked about again next time, when
    // the record may exist.
    if (!id.isNull())
        m_ids.insert(key, id);
    return id;
}

TObjectID TTicketLookupCache::Currency(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound)
{
    // The letter before the bar keeps the books apart in the one shared map: a currency and a tax
    // with the same code get the keys "C|" and "T|" plus that code.
    return remembered(QStringLiteral("C|") + code, [&] { return TTicketBlank::FindCurrencyId(session, code, onNotFound); });
}

TObjectID TTicketLookupCache::TaxType(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound)
{
    return remembered(QStringLiteral("T|") + code, [&] { return TTicketBlank::FindTypeTaxId(session, code, false, onNotFound); });
}

TObjectID TTicketLookupCache::Airport(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound)
{
    return remembered(QStringLiteral("A|") + code, [&] { return TTicketBlank::FindAirportIdByCode(session, code, onNotFound); });
}

TObjectID TTicketLookupCache::OperationType(TDMSession *session, int code, QString *name)
{
    const TObjectID id = remembered(QStringLiteral("O|") + QString::number(code), [&] {
        QString found;
        const TObjectID type = LoadedOperationTypeId(session, code, &found);
        // The name is stored as a side effect of the search, because on a later hit the search
        // does not run and the name can come only from this map.
        m_operationNames.insert(code, found);
        return type;
    });
    if (name)
        *name = m_operationNames.value(code);
    return id;
}

// --- the chooser -------------------------------------------------------------------------------

bool TTicketBlank::ChooseFromNsi(bool silent, const TScsNsiChoice &choice, QVariant &chosen)
{
    // Cleared first, so a caller never sees an old value after a false answer. Silent mode, a
    // missing hook and a cancelled choice all look alike to the caller.
    chosen = QVariant();
    if (silent)
        return false;
    const TScsChooseFromNsiHook &hook = ScsChooseFromNsi();
    return hook && hook(choice, chosen);
}

// --- the lookups -------------------------------------------------------------------------------

TObjectID TTicketBlank::FindScsTypePayId(TDMSession *session, const QString &code, bool &chosen, bool silent)
{
    // The search widens in steps: an exact code, then similar codes. A single similar code is
    // accepted without asking; none or several lead to the chooser.
    std::unique_ptr<TpdScsTypePayCode> exact(TpdScsTypePayCode::CreateByCod(session, code));
    if (exact->HasID())
        return exact->ScsTypePayId();
    std::unique_ptr<TpdScsTypePayCodeList> like(TpdScsTypePayCodeList::CreateByCodLike(session, code));
    const int found = like->Count();
    if (found == 1)
        return static_cast<TpdScsTypePayCode *>(like->GetItem(0))->ScsTypePayId();
    QVariant value;
    if (found == 0) {
        // With nothing found the chooser answers with a code, so the record is loaded by code. In
        // the case of several matches below it answers with an id and the record is loaded by
        // that.
        const TScsNsiChoice choice {TypePayCodeBook, QStringLiteral("Cod"),
                                    QStringLiteral("Тип платежа ") + code + QStringLiteral(" не найден. Выберите в справочнике"),
                                    code, QString()};
        std::unique_ptr<TpdScsTypePayCode> picked;
        if (ChooseFromNsi(silent, choice, value))
            picked.reset(TpdScsTypePayCode::CreateByCod(session, chosenText(value)));
        if (!picked || !picked->HasID()) {
            // Set just before the throw, so the caller can tell this failure from others by the
            // flag. It is not reset on the other paths, so the caller has to start it as false.
            chosen = true;
            throw EFWError(QStringLiteral("\r\nНеобходимо выбрать из справочника тип платежа"));
        }
        return picked->ScsTypePayId();
    }
    const TScsNsiChoice choice {TypePayCodeBook, QStringLiteral("ID"),
                                QStringLiteral("Найдено ") + QString::number(found) + QStringLiteral(" типов платежей с кодом ")
                                    + code + QStringLiteral(" выберите правильный"),
                                QVariant(), QString()};
    std::unique_ptr<TPDObject> picked;
    if (ChooseFromNsi(silent, choice, value) && !StrToID(chosenText(value)).isNull())
        picked.reset(TPDObject::CreateById(&TpdScsTypePayCode::staticMetaObject, session, StrToID(chosenText(value))));
    if (!picked || !picked->HasID()) {
        chosen = true;
        throw EFWError(QStringLiteral("\r\nНеобходимо выбрать из справочника типов платежа"));
    }
    return static_cast<TpdScsTypePayCode *>(picked.get())->ScsTypePayId();
}

TObjectID TTicketBlank::FindCurrencyId(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound)
{
    if (code.isEmpty())
        return TObjectID();
    TpdCurrency currency(session);
    if (currency.LoadByKod(code))
        return currency.GetID();
    TObjectID id;
    // Any answer but AnswerAdd returns the id as the function left it: the chosen record, or null
    // if it set none.
    if (askNotFound(onNotFound, QStringLiteral("Валюта ") + code + QStringLiteral(" не найдена"), CurrencyBook, id) != AnswerAdd)
        return id;
    TpdCurrency added(session);
    added.SetKod(code);
    // Only the code is known here, so it serves as the name too.
    added.SetName(code);
    return saveNew(added);
}

TObjectID TTicketBlank::FindTypeTaxId(TDMSession *session, const QString &code, bool addSilently,
                                      const TTicketNotFoundFunc &onNotFound)
{
    TpdTypeTax type(session);
    if (type.LoadByKodValue(code))
        return type.GetID();
    // an empty code is sought like any other, but names nothing to add
    if (code.isEmpty())
        return TObjectID();
    // The silent way does not ask the not-found function; the tray hint is the only notice that a
    // tax type was added.
    if (addSilently) {
        TpdTypeTax added(session);
        added.SetShortName(code);
        added.SetKod(code);
        added.SetName(code);
        added.SetAnalitic(QStringLiteral("1"));
        const TObjectID id = saveNew(added);
        ShowTrayHint(LoadTitle, QStringLiteral("Добавлен тип таксы ") + code, TBalloonIcon::Info);
        return id;
    }
    TObjectID id;
    if (askNotFound(onNotFound, QStringLiteral("Тип такс ") + code + QStringLiteral(" не найден"), TypeTaxBook, id) != AnswerAdd)
        return id;
    TpdTypeTax added(session);
    added.SetShortName(code);
    added.SetName(code);
    return saveNew(added);
}

TObjectID TTicketBlank::FindAirportIdByCode(TDMSession *session, const QString &code,
                                            const TTicketNotFoundFunc &onNotFound)
{
    if (code.isEmpty())
        return TObjectID();
    TpdAirport airport(session);
    if (airport.LoadByCode(code))
        return airport.GetID();
    TObjectID id;
    if (askNotFound(onNotFound, QStringLiteral("Аэропорт ") + code + QStringLiteral(" не найден"), AirportBook, id) != AnswerAdd)
        return id;
    TpdAirport added(session);
    added.SetNameLat(code);
    // a code longer than the column stays only in the Latin name
    if (code.size() <= IataCodeLength)
        added.SetCodeSim(code);
    return saveNew(added);
}

void TTicketBlank::FindClassCode(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound,
                                 QString &result)
{
    // Emptied at the start, so a refusal or a failed choice leaves an empty result and not the
    // caller's previous value.
    result.clear();
    if (code.isEmpty())
        return;
    std::unique_ptr<TpdScsClass> found(TpdScsClass::CreateByCode(session, code));
    if (found->HasID()) {
        result = found->CodeSim();
        return;
    }
    TObjectID id;
    const int answer = askNotFound(onNotFound, QStringLiteral("Класс ") + code + QStringLiteral(" не найден"), ClassBook, id);
    // The caller wants a code and the answer carries only an id, so the chosen record is loaded to
    // read it.
    if (answer == AnswerChosen) {
        std::unique_ptr<TPDObject> picked(TPDObject::CreateById(&TpdScsClass::staticMetaObject, session, id));
        if (picked->HasID())
            result = static_cast<TpdScsClass *>(picked.get())->CodeSim();
    } else if (answer == AnswerAdd) {
        TpdScsClass added(session);
        added.SetCodeSim(code);
        saveNew(added);
        result = added.CodeSim();
    }
}

void TTicketBlank::FindCarrierCode(TDMSession *session, const QString &code, TpdSaleDetail *coupon, QString &result)
{
    bool added = false;
    // CarrierInserted makes a carrier created here take the condition for inserted records and not
    // the one for imports.
    result = CarrierCode(session, code, coupon, CarrierInserted, added);
    if (added)
        ShowTrayHint(LoadTitle, QStringLiteral("Добавлен перевозчик ") + result, TBalloonIcon::Info);
}

QString TTicketBlank::CarrierCode(TDMSession *session, const QString &code, TpdSaleDetail *, TCarrierState state,
                                  bool &added)
{
    added = false;
    if (code.isEmpty())
        return QString();
    // A known carrier ends the work here with the code as it was passed in; trimming applies only
    // to the search.
    if (ScsNamedQueryHasRows(session, &TpdOrg::staticMetaObject, QStringLiteral("CheckCarrier"), {code.trimmed()},
                             {QStringLiteral("Carrier")}))
        return code;
    TpdOrg org(session);
    org.SetName(code);
    // The organisation is saved before its links, because the group references and the parameter
    // value below need its id.
    saveNew(org);
    org.SetKod(code);
    // Condition 1 is the fallback; it is replaced if the insert or import condition exists.
    org.SetConditionID(TObjectID::fromInt(1));
    std::unique_ptr<TpdCondition> condition(state == CarrierImported ? TpdCondition::CreateForNsiImport(session, 0)
                                                                     : TpdCondition::CreateForNsiInsert(session, 0));
    if (condition && condition->HasID())
        org.SetConditionID(condition->GetID());
    saveNew(org);

    std::unique_ptr<TPDList> groups(TPDList::CreateBySQLFile(nullptr, session, &TpdOrgTree::staticMetaObject, QVariant(),
                                                             QVariant(), QStringLiteral("CreateParent")));
    TpdOrgTreeRef parentRef(session);
    parentRef.SetOrgID(org.GetID());
    // The new carrier goes under the first group the query returns. With no group the reference is
    // still saved, only without a tree id.
    if (groups->Count() > 0)
        parentRef.SetTreeID(groups->Item(0)->GetID());
    saveNew(parentRef);

    // A setting can name a second group for carriers; when it is empty, the first reference is the
    // only one.
    const QString aviaGroup = ScsReadText(session, {"SCS_ORG_AVIA_GROUP", ScsScope::Global}).trimmed();
    if (!aviaGroup.isEmpty()) {
        TpdOrgTreeRef aviaRef(session);
        aviaRef.SetOrgID(org.GetID());
        aviaRef.SetTreeID(StrToID(aviaGroup));
        saveNew(aviaRef);
    }

    // The code is also stored as a value of the organisation parameter KOD, apart from the
    // organisation's own field.
    std::unique_ptr<TPDObject> param(TPDObject::CreateByFilter(&TpdOrgParams::staticMetaObject, session,
                                                               {QStringLiteral("Kod")}, {QStringLiteral("KOD")}));
    TpdOrgParamsValues value(session);
    value.SetOrgParamsId(param->GetID());
    value.SetOrgId(org.GetID());
    value.SetFvalue(code);
    saveNew(value);
    // Set only after the last save, so an exception on the way leaves it false and no hint about
    // an added carrier appears.
    added = true;
    return org.Kod();
}

TObjectID TTicketBlank::FindAirportIdByName(TDMSession *session, const QString &name, bool &chosen, bool silent)
{
    if (name.isEmpty())
        return TObjectID();
    QString text = name;
    // One pass is not enough: four spaces shrink to two and only then to one, so the replacement
    // repeats until no pair is left.
    while (text.contains(QStringLiteral("  ")))
        text.replace(QStringLiteral("  "), QStringLiteral(" "));
    const QString failure = QStringLiteral("\r\nНеобходимо выбрать из справочника аэропорт");
    const QString several = QStringLiteral(" аэропорта(ов) ") + text + QStringLiteral(" выберите правильный");
    // Serves both cases of several matches. The chooser must return an id that loads; otherwise,
    // silent mode included, the flag is set and the lookup throws.
    const auto pickById = [&](const TScsNsiChoice &choice) {
        QVariant value;
        std::unique_ptr<TPDObject> picked;
        if (ChooseFromNsi(silent, choice, value) && !StrToID(chosenText(value)).isNull())
            picked.reset(TPDObject::CreateById(&TpdAirport::staticMetaObject, session, StrToID(chosenText(value))));
        if (!picked || !picked->HasID()) {
            chosen = true;
            throw EFWError(failure);
        }
        return picked->GetID();
    };

    std::unique_ptr<TPDList> sameName(TPDList::CreateBySQLFile(nullptr, session, &TpdAirport::staticMetaObject, {text},
                                                               {QStringLiteral("aKod")}, QStringLiteral("CheckByNameKod")));
    // Only two or more matches matter here. A single one is left to the search by name below.
    if (sameName->Count() >= 2) {
        QList<TObjectID> ids;
        for (int i = 0; i < sameName->Count(); ++i)
            ids << sameName->Item(i)->GetID();
        // The ids found limit the rows offered, so the user picks among the airports of that name
        // only. The choice after the wider search below passes no such restriction.
        return pickById({AirportBook, QStringLiteral("ID"), QStringLiteral("Найдено ") + QString::number(ids.size()) + several,
                         QVariant(), idCondition(QStringLiteral("airport_id"), ids)});
    }
    std::unique_ptr<TpdAirport> byName(TpdAirport::CreateByName(session, text));
    if (byName->HasID())
        return byName->GetID();
    // The widest search comes last and is given the name in upper case. One match is taken without
    // asking.
    std::unique_ptr<TPDList> like(TPDList::CreateBySQLFile(nullptr, session, &TpdAirport::staticMetaObject,
                                                           {text.toUpper()}, {QStringLiteral("aKod")},
                                                           QStringLiteral("CreateLikeName")));
    if (like->Count() == 1)
        return like->Item(0)->GetID();
    if (like->Count() >= 2)
        return pickById({AirportBook, QStringLiteral("ID"), QStringLiteral("Найдено ") + QString::number(like->Count()) + several,
                         QVariant(), QString()});
    QVariant value;
    std::unique_ptr<TpdAirport> picked;
    // Here the chooser starts from the name and returns a name, so the airport is loaded by name
    // and not by id.
    const TScsNsiChoice choice {AirportBook, QStringLiteral("Name"),
                                QStringLiteral("Аэропорт ") + text + QStringLiteral(" не найден выберите в справочнике"), text,
                                QString()};
    if (ChooseFromNsi(silent, choice, value))
        picked.reset(TpdAirport::CreateByName(session, chosenText(value)));
    if (!picked || !picked->HasID()) {
        chosen = true;
        throw EFWError(failure);
    }
    return picked->GetID();
}
