// The export and import log windows on a real database: clearing rows, the page "Подробно"
// through a style sheet, walking an archive's files and deleting them again.
#include <flow/windows/flow_exchange_log_forms.h>
#include <flow/windows/flow_windows.h>

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/flow.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <refbooks/sprstd_constants.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/form_browser.h>
#include <forms/grid/grid_types.h>
#include <forms/tests/forms_testing.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace zelmar::testing;

namespace {

// A style sheet that shows the file's title as a heading.
const char *const StyleSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><body><h1>Файл <xsl:value-of select="/file/title"/></h1></body></html>
  </xsl:template>
</xsl:stylesheet>
)";

// Opening with WriteOnly truncates, so a second write to the same path replaces the old content.
// The QFile closes at the end of the function, so the bytes are on disk before a caller zips or
// transforms the file. QVERIFY2 returns from this helper only: a failed open marks the test as
// failed, but the caller runs on.
void logFormsWrite(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// The title goes in unescaped, so it must not hold XML markup such as "<" or "&". The element path
// /file/title is the one StyleSheet selects: exchangeXml("A") comes out as the heading "Файл A".
QByteArray exchangeXml(const QString &title)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><file><title>") + title.toUtf8()
        + QByteArrayLiteral("</title></file>");
}

// Gives the first column of the first row, or an invalid QVariant when the query finds no row. The
// value is copied out before the query is closed.
QVariant logFormsValue(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

// What the page view shows, as plain text.
QString shownText(TFormExchangeLog *form)
{
    return form->wbDetails()->PlainText().simplified();
}

} // namespace

// QtTest runs the slots in the order declared here, on one object, with init() and cleanup()
// around each. The database environment is therefore new for each test, but folder is not: files
// left by one test are still there in the next. The walk over the archive compares the full file
// list of the folder, so a test placed before it must leave no files behind; the later ones empty
// the folder or compare with a listing taken beforehand.
class TestFlowExchangeLogForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registeredUnderTheirCaptionsAndNodes();
    void clearStopsAtARowWithAFile();
    void detailsWalkTheArchiveAndBackToTheLogDeletesItsFiles();
    void detailsOfOneFileUseTheFolderStyleSheet();
    void detailsRefuseABombArchive();
    void styleSheetWritesNoFiles();
    void exportLogOpensTheFileOutside();

private:
    // Gives the caller the form, or null when its window is not exposed in time, so each caller
    // checks the result before using it.
    std::unique_ptr<TFormExchangeLog> open(TFormClass cls);
    void addExportLog(const QString &description, const QString &file);

    std::unique_ptr<FormsTestEnv> env;
    // The forms get a plain pointer to their parameters, so the objects are kept here until
    // cleanup(), after the test's local forms are gone. Holding them by unique_ptr keeps their
    // addresses stable while the vector grows.
    std::vector<std::unique_ptr<TParamsDBGrid>> params;
    QTemporaryDir folder;
    // ID of the outgoing procedure saved by init(); the export log rows of the tests hang on it.
    TObjectID out;
};

// Builds the least data an export log row needs. The process is saved before the procedure,
// because the procedure refers to it by ID, and the ID of the saved procedure is then kept in out
// for addExportLog().
void TestFlowExchangeLogForms::init()
{
    env = std::make_unique<FormsTestEnv>();
    QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    RegisterCommonClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    TpdProcessIn process(env->session());
    process.SetKod(QStringLiteral("SALE"));
    process.SetName(QStringLiteral("Продажа"));
    process.Save();
    TpdProcessOut procedure(env->session());
    procedure.SetProcessInID(process.GetID());
    procedure.SetName(QStringLiteral("В офис"));
    procedure.Save();
    env->session()->Commit();
    out = procedure.GetID();
}

// The parameters go first and the environment last, so nothing made for a form outlives the
// database session it was opened with.
void TestFlowExchangeLogForms::cleanup()
{
    params.clear();
    env.reset();
}

