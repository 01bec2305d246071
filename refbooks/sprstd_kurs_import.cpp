// Rates from bank files and from the rates converter: reader of both layouts and apply step.
#include "sprstd_kurs_import.h"

#include "sprstd_constants.h"
#include "sprstd_currency.h"
#include "sprstd_kurs.h"

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_txt.h>

#include <QHash>

#include <array>
#include <langinfo.h>
#include <memory>

namespace {

// Characters of the bytes 0x80 to 0xFF of code page 866.
constexpr std::array<char16_t, 128> Cp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
    0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429,
    0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436,
    0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407,
    0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,
};

// Months by the first three letters of their word; both forms of May.
int monthOfWord(const QString &word)
{
    static const QStringList months{QStringLiteral("Янв"), QStringLiteral("Фев"), QStringLiteral("Мар"),
                                    QStringLiteral("Апр"), QStringLiteral("Май"), QStringLiteral("Июн"),
                                    QStringLiteral("Июл"), QStringLiteral("Авг"), QStringLiteral("Сен"),
                                    QStringLiteral("Окт"), QStringLiteral("Ноя"), QStringLiteral("Дек")};
    const QString head = word.left(3);
    // The list holds only "Май", so the form used in dates, as in "12 Мая", is matched here first.
    // The comparison is case-sensitive.
    if (head == QStringLiteral("Мая"))
        return 5;
    const qsizetype at = months.indexOf(head);
    // 0 means no such month; a found index is shifted by one, so "Янв" at 0 gives 1 and "Дек" at
    // 11 gives 12.
    return at < 0 ? 0 : int(at) + 1;
}

// " 12 Мая 2010 г.": the day in characters 2 to 4, then the month word and the year, which
// must be followed by a blank.
QDate codeLayoutDate(const QString &line)
{
    // In " 12 Мая 2010 г." mid(1, 3) gives "12 ", trimmed to "12", and mid(4) starts at the month
    // word. A one-digit day padded with a blank also reads correctly.
    const QString day = line.mid(1, 3).trimmed();
    const QString rest = line.mid(4).trimmed();
    const qsizetype monthEnd = rest.indexOf(u' ');
    if (monthEnd < 0)
        return QDate();
    const int month = monthOfWord(rest.left(monthEnd));
    const QString afterMonth = rest.mid(monthEnd + 1);
    const qsizetype yearEnd = afterMonth.indexOf(u' ');
    if (month == 0 || yearEnd < 0)
        return QDate();
    bool dayOk = false;
    bool yearOk = false;
    const int d = day.toInt(&dayOk);
    const int y = afterMonth.left(yearEnd).toInt(&yearOk);
    if (!dayOk || !yearOk)
        return QDate();
    // A day the month does not have, such as 31 in February, passes the checks above but makes an
    // invalid QDate, so callers see one kind of failure.
    return QDate(y, month, d);
}

// Reads the date from characters 3 to 12 of the line. The second format takes days and months
// written without a leading zero, such as 1.5.2010; text matching neither format gives an invalid
// date.
QDate nameLayoutDate(const QString &line)
{
    const QString text = line.mid(2, 10).trimmed();
    for (const QString &format : {QStringLiteral("dd.MM.yyyy"), QStringLiteral("d.M.yyyy")}) {
        const QDate date = QDate::fromString(text, format);
        if (date.isValid())
            return date;
    }
    return QDate();
}

TKursTextLine codeLayoutLine(const QString &line)
{
    // the name runs from character 7 to the first double blank found from character 6 on
    const qsizetype found = line.mid(5).indexOf(QStringLiteral("  "));
    // p is one more than the offset found in mid(5), or 0 without a double blank. For "  1
    // Доллар США  USD 30,1234" found is 11 and p is 12: the name is mid(6, 10), "Доллар США", and
    // the rest, from position 17, trims to "USD 30,1234". That gives the code "USD" and, from its
    // fifth character on, the rate 30.1234. With p at 2 or less there is no room for a name and it
    // stays empty.
    const qsizetype p = found < 0 ? 0 : found + 1;
    TKursTextLine row;
    row.Name = p > 2 ? line.mid(6, p - 2).trimmed() : QString();
    const QString rest = line.mid(p + 5).trimmed();
    row.Kod = rest.left(3).trimmed();
    row.Rate = ParseKursRate(rest.mid(4, 15).trimmed());
    return row;
}

