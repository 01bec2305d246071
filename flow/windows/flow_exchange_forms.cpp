// The list windows of the exchange: the two export registers, the export and import queues and
// the mailing settings.
#include "flow_exchange_forms.h"


#include <flow/exchange/flow_exchange_queue.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_pd_process_out.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_operations_dlg.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/forms_list_registration.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_export.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMetaProperty>

namespace {

// A menu item of the list's popup menu with its shortcut, run at the edge of a slot.
QAction *addExchangeMenuItem(TFormBaseDBGrid *form, const char *name, const QString &caption,
    const QKeySequence &key, const std::function<void()> &run)
{
    QAction *item = form->pmMainMenu()->addAction(caption);
    item->setObjectName(QLatin1String(name));
    // An empty key sequence leaves the item without a shortcut, as for pmDeleteAll.
    item->setShortcut(key);
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt matches a shortcut of this context only on widgets that hold the action, so being in the
    // popup menu is not enough: the form needs it too.
    form->addAction(item);
    // The form is the context object, so the connection ends with it and the captured this of the
    // callers is not used afterwards.
    QObject::connect(item, &QAction::triggered, form, [run] { RunGuarded(run); });
    return item;
}

} // namespace

// --- registers -----------------------------------------------------------------------------------

TFormSysExportTo::TFormSysExportTo(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Экспорт в"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("OrgKod"), QStringLiteral("Код организации"), GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("Num"), QStringLiteral("Номер"), GridColumnKind::Number, 80);
    grid->addColumn(QStringLiteral("Dat"), QStringLiteral("Дата"), GridColumnKind::DateTime, 140);
}

