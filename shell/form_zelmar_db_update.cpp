// The database-update window.
#include "form_zelmar_db_update.h"

#include "zelmar_db_update.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <flow/windows/flow_doc_dialogs.h>
#include <forms/controls/brx_controls.h>
#include <forms/base/form_base_message.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <refbooks/sprstd_constants.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTabBar>

#include <algorithm>

#include <memory>

namespace {

// The preview of the statement under each row shows up to this many lines.
constexpr int MaxPreviewLines = 25;

// A single statement as the server takes it: without the closing ";".
QString dbUpdateStatement(QString text)
{
    text = text.trimmed();
    // Drops a run of closing semicolons: " DROP TABLE T;; " becomes "DROP TABLE T". A text of
    // nothing but ";" becomes empty, which the callers test for before they run it.
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.trimmed();
}

void dbUpdateWriteLines(const QString &path, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so after a
    // failure an earlier file of that name is still whole. On success its old content is replaced,
    // not continued.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFWError(QStringLiteral("Ошибка записи файла ") + path);
    // The single writes are not checked: QSaveFile remembers a write error and commit() then
    // answers false.
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
    if (!file.commit())
        throw EFWError(QStringLiteral("Ошибка записи файла ") + path);
}

} // namespace

TFormZelmarDBUpdate::TFormZelmarDBUpdate(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Обновление базы данных"));
    ListType = 1;
    auto *panel = new QWidget(ClientArea());
    panel->setObjectName(QStringLiteral("pnTop"));
    auto *grid = new QGridLayout(panel);
    auto label = [panel](const char *name, const QString &text) {
        auto *l = new QLabel(text, panel);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    grid->addWidget(label("lbVerCaption", QStringLiteral("Версия программы")), 0, 0);
    lbVer = label("lbVer", QString());
    grid->addWidget(lbVer, 0, 1);
    grid->addWidget(label("lbVerDBCaption", QStringLiteral("Версия базы")), 1, 0);
    lbVerDB = label("lbVerDB", QString());
    grid->addWidget(lbVerDB, 1, 1);
    grid->addWidget(label("lbBuildCaption", QStringLiteral("Build")), 2, 0);
    lbBuild = label("lbBuild", QString());
    grid->addWidget(lbBuild, 2, 1);
    lbLogFile = label("lbLogFile", QString());
    grid->addWidget(lbLogFile, 3, 0, 1, 6);
    auto button = [panel](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    btUpdateVer = button("btUpdateVer", QStringLiteral("Обновить № версии"), QStringLiteral("Обновить № версии базы"));
    btUpdate = button("btUpdate", QStringLiteral("Обновить"), QStringLiteral("Запустить выбранный скрипт"));
    btUpdateAll = button("btUpdateAll", QStringLiteral("Обновить все"), QStringLiteral("Запустить все скрипты"));
    btSave = button("btSave", QStringLiteral("Сохранить в файл"), QStringLiteral("Сохранить скрипты в файл"));
    cbSaveLog = new QCheckBox(QStringLiteral("Сохранить лог"), panel);
    cbSaveLog->setObjectName(QStringLiteral("cbSaveLog"));
    cbSaveLog->setToolTip(QStringLiteral("Сохранять успешные операции в файл"));
    cbSaveLog->setChecked(true);
    grid->addWidget(btUpdateVer, 0, 2);
    grid->addWidget(btUpdate, 0, 3);
    grid->addWidget(btUpdateAll, 0, 4);
    grid->addWidget(btSave, 0, 5);
    grid->addWidget(cbSaveLog, 1, 2);
    grid->setColumnStretch(6, 1);
    // The panel goes to index 0, above the grid that the base class has already placed in the
    // client area.
    if (auto *layout = qobject_cast<QBoxLayout *>(ClientArea()->layout()))
        layout->insertWidget(0, panel);
    // Each button runs its handler inside RunGuarded, so the handlers themselves can throw to
    // report a failure.
    connect(btUpdateVer, &QPushButton::clicked, this, [this] { RunGuarded([this] { btUpdateVerClick(); }); });
    connect(btUpdate, &QPushButton::clicked, this, [this] { RunGuarded([this] { btUpdateClick(); }); });
    connect(btUpdateAll, &QPushButton::clicked, this, [this] { RunGuarded([this] { btUpdateAllClick(); }); });
    connect(btSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSaveClick(); }); });

    DataGrid *view = cxGrid();
    const struct
    {
        const char *field;
        const char *caption;
        int width;
    } columns[] = {
        {"Table", "Таблица", 140},
        {"TypeObject.Name", "Тип изменения", 130},
        {"Sql", "SQL", 380},
        {"Info", "Описание", 220},
    };
    for (const auto &c : columns)
        view->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), GridColumnKind::Text, c.width);
    DeclareGridPathFields(Dataset(), &TpdZelmarDBUpdate::staticMetaObject, view);
    // One preview line is only the start value; CreateListByType sets the height anew for every
    // list it makes.
    view->setPreview(view->columnByField(QStringLiteral("Sql")), 1);
    view->setPreviewVisible(true);
    // The differences are the schema's: nothing to edit, add or delete.
    for (const char *action : {"aEdit", "aInsert", "aDelete", "aCopy"})
        SetActionHandler(QLatin1String(action), [] {});
}