// The name lies between the first blank and the first double blank, the rate after the latter. "1
// Доллар США  30,5" has them at 1 and 12, giving "Доллар США" and 30.5. Kod stays empty, since
// this layout is looked up by name.
TKursTextLine nameLayoutLine(const QString &line)
{
    TKursTextLine row;
    const qsizetype blank = line.indexOf(u' ');
    const qsizetype doubleBlank = line.indexOf(QStringLiteral("  "));
    if (blank >= 0 && doubleBlank > blank)
        row.Name = line.mid(blank + 1, doubleBlank - blank - 1).trimmed();
    if (doubleBlank >= 0)
        row.Rate = ParseKursRate(line.mid(doubleBlank).trimmed());
    return row;
}

std::unique_ptr<TpdCurrency> currencyOf(TDMSession *session, TObjectID id)
{
    return std::unique_ptr<TpdCurrency>(
        static_cast<TpdCurrency *>(TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, id)));
}

// The base rate (KursBase) of a row with the rate for koef units.
double baseRateOf(TDMSession *session, TObjectID currencyId, TObjectID baseId, double rate, int koef,
                  bool haveFileBase, double fileBasePerUnit, TDateTime date)
{
    // The base currency is worth exactly one of itself, whatever the line's rate is; testing this
    // first also spares it the lookups below.
    if (!baseId.isNull() && currencyId == baseId)
        return 1;
    if (koef == 0)
        return 0;
    // Rates are quoted for koef units, so both sides are brought to one unit before dividing: 50
    // for 100 units is 0.5, and with a base of 40 per unit the result is 0.0125.
    const double perUnit = rate / koef;
    // fileBasePerUnit cannot be 0 here, because Apply sets the flag only for a nonzero rate and a
    // nonzero koef. The base rate from the text takes precedence over a stored one.
    if (haveFileBase)
        return perUnit / fileBasePerUnit;
    if (baseId.isNull())
        return 0;
    // Without a base rate in the text, the first stored row of the base currency at its latest
    // date up to this one serves, whatever its rate type.
    std::unique_ptr<TpdCurrencyKursList> stored(TpdCurrencyKursList::CreateByCurrencyOnDate(session, baseId, date));
    if (stored->Count() == 0)
        return 0;
    const double basePerUnit = stored->GetItem(0)->CurrencyKursNDEonItem();
    // CurrencyKursNDEonItem returns 0 when the stored rate or its koef is 0, so this guards the
    // division.
    if (basePerUnit == 0)
        return 0;
    return fwRoundTo(5, perUnit / basePerUnit);
}

// Fills new, pending and stored rows alike. The number is set before the currency, so when
// SetCurrencyID resolves the rate type of an idle row, both values it needs are in place.
void fillRate(TpdCurrencyKurs *row, int kursTypeKod, TDateTime date, double rate, int koef, TObjectID currencyId,
              double kursBase)
{
    row->SetKursTypeKod(kursTypeKod);
    row->SetDat(date);
    row->SetKurs(rate);
    row->SetKoef(koef);
    row->SetCurrencyID(currencyId);
    row->SetKursBase(kursBase);
}

} // namespace

// --- code pages ----------------------------------------------------------------------------

QString Cp866ToText(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative, pass
        // the test below as ASCII and never reach the table. Byte 0x80 takes element 0.
        const auto b = static_cast<unsigned char>(bytes.at(i));
        text[i] = QChar(b < 0x80 ? char16_t(b) : Cp866High[b - 0x80]);
    }
    return text;
}

// Inverse of Cp866ToText, through a map built once on the first call. A character missing from the
// table becomes '?', so the conversion can lose text; one outside the basic plane is two UTF-16
// units and gives two question marks.
QByteArray TextToCp866(const QString &text)
{
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 128; ++i)
            map.insert(Cp866High[i], char(0x80 + i));
        return map;
    }();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            bytes.append(char(c.unicode()));
        else
            bytes.append(reverse.value(c.unicode(), '?'));
    }
    return bytes;
}

