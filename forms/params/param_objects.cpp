// Typed parameters: filter objects, parameter-set state, values file and script variables.
#include "param_objects.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/script/fw_script.h>
#include <reports/form_pd_report_params.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
#include <QTime>

using Kind = TpdReportInfoBase::Kind;

namespace {

// Blank or malformed text counts as 0 rather than failing, so a bad number in a setting string
// does not stop the filter object from being built.
int toIntOrZero(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Takes numbers as people type them: "1 234,5" becomes "1234.5" and gives 1234.5. Text with two
// separators, such as "1.234,5", turns into "1.234.5", does not parse and gives 0.
double toNumberOrZero(const QString &text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// Reads back what boolText writes: the text is lower-cased first, so "True" and "true" both match,
// as does "1". Other text, blank included, is false.
bool toBoolOrFalse(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1");
}

QString boolText(bool v)
{
    return v ? QStringLiteral("True") : QStringLiteral("False");
}

// A typed date ("dd.MM.yyyy" as entered, or ISO) as a day number; 0 when unreadable.
double dateDays(const QString &text)
{
    const QString t = text.trimmed();
    // The formats are tried in order and the first that fits wins. A four-digit year is tried
    // before a two-digit one, and only the latter gets the century correction below.
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
        QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            // Qt reads a two-digit year as 19xx, so "05.03.24" comes out as 1924 and is moved to
            // 2024, while "05.03.50" stays in 1950.
            if (qstrcmp(format, "dd.MM.yy") == 0 && d.year() < 1950)
                d = d.addYears(100);
            return fwDateToDays(d);
        }
    }
    return 0.0;
}

// A typed time of day as a fraction of a day; 0 when unreadable.
double timeDays(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"}) {
        const QTime tm = QTime::fromString(t, QLatin1String(format));
        // A day has 86400000 milliseconds, so "18:00" gives 0.75. Midnight gives 0, the same
        // answer as unreadable text.
        if (tm.isValid())
            return tm.msecsSinceStartOfDay() / 86400000.0;
    }
    return 0.0;
}

// A value may be a list, one element per column of a chosen record; its first element then stands
// for the whole. An empty list gives empty text.
QString firstElementText(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QString() : list.first().toString();
    }
    if (value.metaType().id() == QMetaType::QStringList) {
        const QStringList list = value.toStringList();
        return list.isEmpty() ? QString() : list.first();
    }
    return value.toString();
}


QString quoteDoubled(QString text)
{
    return text.replace(QLatin1Char('\''), QStringLiteral("''"));
}

// An id spliced into a condition: a number, or the condition fails.
QString checkedNumber(const QString &text)
{
    return SQLNumber(QVariant(text.trimmed()));
}

// Whether a position of a condition lies inside a quoted literal: an odd number of quotes
// before it (a doubled quote counts twice).
bool insideQuotes(const QString &condition, int pos)
{
    return condition.left(pos).count(QLatin1Char('\'')) % 2 == 1;
}

// A typed text spliced into a condition: inside a quoted literal its quotes are doubled; a
// bare token stands for a number, and any other text fails instead of reaching the SQL.
QString splicedText(const QString &condition, int pos, const QString &text)
{
    // In "Name = '{value}'" one quote precedes the token, so O'Neil goes in as O''Neil. In "ID =
    // {value}" none does, so the text has to pass as a number.
    return insideQuotes(condition, pos) ? quoteDoubled(text) : checkedNumber(text);
}

// An id list "( 1,2 )" spliced into a condition: every element a number.
QString checkedIdList(TFilterObject *filter)
{
    // The results are dropped on purpose: the calls are made only so that an element that is not a
    // number fails before the list text is built from the same IDs.
    for (const QString &id : filter->IDTexts())
        checkedNumber(id);
    QString text;
    filter->GetIDListText(text);
    return text;
}