TFormZelmarDBUpdate::~TFormZelmarDBUpdate()
{
    // FormDestroy throws when the log cannot be written, and an exception leaving a destructor
    // ends the program, hence the guard. The check box and the label it reads still exist here,
    // because child widgets are deleted later, in the QWidget destructor.
    RunGuarded([this] { FormDestroy(); });
}

// Null when no list is set or the list is of another class; the button handlers test for it.
TpdZelmarDBUpdateList *TFormZelmarDBUpdate::Updates() const
{
    return qobject_cast<TpdZelmarDBUpdateList *>(List());
}

QString TFormZelmarDBUpdate::LogFileName(const QString &folder, const QString &version, const QString &build)
{
    // Copies, because QString::replace changes the string in place. The folder is put in front as
    // it is and must end with its separator: "/app/", "1.2" and "7.0" give
    // "/app/update_1_2_BUILD_7_0.log".
    QString v = version;
    QString b = build;
    return folder + QStringLiteral("update_") + v.replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral("_BUILD_")
        + b.replace(QLatin1Char('.'), QLatin1Char('_')) + QStringLiteral(".log");
}

void TFormZelmarDBUpdate::CreateListByType()
{
    TDMSession *session = GetSession();
    // Outside administrator mode the list stays empty and the schema is not compared at all.
    auto *list = BrxAdminMode() ? TpdZelmarDBUpdateList::CreateFromSchema(session) : new TpdZelmarDBUpdateList(session);
    // The preview under each row has the lines of the longest statement, up to 25: a list of
    // one-line statements has rows of one line and its preview.
    int lines = 1;
    // A statement has one line more than it has line breaks: 3 breaks count as 4 lines. The start
    // value 1 also serves an empty list, and a statement of 40 lines still gets a preview of only
    // 25.
    for (int i = 0; i < list->Count(); ++i)
        lines = std::max(lines, int(list->ItemAt(i)->Sql().count(u'\n')) + 1);
    DataGrid *view = cxGrid();
    view->setPreview(view->columnByField(QStringLiteral("Sql")), std::min(lines, MaxPreviewLines));
    SetList(list);
}

void TFormZelmarDBUpdate::showVersions()
{
    lbVer->setText(TZelmarInit::GetVersion());
    lbVerDB->setText(GetConstValue(GetSession(), QStringLiteral("OLD_VER_NUM")));
    lbBuild->setText(TZelmarInit::GetBuild());
}

// Without administrator mode the grid, the run and save buttons and the sheet tabs are hidden. The
// versions, the log controls and btUpdateVer remain, so the recorded version can still be updated.
void TFormZelmarDBUpdate::FormShow()
{
    TFormBaseCxGrid::FormShow();
    showVersions();
    const bool admin = BrxAdminMode();
    cxGrid()->setVisible(admin);
    btUpdate->setVisible(admin);
    btUpdateAll->setVisible(admin);
    btSave->setVisible(admin);
    if (QTabBar *sheets = ListSet())
        sheets->setVisible(admin);
    // The label is also the storage of the path: FormDestroy writes to exactly this text and
    // writes nothing while it is empty, so it must hold the bare file name without a caption.
    lbLogFile->setText(LogFileName(TZelmarInit::FilePath(), TZelmarInit::GetVersion(), TZelmarInit::GetBuild()));
    // Several rows can be selected because btUpdateClick works through the whole selection.
    cxGrid()->setMultiSelect(true);
    SetListReadOnly(true);
}

void TFormZelmarDBUpdate::btUpdateVerClick()
{
    TDMSession *session = GetSession();
    SetConstValue(session, QStringLiteral("OLD_VER_NUM"), TZelmarInit::GetVersion());
    // Reads the constant back through the same session before the commit, so the label shows the
    // stored value.
    showVersions();
    if (UseTransactions() && session)
        session->Commit();
}

void TFormZelmarDBUpdate::execDDL(const QString &statement)
{
    // On a session of another kind nothing runs and nothing is reported. Both update handlers
    // therefore make the same cast before they start; otherwise m_log would collect statements
    // that never ran.
    auto *session = qobject_cast<TSQLSession *>(GetSession());
    if (session)
        session->ExecDDL(dbUpdateStatement(statement));
}