// Codeset names vary in spelling, so only the number is looked for: "CP866" and "IBM866" both
// match. Any other name, including an empty one, is decoded as UTF-8.
QString DecodeConsoleText(const QByteArray &bytes, const QByteArray &codeset)
{
    const QByteArray name = codeset.toUpper();
    if (name.contains("866"))
        return Cp866ToText(bytes);
    if (name.contains("1251"))
        return DecodeWindows1251(bytes);
    return QString::fromUtf8(bytes);
}

QString DecodeConsoleText(const QByteArray &bytes)
{
    // nl_langinfo reports the codeset of the current locale, so the result depends on the locale
    // set before the call. The name is copied because later libc calls may overwrite its buffer.
    return DecodeConsoleText(bytes, QByteArray(nl_langinfo(CODESET)));
}

// --- reading -------------------------------------------------------------------------------

QStringList KursTextLines(const QString &text)
{
    QString normal = text;
    // The pair has to go before the single \r; the other way round each \r\n would become two
    // breaks, and the extra empty lines would shift the fixed line positions of the date and the
    // rows.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    QStringList lines = normal.split(u'\n');
    // the last line break ends the last line; it opens none
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Two blanks make a tab count as the column separator that both line readers search for. A tab
    // therefore takes two positions in the fixed columns.
    for (QString &line : lines)
        line.replace(u'\t', QStringLiteral("  "));
    return lines;
}

QStringList KursFileLines(const QByteArray &bytes)
{
    return KursTextLines(Cp866ToText(bytes));
}

// Accepts a comma or a point and drops blanks between digit groups, so "1 234,56" gives 1234.56.
// Text that is no number, including "1.234,56" with its two separators, gives 0, which callers
// cannot tell from a written zero.
double ParseKursRate(const QString &text)
{
    QString number;
    for (const QChar c : text) {
        if (c == u',' || c == u'.')
            number += u'.';
        else if (!c.isSpace())
            number += c;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? value : 0;
}

// The date stands in the third line of the code layout and in the sixth of the name layout. A
// shorter text gives an invalid date, so the result needs checking before use.
QDate ParseKursTextDate(const QStringList &lines, TKursLayout layout)
{
    if (layout == TKursLayout::ByCode)
        return lines.size() >= 3 ? codeLayoutDate(lines.at(2)) : QDate();
    return lines.size() >= 6 ? nameLayoutDate(lines.at(5)) : QDate();
}

QList<TKursTextLine> ParseKursTextLines(const QStringList &lines, TKursLayout layout, TKursDataEnd end)
{
    QList<TKursTextLine> rows;
    // Rows start at the fifth line in the code layout and at the ninth in the name layout; what
    // stands above them is heading.
    const int first = layout == TKursLayout::ByCode ? 4 : 8;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const qsizetype length = line.trimmed().size();
        // The first line that fails the test ends the data for good, so totals or signatures below
        // it are not read. A six-character line ends it under ShortLine but is still read as a row
        // under the other mode.
        if (length == 0 || (end == TKursDataEnd::ShortLine && length < 7))
            break;
        rows.append(layout == TKursLayout::ByCode ? codeLayoutLine(line) : nameLayoutLine(line));
    }
    return rows;
}

// --- lookups -------------------------------------------------------------------------------

TObjectID FindCurrencyByCode(TDMSession *session, const QString &kod)
{
    if (kod.trimmed().isEmpty())
        return TObjectID();
    // The code is tried as text first and as a number only after that. CreateByKod hands back an
    // object even when nothing matches; its null id is the sign of that.
    std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByKod(session, kod.trimmed()));
    if (!currency->GetID().isNull())
        return currency->GetID();
    bool numeric = false;
    // The conversion drops leading zeros, so "036" searches for 36. Zero and negative numbers are
    // refused before the query.
    const int digital = kod.trimmed().toInt(&numeric);
    if (!numeric || digital <= 0)
        return TObjectID();
    std::unique_ptr<TPDList> found(TPDList::CreateByFilter(session, QVariantList{digital},
                                                           QStringList{QStringLiteral("KodDigital")},
                                                           &TpdCurrency::staticMetaObject));
    return found->Count() > 0 ? found->Item(0)->GetID() : TObjectID();
}