// The value a token "{NAME}" stands for: the first parameter of that name.
QString tokenValue(const TParamSet &set, const QString &name, const QString &currentText, int currentIndex,
    const std::function<QString(int)> &textOf, const QString &condition, int pos)
{
    for (int i = 0; i < set.Count(); ++i) {
        if (set.Params.at(i)->NameEng() != name)
            continue;
        switch (set.Kind(i)) {
        case Kind::KindRefBook:
            // A reference book is represented by the ID of its chosen record, not by the text on
            // screen; "0" stands for no choice.
            return checkedNumber(set.ParamIDs.value(i, QStringLiteral("0")));
        case Kind::KindRefBookMulti:
            return set.Filter(i) ? checkedIdList(set.Filter(i)) : QString();
        default:
            // For the parameter being edited the caller's text is used instead of the editor's
            // value, so the condition follows what was passed in for this lookup.
            return splicedText(condition, pos, i == currentIndex ? currentText : textOf(i));
        }
    }
    // A name that matches no parameter loses its braces and stays as a plain word: "{ABC}" becomes
    // "ABC".
    return name;
}

// Works in two passes: the first "{value}" is replaced by the typed text, then a left-to-right
// scan resolves the "{NAME}" tokens. The range from valueStart to valueEnd marks the typed text so
// that the scan can step over it.
QString conditionWith(const TParamSet &set, int index, const QString &currentText,
    const std::function<QString(int)> &textOf)
{
    QString result = set.Params.at(index)->Filter();
    const QString valueToken = QStringLiteral("{value}");
    // The typed text is data: braces in it are never read as tokens.
    int valueStart = result.indexOf(valueToken);
    // Without a "{value}" token both bounds stay at -1, which makes the range empty, so the scan
    // skips nothing and the shift below does not apply.
    int valueEnd = valueStart;
    if (valueStart >= 0) {
        const QString typed = splicedText(result, valueStart, currentText);
        result.replace(valueStart, valueToken.size(), typed);
        valueEnd = valueStart + typed.size();
    }
    // Substituted values are not searched again: the scan goes on after each replacement.
    int from = 0;
    for (;;) {
        const int open = result.indexOf(QLatin1Char('{'), from);
        if (open < 0)
            break;
        // An opening brace inside the typed text is the user's own character, so the scan jumps to
        // the end of that text.
        if (open >= valueStart && open < valueEnd) {
            from = valueEnd;
            continue;
        }
        // An opening brace with no closing one ends the scan, and the rest of the condition stays
        // as it is.
        const int close = result.indexOf(QLatin1Char('}'), open + 1);
        if (close < 0)
            break;
        const QString name = result.mid(open + 1, close - open - 1);
        // The quote count is taken on the partly filled condition. Typed quotes are doubled and so
        // add an even number, which leaves the inside-or-outside answer for later tokens
        // unchanged.
        const QString value = tokenValue(set, name, currentText, index, textOf, result, open);
        result.replace(open, close - open + 1, value);
        from = open + value.size();
        // A token replaced ahead of the typed text moves that text. If "{DEPT}" (6 characters)
        // becomes "12", the shift is -4, and a range of 20 to 25 becomes 16 to 21. Without this
        // the scan would guard the wrong characters.
        if (valueStart > open) {
            const int shift = value.size() - (close - open + 1);
            valueStart += shift;
            valueEnd += shift;
        }
    }
    return result;
}

// A missing field reads as empty text, so a line shorter than expected is accepted.
QString fieldOf(const QStringList &fields, int i)
{
    return fields.value(i);
}

} // namespace

// ---- TFilterObject

TFilterObject::TFilterObject(const QString &setting)
{
    // The number of comma-separated parts decides the layout. Two parts are book number and field,
    // as in "12,Name"; three to five are book number, class, field, and then optionally filter
    // name and search list type.
    const QStringList parts = setting.split(QLatin1Char(','));
    if (parts.size() < 2 || parts.size() > 5)
        throw EFWError(QStringLiteral("Неверная настройка ") + setting);
    BookNo = toIntOrZero(parts.at(0));
    if (parts.size() == 2) {
        FieldName = parts.at(1);
        return;
    }
    PDClass = FindPDClass(parts.at(1).trimmed());
    FieldName = parts.at(2);
    if (parts.size() >= 4)
        FilterName = parts.at(3);
    if (parts.size() == 5)
        SearchListType = toIntOrZero(parts.at(4));
}

// The filter object owns its record list, so a pointer obtained from GetList is valid only as long
// as the filter object lives.
TFilterObject::~TFilterObject()
{
    delete m_list;
}

// The list is created on first request. The readers below test m_list themselves and treat a
// missing list as empty, so reading a filter never creates one.
TPDList *TFilterObject::GetList()
{
    if (!m_list) {
        m_list = new TPDList(MainSession());
        m_list->SetPDClass(PDClass);
    }
    return m_list;
}

