// The exchange list windows and the document log frame on a real database, driven through their
// widgets and menu commands.
#include <flow/windows/flow_exchange_forms.h>
#include <flow/windows/flow_flow_log_frame.h>
#include <flow/windows/flow_mail_export_dlg.h>
#include <flow/windows/flow_windows.h>

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/flow.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>
#include <forms/grid/grid_types.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <vector>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// A value by SQL on a session (its own transaction's view).
QVariant exchangeFormsValue(TSDSession *session, const QString &sql)
{
    // The caller gets the first field of the first row, and an empty result gives an invalid
    // QVariant, which toInt() turns into 0. The count(*) queries of these tests return one row in
    // any case, so a 0 from them is a real count.
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
    q->Close();
    return v;
}

// The grid's text of a column (by field) in a row, as the grid shows it.
QString exchangeFormsCell(DataGrid *grid, int row, const QString &field)
{
    // The column is looked up by its field name, so a test keeps working when the grid's columns
    // are reordered. The text is what the model gives for display, so a field reached through
    // another object, such as ProcessOut.OrgKod, can be checked too.
    const QAbstractItemModel *model = grid->model();
    return model->data(model->index(row, gridColumnOfField(model, field))).toString();
}

// The current object's value of a field in a row.
QVariant exchangeFormsRowValue(TFormBaseDBGrid *form, int row, const QString &field)
{
    // Reading a value moves the dataset's current row to the one asked for and leaves it there. A
    // test that depends on the current row afterwards has to set it again.
    form->Dataset()->SetCurrentRow(row);
    return form->CurrentFieldValue(field);
}

// The bound fields of a grid's columns in order.
QStringList exchangeFormsFields(DataGrid *grid)
{
    // Columns without a field are skipped, so an index in the result counts the bound columns and
    // may differ from the grid's own column index.
    QStringList fields;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->column(c).fieldName.isEmpty())
            fields << grid->column(c).fieldName;
    return fields;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, on one and the same object. So
// the environment, both sessions and the registered procedures are set up anew for each test,
// while the folder stays. Tests queue rows through the add and queue helpers, open a window over
// them, trigger its commands, and then compare the grid, the tables by SQL and the calls recorded
// in done.
class TestFlowExchangeForms : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void registeredUnderTheirCaptionsAndNodes();
    void registersShowTheirRows();
    void exportQueueExportsAndDeletesAll();
    void importQueueWorksOnTheExchangeDatabase();
    void importQueueWithoutAnExchangeDatabaseSaysWhyOnce();
    void mailListInsertsThroughItsDialog();
    void logFrameFollowsTheDocument();

private:
    // The list window of the class over the main session, shown; its parameters live until cleanup.
    std::unique_ptr<TFormBaseDBGrid> open(TFormClass cls);
    TObjectID addProcess(const QString &kod);
    TObjectID addOut(TObjectID process, const QString &orgKod);
    void queueExport(TObjectID out, int docId);
    void queueImport(const QString &kod, int docId);

    // Owns the main session, on which the processes, the export queue and the logs are written.
    // The exchange session copies its connection settings, so env is created first and released
    // last.
    std::unique_ptr<FormsTestEnv> env;
    // The windows get raw pointers to these objects. A test's window is a local and dies when the
    // test returns, before cleanup() clears the list. Holding them by unique_ptr keeps the
    // addresses stable while the vector grows.
    std::vector<std::unique_ptr<TParamsDBGrid>> params;
    // ExchangeSession() holds a plain pointer to this object, so cleanup() sets that pointer to
    // null before the session is destroyed.
    std::unique_ptr<TSDIBSession> exchange;
    TSelectFromNsiHandler oldChooser;
    // Created once with the test object and shared by all its tests, so a file left here is still
    // present in the next test. The tests of a missing exchange database therefore remove
    // expimp.gdb themselves.
    QTemporaryDir folder;
    // The calls made to the two registered procedures, in order, as "export 21" or "import 31".
    // Comparing the whole list checks which documents were handled, their order and that none was
    // handled twice.
    QStringList done;
};