TObjectID FindCurrencyByName(TDMSession *session, const QString &name)
{
    if (name.trimmed().isEmpty())
        return TObjectID();
    std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByName(session, name.trimmed()));
    return currency->GetID();
}

// --- apply step ----------------------------------------------------------------------------

void TKursImporter::Reset()
{
    // Answers live as long as the importer, not just one Apply: without this call, remembered
    // currencies and a SkipAll would carry over to the next text.
    m_zap.clear();
    m_state = TKursChoice::None;
}

QString TKursImporter::UnknownCodeMessage(const QString &kod)
{
    return QStringLiteral("В справочнике валют не найдена валюта с кодом ") + kod;
}

QString TKursImporter::UnknownNameMessage(const QString &name)
{
    return QStringLiteral("В справочнике валют не найдена валюта с наименованием ") + name;
}

QString TKursImporter::UpdateMessage(const QString &name, TDateTime date)
{
    return QStringLiteral("Курс по валюте ") + name + QStringLiteral(" на ")
        + date.toDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" уже есть в базе, обновить?");
}

// The text must match exactly. The pointer leads into m_zap and is good only until the next
// remember or Reset.
const TZap *TKursImporter::remembered(const QString &text) const
{
    for (const TZap &zap : m_zap) {
        if (zap.Text == text)
            return &zap;
    }
    return nullptr;
}

// Does not look for duplicates; Apply calls it only for a text that remembered did not find. A
// null id records that the text is to be skipped.
void TKursImporter::remember(const QString &text, TObjectID id)
{
    m_zap.append(TZap{text, IDToStr(id)});
}