// The cast is unchecked, so cls must be the meta-object of a class derived from TFormExchangeLog.
// The parameters are stored in params before the form is created from them, which lets the form be
// destroyed first.
std::unique_ptr<TFormExchangeLog> TestFlowExchangeLogForms::open(TFormClass cls)
{
    params.push_back(std::make_unique<TParamsDBGrid>());
    std::unique_ptr<TFormExchangeLog> form(
        static_cast<TFormExchangeLog *>(TFormBaseDBGrid::CreateWithParams(cls, params.back().get(), QStringLiteral("DEF"))));
    form->resize(760, 360);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// An empty file gives a row without a file, the kind that clearing removes. Each row is committed
// on its own, so a window opened afterwards finds it.
void TestFlowExchangeLogForms::addExportLog(const QString &description, const QString &file)
{
    TpdExportLog log(env->session());
    log.SetProcessOutID(out);
    log.SetDescription(description);
    log.SetFilePath(file);
    log.Save();
    env->session()->Commit();
}

void TestFlowExchangeLogForms::registeredUnderTheirCaptionsAndNodes()
{
    struct Case
    {
        const char *name;
        TFormClass cls;
        const char *caption;
        int node;
        const char *fileCaption;
    };
    // Both windows share one base class, so the table holds just what differs between them: class,
    // caption, tree node and the caption of the file column.
    const Case cases[] = {
        {"TFormExportLog", &TFormExportLog::staticMetaObject, "Лог экспорта", 1011, "Файл экспорта"},
        {"TFormImportLog", &TFormImportLog::staticMetaObject, "Лог импорта", 1014, "Файл импорта"},
    };
    for (const Case &c : cases) {
        QCOMPARE(LookupFormClass(QLatin1String(c.name)), c.cls);
        // The descriptions are entries of the form name=caption, for example "TFormExportLog=Лог
        // экспорта".
        QVERIFY(FormClassDescriptions().contains(QLatin1String(c.name) + QLatin1Char('=') + QString::fromUtf8(c.caption)));
        QCOMPARE(TFormBase::GetTreeNum(c.cls), c.node);
        QCOMPARE(TFormBase::GetModuleName(c.cls), QStringLiteral("flow_.bpl"));
        QCOMPARE(TFormBase::RevisionNumber(c.cls), QStringLiteral("1.0"));
        std::unique_ptr<TFormExchangeLog> form = open(c.cls);
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QString::fromUtf8(c.caption));
        QCOMPARE(form->pgcMain()->tabText(0), QStringLiteral("Лог"));
        QCOMPARE(form->pgcMain()->tabText(1), QStringLiteral("Подробно"));
        QCOMPARE(form->btBack()->toolTip(), QStringLiteral("Предыдущий файл"));
        QCOMPARE(form->btNext()->toolTip(), QStringLiteral("Следующий файл"));
        // isVisibleTo() asks about visibility relative to page 0, so this shows that the grid lies
        // on the "Лог" page and is not hidden there itself.
        QVERIFY(form->DBGrid()->isVisibleTo(form->pgcMain()->widget(0)));
        QStringList captions;
        for (int col = 0; col < form->DBGrid()->columnCount(); ++col)
            captions << form->DBGrid()->column(col).caption;
        QVERIFY2(captions.contains(QString::fromUtf8(c.fileCaption)), qPrintable(captions.join(u',')));
    }
    // The loop has shown that both classes are registered already. Registering them again must not
    // add a second entry, so the filter still finds exactly one.
    RegisterFlowExchangeLogForms();
    QCOMPARE(FormClassDescriptions().filter(QStringLiteral("TFormExportLog")).size(), 1);
}

// Four rows, A to D, of which only C names a file. The file c.xml is never created, so it is the
// path in the row that stops the clearing, not a file on disk.
void TestFlowExchangeLogForms::clearStopsAtARowWithAFile()
{
    addExportLog(QStringLiteral("A"), QString());
    addExportLog(QStringLiteral("B"), QString());
    addExportLog(QStringLiteral("C"), folder.filePath(QStringLiteral("c.xml")));
    addExportLog(QStringLiteral("D"), QString());
    std::unique_ptr<TFormExchangeLog> form = open(&TFormExportLog::staticMetaObject);
    QVERIFY(form);
    QCOMPARE(form->RowCount(), 4);
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("ProcessOutName")).toString(), QStringLiteral("Продажа"));
    saveScreenshot(form.get(), QStringLiteral("flow_export_log"));
    QAction *clear = form->Action(QStringLiteral("aDelete"));
    QCOMPARE(clear->text(), QStringLiteral("Очистить"));
    QVERIFY(!form->Action(QStringLiteral("aEdit"))->isEnabled());
    QVERIFY(!form->Action(QStringLiteral("aInsert"))->isEnabled());

    // Reads the table and not the grid, so a row that only vanished from the window would still be
    // counted. The inner select orders the descriptions and list() joins them without a separator:
    // rows C and D give "CD".
    const auto left = [this] {
        return logFormsValue(env->session(), QStringLiteral("select list(description, '') from "
                                                            "(select description from flow_export_log order by description)"))
            .toString();
    };
    // From the first row on, rows go until the one with a file; it stops the clearing.
    form->Dataset()->SetCurrentRow(0);
    // Starting at A, the clearing removes A and B and stops at C. D lies behind C and stays,
    // though it has no file. The second trigger therefore changes nothing.
    clear->trigger();
    QCOMPARE(left(), QStringLiteral("CD"));
    clear->trigger();
    QCOMPARE(left(), QStringLiteral("CD"));
    // From the last row, the clearing reaches the row with the file and stops there too.
    form->RefreshExecute();
    // After the refresh the rows are C and D, so index 1 is D. Clearing removes D, comes to C and
    // leaves it.
    form->Dataset()->SetCurrentRow(1);
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Description")).toString(), QStringLiteral("D"));
    clear->trigger();
    QCOMPARE(left(), QStringLiteral("C"));
}