void TFormZelmarDBUpdate::btUpdateClick()
{
    TpdZelmarDBUpdateList *list = Updates();
    if (!qobject_cast<TSQLSession *>(GetSession()) || !list || !Dataset()->GetCurrentObject())
        return;
    // The ids first: running changes nothing in the list until it is read again.
    QList<TObjectID> ids;
    ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) { ids << object->GetID(); });
    for (const TObjectID &id : std::as_const(ids)) {
        // LocateByID makes the found item the current one, which GetCurrent then answers. An id
        // that is no longer in the list is skipped.
        if (!list->LocateByID(false, id))
            continue;
        auto *item = qobject_cast<TpdZelmarDBUpdate *>(list->GetCurrent());
        if (!item)
            continue;
        const int kind = item->Kind();
        // These kinds go to the server whole, without a split at ";", and are logged with the text
        // of the item unchanged.
        if (kind == TpdZelmarDBUpdate::ChangeType || kind == TpdZelmarDBUpdate::AddColumn) {
            execDDL(item->Sql());
            m_log << item->Sql();
        } else {
            // Kept in a member because Parts() shows it to callers. "CREATE TABLE T;CREATE INDEX
            // I;" gives three parts, and the empty last one is skipped below. The split looks at
            // nothing but ";", so these statements must not carry one inside a literal.
            m_parts = item->Sql().split(QLatin1Char(';'));
            for (const QString &part : std::as_const(m_parts)) {
                const QString statement = dbUpdateStatement(part);
                if (statement.isEmpty())
                    continue;
                execDDL(statement);
                // Logged only after execDDL has returned, so after a failure the log holds just
                // what succeeded. The ";" that the split took away is put back so that the log
                // reads as a script.
                m_log << statement + QLatin1Char(';');
            }
        }
    }
    LoadList();
}

void TFormZelmarDBUpdate::btUpdateAllClick()
{
    TpdZelmarDBUpdateList *list = Updates();
    if (!qobject_cast<TSQLSession *>(GetSession()) || !list)
        return;
    QStringList messages;
    for (int i = 0; i < list->Count(); ++i) {
        TpdZelmarDBUpdate *item = list->ItemAt(i);
        const int kind = item->Kind();
        // The other kinds are left to btUpdateClick, where the user selects them row by row.
        if (kind != TpdZelmarDBUpdate::AddTable && kind != TpdZelmarDBUpdate::ChangeType)
            continue;
        try {
            // A new table's statements go to the server one by one, as it takes them.
            for (const QString &part : item->Sql().split(QLatin1Char(';'))) {
                const QString statement = dbUpdateStatement(part);
                if (statement.isEmpty())
                    continue;
                // A failing part skips the remaining parts of its item, since the try block
                // surrounds the inner loop; the run then goes on with the next item.
                execDDL(statement);
                m_log << statement + QLatin1Char(';');
            }
        } catch (const EAbort &) {
            // Stands before the EFWError handler so that an abort ends the whole run instead of
            // becoming one more collected message.
            throw;
        } catch (const EFWError &e) {
            // Each failed item adds four entries: a heading, its full SQL, a second heading and
            // the error. The SQL is that of the whole item, including parts that ran before the
            // failure and are already in m_log.
            messages << QStringLiteral("/********** SQL *********/") << item->Sql()
                     << QStringLiteral("/********** ERROR *********/") << e.message();
        }
    }
    if (!messages.isEmpty()) {
        // The unique_ptr deletes the window at the end of this block although it also has this
        // form as its parent; a QObject deleted early takes itself off its parent. The static_cast
        // below relies on the meta object passed here.
        std::unique_ptr<TFormBase> made(
            TFormBase::CreateWithKey(&TFormBaseMessage::staticMetaObject, this, QString()));
        auto *window = static_cast<TFormBaseMessage *>(made.get());
        window->setWindowTitle(QStringLiteral("Сообщение"));
        window->mText()->setPlainText(messages.join(QLatin1Char('\n')));
        window->exec();
    }
    // Also reached after collected failures, so what did run is taken into account when the
    // differences are read again.
    LoadList();
}

void TFormZelmarDBUpdate::btSaveClick()
{
    TpdZelmarDBUpdateList *list = Updates();
    if (!list)
        return;
    // The save dialog is a replaceable hook. When none is set the path stays empty, just as after
    // a cancel, and nothing is written.
    const QString path = FileDialogs().save ? FileDialogs().save(QString(), QStringLiteral("sql"),
                                                                 QStringLiteral("Скрипты SQL (*.sql)"), QString())
                                            : QString();
    if (path.isEmpty())
        return;
    QStringList lines;
    for (int i = 0; i < list->Count(); ++i) {
        QString text = list->ItemAt(i)->Sql();
        // Closes the statement only where it is still open, so a text already ending in ";" does
        // not get a second one.
        if (!text.endsWith(QLatin1Char(';')))
            text += QLatin1Char(';');
        lines << text;
    }
    dbUpdateWriteLines(path, lines);
}

void TFormZelmarDBUpdate::FormDestroy()
{
    // Nothing is written without a logged statement, so opening and closing the window leaves an
    // existing log file alone.
    if (m_logWritten || m_log.isEmpty() || !cbSaveLog->isChecked() || lbLogFile->text().isEmpty())
        return;
    // Set before the write, so a write that throws is not tried a second time when the destructor
    // calls this method again.
    m_logWritten = true;
    dbUpdateWriteLines(lbLogFile->text(), m_log);
}

void RegisterZelmarDBUpdate()
{
    RegisterZelmarDBUpdateClasses();
    // The lookup makes a repeated call harmless for the form registry: the class is registered
    // only when its name is not there yet.
    if (!LookupFormClass(QStringLiteral("TFormZelmarDBUpdate")))
        RegisterFormClass(&TFormZelmarDBUpdate::staticMetaObject, QStringLiteral("Обновление базы данных"));
}