// Works in one transaction: replaced rates and new currencies are saved as the lines are read, new
// rates are collected and saved at the end, then all is committed. Cancel in either question and
// any exception roll everything back. A line whose currency stays unknown is passed over without
// failing the run.
TKursApplyResult TKursImporter::Apply(TDMSession *session, const QList<TKursTextLine> &lines, TKursLayout layout,
                                      int kursTypeKod, TDateTime date, bool createCurrencies,
                                      const TKursApplyHooks &hooks)
{
    const bool byCode = layout == TKursLayout::ByCode;
    auto lookup = [&](const TKursTextLine &line) {
        return byCode ? FindCurrencyByCode(session, line.Kod) : FindCurrencyByName(session, line.Name);
    };
    try {
        const TObjectID baseId = GetBaseCurrencyID(session);

        // first pass: the base currency's rate per unit, when the text holds it; a rate of 0
        // gives no per-unit rate (the rows then take the stored one)
        bool haveFileBase = false;
        double fileBasePerUnit = 0;
        if (!baseId.isNull()) {
            for (const TKursTextLine &line : lines) {
                if (lookup(line) != baseId)
                    continue;
                const int baseKoef = currencyOf(session, baseId)->Koef();
                if (baseKoef != 0 && line.Rate != 0) {
                    haveFileBase = true;
                    fileBasePerUnit = line.Rate / baseKoef;
                }
                // Only the first line of the base currency counts, even when it gave no usable
                // rate.
                break;
            }
        }

        TpdCurrencyKursList newRows(session);
        // Sets the class of the rows AddNew creates; the static_casts on newRows below rely on it.
        newRows.SetPDClass(&TpdCurrencyKurs::staticMetaObject);
        // Holds for this call only, unlike m_state and the remembered texts, which are members.
        bool updateAll = false;
        for (const TKursTextLine &line : lines) {
            const QString text = byCode ? line.Kod : line.Name;
            TObjectID currencyId = lookup(line);
            if (currencyId.isNull()) {
                if (m_state == TKursChoice::SkipAll)
                    continue;
                // A text answered before is not asked about again. When creating is not allowed
                // there is no question at all: FromBook then finds nothing remembered, and the
                // line is skipped.
                if (remembered(text) || !createCurrencies) {
                    m_state = TKursChoice::FromBook;
                } else {
                    m_state = hooks.AskCurrency ? hooks.AskCurrency(byCode ? UnknownCodeMessage(line.Kod)
                                                                           : UnknownNameMessage(line.Name))
                                                : TKursChoice::None;
                    if (m_state == TKursChoice::Skip) {
                        // Storing the null id makes the next line with this text take the
                        // remembered branch instead of asking again. The state returns to None,
                        // since Skip is meant for one text.
                        remember(text, TObjectID());
                        m_state = TKursChoice::None;
                    }
                }
                switch (m_state) {
                case TKursChoice::FromBook:
                    if (const TZap *zap = remembered(text)) {
                        currencyId = StrToID(zap->ID);
                    } else if (createCurrencies && hooks.ChooseCurrency) {
                        currencyId = hooks.ChooseCurrency();
                        // A choice given up is not remembered, so the same text leads to the
                        // question again.
                        if (!currencyId.isNull())
                            remember(text, currencyId);
                    }
                    // The answer is used up by this line. SkipAll is the one state that passes
                    // through the default branch and stays set for the following lines.
                    m_state = TKursChoice::None;
                    break;
                case TKursChoice::AddNew:
                    if (createCurrencies) {
                        TpdCurrency currency(session);
                        if (byCode)
                            currency.SetKod(line.Kod);
                        currency.SetName(line.Name);
                        currency.SetModified(true);
                        // Saved at once because the rate row needs the id. The commit comes only
                        // at the end, so a later Cancel removes the new currency too.
                        currency.Save();
                        currencyId = currency.GetID();
                    }
                    m_state = TKursChoice::None;
                    break;
                case TKursChoice::Cancel:
                    m_state = TKursChoice::None;
                    session->Rollback();
                    return TKursApplyResult::Cancelled;
                default:
                    break;
                }
            }
            if (currencyId.isNull())
                continue;

            // The text carries no unit count, so its rate is taken to be for the Koef units set in
            // the currency book.
            const int koef = currencyOf(session, currencyId)->Koef();
            const double kursBase =
                baseRateOf(session, currencyId, baseId, line.Rate, koef, haveFileBase, fileBasePerUnit, date);
            // a second line of a currency in one text replaces its pending row rather than
            // storing a second rate of the same day
            TpdCurrencyKurs *pending = nullptr;
            // Rows in newRows are not stored until SaveAll, so FindRate below could not see them;
            // they have to be searched here.
            for (int i = 0; i < newRows.Count() && !pending; ++i) {
                auto *row = static_cast<TpdCurrencyKurs *>(newRows.Item(i));
                if (row->CurrencyID() == currencyId)
                    pending = row;
            }
            TpdCurrencyKurs probe(session);
            TObjectID storedId;
            // storedId goes in null, so no row is excluded from the search, and comes back as the
            // id of the row to update.
            if (pending || !probe.FindRate(kursTypeKod, storedId, date, currencyId)) {
                auto *row = pending ? pending : static_cast<TpdCurrencyKurs *>(newRows.AddNew());
                fillRate(row, kursTypeKod, date, line.Rate, koef, currencyId, kursBase);
                continue;
            }
            TKursUpdateAnswer answer = TKursUpdateAnswer::Yes;
            if (!updateAll) {
                // Without a hook nobody can agree to the change, so the stored rate is kept.
                answer = hooks.AskUpdate ? hooks.AskUpdate(UpdateMessage(line.Name, date), byCode)
                                         : TKursUpdateAnswer::No;
                // YesToAll is neither Cancel nor No, so this line goes on to the update as well,
                // and later lines keep the initial Yes.
                if (answer == TKursUpdateAnswer::YesToAll)
                    updateAll = true;
            }
            if (answer == TKursUpdateAnswer::Cancel) {
                // what was answered Yes so far goes with the rest of this run
                session->Rollback();
                return TKursApplyResult::Cancelled;
            }
            if (answer == TKursUpdateAnswer::No)
                continue;
            std::unique_ptr<TpdCurrencyKurs> stored(static_cast<TpdCurrencyKurs *>(
                TPDObject::CreateById(&TpdCurrencyKurs::staticMetaObject, session, storedId)));
            fillRate(stored.get(), kursTypeKod, date, line.Rate, koef, currencyId, kursBase);
            // A loaded row need not be idle, in which case the setters leave its rate type id
            // alone; for the code layout it is looked up explicitly from the number and currency
            // just set.
            if (byCode)
                stored->ResolveKursType();
            stored->Save();
        }
        newRows.SaveAll();
        session->Commit();
    } catch (...) {
        // A pending choice must not leak into the next run. The caller gets the original
        // exception, and Inform is not reached.
        m_state = TKursChoice::None;
        session->Rollback();
        throw;
    }
    // Stands after the commit and outside the try, so an exception from the hook cannot lead to a
    // rollback or change what was stored.
    if (hooks.Inform)
        hooks.Inform(QStringLiteral("Импорт курсов завершён успешно"));
    return TKursApplyResult::Done;
}