void TestFlowExchangeForms::init()
{
    env = std::make_unique<FormsTestEnv>();
    QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    RegisterCommonClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    // The exchange database of these tests is a second connection to the test database.
    exchange.reset(static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession()));
    // Rows written through one connection are seen by the other after a commit, as the two have
    // separate transactions. That is why the helpers that add rows end with Commit().
    exchange->ConnectParams = env->session()->ConnectParams;
    exchange->UserName = QStringLiteral("EXCHANGE");
    ExchangeSession() = exchange.get();
    ExchangeFolder() = folder.path();
    // The same object serves the next test, so calls recorded by the previous one have to be
    // dropped here.
    done.clear();
    // Processes refer to these procedures by name: addOut() stores "TestExport" and addProcess()
    // stores "TestImport". The names must match the ones registered here, or the queue runs would
    // not reach done.
    TFlowExportFactory::Instance()->RegisterProc(
        QStringLiteral("TestExport"),
        [this](TDMSession *, const QString &, TPDObject *, TObjectID docId, TObjectID, TpdProcessOut *) {
            done << QStringLiteral("export %1").arg(docId.toInt());
            return docId;
        },
        QString(), nullptr, QString());
    TFlowImportFactory::Instance()->RegisterProc(
        QStringLiteral("TestImport"),
        [this](TObjectID docId, TObjectID) { done << QStringLiteral("import %1").arg(docId.toInt()); }, QString(),
        nullptr, QString());
    // Starts the test with no handler for choosing from a book and keeps the previous one for
    // cleanup(). A test that expects the question installs its own.
    oldChooser = SetSelectFromNsiHandler(nullptr);
}

void TestFlowExchangeForms::cleanup()
{
    // Drops whatever handler the test installed. The import test's handler refers to that test's
    // local variables, so it must not stay in place for the next test.
    SetSelectFromNsiHandler(oldChooser);
    TFlowExportFactory::AccessInstance(2);
    TFlowImportFactory::AccessInstance(2);
    ExchangeSession() = nullptr;
    ExchangeFolder().clear();
    exchange.reset();
    params.clear();
    env.reset();
}

std::unique_ptr<TFormBaseDBGrid> TestFlowExchangeForms::open(TFormClass cls)
{
    // The parameters are stored first, because the window is built with a pointer to them. The
    // caller owns the returned window. If it is not exposed in time the window is destroyed and
    // null is returned, so callers check the result before using it.
    params.push_back(std::make_unique<TParamsDBGrid>());
    std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(cls, params.back().get(), QStringLiteral("DEF")));
    form->resize(720, 300);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

TObjectID TestFlowExchangeForms::addProcess(const QString &kod)
{
    std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(env->session()));
    p->SetKod(kod);
    p->SetName(QStringLiteral("Процесс ") + kod);
    p->SetProcImport(QStringLiteral("TestImport"));
    p->Save();
    // The commit lets the exchange connection, and not just this session, see the new process. The
    // ID is read after the save and is what addOut() and the import test's chooser use.
    env->session()->Commit();
    return p->GetID();
}

TObjectID TestFlowExchangeForms::addOut(TObjectID process, const QString &orgKod)
{
    std::unique_ptr<TpdProcessOut> out(new TpdProcessOut(env->session()));
    out->SetProcessInID(process);
    out->SetName(QStringLiteral("В офис ") + orgKod);
    out->SetOrgKod(orgKod);
    out->SetProcExport(QStringLiteral("TestExport"));
    // The code of the process that is to receive the document. In the export test there is no
    // process with this code, and the export still counts as successful there.
    out->SetKodNextProcess(QStringLiteral("RECV"));
    out->Save();
    env->session()->Commit();
    return out->GetID();
}

void TestFlowExchangeForms::queueExport(TObjectID out, int docId)
{
    std::unique_ptr<TpdExport> row(new TpdExport(env->session()));
    row->SetProcessOutID(out);
    // The number is kept as the document ID and comes back in the procedure's record:
    // queueExport(out, 21) leads to "export 21". No document with that ID is created.
    row->SetDocID(TObjectID::fromInt(docId));
    row->SetDescription(QStringLiteral("Док ") + QString::number(docId));
    row->Save();
    env->session()->Commit();
}

