// Import definitions run over spreadsheets and DBF tables that the test writes itself: the rows
// read, the key, joined cells, the per-row errors and the files that cannot be read.
#include <refbooks/sprstd_excel_import.h>
#include <refbooks/sprstd_import_reader.h>
#include <refbooks/sprstd_small_lists.h>
#include <refbooks/windows/sprstd_excel_import_forms.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_xlsx.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <shapefil.h>

using namespace zelmar::testing;

namespace {

using Sheet = QList<QStringList>;

// A workbook with one sheet of texts (empty texts leave the cell out).
void writeXlsx(const QString &path, const Sheet &rows)
{
    // The writer library is reached through a table of functions, so its loading is checked before
    // the first call.
    const XlsxApi &x = xlsxApi();
    QVERIFY2(x.loaded(), qPrintable(x.error));
    lxw_workbook *book = x.workbookNew(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = x.addWorksheet(book, nullptr);
    // Rows and columns count from 0 here, while the definitions count from 1: the text at c = 0 is
    // read by a line with column 1.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].isEmpty())
                x.writeString(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    // The file is written when the workbook is closed, so the result of this call tells whether
    // there is anything to import.
    QCOMPARE(int(x.close(book)), 0);
}

// A table with text fields named after the first row, one record per further row (Windows
// Cyrillic, as the tables come).
void writeDbf(const QString &path, const Sheet &rows)
{
    // The code page named in the table must agree with the encoder used for the texts below, or a
    // reader would decode the Cyrillic wrongly.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/201");
    QVERIFY(dbf);
    // The fields are 40 bytes wide, which is 40 letters in this one-byte encoding. They must be
    // added in the order of the columns, since the values below are written by column index.
    for (const QString &name : rows.first())
        QVERIFY(DBFAddField(dbf, name.toLatin1().constData(), FTString, 40, 0) >= 0);
    QStringEncoder encode("windows-1251");
    // The first row became the field names, so row 1 of the sheet is record 0 of the table.
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QByteArray text = encode(rows[r][c]);
            // An empty text is stored as a null, the counterpart of the cell left out of the
            // workbook.
            if (text.isEmpty())
                DBFWriteNULLAttribute(dbf, r - 1, c);
            else
                DBFWriteStringAttribute(dbf, r - 1, c, text.constData());
        }
    // Closing writes out what is still buffered; the table must not be read before that.
    DBFClose(dbf);
}

// One line of an import definition in short form: which property is filled, and from where.
// definition() turns it into a stored TpdExcelImportLine.
struct Line
{
    QString prop;
    // Counts from 1 and is used for spreadsheets; `field` names the source in a DBF table. Giving
    // both lets the same lines serve either kind of file.
    int column;
    QString field;
    // Marks the property by which an existing object is found. It is last and has a default, so
    // lists of lines can leave it out.
    bool key = false;
};

} // namespace

// A case builds a definition with definition(), writes its input into `dir`, runs the import and
// compares the stored rows. Questions the import would ask are answered by the handlers from
// init() and recorded, so a case can check both that a question came and that none did. Imported
// rows are read through the session, which includes uncommitted ones.
class TestExcelImport : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestExcelImport() : ListFormFixture(QStringLiteral("excel-import")) {}

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        // This row has a key that also occurs in the imported sheet under another name, which
        // shows what happens to an object already stored.
        exec(QStringLiteral("insert into st_type_dostavka (st_type_dostavka_id, kod, name) values (1, 'OLD', 'Старый')"));
        session()->Commit();
        asked.clear();
        questions.clear();
        // Answers Yes to the plain questions, among them the offer to save the error lines; the
        // file handler below then decides whether a file is written.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            asked << text;
            return true;
        });
        // no error file unless a test names one
        keptErrorFile = SetImportErrorFileHandler([] { return QString(); });
        // `answer` is read when the question comes, not when the handler is installed, so a case
        // can change it between two runs.
        keptQuestion = SetImportQuestionHandler([this](const QString &text, bool) {
            questions << text;
            return answer;
        });
    }
    void cleanup()
    {
        // The handlers capture `this`, and some cases install ones that capture their local
        // variables, so the previous ones are put back before the database goes.
        SetAskYesNoHandler(keptAsk);
        SetImportQuestionHandler(keptQuestion);
        SetImportErrorFileHandler(keptErrorFile);
        dropEnv();
    }

    void rowsOfADefinition_data();
    void rowsOfADefinition();
    void valueThatCannotBeAssigned();
    void errorLinesGoToAFile();
    void unreadableFilesWriteNothing();
    void listWindowRunsADefinition();
    void definitionDialog();
    void lineReadsItsDefinition();