TFormSysExportFrom::TFormSysExportFrom(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Экспорт от"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("OrgKod"), QStringLiteral("Код организации"), GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("TableName"), QStringLiteral("Таблица"), GridColumnKind::Text, 140);
    grid->addColumn(QStringLiteral("IdTo"), QStringLiteral("Id у нас"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("IdFrom"), QStringLiteral("Id отправителя"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("Num"), QStringLiteral("Номер"), GridColumnKind::Number, 70);
    grid->addColumn(QStringLiteral("Dat"), QStringLiteral("Дата"), GridColumnKind::DateTime, 140);
    grid->addColumn(QStringLiteral("RecType"), QStringLiteral("Тип записи"), GridColumnKind::Text, 70);
    // Lets the user group the received records by a column, for example by organization or table.
    grid->setGroupPanelVisible(true);
}

// --- export queue --------------------------------------------------------------------------------

TFormFlowExport::TFormFlowExport(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Очередь на экспорт"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("ProcessOutName"), QStringLiteral("Название процесса"), GridColumnKind::Text, 200);
    grid->addColumn(QStringLiteral("Description"), QStringLiteral("Описание"), GridColumnKind::Text, 250);
    grid->addColumn(QStringLiteral("ProcessOut.OrgKod"), QStringLiteral("Код организации"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время поступления"), GridColumnKind::DateTime, 140);
    // The field set is replaced by the paths below, so a new column needs its path there as well.
    // ID and DocID are declared though the grid has no column for them.
    Dataset()->ClearFields();
    Dataset()->AddPathFields(&TpdExport::staticMetaObject,
        {QStringLiteral("ID"), QStringLiteral("ProcessOutName"), QStringLiteral("Description"),
            QStringLiteral("ProcessOut.OrgKod"), QStringLiteral("DocID"), QStringLiteral("Owner"),
            QStringLiteral("ChangeTime")});
    addExchangeMenuItem(this, "pmDeleteAll", QStringLiteral("Удалить все"), QKeySequence(), [this] { DeleteAllExecute(); });
    addExchangeMenuItem(this, "pmExport", QStringLiteral("Экспортировать"), QKeySequence(Qt::CTRL | Qt::Key_Return),
        [this] { ExportExecute(); });
}

bool TFormFlowExport::NoCtrlEnter()
{
    // Ctrl+Enter is the export, not the chooser's OK.
    return true;
}

void TFormFlowExport::DeleteAllExecute()
{
    TPDList *list = List();
    if (!list)
        return;
    // Goes from the last row to the first, so the indexes still to come stay valid even if a
    // deleted item leaves the list: with three rows the order is 2, 1, 0.
    for (int i = list->Count() - 1; i >= 0; --i)
        list->Item(i)->Delete();
    // One commit covers the whole run. An exception from a row's Delete leaves before this point,
    // so neither the commit nor the refresh happens.
    if (UseTransactions())
        GetSession()->Commit();
    RefreshExecute();
}

void TFormFlowExport::ExportExecute()
{
    // The refresh sits in a destructor so that it also runs when the export throws halfway, and
    // the grid then shows what is left in the queue. RunGuarded is needed there: an exception
    // leaving a destructor would end the program.
    struct RefreshAfter
    {
        TFormFlowExport *form;
        ~RefreshAfter() { RunGuarded([this] { form->RefreshExecute(); }); }
    } refresh {this};
    RunExportQueue(List());
}

void TFormFlowExport::FormActivate()
{
    // Activation can come before the form has a list or while it is hidden; there is nothing to
    // reread then.
    if (isVisible() && List())
        RefreshExecute();
}

bool TFormFlowExport::event(QEvent *event)
{
    // Rereads the queue each time the window becomes active. The event still goes on to the base
    // class, and the guard keeps a failed refresh from escaping into Qt's event loop.
    if (event->type() == QEvent::WindowActivate)
        RunGuarded([this] { FormActivate(); });
    return TFormBaseDBGrid::event(event);
}

// --- import queue --------------------------------------------------------------------------------

TFormFlowImport::TFormFlowImport(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Очередь на импорт"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("KodProcessIn"), QStringLiteral("Код бизнес процесса"), GridColumnKind::Text, 120);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Описание"), GridColumnKind::Text, 300);
    grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Пользователь"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время поступления"), GridColumnKind::DateTime, 140);
    // Every command on the rows first makes sure the exchange database is connected; without
    // one the queue is empty, and a refresh reads nothing.
    for (const char *name : {"aRefresh", "aEdit", "aInsert", "aDelete"}) {
        const QString action = QLatin1String(name);
        const bool refresh = action == QLatin1String("aRefresh");
        // The handler in place is fetched before SetActionHandler replaces it, and the new one
        // calls it once the connection is there. Fetched later, it would be the wrapper itself.
        const std::function<void()> inherited = ActionHandler(action);
        SetActionHandler(action, [this, inherited, refresh] {
            // The first read of the show goes by what the show found, so a failure is told once.
            const bool open = refresh && m_showing ? m_open : OpenExchange();
            // A refresh without a connection ends quietly, as the panel already shows the reason.
            // The other commands were asked for by the user, so they raise the same note as an
            // error.
            if (!open) {
                if (refresh)
                    return;
                throw EFWError(m_note);
            }
            // An action may have had no handler; calling an empty std::function would throw.
            if (inherited)
                inherited();
        });
    }
    addExchangeMenuItem(this, "pmChooseFile", QStringLiteral("Выбрать файл для импорта"), QKeySequence(Qt::CTRL | Qt::Key_O),
        [this] { ChooseFileExecute(); });
    addExchangeMenuItem(this, "pmImport", QStringLiteral("Импортировать"), QKeySequence(Qt::CTRL | Qt::Key_Return),
        [this] { ImportExecute(); });
}

bool TFormFlowImport::NoCtrlEnter()
{
    // Ctrl+Enter belongs to pmImport here, as it does to pmExport in the export queue.
    return true;
}

void TFormFlowImport::ensureConnected()
{
    // The form is switched to the exchange session only after the connect has succeeded; if it
    // throws, the form keeps the session it had.
    EnsureExchangeConnected(ExchangeSession());
    SetSession(ExchangeSession());
}