void TestFlowExchangeForms::queueImport(const QString &kod, int docId)
{
    // Tests disconnect the exchange session on purpose, so the connection is ensured before a row
    // is built on it. Afterwards the session is left connected, and a test that wants the window
    // to connect by itself must disconnect it again.
    EnsureExchangeConnected(exchange.get());
    std::unique_ptr<TpdImport> row(new TpdImport(exchange.get()));
    row->SetKodProcessIn(kod);
    row->SetName(QStringLiteral("Док ") + QString::number(docId));
    row->SetDocID(TObjectID::fromInt(docId));
    row->Save();
    exchange->Commit();
}

void TestFlowExchangeForms::registeredUnderTheirCaptionsAndNodes()
{
    struct Case
    {
        const char *name;
        TFormClass cls;
        const char *caption;
        int node;
    };
    // Each row ties a class name to its meta-object, its caption and its node number. The class
    // must be found by the name, and the name and caption must appear together in the descriptions
    // as "name=caption".
    const Case cases[] = {
        {"TFormSysExportTo", &TFormSysExportTo::staticMetaObject, "Экспорт в", 1013},
        {"TFormSysExportFrom", &TFormSysExportFrom::staticMetaObject, "Экспорт от", 1012},
        {"TFormFlowExport", &TFormFlowExport::staticMetaObject, "Очередь на экспорт", 1010},
        {"TFormFlowImport", &TFormFlowImport::staticMetaObject, "Очередь на импорт", 1020},
        {"TFlowMailExport", &TFlowMailExport::staticMetaObject, "Адреса для рассылки", 1033},
    };
    const QStringList descriptions = FormClassDescriptions();
    for (const Case &c : cases) {
        QCOMPARE(LookupFormClass(QLatin1String(c.name)), c.cls);
        QVERIFY2(descriptions.contains(QLatin1String(c.name) + QLatin1Char('=') + QString::fromUtf8(c.caption)), c.name);
        QCOMPARE(TFormBase::GetTreeNum(c.cls), c.node);
        QCOMPARE(TFormBase::GetModuleName(c.cls), QStringLiteral("flow_.bpl"));
        QCOMPARE(TFormBase::GetRevision(c.cls), QStringLiteral("$Revision:1.0$"));
    }
    // a second registration registers nothing twice
    RegisterFlowExchangeForms();
    QCOMPARE(FormClassDescriptions().size(), descriptions.size());
}

void TestFlowExchangeForms::registersShowTheirRows()
{
    // The codes are saved out of alphabetical order and sorted again before the comparison, so the
    // test doesn't depend on the order of rows in the list. Both rows get the same Num of 7, so
    // checking row 0 works whichever code comes first.
    for (const char *kod : {"B2", "A1"}) {
        TpdSysExportTo to(env->session());
        to.SetOrgKod(QLatin1String(kod));
        to.SetNum(7);
        to.Save();
    }
    TpdSysExportFrom from(env->session());
    from.SetOrgKod(QStringLiteral("S1"));
    from.SetTableName(QStringLiteral("ORG"));
    // The two IDs differ, 99 and 12, so a window that swapped IdFrom and IdTo would fail the
    // checks at the end.
    from.SetIdFrom(99);
    from.SetIdTo(12);
    from.SetNum(3);
    from.SetRecType(TpdSysExportFrom::RecReference);
    from.Save();
    env->session()->Commit();

    std::unique_ptr<TFormBaseDBGrid> to = open(&TFormSysExportTo::staticMetaObject);
    QVERIFY(to);
    saveScreenshot(to.get(), QStringLiteral("flow_sys_export_to"));
    QCOMPARE(to->windowTitle(), QStringLiteral("Экспорт в"));
    QCOMPARE(to->RowCount(), 2);
    QStringList kods;
    for (int row = 0; row < to->RowCount(); ++row)
        kods << exchangeFormsCell(to->DBGrid(), row, QStringLiteral("OrgKod"));
    kods.sort();
    QCOMPARE(kods, (QStringList {QStringLiteral("A1"), QStringLiteral("B2")}));
    QCOMPARE(exchangeFormsRowValue(to.get(), 0, QStringLiteral("Num")).toDouble(), 7.0);

    std::unique_ptr<TFormBaseDBGrid> received = open(&TFormSysExportFrom::staticMetaObject);
    QVERIFY(received);
    saveScreenshot(received.get(), QStringLiteral("flow_sys_export_from"));
    QVERIFY(received->DBGrid()->isGroupPanelVisible());
    QCOMPARE(received->RowCount(), 1);
    // The order matters here as well as the set of fields: IdTo stands before IdFrom in the grid.
    QCOMPARE(exchangeFormsFields(received->DBGrid()), (QStringList {QStringLiteral("OrgKod"), QStringLiteral("TableName"), QStringLiteral("IdTo"),
                         QStringLiteral("IdFrom"), QStringLiteral("Num"), QStringLiteral("Dat"), QStringLiteral("RecType")}));
    QCOMPARE(exchangeFormsRowValue(received.get(), 0, QStringLiteral("IdFrom")).toDouble(), 99.0);
    QCOMPARE(exchangeFormsRowValue(received.get(), 0, QStringLiteral("IdTo")).toDouble(), 12.0);
}

