// The database-update window on the demo database: no differences of the modules' own mappers,
// those of test mappers, running them from the selection and all at once, the log file, the
// version and the two modes.
#include "admin_test_db.h"

#include <shell/form_zelmar_db_update.h>
#include <shell/zelmar_db_update.h>
#include <shell/zelmar_init.h>

#include <core/base/fw_messages.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <forms/base/form_base_message.h>
#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <refbooks/sprstd_constants.h>
#include <testing/widget_test.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <vector>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

class TpdDbuItem : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(TObjectID RefID READ RefID WRITE SetRefID)
public:
    Q_INVOKABLE explicit TpdDbuItem(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    TObjectID RefID() const { return m_ref; }
    void SetRefID(TObjectID v) { SetIDField(m_ref, v); }

private:
    QString m_name;
    int m_cnt = 0;
    TObjectID m_ref;
};

// A second domain class stored in the same table.
class TpdDbuItemCopy : public TpdDbuItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdDbuItemCopy(TFWObject *owner = nullptr) : TpdDbuItem(owner) {}
};

class TpdDbuNew : public TpdDbuItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdDbuNew(TFWObject *owner = nullptr) : TpdDbuItem(owner) {}
};

// dbu_items exists without cnt and without the reference to dbu_ref.
class TdmDbuItem : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDbuItem(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdDbuItem::staticMetaObject;
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 40);
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        AddField(c, QStringLiteral("RefID"), QStringLiteral("ref_id"), QStringLiteral("dbu_ref"));
    }
    QString TableName() const override { return QStringLiteral("dbu_items"); }
};

class TdmDbuItemCopy : public TdmDbuItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDbuItemCopy(TDMSession *s) : TdmDbuItem(s) {}
};

// dbu_new does not exist.
class TdmDbuNew : public TdmDbuItem
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDbuNew(TDMSession *s) : TdmDbuItem(s) {}
    QString TableName() const override { return QStringLiteral("dbu_new"); }
};

namespace {

const QStringList DbuTables{QStringLiteral("DBU_ITEMS"), QStringLiteral("DBU_NEW")};

} // namespace

class ZelmarDBUpdateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // A database just made from the schema is at the program's version.
        QCOMPARE(GetConstValue(m_db.session, QStringLiteral("OLD_VER_NUM")), TZelmarInit::GetVersion());
        auto *sql = qobject_cast<TSQLSession *>(m_db.session);
        sql->ExecDDL(QStringLiteral("CREATE TABLE dbu_ref (id NUMERIC(18,0) NOT NULL PRIMARY KEY)"));
        sql->ExecDDL(QStringLiteral("CREATE TABLE dbu_items (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                                    "name VARCHAR(40) CHARACTER SET WIN1251, ref_id NUMERIC(18,0))"));
        RegisterPDClass(&TpdDbuItem::staticMetaObject, QStringLiteral("Проба"));
        RegisterPDClass(&TpdDbuItemCopy::staticMetaObject, QStringLiteral("Проба, копия"));
        RegisterPDClass(&TpdDbuNew::staticMetaObject, QStringLiteral("Проба новой таблицы"));
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdDbuItem::staticMetaObject, &TdmDbuItem::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdDbuItemCopy::staticMetaObject,
                                                       &TdmDbuItemCopy::staticMetaObject);
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdDbuNew::staticMetaObject, &TdmDbuNew::staticMetaObject);
        m_db.LoginAs(-11);
        FormFolder() = m_db.Folder();
    }

    void cleanupTestCase()
    {
        BrxAdminMode() = false;
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    void init()
    {
        m_messages.clear();
        BrxAdminMode() = true;
        FileDialogs() = TFileDialogs();
    }

    // The schema scripts and the mappers of every module agree: in a database just made from the
    // schema the structure check finds nothing but the test tables' own differences and the few
    // still open ones listed, each with its reason, in known_schema_differences.txt. A listed one
    // that no longer appears is reported so that the list is cut.
    void aDatabaseMadeFromTheSchemaHasNoDifferences()
    {
        QFile file(QStringLiteral(ZELMAR_KNOWN_SCHEMA_DIFFERENCES));
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
        QMap<QString, QString> known;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype bar = line.lastIndexOf(QStringLiteral(" | "));
            QVERIFY2(bar > 0, qPrintable(QStringLiteral("no reason given: ") + line));
            known.insert(line.left(bar), line.mid(bar + 3));
        }
        std::unique_ptr<TpdZelmarDBUpdateList> list(TpdZelmarDBUpdateList::CreateFromSchema(m_db.session));
        QStringList unexpected;
        for (int i = 0; i < list->Count(); ++i) {
            TpdZelmarDBUpdate *item = list->ItemAt(i);
            if (DbuTables.contains(item->Table()))
                continue;
            const QString difference = item->Table() + QStringLiteral(" (") + item->TypeObject()->Name()
                                       + QStringLiteral("): ") + QString(item->Sql()).replace(u'\n', u' ');
            // one line each: a failure message alone would be cut short
            const auto it = known.constFind(difference);
            if (it == known.constEnd()) {
                unexpected << difference;
                qInfo("new: %s", qPrintable(difference));
            } else {
                qInfo("known: %s | %s", qPrintable(difference), qPrintable(it.value()));
                known.erase(it);
            }
        }
        for (auto it = known.constBegin(); it != known.constEnd(); ++it)
            qInfo("now agrees: %s", qPrintable(it.key()));
        QVERIFY2(unexpected.isEmpty(), qPrintable(QString::number(unexpected.size())
                                                  + QStringLiteral(" differences between the schema scripts and "
                                                                   "the mappers not in the known list, listed "
                                                                   "above as new")));
    }

    // The missing table first, then the missing column and reference; two mappers of one table
    // give each statement once; without administrator mode the window lists nothing.
    void theListHoldsEachDifferenceOnceNewTablesFirst()
    {
        std::unique_ptr<TpdZelmarDBUpdateList> list(TpdZelmarDBUpdateList::CreateFromSchema(m_db.session));
        QStringList kinds;
        QStringList statements;
        QList<TpdZelmarDBUpdate *> own;
        int lastKind = 0;
        for (int i = 0; i < list->Count(); ++i) {
            TpdZelmarDBUpdate *item = list->ItemAt(i);
            QVERIFY2(!statements.contains(item->Sql()), qPrintable(item->Sql()));
            statements << item->Sql();
            QVERIFY(item->Kind() >= lastKind);
            lastKind = item->Kind();
            if (!DbuTables.contains(item->Table()))
                continue;
            own << item;
            kinds << item->Table() + u' ' + QString::number(item->Kind()) + u' ' + item->TypeObject()->Name();
        }
        QCOMPARE(kinds, (QStringList{QStringLiteral("DBU_NEW 0 добавление таблицы"),
                                     QStringLiteral("DBU_ITEMS 2 добавление колонки"),
                                     QStringLiteral("DBU_ITEMS 3 добавление ссылки")}));
        TpdZelmarDBUpdate *column = own.at(1);
        QCOMPARE(column->Sql(), QStringLiteral("ALTER TABLE DBU_ITEMS ADD CNT NUMERIC(18,6);"));
        QCOMPARE(column->Info(), QStringLiteral("CNT NUMERIC(18,6)"));
        QCOMPARE(own.at(0)->Info(), QStringLiteral("DBU_NEW"));
        QVERIFY(own.at(0)->Sql().startsWith(QStringLiteral("CREATE TABLE DBU_NEW (ID NUMERIC(18,0) NOT NULL")));
        // the running numbers follow the order of finding: the new table was found last
        QVERIFY(own.at(0)->GetID().toInt() > own.at(2)->GetID().toInt());

        // The items are never stored.
        own.at(0)->Save();
        own.at(0)->Delete();

        // Without administrator mode the window shows nothing to run.
        BrxAdminMode() = false;
        std::unique_ptr<TFormZelmarDBUpdate> form(openForm());
        QCOMPARE(form->Updates()->Count(), 0);
        QVERIFY(!form->btUpdate->isVisible());
        QVERIFY(!form->btUpdateAll->isVisible());
        QVERIFY(!form->btSave->isVisible());
        QVERIFY(!form->cxGrid()->isVisible());
        QVERIFY(form->btUpdateVer->isVisible());
        saveScreenshot(form.get(), QStringLiteral("zelmar_db_update_user"));
    }

    // The labels, the log file name and the recording of the version.
    void versionsAndTheLogFileName()
    {
        QCOMPARE(TFormZelmarDBUpdate::LogFileName(QStringLiteral("/opt/zelmar/"), QStringLiteral("3.2.5.700"),
                                                  QStringLiteral("325700")),
                 QStringLiteral("/opt/zelmar/update_3_2_5_700_BUILD_325700.log"));
        SetConstValue(m_db.session, QStringLiteral("OLD_VER_NUM"), QStringLiteral("3.2.1.1"));
        m_db.session->Commit();
        std::unique_ptr<TFormZelmarDBUpdate> form(openForm());
        QCOMPARE(form->lbVer->text(), TZelmarInit::GetVersion());
        QCOMPARE(form->lbBuild->text(), TZelmarInit::GetBuild());
        QCOMPARE(form->lbVerDB->text(), QStringLiteral("3.2.1.1"));
        QCOMPARE(form->lbLogFile->text(), TFormZelmarDBUpdate::LogFileName(m_db.Folder(), TZelmarInit::GetVersion(),
                                                                            TZelmarInit::GetBuild()));
        QCOMPARE(form->btUpdate->toolTip(), QStringLiteral("Запустить выбранный скрипт"));
        QVERIFY(form->cbSaveLog->isChecked());
        QTest::mouseClick(form->btUpdateVer, Qt::LeftButton);
        QCOMPARE(form->lbVerDB->text(), TZelmarInit::GetVersion());
        QCOMPARE(m_db.Rows(QStringLiteral("select fvalue from constants where kod = 'OLD_VER_NUM' and user_id is null")),
                 TZelmarInit::GetVersion());
        // nothing ran: no log file
        const QString log = form->lbLogFile->text();
        form.reset();
        QVERIFY(!QFile::exists(log));
    }

    // "Сохранить в файл": every item on its line, each statement ending in ";".
    void theStatementsAreSavedToAFile()
    {
        const QString path = m_db.Folder() + QStringLiteral("update.sql");
        FileDialogs().save = [&](const QString &, const QString &, const QString &, const QString &) { return path; };
        std::unique_ptr<TFormZelmarDBUpdate> form(openForm());
        // the preview under the rows has the lines of the longest statement (the new table's
        // three), not 25 for every row
        QCOMPARE(form->cxGrid()->view()->previewLines(), 3);
        QTest::mouseClick(form->btSave, Qt::LeftButton);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines
            = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("DBU_"));
        QCOMPARE(lines.size(), 5); // the new table's three statements on three lines, then two
        QCOMPARE(lines.at(3), QStringLiteral("ALTER TABLE DBU_ITEMS ADD CNT NUMERIC(18,6);"));
        QCOMPARE(lines.at(4), QStringLiteral("ALTER TABLE DBU_ITEMS ADD FOREIGN KEY (REF_ID) REFERENCES DBU_REF;"));
        QVERIFY(m_messages.isEmpty());
    }

    // "Обновить все" creates the table and leaves the column and the reference; a failing item
    // is collected in the message window and does not stop the walk.
    void runningAllLeavesColumnsAndReferences()
    {
        std::unique_ptr<TFormZelmarDBUpdate> form(openForm());
        form->cbSaveLog->setChecked(false);
        QCOMPARE(kindsShown(form.get()), (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")}));
        // what other mappers could not have mended shows up in the message window (the
        // schema test above names them); the test tables' items are not among them
        // One answer serves both runs: when the first run shows nothing, its watch is still
        // waiting and must hand the second run's message to the second run's text.
        QString others;
        QString shown;
        QString *answered = &others;
        const auto answer = [&answered](QWidget *modal) {
            if (auto *message = qobject_cast<TFormBaseMessage *>(modal)) {
                *answered = message->windowTitle() + u'\n' + message->mText()->toPlainText();
                message->done(TFormBase::mrOk);
            }
        };
        answerModal(answer, 1000);
        QTest::mouseClick(form->btUpdateAll, Qt::LeftButton);
        QVERIFY2(!others.contains(QStringLiteral("DBU_")), qPrintable(others));
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'DBU_NEW'")),
                 QStringLiteral("1"));
        QCOMPARE(kindsShown(form.get()), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        const QStringList ran = form->LogLines().filter(QStringLiteral("DBU_NEW"));
        QCOMPARE(ran.size(), 3);
        QVERIFY(ran.first().startsWith(QStringLiteral("CREATE TABLE DBU_NEW")));
        // with cbSaveLog cleared no log file is written
        const QString log = form->lbLogFile->text();
        form.reset();
        QVERIFY(!QFile::exists(log));

        // A failing statement is collected, not thrown: dbu_other refers to a table that is none.
        auto *sql = qobject_cast<TSQLSession *>(m_db.session);
        sql->ExecDDL(QStringLiteral("DROP TABLE dbu_new"));
        sql->ExecDDL(QStringLiteral("DROP TABLE dbu_ref"));
        form.reset(openForm());
        answered = &shown;
        answerModal(answer);
        QTest::mouseClick(form->btUpdateAll, Qt::LeftButton);
        QVERIFY2(shown.startsWith(QStringLiteral("Сообщение\n")), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("/********** SQL *********/\nCREATE TABLE DBU_NEW")), qPrintable(shown));
        QVERIFY(shown.contains(QStringLiteral("\n/********** ERROR *********/\n")));
        // what ran before the failing part stays
        QCOMPARE(m_db.Rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'DBU_NEW'")),
                 QStringLiteral("1"));
        form.reset();
        sql->ExecDDL(QStringLiteral("CREATE TABLE dbu_ref (id NUMERIC(18,0) NOT NULL PRIMARY KEY)"));
        sql->ExecDDL(QStringLiteral("ALTER TABLE dbu_new ADD FOREIGN KEY (ref_id) REFERENCES dbu_ref"));
    }

    // The selected rows run in selection order; the log goes to the file when the window closes.
    void theSelectionRunsAndIsLogged()
    {
        std::unique_ptr<TFormZelmarDBUpdate> form(openForm());
        QCOMPARE(kindsShown(form.get()), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
        const int column = rowOf(form.get(), TpdZelmarDBUpdate::AddColumn);
        const int reference = rowOf(form.get(), TpdZelmarDBUpdate::AddReference);
        form->cxGrid()->setCurrentSourceRow(reference);
        form->cxGrid()->selectSourceRows({reference, column});
        QCOMPARE(form->cxGrid()->selectedSourceRows(), (QList<int>{reference, column}));
        saveScreenshot(form.get(), QStringLiteral("zelmar_db_update_admin"));
        QTest::mouseClick(form->btUpdate, Qt::LeftButton);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(form->LogLines(),
                 (QStringList{QStringLiteral("ALTER TABLE DBU_ITEMS ADD FOREIGN KEY (REF_ID) REFERENCES DBU_REF;"),
                              QStringLiteral("ALTER TABLE DBU_ITEMS ADD CNT NUMERIC(18,6);")}));
        QCOMPARE(kindsShown(form.get()), QStringList());
        const QString log = form->lbLogFile->text();
        QFile::remove(log);
        form.reset();
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("ALTER TABLE DBU_ITEMS ADD FOREIGN KEY (REF_ID) REFERENCES DBU_REF;\n"
                                "ALTER TABLE DBU_ITEMS ADD CNT NUMERIC(18,6);\n"));
    }

    // A new table run from the selection: its parts one after another.
    void aNewTableRunsPartByPart()
    {
        qobject_cast<TSQLSession *>(m_db.session)->ExecDDL(QStringLiteral("DROP TABLE dbu_new"));
        std::unique_ptr<TFormZelmarDBUpdate> form(openForm());
        form->cbSaveLog->setChecked(false);
        QCOMPARE(kindsShown(form.get()), QStringList{QStringLiteral("0")});
        form->cxGrid()->setCurrentSourceRow(rowOf(form.get(), TpdZelmarDBUpdate::AddTable));
        QTest::mouseClick(form->btUpdate, Qt::LeftButton);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'\n')));
        QCOMPARE(form->Parts().size(), 3);
        QCOMPARE(form->LogLines().size(), 3);
        QVERIFY(form->LogLines().at(0).startsWith(QStringLiteral("CREATE TABLE DBU_NEW")));
        QCOMPARE(form->LogLines().at(1), QStringLiteral("ALTER TABLE DBU_NEW ADD PRIMARY KEY (ID);"));
        QCOMPARE(form->LogLines().at(2), QStringLiteral("ALTER TABLE DBU_NEW ADD FOREIGN KEY (REF_ID) REFERENCES DBU_REF;"));
        QCOMPARE(kindsShown(form.get()), QStringList());
    }