private:
    // Stores a definition with its lines and returns it ready to run. `ignoreFirst` is the number
    // of the first row to read (1 reads from the top, 2 passes over a heading), and `ignoreLast`
    // is how many rows to drop at the end.
    TpdExcelImport *definition(const QString &cls, int ignoreFirst, int ignoreLast, bool dbf, const QList<Line> &lines)
    {
        auto *def = new TpdExcelImport(session());
        def->SetName(QStringLiteral("ТЕСТ"));
        def->SetPdName(cls);
        def->SetIgnoreFirst(ignoreFirst);
        def->SetIgnoreLast(ignoreLast);
        def->SetIsDbf(dbf ? 1 : 0);
        def->SetModified(true);
        // Saved before the lines, because they refer to it by its id.
        def->Save();
        for (const Line &l : lines) {
            // The line object ends with the loop step; what remains of it is the stored row.
            TpdExcelImportLine line(session());
            line.SetExcelImportId(def->GetID());
            line.SetPropName(l.prop);
            line.SetNumColumn(l.column);
            line.SetNameColumn(l.field);
            line.SetMainProp(l.key ? 1 : 0);
            line.SetModified(true);
            line.Save();
        }
        return def;
    }
    // Gives the table as "kod=name" texts sorted by key, so that one comparison covers missing,
    // extra and renamed rows. It reads in the session and so does not depend on a commit.
    QStringList types()
    {
        QStringList out;
        std::unique_ptr<TSDQuery> q(session()->NewQuery());
        q->SetSQL(QStringLiteral("select kod, name from st_type_dostavka order by kod"));
        q->Open();
        for (; !q->Eof(); q->Next())
            out << q->FieldValue(0).toString() + QLatin1Char('=') + q->FieldValue(1).toString();
        return out;
    }
    QString file(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    // One folder serves the whole run and is removed with the test object, so files written by an
    // earlier data row are still there for the next.
    QTemporaryDir dir;
    QStringList asked;
    QStringList questions;
    // Not set by init(), so the value carries over from one case to the next; a case that depends
    // on the answer sets it first.
    TImportAnswer answer = TImportAnswer::Yes;
    TAskYesNoHandler keptAsk;
    TImportQuestionHandler keptQuestion;
    TImportErrorFileHandler keptErrorFile;
};