void TestFlowExchangeForms::exportQueueExportsAndDeletesAll()
{
    const TObjectID process = addProcess(QStringLiteral("SALE"));
    const TObjectID out = addOut(process, QStringLiteral("ORG1"));
    queueExport(out, 21);
    queueExport(out, 22);
    // the exchange database is open for the run's procedures
    EnsureExchangeConnected(exchange.get());
    std::unique_ptr<TFormBaseDBGrid> form = open(&TFormFlowExport::staticMetaObject);
    QVERIFY(form);
    saveScreenshot(form.get(), QStringLiteral("flow_export_queue"));
    QCOMPARE(form->RowCount(), 2);
    QCOMPARE(exchangeFormsCell(form->DBGrid(), 0, QStringLiteral("ProcessOut.OrgKod")), QStringLiteral("ORG1"));
    // ProcessOutName shows the name of the incoming process, "Процесс SALE", and not the outgoing
    // one's own name, "В офис ORG1".
    QCOMPARE(exchangeFormsCell(form->DBGrid(), 0, QStringLiteral("ProcessOutName")), QStringLiteral("Процесс SALE"));

    // "Экспортировать" by its shortcut: both rows go, each logged, each queued for import.
    QAction *exportItem = form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmExport"));
    QVERIFY(exportItem);
    QCOMPARE(exportItem->text(), QStringLiteral("Экспортировать"));
    QCOMPARE(exportItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // A shortcut is delivered to the active window, so the test waits for activation before it
    // sends Ctrl+Return to the grid.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form->DBGrid(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(done, (QStringList {QStringLiteral("export 21"), QStringLiteral("export 22")}));
    QCOMPARE(form->RowCount(), 0);
    QCOMPARE(exchangeFormsValue(env->session(), QStringLiteral("select count(*) from flow_export")).toInt(), 0);
    // The pattern starts with %, so the log text may have anything before the success message but
    // must end with it. Two matches mean one success for each exported row.
    QCOMPARE(exchangeFormsValue(env->session(), QStringLiteral("select count(*) from flow_export_log "
                                                               "where description like '%Экспорт прошёл успешно'"))
                 .toInt(),
        2);

    // Rows queued meanwhile appear when the window is activated again; "Удалить все" asks
    // nothing and leaves none.
    queueExport(out, 23);
    queueExport(out, 24);
    // The event is sent directly, since the window may be active already and would then get none
    // from the system. sendEvent() returns after it has been handled, so the row count can be
    // checked at once.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(form.get(), &activate);
    QCOMPARE(form->RowCount(), 2);
    QAction *deleteAll = form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmDeleteAll"));
    QVERIFY(deleteAll);
    QCOMPARE(deleteAll->text(), QStringLiteral("Удалить все"));
    deleteAll->trigger();
    QCOMPARE(form->RowCount(), 0);
    QCOMPARE(exchangeFormsValue(env->session(), QStringLiteral("select count(*) from flow_export")).toInt(), 0);
    // Still the two exports of the first run: deleting rows 23 and 24 did not call the export
    // procedure.
    QCOMPARE(done.size(), 2);
}

void TestFlowExchangeForms::importQueueWorksOnTheExchangeDatabase()
{
    const TObjectID recv = addProcess(QStringLiteral("RECV"));
    queueImport(QStringLiteral("RECV"), 31);
    queueImport(QStringLiteral("LOST"), 32);
    // Queueing left the session connected. Disconnecting here makes the later Connected() check
    // prove that the window opened the connection.
    exchange->Disconnect();

    std::unique_ptr<TFormBaseDBGrid> form = open(&TFormFlowImport::staticMetaObject);
    QVERIFY(form);
    saveScreenshot(form.get(), QStringLiteral("flow_import_queue"));
    // shown from the exchange database, connected for it
    QVERIFY(exchange->Connected());
    QVERIFY(form->GetSession() == exchange.get());
    QCOMPARE(form->RowCount(), 2);

    // The unknown code asks the business-process book; the chosen process imports the row.
    QList<TNsiChoice> asked;
    // Returning true with a value stands for the user's choice. Document 31 has the known code
    // RECV and needs no question, while 32 has LOST and takes recv from here, so exactly one
    // question is expected for two rows.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        value = QVariant::fromValue(recv);
        return true;
    });
    QAction *importItem = form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmImport"));
    QVERIFY(importItem);
    QCOMPARE(importItem->text(), QStringLiteral("Импортировать"));
    importItem->trigger();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().NodeNum, 1021);
    QCOMPARE(asked.first().Caption, QStringLiteral("Процесс с кодом LOST не найден. Выберите из списка."));
    QCOMPARE(done, (QStringList {QStringLiteral("import 31"), QStringLiteral("import 32")}));
    QCOMPARE(form->RowCount(), 0);
    QCOMPARE(exchangeFormsValue(env->session(), QStringLiteral("select count(*) from flow_import_log "
                                                               "where description like '%Импорт прошёл успешно'"))
                 .toInt(),
        2);

    // A damaged archive keeps the old database, tells why and leaves the session disconnected;
    // the next refresh connects it again.
    const QString archive = folder.filePath(QStringLiteral("broken.zip"));
    {
        // The inner block closes the file when f goes out of scope, so its content is on disk
        // before the command tries to read it.
        QFile f(archive);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a zip");
    }
    // FileDialogs() gives access to a shared set of handlers, so a copy is kept and put back after
    // the command. The replacement returns the broken archive's path without showing a dialog.
    const TFileDialogs oldDialogs = FileDialogs();
    FileDialogs().open = [&](const QString &) { return archive; };
    QStringList shown;
    const TShowInfoHandler oldInfo = SetShowInfoHandler([&](const QString &text) { shown << text; });
    env->clearMessages();
    QAction *chooseItem = form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmChooseFile"));
    QVERIFY(chooseItem);
    QCOMPARE(chooseItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    chooseItem->trigger();
    SetShowInfoHandler(oldInfo);
    FileDialogs() = oldDialogs;
    // The text is accepted whether it came through the information handler or through the
    // environment's messages, so both lists are joined before the search.
    const QString all = (shown + env->messages()).join(QLatin1Char('\n'));
    QVERIFY2(all.contains(QStringLiteral("Не могу разархивировать ") + archive), qPrintable(all));
    QVERIFY(!exchange->Connected());
    // Queueing reconnects the session, hence the second Disconnect() below: the refresh has to
    // make the connection itself. Rows 31 and 32 were imported earlier, so the one row then shown
    // is 33.
    queueImport(QStringLiteral("RECV"), 33);
    exchange->Disconnect();
    form->Action(QStringLiteral("aRefresh"))->trigger();
    QVERIFY(exchange->Connected());
    QCOMPARE(form->RowCount(), 1);

    // closing the window disconnects the exchange database
    form->close();
    QVERIFY(!exchange->Connected());
}