bool TFormFlowImport::OpenExchange()
{
    // Returns true when connected, and false with a note for the two expected states: no folder
    // set, or no database file in it yet. Other failures are thrown on to the caller.
    TDMSession *exchange = ExchangeSession();
    // An empty folder setting matters only while disconnected: a session that is already open
    // passes even without a folder.
    if (!exchange || (ExchangeFolder().isEmpty() && !exchange->Connected())) {
        setNote(ExchangeFolderNotSetText());
        return false;
    }
    try {
        ensureConnected();
    } catch (const EFWError &) {
        // A folder that holds no exchange database yet has nothing to import.
        const QString file = QDir(ExchangeFolder()).filePath(ExchangeDatabaseName());
        // If the file is there, the failure is a real one, and the bare throw passes on the
        // original exception with its type and message.
        if (QFileInfo::exists(file))
            throw;
        setNote(QStringLiteral("Нет базы обмена ") + file);
        return false;
    }
    // Clears the note of an earlier failed attempt and hides the panel.
    setNote(QString());
    return true;
}

void TFormFlowImport::setNote(const QString &text)
{
    // Kept apart from the panel because the row commands raise this text as their error. An empty
    // text hides the panel.
    m_note = text;
    FilterResultPanel()->setProperty("text", text);
    FilterResultPanel()->setVisible(!text.isEmpty());
}

void TFormFlowImport::FormShow()
{
    // The list is read from the exchange database.
    QString failure;
    // A failure is held back until the base show has finished, so the window still comes up with
    // the note in its panel, and is thrown at the end. Thrown here, it would skip the base show.
    try {
        m_open = OpenExchange();
    } catch (const EFWError &e) {
        m_open = false;
        failure = e.message();
        setNote(failure);
    }
    // While this is set, aRefresh takes m_open as its answer instead of trying to connect again.
    // After the show each refresh checks the connection anew.
    m_showing = true;
    // Clears the flag even if the base show throws; left set, later refreshes would go on using
    // the old m_open.
    struct ShowEnd
    {
        bool &showing;
        ~ShowEnd() { showing = false; }
    } end {m_showing};
    TFormBaseDBGrid::FormShow();
    if (!failure.isEmpty())
        throw EFWError(failure);
}

void TFormFlowImport::ChooseFileExecute()
{
    const QString archive = SelectZipFile();
    // No file was chosen, so the present connection stays as it is.
    if (archive.isEmpty())
        return;
    // The restore replaces the exchange database, so the session must let go of it first.
    if (TDMSession *exchange = ExchangeSession(); exchange && exchange->Connected())
        exchange->Disconnect();
    // The session stays disconnected on this way out. The next row command connects again through
    // OpenExchange, and the import does so itself.
    if (!RestoreExchangeDatabase(archive))
        return;
    ensureConnected();
    RefreshExecute();
}

void TFormFlowImport::ImportExecute()
{
    // Comes before the guard below, so a failed connect goes straight to the caller with no
    // refresh of a queue that cannot be read.
    ensureConnected();
    struct RefreshAfter
    {
        TFormFlowImport *form;
        ~RefreshAfter() { RunGuarded([this] { form->RefreshExecute(); }); }
    } refresh {this};
    // Declared after the refresh guard, so it is destroyed first: the scope of the import
    // questions has ended by the time the list is reread, whether the import finished or threw.
    TImportQuestionsScope questions;
    RunImportQueue(List());
}

void TFormFlowImport::closeEvent(QCloseEvent *event)
{
    // The base class decides first. If it refuses the close, the window stays open and still needs
    // its connection.
    TFormBaseDBGrid::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The session comes from ExchangeSession() and is not owned here, so it is disconnected and
    // not deleted. The guard keeps a failure inside the event handler.
    if (TDMSession *exchange = ExchangeSession(); exchange && exchange->Connected())
        RunGuarded([exchange] { exchange->Disconnect(); });
}

// --- mailing settings ----------------------------------------------------------------------------

TFlowMailExportListDlg::TFlowMailExportListDlg(QWidget *owner, const QString &keySuffix)
    : TFlowMailExportDlg(owner, keySuffix)
{
}

bool TFlowMailExportListDlg::ApplyChanges()
{
    // The base dialog's own apply comes first, and when it refuses, the parameters are not saved
    // either.
    if (!TFlowMailExportDlg::ApplyChanges())
        return false;
    // The object edited in the parameters editor is saved in a separate step; without an editor,
    // or with no object in it, there is nothing more to save and the apply counts as done.
    if (TParamsEdit *edit = EditParams(); edit && edit->PDObject)
        edit->PDObject->Save();
    return true;
}