void TestExcelImport::rowsOfADefinition_data()
{
    QTest::addColumn<bool>("dbf");
    QTest::addColumn<bool>("xls");
    QTest::addColumn<int>("ignoreFirst");
    QTest::addColumn<int>("ignoreLast");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<bool>("joined");
    QTest::addColumn<QStringList>("stored");
    // The sheet brings OLD with the name "Новый", but "Старый" is expected: a row whose key is
    // already stored is passed over and does not update the object.
    const QStringList keyed{QStringLiteral("A1=Первый"), QStringLiteral("B2=Второй"), QStringLiteral("C3=Третий"),
                            QStringLiteral("OLD=Старый")};
    // .xlsx written here, .dbf written here, .xls the committed fixture of the same sheet
    const struct
    {
        bool dbf, xls;
        const char *kind;
    } kinds[] = {{false, false, "xlsx"}, {true, false, "dbf"}, {false, true, "xls"}};
    // The three rows in this loop run for each kind of file with the same expected result, so the
    // readers must agree on row numbers, empty cells and encoding. For the DBF table the field
    // names stand for the heading: with ignoreFirst 2 its first record, A1, is still read.
    for (const auto &k : kinds) {
        // the heading row of the sheet is skipped; the stored key OLD keeps its name
        QTest::newRow(qPrintable(QStringLiteral("%1: headings skipped, stored key skipped").arg(k.kind)))
            << k.dbf << k.xls << 2 << 0 << true << false << keyed;
        // Without lines there is nothing to fill, and the import must leave the table alone rather
        // than store empty objects.
        QTest::newRow(qPrintable(QStringLiteral("%1: no lines read nothing").arg(k.kind)))
            << k.dbf << k.xls << 2 << 0 << false << false << QStringList{QStringLiteral("OLD=Старый")};
        // Two lines name the same property, so their cells are joined with a space in between:
        // "Первый" and "а" give "Первый а".
        QTest::newRow(qPrintable(QStringLiteral("%1: one property of two cells").arg(k.kind)))
            << k.dbf << k.xls << 2 << 0 << true << true
            << QStringList{QStringLiteral("A1=Первый а"), QStringLiteral("B2=Второй б"), QStringLiteral("C3=Третий в"),
                           QStringLiteral("OLD=Старый")};
    }
    // the row before the empty key (a totals row, here) is not read
    for (bool xls : {false, true})
        QTest::newRow(xls ? "xls: last row before the empty one skipped" : "xlsx: last row before the empty one skipped")
            << false << xls << 2 << 1 << true << false
            << QStringList{QStringLiteral("A1=Первый"), QStringLiteral("B2=Второй"), QStringLiteral("OLD=Старый")};
}

void TestExcelImport::rowsOfADefinition()
{
    QFETCH(bool, dbf);
    QFETCH(bool, xls);
    QFETCH(int, ignoreFirst);
    QFETCH(int, ignoreLast);
    QFETCH(bool, withLines);
    QFETCH(bool, joined);
    QFETCH(QStringList, stored);
    const Sheet sheet{
        {QStringLiteral("KOD"), QStringLiteral("NAME"), QStringLiteral("EXTRA")},
        {QStringLiteral("A1"), QStringLiteral("Первый"), QStringLiteral("а")},
        {QStringLiteral("OLD"), QStringLiteral("Новый"), QStringLiteral("г")},
        {QStringLiteral("B2"), QStringLiteral("Второй"), QStringLiteral("б")},
        {QStringLiteral("C3"), QStringLiteral("Третий"), QStringLiteral("в")},
    };
    // Stays empty when the data row asks for a definition without lines.
    QList<Line> lines;
    if (withLines) {
        // Kod is the key, so it decides whether a row is new; Name is an ordinary value.
        lines << Line{QStringLiteral("Kod"), 1, QStringLiteral("KOD"), true}
              << Line{QStringLiteral("Name"), 2, QStringLiteral("NAME")};
        if (joined)
            lines << Line{QStringLiteral("Name"), 3, QStringLiteral("EXTRA")};
    }
    TpdExcelImport *def = definition(QStringLiteral("TpdTypeDostavka"), ignoreFirst, ignoreLast, dbf, lines);
    if (dbf) {
        writeDbf(file(QStringLiteral("types.dbf")), sheet);
        def->ImportFromDbf(file(QStringLiteral("types.dbf")));
    } else if (xls) {
        // the same sheet with its empty row and totals row, written by gnumeric's ssconvert
        // 1.12.55 from refbooks/tests/data/import_types.txt
        QFile::remove(file(QStringLiteral("types.xls")));
        // QFile::copy() does not overwrite, and the folder is shared by the data rows, so the
        // earlier copy has to be removed first.
        QVERIFY(QFile::copy(zelmar::testing::sourceDir() + QStringLiteral("/refbooks/tests/data/import_types.xls"),
                            file(QStringLiteral("types.xls"))));
        def->ImportFromExcel(file(QStringLiteral("types.xls")));
    } else {
        Sheet withEnd = sheet;
        // The sheet then has the heading in row 1, A1 to C3 in rows 2 to 5, an empty row 6 and the
        // totals in row 7. Reading ends at the empty key, so "Итого" is not stored. ignoreLast
        // counts back from that end: with 1 it drops row 5 (C3), not the totals.
        withEnd << QStringList{} << QStringList{QStringLiteral(""), QStringLiteral("Итого")};
        writeXlsx(file(QStringLiteral("types.xlsx")), withEnd);
        def->ImportFromExcel(file(QStringLiteral("types.xlsx")));
    }
    QCOMPARE(types(), stored);
    // No question means that no row failed, since error lines would have been offered for a file.
    QVERIFY(asked.isEmpty());
}