// --- the converter's text loader -----------------------------------------------------------

namespace {

// State kept between ParseRatesText, which fills the lines, and the Load functions, which apply
// them; the hooks outlast a change of text.
struct TRatesLoader
{
    QStringList lines;
    TKursImporter importer;
    TKursApplyHooks hooks;
    std::function<void(const QString &)> warning;
};

// One instance for the process, created on first use. Each new text replaces the previous one for
// every user of the loader.
TRatesLoader &ratesLoader()
{
    static TRatesLoader loader;
    return loader;
}

// The date comes from the caller and is not compared with the one in the text. False means either
// no rows or a cancelled run; errors arrive as exceptions. The lines stay loaded, so the same text
// can be applied again with the answers already given.
bool loadRates(TDMSession *session, int kursTypeKod, TDateTime date, bool createCurrencies, TKursLayout layout)
{
    TRatesLoader &loader = ratesLoader();
    const QList<TKursTextLine> rows = ParseKursTextLines(
        loader.lines, layout, layout == TKursLayout::ByCode ? TKursDataEnd::ShortLine : TKursDataEnd::EmptyLine);
    if (rows.isEmpty())
        return false;
    return loader.importer.Apply(session, rows, layout, kursTypeKod, date, createCurrencies, loader.hooks)
        == TKursApplyResult::Done;
}

} // namespace

// Returned for assignment. While the hooks are empty, a load skips unknown currencies and leaves
// stored rates as they are.
TKursApplyHooks &RatesLoaderHooks()
{
    return ratesLoader().hooks;
}

std::function<void(const QString &message)> &RatesLoaderWarning()
{
    return ratesLoader().warning;
}

// Refers to the live list, which the next ParseRatesText changes.
const QStringList &RatesLoaderLines()
{
    return ratesLoader().lines;
}

void ParseRatesText(const QString &text, int layout)
{
    TRatesLoader &loader = ratesLoader();
    loader.lines = KursTextLines(text);
    // Answers given for the previous text must not decide the lines of this one.
    loader.importer.Reset();
    // The code layout has its date in the third line, so fewer lines cannot hold one. Only the
    // number of lines is tested here. Clearing them makes a following load return false.
    if (layout == 0 && loader.lines.size() < 3) {
        loader.lines.clear();
        if (loader.warning)
            loader.warning(QStringLiteral("Плохой формат даты в файле"));
    }
}

bool LoadDailyRates(TDMSession *session, int kursTypeKod, TDateTime date, bool createCurrencies)
{
    return loadRates(session, kursTypeKod, date, createCurrencies, TKursLayout::ByCode);
}

// Differs from LoadDailyRates in layout and end rule only: the rows go through the same Apply and
// are stored as TpdCurrencyKurs, under the date and number given.
bool LoadMonthlyRates(TDMSession *session, int kursTypeKod, TDateTime date, bool createCurrencies)
{
    return loadRates(session, kursTypeKod, date, createCurrencies, TKursLayout::ByName);
}