// Takes the property named by FieldName from each record, in list order, and joins the texts with
// commas. The argument is overwritten, with empty text when there are no records.
void TFilterObject::GetValuesText(QString &text)
{
    QStringList values;
    if (m_list) {
        for (int i = 0; i < m_list->Count(); ++i)
            values << m_list->Item(i)->property(FieldName.toUtf8().constData()).toString();
    }
    text = values.join(QLatin1Char(','));
}

QStringList TFilterObject::IDTexts()
{
    QStringList ids;
    if (m_list) {
        for (int i = 0; i < m_list->Count(); ++i)
            ids << IDToStr(m_list->Item(i)->GetID());
    }
    return ids;
}

void TFilterObject::GetIDListText(QString &text)
{
    const QStringList ids = IDTexts();
    // IDs 4 and 9 give "( 4,9 )". With no IDs the text is empty, without brackets, so a caller can
    // tell an empty selection by isEmpty.
    text = ids.isEmpty() ? QString() : QStringLiteral("( ") + ids.join(QLatin1Char(',')) + QStringLiteral(" )");
}

// ---- TParamEditor

TParamEditor::~TParamEditor() = default;

// Shows all elements of a list value, joined by ", ", whereas ParamText takes only the first.
QString TParamEditor::DisplayText(int index) const
{
    const QVariant v = Value(index);
    if (IsVarArray(v)) {
        QStringList parts;
        for (const QVariant &e : v.toList())
            parts << e.toString();
        return parts.join(QStringLiteral(", "));
    }
    return v.toString();
}

// The default pair keeps a tick as text: SetTick stores "True" or "False" through SetValue, and
// Tick parses it back. An editor with a real check box can override both.
bool TParamEditor::Tick(int index) const
{
    return toBoolOrFalse(Value(index).toString());
}

void TParamEditor::SetTick(int index, bool checked)
{
    SetValue(index, boolText(checked));
}

// These do nothing by default because the shared routines call them for editors of every style,
// and an editor without rows has nothing to mark or focus.
void TParamEditor::SetRowError(int, bool) {}
void TParamEditor::FocusRow(int) {}

// ---- TParamSet

TParamSet::TParamSet(const QList<TpdReportInfoBase *> &params)
    : Params(params)
{
    // ParamObjects and ParamIDs run parallel to Params, one entry per parameter at the same index.
    // Code that reorders Params has to keep the three in step.
    ParamObjects.resize(params.size());
    for (int i = 0; i < params.size(); ++i) {
        ParamIDs << QStringLiteral("0");
        const int kind = Kind(i);
        // Only the two reference-book kinds get a filter object here. Its constructor throws on a
        // setting with the wrong number of parts, and then the whole set fails to construct.
        if (kind == Kind::KindRefBook || kind == Kind::KindRefBookMulti)
            ParamObjects[i].Filter = std::make_unique<TFilterObject>(params.at(i)->Setting());
    }
}

TParamSet::~TParamSet() = default;

int TParamSet::Kind(int index) const
{
    return Params.at(index)->TypeObject()->ValueIndex();
}

// The set keeps ownership. The constructor leaves the pointer null for kinds other than the two
// reference-book ones, so check the kind or the pointer before using it.
TFilterObject *TParamSet::Filter(int index) const
{
    return ParamObjects.at(index).Filter.get();
}

// ---- lookups

int ParamIndexInSetting(const QString &setting, const QString &text)
{
    // Without this test, empty text would match an empty part of the setting: in "A,,B" it would
    // give 1 instead of 0.
    if (text.isEmpty())
        return 0;
    // The match is exact, including case and spaces. With the setting "Low,Mid,High", "High" gives
    // 2; unknown text gives 0, the same as the first entry.
    const int at = setting.split(QLatin1Char(',')).indexOf(text);
    return at < 0 ? 0 : at;
}

// ids and items are parallel lists. The first item equal to the text, ignoring case, decides; "0"
// is the answer when none matches or when ids is too short.
QString ParamPickID(const QString &text, const QStringList &ids, const QStringList &items)
{
    for (int i = 0; i < items.size(); ++i) {
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return ids.value(i, QStringLiteral("0"));
    }
    return QStringLiteral("0");
}

QString ParamText(const TParamEditor &editor, int index)
{
    return firstElementText(editor.Value(index));
}