void TestExcelImport::valueThatCannotBeAssigned()
{
    // The sheet has no heading, and the failing row comes first, so the second row shows whether
    // the import went on.
    const Sheet sheet{{QStringLiteral("KASSA"), QStringLiteral("abc")}, {QStringLiteral("BILET"), QStringLiteral("5")}};
    writeXlsx(file(QStringLiteral("seq.xlsx")), sheet);
    // definitions themselves are the objects here: a number column that holds no number fails
    const QList<Line> lines{{QStringLiteral("Name"), 1, QString()}, {QStringLiteral("IgnoreFirst"), 2, QString()}};
    // Counts within the session, so rows that the import stored but did not commit are included.
    auto count = [&](const char *name) {
        return SessionValue(session(), QStringLiteral("select count(*) from excel_import where name = '%1'").arg(QLatin1String(name)))
            .toInt();
    };
    // with an error list the row is reported and the import goes on
    TpdExcelImport *def = definition(QStringLiteral("TpdExcelImport"), 1, 0, false, lines);
    // Keeps the definition through the rollbacks below; it is run three times.
    session()->Commit();
    QStringList errors;
    // An empty failure text means that nothing was thrown: with a list to write to, a bad row is
    // not an exception.
    QCOMPARE(failureText([&] { def->ImportFromExcel(file(QStringLiteral("seq.xlsx")), nullptr, nullptr, &errors); }), QString());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("Запись \r\n KASSA abc\r\n")), qPrintable(errors.first()));
    QVERIFY(errors.first().endsWith(QStringLiteral(" не может быть загружена.")));
    // The list of errors takes the place of the question, so the user is not asked about single
    // rows.
    QVERIFY(questions.isEmpty());
    QCOMPARE(count("BILET"), 1);
    // The 5 went through the same conversion that "abc" failed, which shows that the value and not
    // the property was the cause.
    QCOMPARE(SessionValue(session(), QStringLiteral("select ignore_first from excel_import where name = 'BILET'")).toInt(), 5);
    // Removes the BILET row of the first run, so the counts after the second run start from 0.
    session()->Rollback();

    // without one the user is asked; No ends the run, and the rollback of the run leaves nothing
    answer = TImportAnswer::No;
    // The first run already offered its error lines for a file; without clearing, the comparison
    // below would find two questions.
    asked.clear();
    bool aborted = false;
    // The answer No reaches the caller as EAbort, which is caught by type to tell it from an
    // ordinary failure.
    try {
        def->ImportFromExcel(file(QStringLiteral("seq.xlsx")));
    } catch (const EAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.first().endsWith(QStringLiteral(" не может быть загружена. Продолжить?")));
    QCOMPARE(count("KASSA"), 0);
    // BILET stands after the failing row, so 0 shows that the run ended there.
    QCOMPARE(count("BILET"), 0);
    session()->Rollback();
    // Counted again after a rollback to show that the aborted run had left nothing behind in the
    // session.
    QCOMPARE(count("KASSA") + count("BILET"), 0);
    // the error lines were offered for a file
    QCOMPARE(asked, QStringList{QStringLiteral("Сохранить список ошибок в файл?")});

    // Yes goes on with the next row
    answer = TImportAnswer::Yes;
    questions.clear();
    def->ImportFromExcel(file(QStringLiteral("seq.xlsx")));
    QCOMPARE(questions.size(), 1);
    // The failing row is left out as a whole: its name could be assigned, but no object with it is
    // stored.
    QCOMPARE(count("KASSA"), 0);
    QCOMPARE(count("BILET"), 1);
}