void TestFlowExchangeLogForms::detailsWalkTheArchiveAndBackToTheLogDeletesItsFiles()
{
    // KG5 holds the password the window unpacks with; it must equal the one given to ZipFileList
    // below. The end of this test changes it to make the unpacking fail.
    SetConstValue(env->session(), QStringLiteral("KG5"), QStringLiteral("k-send"));
    env->session()->Commit();
    const QDir dir(folder.path());
    // The sources are written outside the log's folder. Otherwise a.xml, b.xml and c.xml would
    // already lie beside the archive, and the checks for deleted files could not tell them from
    // the unpacked ones.
    QTemporaryDir staging;
    QStringList items;
    // Packed in the order b, a, c on purpose: the window has to list the pages sorted by name, a,
    // b, c.
    for (const char *name : {"b", "a", "c"}) {
        const QString path = QDir(staging.path()).filePath(QLatin1String(name) + QStringLiteral(".xml"));
        logFormsWrite(path, exchangeXml(QString::fromLatin1(name).toUpper()));
        items << path;
    }
    const QString archive = dir.filePath(QStringLiteral("out.zip"));
    ZipFileList(archive, items, QStringLiteral("k-send"));
    logFormsWrite(dir.filePath(QStringLiteral("style.xsl")), StyleSheet);
    // a file of the folder that is not the archive's
    logFormsWrite(dir.filePath(QStringLiteral("other.xml")), exchangeXml(QStringLiteral("OTHER")));
    addExportLog(QStringLiteral("Архив"), archive);

    std::unique_ptr<TFormExchangeLog> form = open(&TFormExportLog::staticMetaObject);
    QVERIFY(form);
    // Cleared right before the page is switched, so the messages checked next come from building
    // the details alone.
    env->clearMessages();
    form->pgcMain()->setCurrentIndex(1);
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
    QCOMPARE(form->ShownFiles(), (QStringList {dir.filePath(QStringLiteral("a.html")), dir.filePath(QStringLiteral("b.html")),
                                     dir.filePath(QStringLiteral("c.html"))}));
    QCOMPARE(shownText(form.get()), QStringLiteral("Файл A"));
    saveScreenshot(form.get(), QStringLiteral("flow_export_log_details"));

    struct Step
    {
        QPushButton *button;
        const char *shown;
    };
    // The walk starts at A and goes one step too far at either end. Next on C stays on C and back
    // on A stays on A; there is no wrap-around.
    const Step walk[] = {
        {form->btNext(), "Файл B"},
        {form->btNext(), "Файл C"},
        {form->btNext(), "Файл C"},
        {form->btBack(), "Файл B"},
        {form->btBack(), "Файл A"},
        {form->btBack(), "Файл A"},
    };
    for (const Step &s : walk) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        QCOMPARE(shownText(form.get()), QString::fromUtf8(s.shown));
    }

    // Back on "Лог" the unpacked files and their pages are gone; the folder's own file and the
    // archive stay.
    form->pgcMain()->setCurrentIndex(0);
    // The list is compared whole, so any leftover .xml or .html of the archive fails the test, and
    // so does the loss of other.xml, which was there before the unpacking.
    QStringList left = dir.entryList(QDir::Files);
    left.sort();
    QCOMPARE(left, (QStringList {QStringLiteral("other.xml"), QStringLiteral("out.zip"), QStringLiteral("style.xsl")}));
    QVERIFY(form->ShownFiles().isEmpty());

    // Closing the window after another look deletes them too.
    form->pgcMain()->setCurrentIndex(1);
    // Makes sure the archive is unpacked again at this point; without it the checks after close()
    // would pass even if nothing had been there to delete.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("c.xml"))));
    form->close();
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("c.xml"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a.html"))));

    // A wrong password shows the failure and leaves no file behind.
    SetConstValue(env->session(), QStringLiteral("KG5"), QStringLiteral("wrong"));
    env->session()->Commit();
    // The first window is closed, so a new one is opened on the same single row, now with a
    // password that does not fit the archive.
    std::unique_ptr<TFormExchangeLog> again = open(&TFormExportLog::staticMetaObject);
    QVERIFY(again);
    env->clearMessages();
    again->pgcMain()->setCurrentIndex(1);
    QVERIFY(!env->messages().isEmpty());
    QVERIFY(again->ShownFiles().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("a.xml"))));
}

