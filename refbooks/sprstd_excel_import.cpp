// Import definitions and the import that runs one over a spreadsheet or a DBF table.
#include "sprstd_excel_import.h"

#include "sprstd_import_reader.h"
#include "sprstd_text_lookup.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_routines.h>

#include <QMetaProperty>

#include <algorithm>

namespace {

// Turns the rows of a spreadsheet or DBF table into stored objects of the class a definition
// names. The source is read whole into a TImportTable, then an apply step walks it: it creates an
// object, looks its key up among the stored ones, saves it to get an id, assigns the cells by
// property path and saves again. The definition's lines are taken in id order, which settles the
// key line and the order in which texts are joined. Two process-wide handlers connect the import
// to the windows. Progress handling is put back before closing questions or the silent abort.
TImportQuestionHandler &questionHandler()
{
    // A function-local static is made on the first call, so a handler can be set whatever the
    // order in which other statics are initialised.
    static TImportQuestionHandler handler;
    return handler;
}

TImportErrorFileHandler &errorFileHandler()
{
    static TImportErrorFileHandler handler;
    return handler;
}

// Without a handler an import that has no error list stops at its first bad value, because No ends
// it.
TImportAnswer ask(const QString &text, bool yesToAll)
{
    return questionHandler() ? questionHandler()(text, yesToAll) : TImportAnswer::No;
}

// The session's progress handler is put back, with a last empty report, however the import ends.
class ProgressScope
{
public:
    // The handler is copied, so reports go to the one that was set when the import began. The
    // session has to outlive this object, which writes to it on the way out.
    explicit ProgressScope(TDMSession *session) : m_session(session), m_saved(session->OnProgress) {}
    ~ProgressScope()
    {
        m_session->OnProgress = m_saved;
        if (m_saved) {
            bool cancel = false;
            m_saved(nullptr, QString(), cancel, 0, 0);
        }
    }
    void report(const QString &text, int done, int total)
    {
        if (!m_saved)
            return;
        bool cancel = false;
        // Whole percent, rounded down: row 3 of 8 gives 300 / 8 = 37. A total of 0 gives 0 instead
        // of a division by zero.
        m_saved(nullptr, text, cancel, total > 0 ? done * 100 / total : 0, done);
    }

private:
    TDMSession *m_session;
    TProgressEvent m_saved;
};

// Assigns the cell to the property; text joins what a text property holds already with a blank.
void assignValue(TPDObject *object, const QString &path, const QString &cell)
{
    // Joining applies to QString properties alone; a number or a date is replaced. Two lines that
    // name the same text property, with cells "Иванов" and "Пётр", leave "Иванов Пётр" in it.
    const QMetaProperty info = FindPropInfoByPathQuiet(object->metaObject(), path);
    QString value = cell;
    if (info.isValid() && info.metaType().id() == QMetaType::QString) {
        const QString held = GetPDPropValue(object, path).toString();
        if (!held.isEmpty())
            value = held + QLatin1Char(' ') + cell;
    }
    // The message quotes the cell and not the joined text, so the user sees what stands in the
    // source. The row loops catch this error and treat it as a bad value.
    if (!SetPropValueByPath(object, path, value))
        throw EFWError(QStringLiteral("Значение \"") + QuotedValue(cell) + QStringLiteral("\" не подходит для свойства ") + path);
}

void writeErrorFile(const QStringList &errorLines)
{
    // An import without errors asks nothing. The file name is asked for after the user has agreed
    // to a file.
    if (errorLines.isEmpty() || !AskYesNo(QStringLiteral("Сохранить список ошибок в файл?"), TQuestionKind::Confirmation))
        return;
    const QString name = errorFileHandler() ? errorFileHandler()() : QString();
    if (name.isEmpty())
        return;
    // written whole under a temporary name: a failed write leaves the file that was there
    QString text;
    for (const QString &line : errorLines)
        text += line + QLatin1Char('\n');
    WriteFileWhole(name, text.toUtf8());
}

// What the key of a row makes of its new object: the end of the import (an empty key, or the
// end the caller saw; the object is discarded), a stored object (the row is skipped; the object,
// now the stored one, stays in the target list), or a new object, saved so that it has an id.
enum class TKeyStep { End, Stored, New };

// Ownership depends on the result. After End the object is gone; after Stored it is gone unless a
// target list owns it; after New the caller must go on with it. A definition without a key gives
// New for each row.
TKeyStep keyStep(TPDObject *object, bool hasKey, const QString &key, bool endHere, TPDList *targetList)
{
    if (hasKey) {
        if (key.isEmpty() || endHere) {
            delete object;
            return TKeyStep::End;
        }
        if (object->LoadByKodValue(key)) {
            if (!targetList)
                delete object;
            return TKeyStep::Stored;
        }
    }
    // Nothing has been assigned from the row yet, so the object is marked changed by hand before
    // the save that gives it its id.
    object->SetModified(true);
    object->Save();
    return TKeyStep::New;
}

} // namespace