void TestExcelImport::errorLinesGoToAFile()
{
    writeXlsx(file(QStringLiteral("bad.xlsx")), Sheet{{QStringLiteral("KASSA"), QStringLiteral("abc")}});
    TpdExcelImport *def = definition(QStringLiteral("TpdExcelImport"), 1, 0, false,
                                     {{QStringLiteral("Name"), 1, QString()}, {QStringLiteral("IgnoreFirst"), 2, QString()}});
    const QString errorsFile = file(QStringLiteral("errors.txt"));
    // Naming a file here, together with the Yes from init(), is what makes the import write the
    // error lines.
    SetImportErrorFileHandler([&] { return errorsFile; });
    QStringList errors;
    def->ImportFromExcel(file(QStringLiteral("bad.xlsx")), nullptr, nullptr, &errors);
    QCOMPARE(asked, QStringList{QStringLiteral("Сохранить список ошибок в файл?")});
    QFile written(errorsFile);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // In the file the cells are set apart by tabs, unlike the message text, which uses spaces. The
    // check covers the beginning of the line and leaves open the error text that follows.
    QVERIFY2(text.startsWith(QStringLiteral("\tKASSA\tabc\t")), qPrintable(text));
}

void TestExcelImport::unreadableFilesWriteNothing()
{
    const Sheet sheet{{QStringLiteral("A1"), QStringLiteral("Первый")}, {QStringLiteral("B2"), QStringLiteral("Второй")}};
    writeXlsx(file(QStringLiteral("full.xlsx")), sheet);
    QFile full(file(QStringLiteral("full.xlsx")));
    QVERIFY(full.open(QIODevice::ReadOnly));
    QFile cut(file(QStringLiteral("cut.xlsx")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // An .xlsx file is a zip archive with its directory at the end, so the first half cannot be
    // opened as one although it begins correctly.
    cut.write(full.readAll().left(int(full.size() / 2)));
    // Closed before the import so that the shortened contents are on disk when it reads them.
    cut.close();
    QFile notDbf(file(QStringLiteral("text.dbf")));
    QVERIFY(notDbf.open(QIODevice::WriteOnly));
    notDbf.write("this is no table\n");
    notDbf.close();
    const QList<Line> lines{{QStringLiteral("Kod"), 1, QStringLiteral("KOD"), true}, {QStringLiteral("Name"), 2, QStringLiteral("NAME")}};
    // The two definitions differ in the DBF flag alone, so each damaged file meets the reader
    // meant for its kind.
    TpdExcelImport *sheetDef = definition(QStringLiteral("TpdTypeDostavka"), 1, 0, false, lines);
    TpdExcelImport *dbfDef = definition(QStringLiteral("TpdTypeDostavka"), 1, 0, true, lines);
    const QString cutText = failureText([&] { sheetDef->ImportFromExcel(file(QStringLiteral("cut.xlsx"))); });
    QVERIFY2(cutText.startsWith(QStringLiteral("Не удалось прочитать файл ") + file(QStringLiteral("cut.xlsx"))), qPrintable(cutText));
    const QString dbfText = failureText([&] { dbfDef->ImportFromDbf(file(QStringLiteral("text.dbf"))); });
    QVERIFY2(dbfText.startsWith(QStringLiteral("Не удалось прочитать файл ") + file(QStringLiteral("text.dbf"))), qPrintable(dbfText));
    // A bare file name without a folder is refused for its path, with a message different from
    // that for a file that cannot be read.
    QCOMPARE(failureText([&] { dbfDef->ImportFromDbf(QStringLiteral("types.dbf")); }),
             QStringLiteral("Некорректный путь к файлу."));
    // Three failed runs must leave just the row from init().
    QCOMPARE(types(), QStringList{QStringLiteral("OLD=Старый")});
    // the whole file reads as it was written
    const TImportTable table = ReadXlsxRows(file(QStringLiteral("full.xlsx")));
    // The table counts rows and columns from 1: cell (2, 2) is the name in the second row. This
    // also shows that the half file failed because it was cut, not because of how it was written.
    QCOMPARE(table.cell(2, 2), QStringLiteral("Второй"));
}

void TestExcelImport::listWindowRunsADefinition()
{
    writeXlsx(file(QStringLiteral("types.xlsx")),
              Sheet{{QStringLiteral("A1"), QStringLiteral("Первый")}, {QStringLiteral("B2"), QStringLiteral("Второй")}});
    writeXlsx(file(QStringLiteral("bad.xlsx")), Sheet{{QStringLiteral("KASSA"), QStringLiteral("abc")}});
    definition(QStringLiteral("TpdTypeDostavka"), 1, 0, false,
               {{QStringLiteral("Kod"), 1, QString(), true}, {QStringLiteral("Name"), 2, QString()}});
    TpdExcelImport *numbers = definition(QStringLiteral("TpdExcelImport"), 1, 0, false,
                                         {{QStringLiteral("Name"), 1, QString()}, {QStringLiteral("IgnoreFirst"), 2, QString()}});
    // definition() gives the same name to whatever it makes; this one is renamed to tell the two
    // apart.
    numbers->SetName(QStringLiteral("ЧИСЛА"));
    numbers->SetModified(true);
    numbers->Save();
    // Committed so that undoing a failed run later cannot remove the definitions themselves.
    session()->Commit();
    // Declared before the forms and so destroyed after them, since the forms use these parameters
    // while they live.
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    auto form = OpenListForm<TFormImportExcel>(opened, 1, QStringLiteral("TpdTypeDostavka"));
    // Two definitions are stored, but the list parameter limits the window to those of the given
    // class.
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QString filter;
    // Stands in for the file dialog: it notes the filter offered and returns the path as if the
    // user had picked it.
    SetImportFileHandler([&](QWidget *, const QString &f) {
        filter = f;
        return file(QStringLiteral("types.xlsx"));
    });
    form->aLoadFile->trigger();
    // Taken out at once, because it captures local variables and cleanup() does not reset this
    // handler.
    SetImportFileHandler({});
    QCOMPARE(filter, QStringLiteral("*.xls *.xlsx"));
    QCOMPARE(types(), (QStringList{QStringLiteral("A1=Первый"), QStringLiteral("B2=Второй"), QStringLiteral("OLD=Старый")}));
    saveScreenshot(form.get(), QStringLiteral("import_excel_list"));
    form.reset();

    // a run the user stops leaves the database as it was, and another window's pending row
    exec(QStringLiteral("insert into st_type_dostavka (st_type_dostavka_id, kod, name) values (2, 'PEND', 'Ждёт')"));
    auto all = OpenListForm<TFormImportExcel>(opened, 1, QStringLiteral("TpdExcelImport"));
    // LoadFile() runs the definition on the current row, so the one expecting a number has to be
    // selected first.
    QVERIFY(all->Dataset()->Locate(QStringLiteral("ID"), IDToStr(numbers->GetID())));
    answer = TImportAnswer::No;
    // A run stopped by the user comes back as false; the exception does not leave the window.
    QVERIFY(!all->LoadFile(file(QStringLiteral("bad.xlsx"))));
    QCOMPARE(questions.size(), 1);
    QCOMPARE(SessionValue(session(), QStringLiteral("select count(*) from excel_import where name = 'KASSA'")).toInt(), 0);
    // a file that cannot be read names itself and writes nothing
    QStringList shown;
    // Put in place for one call and restored right after, as cleanup() does not touch the message
    // handler in this class.
    TShowMessageHandler keptMessage = SetShowMessageHandler([&](const QString &text) { shown << text; });
    QVERIFY(!all->LoadFile(file(QStringLiteral("missing.xlsx"))));
    SetShowMessageHandler(keptMessage);
    QCOMPARE(shown, QStringList{QStringLiteral("Не удалось прочитать файл ") + file(QStringLiteral("missing.xlsx"))
                                + QStringLiteral(": файл не существует")});
    // The PEND row was never committed, so its presence shows that the failed runs undid their own
    // work and not the whole session.
    QVERIFY(types().contains(QStringLiteral("PEND=Ждёт")));
}

void TestExcelImport::definitionDialog()
{
    TpdExcelImport *def = definition(QStringLiteral("TpdTypeDostavka"), 1, 0, false,
                                     {{QStringLiteral("Kod"), 1, QStringLiteral("KOD"), true}});
    session()->Commit();
    TParamsEdit params(def, TParamsEdit::mdEdit, session());
    std::unique_ptr<TFormExcelImportDlg> dialog(static_cast<TFormExcelImportDlg *>(
        TFormBaseDBGridDlg::CreateWithParams(&TFormExcelImportDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
    // The lines are loaded before the dialog is shown, and the row count below depends on it.
    dialog->LoadDetails();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    DataGrid *grid = dialog->DBGrid();
    QCOMPARE(dialog->Dataset()->RecordCount(), 1);
    // A spreadsheet definition finds its cells by number, a DBF one by field name, so the grid
    // shows the column that matters for the kind; the click on the check box must swap them at
    // once.
    QVERIFY(grid->isColumnVisible(grid->columnByField(QStringLiteral("NumColumn"))));
    QVERIFY(!grid->isColumnVisible(grid->columnByField(QStringLiteral("NameColumn"))));
    dialog->cbIsDbf->click();
    QVERIFY(!grid->isColumnVisible(grid->columnByField(QStringLiteral("NumColumn"))));
    QVERIFY(grid->isColumnVisible(grid->columnByField(QStringLiteral("NameColumn"))));
    // the property chooser asks the class descriptions of the definition's class
    TNsiChoice seen;
    // Plays a user who picks "Name": the choice is passed back through `value`, and true says that
    // something was chosen. The request is kept in `seen` for the checks below.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QStringLiteral("Name");
        return true;
    });
    dialog->ChooseProperty();
    SetSelectFromNsiHandler({});
    QCOMPARE(seen.NodeNum, 6113);
    // The class name must be the first element of the list parameter, so that the chooser offers
    // the properties of that class.
    QCOMPARE(seen.ListParam.toList().value(0).toString(), QStringLiteral("TpdTypeDostavka"));
    // The chosen name goes into the current line of the grid, replacing the "Kod" it was stored
    // with.
    QCOMPARE(qobject_cast<TpdExcelImportLine *>(dialog->Dataset()->GetCurrentObject())->PropName(), QStringLiteral("Name"));
    saveScreenshot(dialog.get(), QStringLiteral("import_excel_dialog"));
}

// A line of a stored definition reads the definition it belongs to, read-only and on first use.
void TestExcelImport::lineReadsItsDefinition()
{
    TpdExcelImport *def = definition(QStringLiteral("TpdTypeDostavka"), 1, 0, false,
                                     {{QStringLiteral("Kod"), 1, QStringLiteral("KOD"), true}});
    session()->Commit();
    // The id is taken before the caches are cleared; from there on the case works with the id and
    // not with `def`.
    const TObjectID defId = def->GetID();
    // Without this the line might be given the object still in memory, and the reading from the
    // database would go untested.
    session()->ClearCaches();
    std::unique_ptr<TPDList> lines(TPDList::CreateWhere(session(), QStringLiteral("excel_import_id = ") + IDToStr(defId),
                                                        &TpdExcelImportLine::staticMetaObject));
    QCOMPARE(lines->Count(), 1);
    auto *line = qobject_cast<TpdExcelImportLine *>(lines->Item(0));
    QVERIFY(line);
    // The line was loaded with the id of its definition; this first call has to fetch the object
    // for it.
    TpdExcelImport *read = line->ExcelImport();
    QVERIFY(read);
    QCOMPARE(read->GetID(), defId);
    QCOMPARE(read->Name(), QStringLiteral("ТЕСТ"));
    QCOMPARE(read->PdName(), QStringLiteral("TpdTypeDostavka"));
    // A second call gives the same object, so the definition is not read again on each access.
    QCOMPARE(line->ExcelImport(), read);
    // A missing property gives the index -1 and so an invalid QMetaProperty, which the next check
    // catches.
    const QMetaProperty prop = TpdExcelImportLine::staticMetaObject.property(
        TpdExcelImportLine::staticMetaObject.indexOfProperty("ExcelImport"));
    QVERIFY(prop.isValid());
    QVERIFY(!prop.isWritable());
    // Not being stored marks the object as derived from the id, which is what the line keeps in
    // its row.
    QVERIFY(!prop.isStored());
}

QTEST_MAIN(TestExcelImport)
#include "tst_excel_import.moc"