private:
    TFormZelmarDBUpdate *openForm()
    {
        auto *params = new TParamsCxGrid;
        params->Session = m_db.session;
        params->ListType = 1;
        m_params.emplace_back(params);
        auto *form = static_cast<TFormZelmarDBUpdate *>(
            TFormBaseCxGrid::CreateWithParams(&TFormZelmarDBUpdate::staticMetaObject, params, QString()));
        form->resize(1000, 600);
        form->show();
        QCoreApplication::processEvents();
        return form;
    }

    // The row of the test tables' item of the kind.
    int rowOf(TFormZelmarDBUpdate *form, int kind)
    {
        for (int i = 0; i < form->Updates()->Count(); ++i) {
            TpdZelmarDBUpdate *item = form->Updates()->ItemAt(i);
            if (DbuTables.contains(item->Table()) && item->Kind() == kind)
                return i;
        }
        return -1;
    }

    QStringList kindsShown(TFormZelmarDBUpdate *form)
    {
        QStringList kinds;
        for (int i = 0; i < form->Updates()->Count(); ++i) {
            if (DbuTables.contains(form->Updates()->ItemAt(i)->Table()))
                kinds << QString::number(form->Updates()->ItemAt(i)->Kind());
        }
        return kinds;
    }

    std::vector<std::unique_ptr<TParamsCxGrid>> m_params;
    TAdminTestDb m_db;
    QStringList m_messages;
    TShowMessageHandler m_oldMessage;
};

QTEST_MAIN(ZelmarDBUpdateTest)
#include "test_zelmar_db_update.moc"