// A log's archive holding a file that unpacks to far more than its packed size (20 MB of
// blanks in some 20 KB) is refused like a received one: the failure is shown, nothing unpacked.
void TestFlowExchangeLogForms::detailsRefuseABombArchive()
{
    SetConstValue(env->session(), QStringLiteral("KG5"), QStringLiteral("k-send"));
    env->session()->Commit();
    const QDir dir(folder.path());
    QTemporaryDir staging;
    const QString item = QDir(staging.path()).filePath(QStringLiteral("a.xml"));
    // The blanks follow the closing root tag, where XML allows white space, so the file stays
    // well-formed and its size is the only thing wrong with it. At 20 MB against some 20 KB the
    // ratio is near 1000, far above the 200 named in the message.
    logFormsWrite(item, exchangeXml(QStringLiteral("A")) + QByteArray(20 * 1024 * 1024, ' '));
    const QString archive = dir.filePath(QStringLiteral("bomb.zip"));
    ZipFileList(archive, {item}, QStringLiteral("k-send"));
    QVERIFY(QFileInfo(archive).size() < 400 * 1024);
    addExportLog(QStringLiteral("Архив"), archive);
    // Taken after the archive is written and before the window opens, so the comparison at the end
    // shows that the refusal added no file and removed none.
    const QStringList before = dir.entryList(QDir::Files);

    std::unique_ptr<TFormExchangeLog> form = open(&TFormExportLog::staticMetaObject);
    QVERIFY(form);
    env->clearMessages();
    form->pgcMain()->setCurrentIndex(1);
    QCOMPARE(env->messages().size(), 1);
    QVERIFY2(env->messages().first().contains(QStringLiteral("a.xml распаковывается больше чем в 200 раз")),
        qPrintable(env->messages().first()));
    QVERIFY(form->ShownFiles().isEmpty());
    QCOMPARE(dir.entryList(QDir::Files), before);
}

// Covers rows that name a single file and no archive. The three cases share one database, so the
// rows of earlier cases remain in the log.
void TestFlowExchangeLogForms::detailsOfOneFileUseTheFolderStyleSheet()
{
    const QDir dir(folder.path());
    struct Case
    {
        const char *logged;   // the row's file
        const char *present;  // the file that is there
        bool style;
        const char *page;     // the page made, empty: none
        const char *shown;    // a text the view shows
    };
    const Case cases[] = {
        {"doc.xml", "doc.xml", true, "doc.html", "Файл DOC"},
        // an imported file renamed to ".loaded" is found under that name
        {"in.xml", "in.loaded", true, "in.html", "Файл IN"},
        // without a style sheet the file itself is shown
        {"raw.xml", "raw.xml", false, "", "RAW"},
    };
    for (const Case &c : cases) {
        // Empties the folder for each case. The style.xsl of the first two would otherwise still
        // be there for raw.xml, which must find none.
        for (const QString &name : dir.entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        if (c.style)
            logFormsWrite(dir.filePath(QStringLiteral("style.xsl")), StyleSheet);
        // The title is the name up to the first dot in capitals: "in.loaded" gives "IN", which the
        // style sheet turns into "Файл IN".
        logFormsWrite(dir.filePath(QLatin1String(c.present)), exchangeXml(QString::fromLatin1(c.present).section(u'.', 0, 0).toUpper()));
        std::unique_ptr<TFormExchangeLog> form;
        {
            TpdImportLog log(env->session());
            log.SetDescription(QLatin1String(c.logged));
            log.SetFilePath(dir.filePath(QLatin1String(c.logged)));
            log.Save();
            env->session()->Commit();
            form = open(&TFormImportLog::staticMetaObject);
            QVERIFY(form);
            // Rows of earlier cases are in the list as well, so the window is moved to the row of
            // this case before its details are opened.
            QVERIFY(form->LocateValue(QStringLiteral("Description"), QLatin1String(c.logged)));
        }
        env->clearMessages();
        form->pgcMain()->setCurrentIndex(1);
        QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'|')));
        if (*c.page)
            QVERIFY2(QFileInfo::exists(dir.filePath(QLatin1String(c.page))), c.logged);
        QVERIFY2(shownText(form.get()).contains(QString::fromUtf8(c.shown)), qPrintable(shownText(form.get())));
        // the logged file is the log's own: going back keeps it
        form->pgcMain()->setCurrentIndex(0);
        // Checks the name that is really on disk, in.loaded in the second case. Unlike files
        // unpacked from an archive, this one must survive leaving the page.
        QVERIFY(QFileInfo::exists(dir.filePath(QLatin1String(c.present))));
        if (c.style)
            saveScreenshot(form.get(), QStringLiteral("flow_import_log"));
    }
}