QString BuildChooserCondition(const TParamSet &set, int index, const QString &currentText, const TParamEditor *editor)
{
    // Without an editor the texts of the other parameters count as empty; reference-book tokens
    // still resolve, since their IDs come from the set.
    return conditionWith(set, index, currentText,
        [editor](int i) { return editor ? ParamText(*editor, i) : QString(); });
}

// Unlike BuildChooserCondition, this replaces "{value}" in any letter case and at every
// occurrence, and leaves other "{NAME}" tokens untouched.
QString BuildControlChooserCondition(const TParamSet &set, int index, const QString &currentText)
{
    QString result = set.Params.at(index)->Filter();
    const QString token = QStringLiteral("{value}");
    for (int at = result.indexOf(token, 0, Qt::CaseInsensitive); at >= 0;
         at = result.indexOf(token, at, Qt::CaseInsensitive)) {
        const QString typed = splicedText(result, at, currentText);
        result.replace(at, token.size(), typed);
        // The search resumes after the inserted text. Otherwise a user who typed "{value}" would
        // have it found and replaced again without end.
        at += typed.size();
    }
    return result;
}

// ---- values file

void SaveParamValues(TParamSet &set, const TParamEditor &editor, const QString &fileName)
{
    // All lines are gathered before the file is opened, so a failure while reading the editor
    // leaves an existing file as it was.
    QStringList lines;
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (kind == Kind::KindCategory && editor.Style() == TParamStyle::Grid)
            continue;
        const TpdReportInfoBase *p = set.Params.at(i);
        // A line is tab-separated: name, text, then fields that depend on the kind.
        // LoadParamValues reads them by position, so both routines must change together.
        QStringList fields{p->NameEng(), ParamText(editor, i)};
        switch (kind) {
        case Kind::KindRefBook:
            fields << set.ParamIDs.value(i);
            break;
        case Kind::KindCheck:
            if (editor.Style() == TParamStyle::Controls)
                fields << boolText(editor.Tick(i));
            break;
        case Kind::KindEnum:
            fields << QString::number(ParamIndexInSetting(p->Setting(), fields.at(1)));
            break;
        case Kind::KindRefBookMulti:
            // Each chosen record adds a field of its own: IDs 15 and 18 give a line of name, text,
            // 15, 18.
            fields << set.Filter(i)->IDTexts();
            break;
        case Kind::KindLookup:
            if (editor.Style() == TParamStyle::Grid)
                fields << firstElementText(editor.Value(i));
            break;
        default:
            break;
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit. An earlier
    // write error also makes commit fail, so checking commit covers the write above it.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw EFWError(QStringLiteral("Не удалось записать файл ") + fileName);
    QByteArray data;
    for (const QString &line : std::as_const(lines))
        data += line.toUtf8() + '\n';
    file.write(data);
    if (!file.commit())
        throw EFWError(QStringLiteral("Не удалось записать файл ") + fileName);
}

void LoadParamValues(TParamSet &set, TParamEditor &editor, const QString &fileName)
{
    QFile file(fileName);
    // A missing or unreadable file is not an error: the method returns and the editor keeps its
    // current values.
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QList<QStringList> lines;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The saved text ends with a newline, so the split yields an empty last piece, which is
        // dropped here. Each kept line therefore has at least one field.
        if (!line.isEmpty())
            lines << line.split(QLatin1Char('\t'));
    }
    const bool grid = editor.Style() == TParamStyle::Grid;
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (grid && kind == Kind::KindCategory)
            continue;
        const QString name = set.Params.at(i)->NameEng();
        const QStringList *found = nullptr;
        // Lines are matched by name, so their order in the file does not matter. The first match
        // counts, and a parameter without a line keeps its current value.
        for (const QStringList &fields : std::as_const(lines)) {
            if (fields.first() == name) {
                found = &fields;
                break;
            }
        }
        if (!found)
            continue;
        const QStringList &fields = *found;
        // A check box in the control style has its state in the third field, where SaveParamValues
        // put it. Lookup rows of a grid are not restored from the file.
        if (kind == Kind::KindCheck && editor.Style() == TParamStyle::Controls)
            editor.SetTick(i, toBoolOrFalse(fieldOf(fields, 2)));
        else if (!(grid && kind == Kind::KindLookup))
            editor.SetValue(i, fieldOf(fields, 1));
        if (kind == Kind::KindRefBook) {
            set.ParamIDs[i] = fieldOf(fields, 2).isEmpty() ? QStringLiteral("0") : fieldOf(fields, 2);
            // In the grid, text without a record behind it is removed, so a row does not show a
            // name whose ID is "0".
            if (grid && set.ParamIDs.at(i) == QLatin1String("0"))
                editor.SetValue(i, QString());
        } else if (kind == Kind::KindRefBookMulti) {
            TPDList *list = set.Filter(i)->GetList();
            // The record IDs start at the third field, after name and text, and run to the end of
            // the line.
            for (int f = 2; f < fields.size(); ++f) {
                TObjectID id;
                try {
                    id = StrToID(fields.at(f));
                } catch (const EFWError &) {
                    id = TObjectID();
                }
                TPDObject *record = list->AddNew();
                // An ID that could not be read has become the null ID; its record is still added
                // to the list but not loaded.
                if (!id.isNull()) {
                    try {
                        record->Load(id);
                    } catch (const EFWError &) {
                        // a record gone from the database stays in the list with id 0
                    }
                }
            }
        }
    }
}