TFlowMailExport::TFlowMailExport(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Список адресов"));
    DataGrid *grid = cxGrid();
    struct Column
    {
        const char *field;
        const char *caption;
        GridColumnKind kind;
    };
    const Column columns[] = {
        {"Address", "Адрес", GridColumnKind::Text},
        {"SmtpHost", "SMTP сервер", GridColumnKind::Text},
        {"SmtpPort", "Порт", GridColumnKind::Text},
        {"Subject", "Тема", GridColumnKind::Text},
        {"ShowExportDialog", "Диалог экспорта", GridColumnKind::Check},
        {"FromMail", "Адрес отправителя", GridColumnKind::Text},
        {"FromName", "Отправитель", GridColumnKind::Text},
        {"FromCompany", "Организация", GridColumnKind::Text},
        {"Login", "Логин", GridColumnKind::Text},
        {"UseIniFile", "Ini файл", GridColumnKind::Check},
        {"LogFile", "Лог файл", GridColumnKind::Text},
        {"TimeOut", "Тайм-аут", GridColumnKind::Text},
        {"ConfirmReading", "Подтверждение прочтения", GridColumnKind::Check},
        {"ID", "ID", GridColumnKind::Text},
        {"Owner", "Владелец", GridColumnKind::Text},
        {"ChangeTime", "Время изменения", GridColumnKind::Text},
    };
    // Field names are plain ASCII, but the captions are Cyrillic literals and need decoding from
    // UTF-8.
    for (const Column &c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 110);
    // The four handlers ask for Operations() when they run, so the object is not built while the
    // form is still under construction. aForm opens the same dialog as aEdit.
    SetActionHandler(QStringLiteral("aEdit"), [this] { Operations()->EditRecord(); });
    SetActionHandler(QStringLiteral("aInsert"), [this] { Operations()->InsertRecord(); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { Operations()->CopyRecord(); });
    SetActionHandler(QStringLiteral("aForm"), [this] { Operations()->EditRecord(); });
}

TFlowMailExport::~TFlowMailExport() = default;

TCxOperationsDlg *TFlowMailExport::Operations()
{
    // Built on the first command and then reused. The tree node and the transaction setting are
    // read just that once, so what they are at the first call holds for later ones. The form keeps
    // ownership of the returned pointer.
    if (!m_operations) {
        m_operations = std::make_unique<TCxOperationsDlg>(Dataset(), SqlDataset(), Action(QStringLiteral("aRefresh")));
        // The list's own dialog class, whose ApplyChanges also saves the parameters object.
        m_operations->DialogClass = &TFlowMailExportListDlg::staticMetaObject;
        m_operations->SetCxGrid(this);
        m_operations->TreeNode = TreeNode();
        m_operations->UseTransactions = UseTransactions();
    }
    return m_operations.get();
}

void RegisterFlowExchangeForms()
{
    struct Form
    {
        TFormClass cls;
        const char *caption;
    };
    // A new list window of the exchange needs a row here to be found by class name. The caption is
    // the registry's and may differ from the window title, as for TFlowMailExport.
    // TFlowMailExportListDlg has no row because Operations() names its class directly.
    const Form forms[] = {
        {&TFormSysExportTo::staticMetaObject, "Экспорт в"},
        {&TFormSysExportFrom::staticMetaObject, "Экспорт от"},
        {&TFormFlowExport::staticMetaObject, "Очередь на экспорт"},
        {&TFormFlowImport::staticMetaObject, "Очередь на импорт"},
        {&TFlowMailExport::staticMetaObject, "Адреса для рассылки"},
    };
    // The class name from the meta object is the lookup key. Classes already registered are
    // skipped, so repeated calls do no harm.
    for (const Form &f : forms)
        if (!LookupFormClass(QString::fromLatin1(f.cls->className())))
            RegisterFormClass(f.cls, QString::fromUtf8(f.caption));
}