void TestFlowExchangeForms::importQueueWithoutAnExchangeDatabaseSaysWhyOnce()
{
    // A session of the exchange folder's own database, as the program makes it.
    std::unique_ptr<TSDIBSession> own(static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession()));
    own->ConnectParams = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
        QStringLiteral("REMOTE DATABASE=") + folder.filePath(QStringLiteral("expimp.gdb"))};
    struct Case
    {
        TDMSession *session;
        QString folder;
        QByteArray database; // written as the folder's exchange database; empty: none
        QString note;
        QStringList messages;
    };
    const QString connectFailure = QStringLiteral("Ошибка при подключении к базе данных в каталоге ") + folder.path();
    // The cases go from no session, to a session without a folder, a folder without the file, and
    // a file that is not a database. Opening the window fills the note in all four, but a message
    // is expected just in the last, where there is a file to connect to.
    const Case cases[] = {
        {nullptr, QString(), QByteArray(), QStringLiteral("Не задан каталог базы обмена"), {}},
        {own.get(), QString(), QByteArray(), QStringLiteral("Не задан каталог базы обмена"), {}},
        {own.get(), folder.path(), QByteArray(), QStringLiteral("Нет базы обмена ") + folder.filePath(QStringLiteral("expimp.gdb")), {}},
        {own.get(), folder.path(), QByteArrayLiteral("not a database"), connectFailure, {connectFailure}},
    };
    for (const Case &c : cases) {
        ExchangeSession() = c.session;
        ExchangeFolder() = c.folder;
        // The previous case or test may have left the file, and the third case needs it to be
        // absent. The member folder is used here, as c.folder is empty in the first two cases.
        QFile::remove(folder.filePath(QStringLiteral("expimp.gdb")));
        if (!c.database.isEmpty()) {
            QFile f(folder.filePath(QStringLiteral("expimp.gdb")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(c.database);
        }
        env->clearMessages();
        std::unique_ptr<TFormBaseDBGrid> form = open(&TFormFlowImport::staticMetaObject);
        QVERIFY(form);
        // Lets events already posted run first, so that a note or message produced after the
        // window is shown is counted too.
        QCoreApplication::processEvents();
        auto *queue = static_cast<TFormFlowImport *>(form.get());
        QCOMPARE(queue->Note(), c.note);
        QVERIFY(queue->FilterResultPanel()->isVisible());
        QCOMPARE(env->messages(), c.messages);
        QCOMPARE(form->RowCount(), 0);
        if (c.session == nullptr)
            saveScreenshot(form.get(), QStringLiteral("flow_import_queue_no_folder"));
        // the import itself says it once when asked
        env->clearMessages();
        form->pmMainMenu()->findChild<QAction *>(QStringLiteral("pmImport"))->trigger();
        QCOMPARE(env->messages().size(), 1);
        // With the file missing, the window's note says "Нет базы обмена", while the import
        // command tries to connect and reports the connection failure. In the other cases the
        // message equals the note.
        QCOMPARE(env->messages().first(), c.note.startsWith(QStringLiteral("Нет базы")) ? connectFailure : c.note);
        form->close();
    }
    QFile::remove(folder.filePath(QStringLiteral("expimp.gdb")));
}

void TestFlowExchangeForms::mailListInsertsThroughItsDialog()
{
    TpdFlowMailExport first(env->session());
    first.SetAddress(QStringLiteral("first@example.com"));
    first.SetSmtpHost(QStringLiteral("127.0.0.1"));
    first.Save();
    env->session()->Commit();
    std::unique_ptr<TFormBaseDBGrid> form = open(&TFlowMailExport::staticMetaObject);
    QVERIFY(form);
    QCOMPARE(form->RowCount(), 1);
    const QStringList fields = exchangeFormsFields(form->DBGrid());
    QCOMPARE(fields.mid(0, 4), (QStringList {QStringLiteral("Address"), QStringLiteral("SmtpHost"), QStringLiteral("SmtpPort"),
                                   QStringLiteral("Subject")}));
    // Taking everything from index 13 and getting exactly three fields also fixes the number of
    // bound columns at 16. The fields at indexes 4 to 12 are not compared.
    QCOMPARE(fields.mid(13), (QStringList {QStringLiteral("ID"), QStringLiteral("Owner"), QStringLiteral("ChangeTime")}));

    bool opened = false;
    // The answer is set up before the command, because trigger() does not return until the modal
    // dialog is closed. A failed QVERIFY inside the lambda leaves the lambda but not the test, so
    // opened is checked separately afterwards.
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFlowMailExportListDlg *>(w);
        QVERIFY(dlg);
        opened = true;
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        dlg->edAddress->setFocus();
        QTest::keyClicks(dlg->edAddress, QStringLiteral("second@example.com"));
        saveScreenshot(dlg, QStringLiteral("flow_mail_list_insert"));
        dlg->btnOk()->click();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(opened);
    saveScreenshot(form.get(), QStringLiteral("flow_mail_list"));
    QCOMPARE(form->RowCount(), 2);
    QCOMPARE(exchangeFormsValue(env->session(), QStringLiteral("select count(*) from flow_mail_export "
                                                               "where address = 'second@example.com'"))
                 .toInt(),
        1);
    // the same helper serves every command
    QCOMPARE(static_cast<TFlowMailExport *>(form.get())->Operations(), static_cast<TFlowMailExport *>(form.get())->Operations());
}

void TestFlowExchangeForms::logFrameFollowsTheDocument()
{
    const auto logRow = [this](int docId, int kind, const QString &info) {
        TpdFlowDocLog row(env->session());
        row.SetDocId(TObjectID::fromInt(docId));
        row.SetUserName(QStringLiteral("ADMIN"));
        row.SetDat(TDateTime::now());
        // The kind is given by its index in the list of values and shown by its name: 0 appears as
        // "Добавление", 4 as "Закрытие" and 8 as "Импорт".
        row.ChangeType()->SetValueIndex(kind);
        row.SetInfo(info);
        row.Save();
        env->session()->Commit();
    };
    logRow(41, 0, QStringLiteral("создан"));
    logRow(41, 4, QStringLiteral("закрыт"));
    logRow(42, 8, QStringLiteral("принят"));

    TFrameFlowLog frame;
    frame.resize(600, 200);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    struct Case
    {
        int docId;
        int rows;
        QString kinds;
    };
    // Document 43 has no log rows and must empty the list. Going back to 41 after it checks that
    // the rows are read again when the document changes.
    const Case cases[] = {
        {41, 2, QStringLiteral("Добавление,Закрытие")},
        {42, 1, QStringLiteral("Импорт")},
        {43, 0, QString()},
        {41, 2, QStringLiteral("Добавление,Закрытие")},
    };
    for (const Case &c : cases) {
        frame.SetDocID(TObjectID::fromInt(c.docId));
        TPDListDataset *rows = frame.FDataset();
        QCOMPARE(rows->RecordCount(), c.rows);
        QStringList kinds;
        for (int row = 0; row < rows->RecordCount(); ++row)
            kinds << exchangeFormsCell(frame.DBGrid(), row, QStringLiteral("ChangeType.Name"));
        // The names are sorted because the order of the log rows is not what is tested, and the
        // expected strings are written in sorted order.
        kinds.sort();
        QCOMPARE(kinds.join(QLatin1Char(',')), c.kinds);
    }
    saveScreenshot(&frame, QStringLiteral("flow_doc_log_frame"));
    // the same document again reads nothing; the refresh does
    logRow(41, 1, QStringLiteral("изменён"));
    // The last case above left 41 as the frame's document, which this check relies on. The count
    // stays at 2 despite the newly committed row, and the refresh brings it to 3.
    frame.SetDocID(TObjectID::fromInt(41));
    QCOMPARE(frame.FDataset()->RecordCount(), 2);
    frame.Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(frame.FDataset()->RecordCount(), 3);
    // A frame dropped while its grid has the focus of a top-level window trips the frame's own
    // focus handler; as a window's part it never is.
    frame.DBGrid()->clearFocus();
    frame.hide();
}

// Supplies main() with an application object for the widgets. The class with Q_OBJECT is declared
// in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestFlowExchangeForms)
#include "tst_flow_exchange_forms.moc"