// ---- script variables

namespace {

// Lets the publication below speak to a collector as it would to a script.
struct ParamVariableSinkScript
{
    // Held by reference, so the collector must outlive this adapter; it is used only within one
    // call of PublishParamVariables.
    const TParamVariableSink &add;
    void AddVariable(const QString &name, const QString &type, const QVariant &value) const { add(name, type, value); }
};

} // namespace

void PublishParamVariables(TParamSet &set, TParamEditor &editor, TFWScript &script)
{
    PublishParamVariables(set, editor, [&script](const QString &name, const QString &type, const QVariant &value) {
        script.AddVariable(name, type, value);
    });
}

void PublishParamVariables(TParamSet &set, TParamEditor &editor, const TParamVariableSink &add)
{
    const ParamVariableSinkScript script{add};
    // Drops the ID lists kept from the previous publication; the loop below stores new ones.
    set.ScriptLists.clear();
    const TParamStyle style = editor.Style();
    const QString str = QStringLiteral("string");
    const QString textSuffix = style == TParamStyle::Controls ? QStringLiteral("_Text") : QStringLiteral("_VAL");
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (kind == Kind::KindCategory)
            continue;
        const TpdReportInfoBase *p = set.Params.at(i);
        const QString n = p->NameEng();
        const QString text = ParamText(editor, i);
        switch (kind) {
        case Kind::KindString:
            script.AddVariable(n, str, text);
            break;
        case Kind::KindCalculator:
            // A calculator value is published only in the grid style, where it falls through and
            // is handled as a number.
            if (style != TParamStyle::Grid)
                break;
            [[fallthrough]];
        case Kind::KindNumber:
            script.AddVariable(n, QStringLiteral("double"), toNumberOrZero(text));
            break;
        case Kind::KindRefBook:
            // The plain name carries the record ID and the suffixed name the shown text: a
            // parameter DEPT in a grid gives DEPT and DEPT_VAL, with controls DEPT and DEPT_Text.
            script.AddVariable(n, str, set.ParamIDs.at(i));
            script.AddVariable(n + textSuffix, str, text);
            if (style == TParamStyle::Grid && set.ParamIDs.at(i) == QLatin1String("0"))
                editor.SetValue(i, QString());
            break;
        case Kind::KindDate:
            script.AddVariable(n, QStringLiteral("TDateTime"), dateDays(text));
            break;
        case Kind::KindTime:
            script.AddVariable(n, QStringLiteral("TDateTime"), timeDays(text));
            break;
        case Kind::KindCheck:
            script.AddVariable(n, QStringLiteral("Boolean"),
                style == TParamStyle::Controls ? editor.Tick(i) : toBoolOrFalse(text));
            break;
        case Kind::KindEnum:
            script.AddVariable(n, QStringLiteral("Integer"), ParamIndexInSetting(p->Setting(), text));
            break;
        case Kind::KindRefBookMulti: {
            QString ids;
            set.Filter(i)->GetIDListText(ids);
            script.AddVariable(n, str, ids);
            auto list = std::make_shared<const QStringList>(set.Filter(i)->IDTexts());
            set.ScriptLists.push_back(list);
            script.AddVariable(n + (style == TParamStyle::Controls ? QStringLiteral("_Text") : QStringLiteral("_list")),
                QStringLiteral("Variant"), *list);
            if (style != TParamStyle::Controls)
                script.AddVariable(n + QStringLiteral("_VAL"), str, text);
            break;
        }
        case Kind::KindDropDown: {
            const TParamSet::ParamObject &po = set.ParamObjects.at(i);
            if (style == TParamStyle::Grid) {
                const QString id = text.isEmpty() ? QStringLiteral("0") : ParamPickID(text, po.IDs, po.Items);
                // The items are searched again because the ID alone cannot decide: ParamPickID
                // answers "0" both for no match and for an item whose own ID is "0".
                const bool found = !text.isEmpty() && [&] {
                    for (const QString &item : po.Items)
                        if (item.compare(text, Qt::CaseInsensitive) == 0)
                            return true;
                    return false;
                }();
                if (found) {
                    script.AddVariable(n, str, id);
                    script.AddVariable(n + textSuffix, str, text);
                } else {
                    // Text that matches no item is cleared from the row, and the script still gets
                    // both variables, as "0" and empty text.
                    editor.SetValue(i, QString());
                    script.AddVariable(n, str, QStringLiteral("0"));
                    script.AddVariable(n + textSuffix, str, QString());
                }
            } else {
                // Outside the grid unmatched text is kept: the script gets the ID "0" together
                // with the text as typed.
                script.AddVariable(n, str, ParamPickID(text, po.IDs, po.Items));
                script.AddVariable(n + textSuffix, str, text);
            }
            break;
        }
        case Kind::KindLookup: {
            if (style != TParamStyle::Grid)
                break;
            const QVariant value = editor.Value(i);
            const bool array = IsVarArray(value);
            const QVariantList elements = array ? value.toList() : QVariantList();
            if (!text.isEmpty()) {
                // A list value is spread over numbered variables. For a parameter N holding 15 and
                // Sales, N is 15, N_VAL0 is 15 and N_VAL1 is Sales.
                if (array) {
                    script.AddVariable(n, str, elements.value(0));
                    for (int e = 0; e < elements.size(); ++e)
                        script.AddVariable(n + QStringLiteral("_VAL") + QString::number(e), str, elements.at(e).toString());
                } else {
                    script.AddVariable(n, str, value);
                    script.AddVariable(n + QStringLiteral("_VAL"), str, text);
                }
            } else {
                // An empty first element counts as no choice, yet the same variable names are
                // declared, so a script that refers to them still finds them.
                script.AddVariable(n, str, QStringLiteral("0"));
                if (array) {
                    for (int e = 0; e < elements.size(); ++e)
                        script.AddVariable(n + QStringLiteral("_VAL") + QString::number(e), str, QString());
                } else {
                    script.AddVariable(n + QStringLiteral("_VAL"), str, QString());
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

// Converts by kind much as PublishParamVariables does, but answers for one parameter and does not
// change the editor. When no parameter has the name, value is left as the caller set it.
void GetParamValue(TParamSet &set, const TParamEditor &editor, const QString &name, QVariant &value)
{
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (kind == Kind::KindCategory || set.Params.at(i)->NameEng() != name)
            continue;
        const QString text = ParamText(editor, i);
        switch (kind) {
        case Kind::KindString:
            value = text;
            break;
        case Kind::KindNumber:
        case Kind::KindCalculator:
            value = toNumberOrZero(text);
            break;
        case Kind::KindRefBook:
            value = set.ParamIDs.at(i);
            break;
        case Kind::KindDate:
            value = dateDays(text);
            break;
        case Kind::KindTime:
            value = timeDays(text);
            break;
        case Kind::KindCheck:
            value = toBoolOrFalse(text);
            break;
        case Kind::KindEnum:
            value = ParamIndexInSetting(set.Params.at(i)->Setting(), text);
            break;
        case Kind::KindRefBookMulti: {
            QString ids;
            set.Filter(i)->GetIDListText(ids);
            value = ids;
            break;
        }
        case Kind::KindDropDown: {
            const TParamSet::ParamObject &po = set.ParamObjects.at(i);
            value = text.isEmpty() ? QStringLiteral("0") : ParamPickID(text, po.IDs, po.Items);
            break;
        }
        case Kind::KindLookup:
            value = text.isEmpty() ? QVariant(QStringLiteral("0")) : QVariant(firstElementText(editor.Value(i)));
            break;
        default:
            break;
        }
        // The first parameter with the name ends the search, even if its kind assigned nothing.
        return;
    }
}

void DescribeParamValues(const TParamSet &set, const TParamEditor &editor, QString &text)
{
    text.clear();
    if (editor.Style() == TParamStyle::Strip)
        return;
    const bool grid = editor.Style() == TParamStyle::Grid;
    for (int i = 0; i < set.Count(); ++i) {
        const int kind = set.Kind(i);
        if (kind == Kind::KindCategory && grid)
            continue;
        const QString value = ParamText(editor, i);
        QString shown = value;
        if (grid) {
            if (value.trimmed().isEmpty())
                continue;
            // ParamText gives only the first element, so list values and lookups take the editor's
            // full display text instead.
            if (IsVarArray(editor.Value(i)) || kind == Kind::KindLookup)
                shown = editor.DisplayText(i);
        } else {
            // The literal is a date mask with no digits entered, which counts as empty.
            if (value.isEmpty() || (kind == Kind::KindDate && value == QLatin1String("  .  .    ")))
                continue;
        }
        text += QLatin1Char('(') + set.Params.at(i)->Name() + QStringLiteral(" = ") + shown + QStringLiteral(") ");
    }
}

bool CheckRequiredParams(const TParamSet &set, TParamEditor &editor, bool showMessage)
{
    bool result = true;
    // Runs from last to first so that the final FocusRow call lands on the topmost unfilled
    // parameter.
    for (int i = set.Count() - 1; i >= 0; --i) {
        if (set.Kind(i) == Kind::KindCategory)
            continue;
        // The old mark is removed before the test, so a field filled since the last check loses
        // its error.
        editor.SetRowError(i, false);
        if (!set.Params.at(i)->NotNull() || !ParamText(editor, i).isEmpty())
            continue;
        // The flag only silences the hints, of which there is one per unfilled field; marking and
        // focusing happen either way.
        if (showMessage) {
            ShowTrayHint(QStringLiteral("Заполните обязательные поля"),
                QStringLiteral("Не заполнено поле \"") + editor.RowCaption(i) + QLatin1Char('"'), TBalloonIcon::Error);
        }
        editor.SetRowError(i, true);
        editor.FocusRow(i);
        result = false;
    }
    return result;
}

void ClearParamValues(TParamSet &set, TParamEditor &editor)
{
    const bool grid = editor.Style() == TParamStyle::Grid;
    // Goes backwards for the same reason as CheckRequiredParams: the focus ends on the first
    // required row.
    for (int i = set.Count() - 1; i >= 0; --i) {
        const int kind = set.Kind(i);
        if (grid && kind == Kind::KindCategory)
            continue;
        if (kind == Kind::KindCheck && editor.Style() == TParamStyle::Controls)
            editor.SetTick(i, false);
        else
            editor.SetValue(i, QString());
        // The stored IDs and records are cleared along with the text, or scripts would still
        // receive the old choice. HasList avoids creating a list just to empty it.
        if (kind == Kind::KindRefBook)
            set.ParamIDs[i] = QStringLiteral("0");
        else if (kind == Kind::KindRefBookMulti && set.Filter(i)->HasList())
            set.Filter(i)->GetList()->Clear();
        if (grid) {
            editor.SetRowError(i, false);
            // A required row has just become empty, so it is marked at once without waiting for
            // the next check.
            if (set.Params.at(i)->NotNull()) {
                editor.SetRowError(i, true);
                editor.FocusRow(i);
            }
        }
    }
}

void ClearParamControl(QWidget *control)
{
    // The check box is tested before the general button branch because QCheckBox is also a
    // QAbstractButton; in the other order its caption would be erased and its tick kept. A null
    // control matches no branch and nothing happens.
    if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setChecked(false);
    else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // A fixed-choice combo box has no free text to erase, so it is set to index -1, which
        // means no selection.
        if (combo->isEditable())
            combo->setEditText(QString());
        else
            combo->setCurrentIndex(-1);
    } else if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->clear();
    else if (auto *dt = qobject_cast<QDateTimeEdit *>(control))
        dt->clear();
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(QString());
    else if (control) {
        // the project's own edits (button edits, date edits) take their text by property
        if (control->metaObject()->indexOfProperty("text") >= 0)
            control->setProperty("text", QString());
    }
}