TImportQuestionHandler SetImportQuestionHandler(TImportQuestionHandler handler)
{
    // The former handler is returned so that a caller can put it back later. An empty handler
    // restores the default answer, No.
    return std::exchange(questionHandler(), std::move(handler));
}

TImportErrorFileHandler SetImportErrorFileHandler(TImportErrorFileHandler handler)
{
    return std::exchange(errorFileHandler(), std::move(handler));
}

// --- lines ------------------------------------------------------------------------------------

TpdExcelImportLine::TpdExcelImportLine(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdExcelImport *TpdExcelImportLine::ExcelImport()
{
    return GetReference(m_import, m_importId);
}

TdmExcelImportLine::TdmExcelImportLine(TDMSession *session)
    : TSQLObject3(session)
{
    // Properties are named here as text, so one renamed in the class has to be renamed in this
    // list too.
    const QMetaObject *c = &TpdExcelImportLine::staticMetaObject;
    AddField(c, QStringLiteral("ExcelImportId"), QStringLiteral("excel_import_id"), QStringLiteral("EXCEL_IMPORT"));
    AddField(c, QStringLiteral("PropName"), QStringLiteral("prop_name"));
    AddField(c, QStringLiteral("MainProp"), QStringLiteral("main_prop"), QString(), 1);
    AddField(c, QStringLiteral("NumColumn"), QStringLiteral("num_column"), QString(), 18);
    AddField(c, QStringLiteral("NameColumn"), QStringLiteral("name_column"), QString(), 32);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

// --- definitions --------------------------------------------------------------------------------

TpdExcelImport::TpdExcelImport(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdExcelImportLineList *TpdExcelImport::Lines()
{
    // The filter takes the definition's id as it stands at the first call; later calls return the
    // same list.
    if (!m_lines)
        m_lines = static_cast<TpdExcelImportLineList *>(
            TPDList::CreateByFilter(this, {QVariant::fromValue(GetID())}, {QStringLiteral("ExcelImportId")},
                                    &TpdExcelImportLine::staticMetaObject, &TpdExcelImportLineList::staticMetaObject));
    return m_lines;
}

void TpdExcelImport::Delete()
{
    // The lines hold the definition's id, so they are deleted and saved before the definition
    // itself goes. A definition without an id has no stored lines to look for.
    if (HasID()) {
        TpdExcelImportLineList *lines = Lines();
        lines->DeleteAll();
        lines->SaveAll();
    }
    TPDObject::Delete();
}

QList<TpdExcelImportLine *> TpdExcelImport::linesById()
{
    QList<TpdExcelImportLine *> lines;
    TpdExcelImportLineList *list = Lines();
    for (int i = 0; i < list->Count(); ++i)
        lines << static_cast<TpdExcelImportLine *>(list->Item(i));
    std::sort(lines.begin(), lines.end(),
              [](TpdExcelImportLine *a, TpdExcelImportLine *b) { return a->GetID() < b->GetID(); });
    return lines;
}

TPDObject *TpdExcelImport::newObject(TPDList *targetList, QObject *chooser)
{
    // The class is looked up for each row, so a definition with an unknown class fails at the
    // first row and not on a source without rows.
    TPDClass cls = FindPDClass(m_pdName);
    if (!cls)
        throw EFWError(QStringLiteral("Класс ") + m_pdName + QStringLiteral(" не найден"));
    TPDObject *object = TPDObject::Create(cls, targetList ? static_cast<TFWObject *>(targetList)
                                                           : static_cast<TFWObject *>(GetSession()));
    // This runs before the key is looked up, so it also happens for rows that prove to be stored
    // already or that end the import.
    object->BeforeImport(chooser);
    return object;
}

void TpdExcelImport::ImportFromExcel(const QString &fileName, TPDList *targetList, QObject *chooser,
                                     QStringList *errorList)
{
    // the whole file is read before anything is written, and only the columns the lines name
    int maxColumn = 1;
    // The limit starts at 1 because the readers take 0 as no limit. Lines on columns 2, 5 and 3
    // give 5.
    for (TpdExcelImportLine *line : linesById())
        maxColumn = std::max(maxColumn, line->NumColumn());
    const TImportTable table = ReadSpreadsheetRows(fileName, maxColumn);
    ImportSheetRows(table, targetList, chooser, errorList);
}

void TpdExcelImport::ImportFromDbf(const QString &fileName, TPDList *targetList, QObject *chooser,
                                   QStringList *errorList)
{
    // Either kind of slash will do. A bare name such as goods.dbf has none and is refused before
    // the file is opened.
    const int slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    if (slash < 0)
        throw EFWError(QStringLiteral("Некорректный путь к файлу."));
    const TImportTable table = ReadDbfRows(fileName);
    ImportDbfRecords(table, targetList, chooser, errorList);
}

void TpdExcelImport::ImportSheetRows(const TImportTable &table, TPDList *targetList, QObject *chooser,
                                     QStringList *errorList)
{
    const QList<TpdExcelImportLine *> lines = linesById();
    if (lines.isEmpty())
        return;
    // 0 stands for no key. A key line whose column number is 0 therefore counts as none.
    int keyColumn = 0;
    for (TpdExcelImportLine *line : lines)
        if (line->MainProp() == 1) {
            keyColumn = line->NumColumn();
            break;
        }
    // Looks at the columns named by the lines and at no others. A row that is blank in all of them
    // ends the data, even when its other columns are filled.
    auto rowCells = [&](int row) {
        QStringList cells;
        for (TpdExcelImportLine *line : lines)
            if (const QString cell = table.cell(row, line->NumColumn()); !cell.isEmpty())
                cells << cell;
        return cells;
    };
    // IgnoreFirst 3 starts at row 3 and so skips two heading rows; 0 or a negative number starts
    // at row 1.
    const int first = std::max(1, m_ignoreFirst);
    int total = 0;
    // The count serves the progress report. An empty key can end the import before this total is
    // reached.
    while (!rowCells(first + total).isEmpty())
        ++total;
    QStringList errorLines;
    bool stopped = false;
    {
        // The enclosing block ends before the error file is offered and before Abort, so the
        // session has its own handler back by then.
        ProgressScope progress(GetSession());
        bool yesToAll = false;
        for (int row = first, done = 0;; ++row, ++done) {
            progress.report(QStringLiteral("Загрузка из Excel"), done, total);
            const QStringList cells = rowCells(row);
            if (cells.isEmpty())
                break;
            // the user is shown at most the start of each cell
            QString rowText;
            for (const QString &cell : cells)
                rowText += QLatin1Char(' ') + QuotedValue(cell);
            TPDObject *object = newObject(targetList, chooser);
            // With IgnoreLast 1 a row is loaded if the next one has a key as well. With keys in
            // rows 2 to 5 and none in row 6, rows 2 to 4 are loaded and row 5, such as a line of
            // totals, ends the import.
            const TKeyStep step =
                keyStep(object, keyColumn > 0, table.cell(row, keyColumn),
                        keyColumn > 0 && m_ignoreLast == 1 && table.cell(row + 1, keyColumn).isEmpty(), targetList);
            if (step == TKeyStep::End)
                break;
            if (step == TKeyStep::Stored)
                continue;
            bool dropped = false;
            for (TpdExcelImportLine *line : lines) {
                try {
                    assignValue(object, line->PropName(), table.cell(row, line->NumColumn()));
                } catch (const EAbort &) {
                    // The silent abort is caught ahead of the general case, so it leaves the
                    // import instead of being listed as a bad value.
                    throw;
                } catch (const std::exception &e) {
                    const QString message = ExceptionMessage(e);
                    // The error file gets the full cells, separated by tabs, while the message on
                    // screen gets the shortened ones.
                    errorLines << QLatin1Char('\t') + cells.join(QLatin1Char('\t')) + QLatin1Char('\t') + message;
                    const QString shown = rowText + QStringLiteral("\r\n") + message;
                    // the row is not loaded: neither it nor what its other cells would make stays
                    object->Delete();
                    // keyStep has already saved the object, so its stored record is deleted first
                    // and the object in memory after it.
                    delete object;
                    dropped = true;
                    // With an error list the user is not asked about the row, whatever the handler
                    // would answer.
                    if (errorList) {
                        errorList->append(QStringLiteral("Запись \r\n") + shown + QStringLiteral("\r\n не может быть загружена."));
                    } else if (!yesToAll) {
                        const TImportAnswer answer = ask(
                            QStringLiteral("Запись \r\n") + shown + QStringLiteral("\r\n не может быть загружена. Продолжить?"),
                            true);
                        if (answer == TImportAnswer::No)
                            stopped = true;
                        else if (answer == TImportAnswer::YesToAll)
                            yesToAll = true;
                    }
                    // One bad cell settles the row, so its other cells are not tried. The flags
                    // carry the decision out of this inner loop.
                    break;
                }
            }
            if (stopped)
                break;
            if (dropped)
                continue;
            object->AfterHook1();
            // The first save, in keyStep, gave the id; this one stores the assigned values and
            // whatever the hook before it has changed.
            object->Save();
            if (!targetList)
                delete object;
        }
    }
    // The list is offered after a stopped import too, which is why Abort comes after it.
    writeErrorFile(errorLines);
    if (stopped)
        Abort();
}

void TpdExcelImport::ImportDbfRecords(const TImportTable &table, TPDList *targetList, QObject *chooser,
                                      QStringList *errorList)
{
    const QList<TpdExcelImportLine *> lines = linesById();
    if (lines.isEmpty())
        return;
    QString keyField;
    for (TpdExcelImportLine *line : lines)
        if (line->MainProp() == 1) {
            keyField = line->NameColumn();
            break;
        }
    bool stopped = false;
    {
        ProgressScope progress(GetSession());
        const int total = int(table.rows.size());
        for (int record = 0; record < total && !stopped; ++record) {
            progress.report(QStringLiteral("Загрузка из ДБФ"), record, total);
            TPDObject *object = newObject(targetList, chooser);
            // IgnoreLast plays no part for tables. A key field the table lacks reads as empty, so
            // the import then ends at its first record.
            const TKeyStep step = keyStep(object, !keyField.isEmpty(), table.field(record, keyField), false, targetList);
            if (step == TKeyStep::End)
                break;
            if (step == TKeyStep::Stored)
                continue;
            for (TpdExcelImportLine *line : lines) {
                const QString value = table.field(record, line->NameColumn());
                // A blank field is passed over, so the property keeps what the new object already
                // holds.
                if (value.isEmpty())
                    continue;
                try {
                    assignValue(object, line->PropName(), value);
                } catch (const EAbort &) {
                    throw;
                } catch (const std::exception &e) {
                    QString message = ExceptionMessage(e) + QStringLiteral("\r\n");
                    for (TpdExcelImportLine *other : lines)
                        if (const QString v = table.field(record, other->NameColumn()); !v.isEmpty())
                            message += QLatin1Char(' ') + QuotedValue(v);
                    if (errorList) {
                        errorList->append(QStringLiteral("Запись \r\n") + message + QStringLiteral("\r\n не может быть загружена."));
                        // Goes on with the next field of the same record, which is then saved
                        // without the bad value.
                        continue;
                    }
                    // Each bad value is asked about anew, and anything but Yes stops the import.
                    if (ask(QStringLiteral("Запись \r\n") + message + QStringLiteral("\r\n не может быть загружена. Продолжить?"),
                            false)
                        == TImportAnswer::Yes)
                        continue;
                    object->Delete();
                    delete object;
                    // The null pointer tells the record loop that this record is gone and must not
                    // be saved.
                    object = nullptr;
                    stopped = true;
                    break;
                }
            }
            if (!object)
                break;
            object->AfterHook1();
            object->Save();
            if (!targetList)
                delete object;
        }
    }
    if (stopped)
        Abort();
}

TdmExcelImport::TdmExcelImport(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdExcelImport::staticMetaObject;
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"));
    AddField(c, QStringLiteral("PdName"), QStringLiteral("pd_name"));
    AddField(c, QStringLiteral("IgnoreFirst"), QStringLiteral("ignore_first"), QString(), 18);
    AddField(c, QStringLiteral("IgnoreLast"), QStringLiteral("ignore_last"), QString(), 1);
    AddField(c, QStringLiteral("IsDbf"), QStringLiteral("is_dbf"), QString(), 1);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

void TdmExcelImport::OpenByName(const QString &name)
{
    // Ordering by id gives a fixed order when several definitions share a name.
    OpenByUpperText(this, QStringLiteral("Name"), name, QStringLiteral("upper(name) = :TEXT_VALUE order by excel_import_id"));
}

void RegisterExcelImportClasses()
{
    RegisterClassOnce(&TpdExcelImport::staticMetaObject, QStringLiteral("Экспорт из Excel"), &TdmExcelImport::staticMetaObject);
    RegisterClassOnce(&TpdExcelImportLine::staticMetaObject, QStringLiteral("Экспорт из Excel - линии"),
                      &TdmExcelImportLine::staticMetaObject);
}