void TestFlowExchangeLogForms::styleSheetWritesNoFiles()
{
    const QDir dir(folder.path());
    const QString xml = dir.filePath(QStringLiteral("doc.xml"));
    logFormsWrite(xml, exchangeXml(QStringLiteral("DOC")));
    const QString style = dir.filePath(QStringLiteral("evil.xsl"));
    const QString written = dir.filePath(QStringLiteral("written.txt"));
    // xsl:document comes from the XSLT 1.1 draft and writes a further output file while the
    // transformation runs. WRITTEN is replaced by an absolute path in the test folder, so a file
    // written there would be found.
    logFormsWrite(style, QByteArrayLiteral(R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:template match="/">
    <xsl:document href="WRITTEN" method="text">x</xsl:document>
    <html><body>ok</body></html>
  </xsl:template>
</xsl:stylesheet>
)").replace("WRITTEN", QFile::encodeName(written)));
    // Two things are required: the target file does not appear, and the transformation fails with
    // a message that names the XML file instead of passing over the element.
    const QString text = failureText([&] { TransformXmlWithStyle(xml, style, dir.filePath(QStringLiteral("doc.html"))); });
    QVERIFY(!QFileInfo::exists(written));
    QVERIFY2(text.startsWith(QStringLiteral("Ошибка преобразования файла ") + xml), qPrintable(text));

    // a broken file names itself
    logFormsWrite(xml, "<file><title>");
    // doc.xml has just been overwritten with two unclosed tags, so it can no longer be parsed.
    const QString broken = failureText([&] {
        TransformXmlWithStyle(xml, style, dir.filePath(QStringLiteral("doc.html")));
    });
    QVERIFY2(broken.contains(xml), qPrintable(broken));
}

void TestFlowExchangeLogForms::exportLogOpensTheFileOutside()
{
    const QString file = folder.filePath(QStringLiteral("export.dbf"));
    addExportLog(QStringLiteral("DBF"), file);
    QList<QUrl> opened;
    // Replaces the system browser by a recorder that reports success, so no program is started.
    // The lambda refers to the local list opened, which is why the old opener is put back as soon
    // as the command has run.
    const TUrlOpener old = SetSystemBrowserOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    std::unique_ptr<TFormExchangeLog> form = open(&TFormExportLog::staticMetaObject);
    QVERIFY(form);
    QAction *view = form->Action(QStringLiteral("aForm"));
    QVERIFY(view->isEnabled());
    view->trigger();
    SetSystemBrowserOpener(old);
    // Exactly one URL is expected, the local file of the current row. export.dbf is never created,
    // so the command passes the path on without needing the file.
    QCOMPARE(opened, (QList<QUrl> {QUrl::fromLocalFile(file)}));
    // the import log has no such command
    std::unique_ptr<TFormExchangeLog> import = open(&TFormImportLog::staticMetaObject);
    QVERIFY(import);
    QVERIFY(!import->Action(QStringLiteral("aForm"))->isEnabled());
}

// The test class with Q_OBJECT is declared in this .cpp, so its moc file has to be included here,
// after the class.
QTEST_MAIN(TestFlowExchangeLogForms)
#include "tst_flow_exchange_log_forms.moc"
