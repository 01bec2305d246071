// The generic document lists of both grid families and the one implementation of their commands.
#include "flow_doc_lists.h"

#include "flow_doc_bookmark.h"
#include "flow_operations_grid.h"

#include <flow/exchange/flow_print.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_doc.h>
#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_list_logic.h>
#include <flow/flow_factory.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_tools.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/localization_res.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

// A list's command made here: an action of the form, on a menu, with a shortcut.
struct FlowDocItemDef
{
    // Object name of the action and its key in the items map, so Item() finds the command by this
    // text.
    const char *name;
    // UTF-8 text, decoded with fromUtf8 when the action is made.
    const char *caption;
    // An empty sequence means no shortcut: the command is then reachable from its menu or from
    // code.
    QKeySequence key;
};

// A caption with the key of a keypad shortcut written as the menus of this system name it
// ("Ctrl+Num +"): after a tab, which a menu shows in place of its own text of the key.
QString withKeypadKeyText(const QString &caption, const QKeySequence &key)
{
    // An empty sequence has no first key to inspect, so the empty test has to come first. A
    // shortcut without the keypad modifier keeps its plain caption, because the menu can show that
    // key itself.
    if (key.isEmpty() || !(key[0].keyboardModifiers() & Qt::KeypadModifier))
        return caption;
    const Qt::KeyboardModifiers mods = key[0].keyboardModifiers();
    QString text;
    if (mods & Qt::ControlModifier)
        text += QStringLiteral("Ctrl+");
    if (mods & Qt::ShiftModifier)
        text += QStringLiteral("Shift+");
    if (mods & Qt::AltModifier)
        text += QStringLiteral("Alt+");
    // The key is turned to text without its modifiers, which were written by hand above. For Ctrl
    // + keypad Plus the result is the caption, a tab and "Ctrl+Num +".
    text += QStringLiteral("Num ") + QKeySequence(key[0].key()).toString(QKeySequence::PortableText);
    return caption + u'\t' + text;
}

TpdFlowDoc *flowDocOf(TPDObject *object)
{
    // Gives null both for a null object and for an object of another class, so callers test the
    // result once and cover both cases.
    return qobject_cast<TpdFlowDoc *>(object);
}

void flowDocListError(const QString &text)
{
    ShowMessage(text);
}

} // namespace

// Returns a reference to one shared function object, so assigning to the result replaces the list
// printer for both grid families. The default puts the title on the grid and opens its preview.
std::function<void(DataGrid *grid, const QString &title)> &FlowDocListPrinter()
{
    static std::function<void(DataGrid *, const QString &)> printer = [](DataGrid *grid, const QString &title) {
        grid->setTitle(title);
        grid->printPreview();
    };
    return printer;
}

struct TFlowDocListCommands::Private
{
    // The list the commands act on, not owned: the form itself holds the command object. It is
    // also the parent of the actions and the receiver of their connections.
    TFormBaseDBGrid *form = nullptr;
    // True for the cx grid family. It selects the few differences between the families: captions,
    // the extra commands of the older lists, bookmarks and the procedures run after printing.
    bool newer = false;
    // Stays null on the base lists and is set by MakeFull. Code shared by both kinds must test it,
    // while RunOperation and PrintDocuments use it directly and so need MakeFull to have run.
    IFlowDocList *full = nullptr;
    // Commands by object name. The actions belong to the form as its children, the map just points
    // to them.
    std::map<QString, QAction *> items;
    // The administrator submenu looked up in the constructor; null when the main menu has none.
    QMenu *admin = nullptr;

    TDMSession *session() const { return form->GetSession(); }
    // A quick list is driven by a column file and gives no current document object. Commands then
    // work from the ID and FlowProcessInID fields of the row instead.
    bool quick() const { return form->UsesColumnFile(); }
    bool empty() const { return form->RowCount() == 0; }

    // Makes the action, registers it under its name and returns it so that the caller can go on to
    // hide it. With a null menu the command still exists and is found through Item().
    QAction *add(const FlowDocItemDef &def, QMenu *menu, const std::function<void()> &handler)
    {
        auto *a = new QAction(withKeypadKeyText(QString::fromUtf8(def.caption), def.key), form);
        a->setObjectName(QLatin1String(def.name));
        if (!def.key.isEmpty()) {
            a->setShortcut(def.key);
            // This context limits the key to the widgets the action was added to and their
            // children. The action is therefore added to the form as well, which makes the key
            // work anywhere inside the list and not in other windows.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            form->addAction(a);
        }
        if (menu)
            menu->addAction(a);
        // The form is the context object of the connection. MakeFull and FormShow rely on that:
        // they take a handler off by disconnecting the action from the form.
        QObject::connect(a, &QAction::triggered, form, [handler] { RunGuarded(handler); });
        items[QLatin1String(def.name)] = a;
        return a;
    }
    // Returns the panel's button of that name, or makes it if the panel has none. A button found
    // this way may already carry click connections, which the caller has to deal with.
    QToolButton *button(const char *name, const QString &caption, const QString &hint)
    {
        QToolButton *b = form->ToolButtonsPanel()->findChild<QToolButton *>(QLatin1String(name));
        if (!b) {
            b = new QToolButton(form->ToolButtonsPanel());
            b->setObjectName(QLatin1String(name));
            QAction *place = form->ToolButtonsPanel()->addWidget(b);
            // The visibility of a widget on a tool bar is ruled by the action that addWidget
            // returns, not by the widget. That action gets the button's name plus "Place", for
            // example brxConditionPlace, so that it can be found later.
            place->setObjectName(QLatin1String(name) + QStringLiteral("Place"));
        }
        SetupListToolButton(b, b->defaultAction(), caption);
        b->setToolTip(hint);
        return b;
    }
    bool canChange(TPDObject *doc) const
    {
        // A list opened without a tree node has no node rights to check, so the change is allowed
        // here. With a node the decision depends on the owner of the document.
        return !form->TreeNode() || CanAccessOwnerRecords(form->TreeNode(), doc->Owner());
    }
};

// Sets up the commands of a base list. It uses the form's main menu and action handlers, so the
// form's base class must be constructed first. The handlers keep a pointer to this object, which
// therefore has to live as long as the form can fire them.
TFlowDocListCommands::TFlowDocListCommands(TFormBaseDBGrid *form, bool newer)
    : d(std::make_unique<Private>())
{
    d->form = form;
    d->newer = newer;
    QMenu *menu = form->pmMainMenu();
    d->add({"ActCloseDoc", "Завершить работу с документом", QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
           menu, [this] { ActCloseDocExecute(); });
    d->add({"ActOpenDoc", "Возобновить работу с документом", QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
           menu, [this] { ActOpenDocExecute(); });
    // The three wire commands start hidden, and FormShow shows them to accountants.
    d->add({"pmRunWire", "Сформировать проводки", {}}, menu, [this] { pmRunWireClick(); })->setVisible(false);
    d->add({"pmDeleteWire", "Удалить проводки", {}}, menu, [this] { pmDeleteWireClick(); })->setVisible(false);
    d->add({"pmShowWire", "Показать проводки", QKeySequence(Qt::CTRL | Qt::Key_F12)}, menu, [this] { pmShowWireClick(); })
        ->setVisible(false);
    // If the submenu is not found, the commands below are still created and registered but appear
    // on no menu.
    d->admin = menu->findChild<QMenu *>(QStringLiteral("miAdministrator"));
    // The three commands share RunProcedure and differ by the kind they pass, which goes to the
    // pick list as a parameter.
    d->add({"pmRunOpen", "Запустить Open", {}}, d->admin, [this] { RunProcedure(TpdProcessOut::KindOpen); });
    d->add({"pmRunExport", "Запустить Export", {}}, d->admin, [this] { RunProcedure(TpdProcessOut::KindExport); });
    d->add({"pmRunClose", "Запустить Close", {}}, d->admin, [this] { RunProcedure(TpdProcessOut::KindClose); });
    // The base lists replace the standard delete with one that checks the status first. MakeFull
    // sets this handler once more for the full lists.
    form->SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteExecute(); });
}

TFlowDocListCommands::~TFlowDocListCommands() = default;

QAction *TFlowDocListCommands::Item(const QString &name) const
{
    // An unknown name gives null and leaves the map unchanged. Some commands exist in just one
    // family or on full lists, so callers that ask for those must test the result.
    const auto it = d->items.find(name);
    return it == d->items.end() ? nullptr : it->second;
}

// Turns a base list into a full one: the standard actions are routed to RunOperation and the
// status, condition, log and print commands are added. The interface pointer is stored first
// because the handlers reach the list's settings through it.
void TFlowDocListCommands::MakeFull(IFlowDocList *full)
{
    d->full = full;
    TFormBaseDBGrid *form = d->form;
    QMenu *menu = form->pmMainMenu();
    form->SetActionHandler(QStringLiteral("aInsert"), [this] { RunOperation(FlowOp::Add, false); });
    form->SetActionHandler(QStringLiteral("aEdit"), [this] { RunOperation(FlowOp::Edit, false); });
    form->SetActionHandler(QStringLiteral("aCopy"), [this] { RunOperation(FlowOp::Copy, false); });
    form->SetActionHandler(QStringLiteral("aForm"), [this] { RunOperation(FlowOp::View, false); });
    form->SetActionHandler(QStringLiteral("aDelete"), [this] { RunOperation(FlowOp::Delete, false); });
    // close and reopen go through the operations object
    QAction *close = Item(QStringLiteral("ActCloseDoc"));
    QAction *open = Item(QStringLiteral("ActOpenDoc"));
    // The constructor already connected both actions to closeOrReopen. Without this disconnect one
    // click would run that code and then the operations object as well.
    QObject::disconnect(close, &QAction::triggered, form, nullptr);
    QObject::disconnect(open, &QAction::triggered, form, nullptr);
    QObject::connect(close, &QAction::triggered, form, [this] { RunGuarded([this] { RunOperation(FlowOp::Close, false); }); });
    QObject::connect(open, &QAction::triggered, form, [this] { RunGuarded([this] { RunOperation(FlowOp::Reopen, false); }); });

    QToolButton *status = d->button("brxSave", QStringLiteral("Статус"), QStringLiteral("Изменить статус документа"));
    // The button may already exist on the panel with a click handler of the form. Dropping it
    // leaves brxSaveClick as the form's response to the click.
    QObject::disconnect(status, &QToolButton::clicked, form, nullptr);
    QObject::connect(status, &QToolButton::clicked, form, [this] { RunGuarded([this] { brxSaveClick(); }); });
    QToolButton *condition = d->button("brxCondition", QStringLiteral("Состояние"), QStringLiteral("Изменить состояние"));
    QObject::connect(condition, &QToolButton::clicked, form, [this] { RunGuarded([this] { brxConditionClick(); }); });
    d->add({"pmChangeProcess", "Изменить Б/П", {}}, d->admin, [this] { ChangeProcessClick(); });
    // This command is on no menu. It is reached by Shift+F4, which works because add() also puts
    // an action with a shortcut on the form itself.
    d->add({"aProcessEdit", "Процессы узла", QKeySequence(Qt::SHIFT | Qt::Key_F4)}, nullptr, [this] { aProcessEditExecute(); });
    d->add({"btLog", "Лог", QKeySequence(Qt::SHIFT | Qt::Key_L)}, menu, [this] { btLogClick(); });
    d->add({"btLogPrint", "Лог печатных форм", {}}, menu, [this] { btLogPrintClick(); });
    d->add({"btPrintReport", d->newer ? "Печать" : "Печать документа", QKeySequence(Qt::CTRL | Qt::Key_F9)}, menu,
           [this] { PrintDocuments(false, false, false); });
    d->add({"pmPrintList", "Печать списка", QKeySequence(Qt::Key_F9)}, menu, [this] { pmPrintListClick(); });
    // F9 belongs to the list print here, not to the framework's print
    form->Action(QStringLiteral("aPrint"))->setShortcut(QKeySequence());
    form->SetActionHandler(QStringLiteral("aExportPdf"), {});
    QAction *pdf = form->Action(QStringLiteral("aExportPdf"));
    pdf->setText(QStringLiteral("в PDF"));
    pdf->setEnabled(true);
    // The PDF export is the same printing routine as btPrintReport with the first two flags set.
    // It is connected directly to the action, after an empty handler has been set for it in the
    // form.
    QObject::connect(pdf, &QAction::triggered, form, [this] { RunGuarded([this] { PrintDocuments(true, true, false); }); });
    // These commands are made for the older lists alone. On a newer list Item("pmCleareLog") gives
    // null, which FormShow allows for.
    if (!d->newer) {
        QMenu *treeAdmin = d->admin;
        d->add({"pmCleareLog", "Очистить лог", {}}, treeAdmin, [this] { pmCleareLogClick(); });
        QToolButton *detail = d->button("brxDetail", QStringLiteral("Подробнее"), QStringLiteral("Вкл./Выкл. панель режимов"));
        QObject::connect(detail, &QToolButton::clicked, form, [this] { RunGuarded([this] { brxDetailClick(); }); });
        d->add({"aPrintList", "Печать списка", {}}, nullptr, [] {});
    }
}

// Applies the rights of the current user to the commands. Both form families call it before the
// FormShow of their base form.
void TFlowDocListCommands::FormShow()
{
    const bool accountant = IsAccountant();
    // No null test is needed here: the constructor creates these three on every list.
    for (const char *name : {"pmRunWire", "pmDeleteWire", "pmShowWire"})
        Item(QLatin1String(name))->setVisible(accountant);
    const bool admin = IsAdministrator();
    // pmChangeProcess exists on full lists and pmCleareLog on the older full lists, hence the test
    // for null.
    for (const char *name : {"pmRunOpen", "pmRunExport", "pmRunClose", "pmChangeProcess", "pmCleareLog"})
        if (QAction *a = Item(QLatin1String(name)))
            a->setVisible(admin);
    // Under the named bands of a descendant the base columns (row number, status, process,
    // state) would stand under an empty band cell: they get a band of their own.
    if (DataGrid *grid = d->form->DBGrid(); grid && grid->bandsVisible()) {
        // The extra band is made when the first column without a band is met, and the others share
        // it. With column bands -1, 0, -1 one band is added and takes columns 0 and 2; if every
        // column has a band, none is added.
        int own = -1;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->column(c).band >= 0)
                continue;
            if (own < 0)
                own = grid->addBand(QStringLiteral("Бизнес процесс"));
            grid->setColumnBand(c, own);
        }
    }
    // The log commands and the tool buttons handled below are made by MakeFull, so a base list
    // ends here.
    if (!d->full)
        return;
    if (!admin) {
        for (const char *name : {"btLog", "btLogPrint"}) {
            QAction *a = Item(QLatin1String(name));
            a->setVisible(false);
            a->setEnabled(false);
            // the shortcut does nothing either
            QObject::disconnect(a, &QAction::triggered, d->form, nullptr);
        }
    }
    // This is the tool bar's own action for the button, the one that really shows or hides it.
    if (QAction *place = d->form->ToolButtonsPanel()->findChild<QAction *>(QStringLiteral("bExportPdfPlace")))
        place->setVisible(true);
    if (!d->newer)
        d->form->ArrangeToolButtons();
}

// Fills the shared message texts and, for the older family, the captions. The forms call it after
// the Localize of their base form, so the captions set here come last.
void TFlowDocListCommands::Localize()
{
    // The texts are written through a reference. closeOrReopen, DeleteExecute and the log commands
    // read them from the same place when they report an error.
    TFlowDocListTexts &t = FlowDocListTexts();
    t.NoRights = cxGetResourceString(sFlowDocNoRightsForOperation);
    t.ErrorCloseDoc = cxGetResourceString(sFlowDocErrorCloseDoc);
    t.ErrorOpenDoc = cxGetResourceString(sFlowDocErrorOpenDoc);
    t.ErrorDeleteClosed = cxGetResourceString(sFlowDocErrorDeleteClosedDoc);
    t.NoLog = cxGetResourceString(sMessNoLog);
    t.DifferentStatuses = cxGetResourceString(sMessDiffrentStatus);
    t.ChangeCondition = cxGetResourceString(sMessChangeCondition);
    t.ChangeConditionDenied = cxGetResourceString(sMessChangeConditionDenied);
    if (d->newer)
        return;
    // the older lists also translate their captions
    if (DataGrid *grid = d->form->DBGrid()) {
        // Columns are looked up by column name, not by field. A negative index means the grid has
        // no such column, and its caption is skipped.
        const int st = grid->columnByName(QStringLiteral("ProcessStatusName"));
        if (st >= 0)
            grid->setColumnCaption(st, cxGetResourceString(sDBGridProcessStatusName));
        const int pr = grid->columnByName(QStringLiteral("FlowProcessName"));
        if (pr >= 0)
            grid->setColumnCaption(pr, cxGetResourceString(sDBGridFlowProcessName));
        const int cn = grid->columnByName(QStringLiteral("ConditionName"));
        if (cn >= 0)
            grid->setColumnCaption(cn, cxGetResourceString(sDBGridCondition));
    }
    for (const auto &[name, text] : {std::pair {"ActCloseDoc", sFlowDocCloseDoc}, std::pair {"ActOpenDoc", sFlowDocOpenDoc}}) {
        QAction *a = Item(QLatin1String(name));
        // Setting a new text also replaces the part after the tab, so the keypad key is written
        // again from the shortcut the action already has.
        a->setText(withKeypadKeyText(cxGetResourceString(text), a->shortcut()));
    }
    if (!d->full)
        return;
    Item(QStringLiteral("btLog"))->setText(cxGetResourceString(sFlowDocLog));
    Item(QStringLiteral("btLogPrint"))->setText(cxGetResourceString(sFlowDocLogPrint));
    Item(QStringLiteral("btPrintReport"))->setText(cxGetResourceString(sFlowDocPrintDoc));
    auto *tb = d->form->ToolButtonsPanel();
    // The two buttons are looked up on the panel instead of being remembered, and a missing one is
    // skipped.
    if (auto *b = tb->findChild<QToolButton *>(QStringLiteral("brxDetail"))) {
        b->setText(cxGetResourceString(sbrxDetailCaption));
        b->setToolTip(cxGetResourceString(sbrxDetailHint));
    }
    if (auto *b = tb->findChild<QToolButton *>(QStringLiteral("brxCondition"))) {
        b->setText(cxGetResourceString(sbrxConditionCaption));
        b->setToolTip(cxGetResourceString(sbrxConditionHint));
    }
}

// --- base lists ----------------------------------------------------------------------------------

void TFlowDocListCommands::closeOrReopen(bool close)
{
    Private &d = *this->d;
    TFormBaseDBGrid *form = d.form;
    // The dataset is asked for its current object only when it is active. With no current document
    // there is nothing to do and no message is shown.
    TpdFlowDoc *current = flowDocOf(form->Dataset()->Active() ? form->Dataset()->GetCurrentObject() : nullptr);
    if (!current)
        return;
    // The current row decides for the whole selection: if it already has the target status, the
    // command ends quietly, whatever the other selected rows are.
    if (close ? current->Status() == FlowStatus::Closed : current->Status() == FlowStatus::InWork)
        return;
    // The lock on the current document is taken and checked before any document is changed.
    if (!TFormBaseDB::CheckObjectState(current->Lock()))
        return;
    TDMSession *session = d.session();
    // The id is kept because the refresh at the end reloads the rows; finish() uses it to find the
    // same row again.
    const TObjectID currentId = current->GetID();
    const TFlowDocListTexts &t = FlowDocListTexts();
    bool ok = true;
    auto step = [&](TPDObject *object, const QVariant &) {
        // The walk over the selection is not interrupted by a failure. This flag turns the
        // remaining calls into no-ops instead.
        if (!ok)
            return;
        TpdFlowDoc *doc = flowDocOf(object);
        bool done = false;
        if (close) {
            // A closed or queued document cannot be closed again and counts as a failure. With an
            // in-work and a closed document selected in this order, the first is closed, the
            // second reports ErrorCloseDoc, and the batch is rolled back.
            if (doc && doc->Status() != FlowStatus::Closed && doc->Status() != FlowStatus::Queued) {
                if (!d.canChange(doc))
                    flowDocListError(t.NoRights);
                else
                    done = doc->CloseDoc();
            }
        } else if (doc) {
            if (!d.canChange(doc)) {
                flowDocListError(t.NoRights);
            } else {
                // CloseDoc reports failure by its result, but OpenDoc has no result used here, so
                // an exception is its sign of failure. It is caught to show its text and to let
                // the batch end in the ordinary way.
                try {
                    doc->OpenDoc();
                    done = true;
                } catch (const std::exception &e) {
                    flowDocListError(ExceptionMessage(e));
                    doc->Session()->Rollback();
                }
            }
        }
        if (!done) {
            flowDocListError(close ? t.ErrorCloseDoc : t.ErrorOpenDoc);
            ok = false;
        }
    };
    auto finish = [&] {
        form->Action(QStringLiteral("aRefresh"))->trigger();
        form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(currentId));
    };
    try {
        form->ForEachSelected(QVariant(), false, false, step);
    } catch (...) {
        // Errors that escape the steps must not leave the transaction open or the list stale. The
        // work is rolled back, the list refreshed, and the same exception passed on to the caller.
        session->Rollback();
        finish();
        throw;
    }
    if (ok)
        session->Commit();
    else
        session->Rollback();
    finish();
}

void TFlowDocListCommands::ActCloseDocExecute()
{
    closeOrReopen(true);
}

void TFlowDocListCommands::ActOpenDocExecute()
{
    closeOrReopen(false);
}

void TFlowDocListCommands::DeleteExecute()
{
    // The status is read from the field of the current row, so no document has to be loaded. A
    // status other than InWork stops the delete with a message before the form's own delete is
    // called.
    if (d->form->CurrentFieldValue(QStringLiteral("ProcessStatusID")).value<TObjectID>().toInt() != FlowStatus::InWork) {
        flowDocListError(FlowDocListTexts().ErrorDeleteClosed);
        return;
    }
    d->form->DeleteExecute();
}

// Collects the distinct processes of the selected documents. Three documents with processes 7, 7
// and 9 give the list 7, 9. Objects that are not flow documents are skipped.
static QList<TObjectID> flowSelectedProcessIds(TFormBaseDBGrid *form)
{
    QList<TObjectID> ids;
    form->ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) {
        if (TpdFlowDoc *doc = flowDocOf(object))
            AddDistinctId(ids, doc->FlowProcessInID());
    });
    return ids;
}

// Finds the operation for the selected processes first, then creates wires for each suitable
// document, and commits once after the walk.
void TFlowDocListCommands::pmRunWireClick()
{
    if (d->empty())
        return;
    ProcessIds = flowSelectedProcessIds(d->form);
    // The lambda is handed over as a way to ask the user: it opens a pick list for the given
    // process and returns the chosen id, or an empty id when the choice is cancelled.
    const TObjectID operation = FlowWireOperationOf(d->session(), ProcessIds, [](TObjectID processId) {
        QVariant value;
        if (!SelectFromNsi(QStringLiteral("id"), value, 12019, QString(), QString(), nullptr, false, QString(), false,
                           false, QVariant::fromValue(processId), 2))
            return TObjectID();
        return value.value<TObjectID>();
    });
    // The operation id travels as text through the value argument of ForEachSelected, which hands
    // it to the step below.
    const QString info = IDToStr(operation);
    d->form->ForEachSelected(info, false, true, [](TPDObject *object, const QVariant &value) {
        TpdFlowDoc *doc = flowDocOf(object);
        if (!doc)
            return;
        const int st = doc->Status();
        // Wires are made for closed, queued, exported and posted documents. Any other status gives
        // a message and skips that document, while the walk goes on with the rest.
        if (st != FlowStatus::Closed && st != FlowStatus::Queued && st != FlowStatus::Exported && st != FlowStatus::Posted) {
            ShowInfo(QString::fromUtf8(FlowDocListMsg::WireInWork));
            return;
        }
        TpdFlowTools::CreateWires(doc, value.toString());
    });
    d->session()->Commit();
}

void TFlowDocListCommands::pmShowWireClick()
{
    // Opens one window per selected document, one after another, with the document id and its
    // process id as parameters. Nothing is changed, so there is no commit.
    d->form->ForEachSelected(QVariant(), false, false, [](TPDObject *object, const QVariant &) {
        TpdFlowDoc *doc = flowDocOf(object);
        if (!doc)
            return;
        QVariant value;
        SelectFromNsi(QStringLiteral("id"), value, 1243, QString(), QString(), nullptr, false, QString(), false, true,
                      QVariantList {QVariant::fromValue(doc->GetID()), QVariant::fromValue(doc->FlowProcessInID())}, 1);
    });
}

void TFlowDocListCommands::pmDeleteWireClick()
{
    if (d->empty())
        return;
    d->form->ForEachSelected(QVariant(), false, true, [](TPDObject *object, const QVariant &) {
        if (TpdFlowDoc *doc = flowDocOf(object))
            TpdFlowTools::DeleteWires(doc);
    });
    d->session()->Commit();
}

// Lets the user pick one procedure of the given kind and runs it for each selected document. The
// choice is made by process, so the selected documents must share one: two different processes
// raise an error and an empty selection ends quietly.
void TFlowDocListCommands::RunProcedure(int kind)
{
    ProcessIds = flowSelectedProcessIds(d->form);
    if (ProcessIds.size() > 1)
        throw EFWError(QString::fromUtf8(FlowDocListMsg::SameProcess));
    if (ProcessIds.isEmpty())
        return;
    QVariant chosen;
    // A cancelled choice runs no procedure.
    if (SelectFromNsi(QStringLiteral("ID"), chosen, 6110, QString(), QString(), nullptr, false, QString(), false, false,
                      QVariantList {QVariant::fromValue(ProcessIds.first()), kind}, 1)) {
        const TObjectID outId = chosen.value<TObjectID>();
        d->form->ForEachSelected(QVariant(), false, true,
                                 [this, outId](TPDObject *object, const QVariant &) {
                                     if (TpdFlowDoc *doc = flowDocOf(object))
                                         RunExportProcedure(doc, outId);
                                 });
    }
    d->session()->Commit();
}

// Runs one output procedure for one document. The factory is chosen by the type stored in the
// loaded procedure record, not by the menu command that started it.
void TFlowDocListCommands::RunExportProcedure(TpdFlowDoc *doc, TObjectID procOutId)
{
    TDMSession *session = doc->Session();
    try {
        std::unique_ptr<TpdProcessOut> out(new TpdProcessOut(session));
        out->Load(procOutId);
        std::unique_ptr<TpdProcessIn> next(TpdProcessIn::CreateByKod(session, out->KodNextProcess()));
        // The next process may be missing. The export procedure then receives an empty id; the
        // close and open procedures do not use it.
        const TObjectID nextId = next ? next->GetID() : TObjectID();
        bool cancel = false;
        switch (out->TypeObject()->ValueIndex()) {
        case TpdProcessOut::KindExport:
            TFlowExportFactory::Instance()->Execute(out->ProcExport(), session, doc->GetID(), nextId, out->Info(), doc,
                                                    out.get());
            break;
        case TpdProcessOut::KindClose:
            TFlowCloseFactory::Instance()->Execute(out->ProcExport(), doc, doc->FlowProcessInID(), cancel);
            break;
        case TpdProcessOut::KindOpen:
            TFlowOpenFactory::Instance()->Execute(out->ProcExport(), doc, doc->FlowProcessInID(), cancel);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        // The commit comes in RunProcedure after the last document, so this rollback also drops
        // uncommitted work on the documents before this one. The new exception carries the message
        // on and keeps RunProcedure from reaching its commit.
        session->Rollback();
        throw EFWError(ExceptionMessage(e));
    }
}

// --- full lists ----------------------------------------------------------------------------------

TPDObject *TFlowDocListCommands::CurrentObject()
{
    // The quick test comes first, so a quick list answers null without its dataset being touched.
    // An inactive or empty dataset also gives null.
    if (d->quick() || !d->form->Dataset()->Active() || d->form->Dataset()->IsEmpty())
        return nullptr;
    return d->form->Dataset()->GetCurrentObject();
}

// Unlike CurrentObject, this treats a quick list as an error and throws. On a full list it asks
// the interface, so a form that overrides GetCurrentObject decides which document is current.
TpdFlowDoc *TFlowDocListCommands::GetCurrentDoc()
{
    if (d->quick())
        throw EFWError(QString::fromUtf8(FlowDocListMsg::QuickList));
    return flowDocOf(d->full ? d->full->GetCurrentObject() : CurrentObject());
}

// Builds a fresh operations object for each call, copies the list's settings into it and lets it
// do the work. Insert, edit, copy, view, delete, close and reopen of the full lists pass through
// here.
void TFlowDocListCommands::RunOperation(int operation, bool noConfirm)
{
    std::unique_ptr<TProcOperationsDoc> ops = d->full->GetOperationsClass();
    ops->Operation = operation;
    ops->Confirm = !noConfirm;
    ops->Value = d->full->GetDialogValue();
    ops->NoCloseAfterEdit = d->full->SkipCloseAfterSave();
    ops->CopyProcessInID = d->full->GetDefaultProcessID();
    // CopyKeepsProcess is a member of this operations class, so the setting is passed on when the
    // list supplied such an object.
    if (auto *older = dynamic_cast<TProcOperationsDocDBGrid *>(ops.get()))
        older->CopyKeepsProcess = d->full->CopyKeepsProcess();
    if (d->quick()) {
        // A quick list has no document objects to offer, so the dataset is taken away and the ids
        // of the current row are given explicitly. Adding needs no row and skips this, which lets
        // it work on an empty list.
        ops->Dataset = nullptr;
        if (operation != FlowOp::Add) {
            if (d->empty())
                return;
            ops->ExplicitIds = true;
            ops->ProcessInID = d->form->CurrentFieldValue(QStringLiteral("FlowProcessInID")).value<TObjectID>();
            ops->DocID = d->form->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>();
        }
    } else if (operation != FlowOp::Add && d->empty()) {
        return;
    }
    if (!d->newer) {
        // The bookmarks of a list may be of another class, so the cast is tested. When it fits,
        // the operations object gets a callback that makes the bookmark forget its current object.
        if (auto *bookmark = dynamic_cast<TFlowDocBookmark *>(d->form->Bookmarks()))
            ops->BookmarkRefresh = [bookmark] { bookmark->ForgetCurrentObject(); };
    }
    ops->ExecuteSelected();
}

// Outside an MDI window, and when not editing, the list serves as a picker and a double click
// means OK. Otherwise the first selected document decides between editing and viewing.
void TFlowDocListCommands::DblClick()
{
    TFormBaseDBGrid *form = d->form;
    if (!form->MdiSubWindow() && !form->IsEditing()) {
        form->btnOkClick();
        return;
    }
    QList<int> statuses;
    form->ForEachSelected(QVariant(), true, false, [&statuses](TPDObject *object, const QVariant &) {
        if (TpdFlowDoc *doc = flowDocOf(object))
            statuses << doc->Status();
    });
    for (int st : statuses) {
        // An imported document is first put in work, saved and committed, so that the edit below
        // opens it with its new status.
        if (st == FlowStatus::Imported) {
            if (TpdFlowDoc *doc = GetCurrentDoc()) {
                doc->SetStatus(FlowStatus::InWork);
                doc->Save();
                doc->Session()->Commit();
            }
        }
        // In work or just imported opens for editing, any other status for viewing. The loop ends
        // after the first document: for statuses InWork, Closed the operation is Edit.
        RunOperation(st == FlowStatus::InWork || st == FlowStatus::Imported ? FlowOp::Edit : FlowOp::View, false);
        break;
    }
}

// One button serves for both closing and reopening. The statuses of the selected documents are
// reduced to a class: 1 starts closing, 2 starts reopening, and any other value does nothing.
void TFlowDocListCommands::brxSaveClick()
{
    if (d->empty())
        return;
    StatusClass = 0;
    QList<int> statuses;
    d->form->ForEachSelected(QVariant(), true, false, [&statuses](TPDObject *object, const QVariant &) {
        if (TpdFlowDoc *doc = flowDocOf(object))
            statuses << doc->Status();
    });
    try {
        StatusClass = FlowStatusButtonClass(statuses);
    } catch (...) {
        StatusClass = 0;
        throw;
    }
    // The member is cleared before the command starts, so the class of this click does not linger.
    // The local copy carries the value on.
    const int cls = StatusClass;
    StatusClass = 0;
    if (cls == 1)
        Item(QStringLiteral("ActCloseDoc"))->trigger();
    else if (cls == 2)
        Item(QStringLiteral("ActOpenDoc"))->trigger();
}

// Asks for a condition and applies it to each selected document. Documents that refuse it are
// gathered during the walk and reported in one message at the end.
void TFlowDocListCommands::brxConditionClick()
{
    if (d->empty())
        return;
    TpdTree *node = d->form->TreeNode();
    QVariant chosen;
    // The number of the tree node is a parameter of the choice; a list without a node passes 0.
    if (SelectFromNsi(QStringLiteral("ID"), chosen, 1030, QString(), QString(), nullptr, false, QString(), false, false,
                      QVariantList {node ? node->Num() : 0, 0, 0}, 1)) {
        const TObjectID conditionId = chosen.value<TObjectID>();
        QStringList refused;
        d->form->ForEachSelected(QVariant(), false, true, [&](TPDObject *object, const QVariant &) {
            if (TpdFlowDoc *doc = flowDocOf(object))
                FlowChangeCondition(doc, conditionId, node, refused);
        });
        if (!refused.isEmpty())
            flowDocListError(FlowConditionRefusedText(refused));
    }
    d->session()->Commit();
}

// Moves the selected documents to another process. The choice is narrowed by the document class
// when that can be found out.
void TFlowDocListCommands::ChangeProcessClick()
{
    if (d->empty())
        return;
    QString className;
    // GetCurrentDoc throws on a quick list, so there the class comes from the form. Otherwise it
    // is the class recorded in the process of the current document, and it stays empty when there
    // is no document or process.
    if (d->quick()) {
        className = QLatin1String(d->form->GetPDClass()->className());
    } else if (TpdFlowDoc *doc = GetCurrentDoc(); doc && doc->FlowProcessIn()) {
        className = doc->FlowProcessIn()->PDSClass();
    }
    QVariant chosen;
    // Without a class name the pick list is opened with no parameter and mode 0; with one, mode 19
    // receives the name. The two numbers must match their parameters.
    const bool picked = className.isEmpty()
        ? SelectFromNsi(QStringLiteral("ID"), chosen, 6032, QString(), QString(), nullptr, false, QString(), false, false,
                        QString(), 0)
        : SelectFromNsi(QStringLiteral("ID"), chosen, 6032, QString(), QString(), nullptr, false, QString(), false, false,
                        className, 19);
    if (!picked)
        return;
    const TObjectID processId = chosen.value<TObjectID>();
    d->form->ForEachSelected(QVariant(), false, true, [processId](TPDObject *object, const QVariant &) {
        if (TpdFlowDoc *doc = flowDocOf(object)) {
            doc->SetModified(true);
            doc->SetFlowProcessInID(processId);
            doc->Save();
        }
    });
    // The commit depends on the form's transaction setting, unlike the other commands here that
    // change documents.
    if (d->form->UseTransactions())
        d->session()->Commit();
}

void TFlowDocListCommands::aProcessEditExecute()
{
    // A list without a node passes an empty id and an empty name.
    TpdTree *node = d->form->TreeNode();
    QVariant unused;
    SelectFromNsi(QString(), unused, 6032, QString(), QString(), nullptr, false, QString(), false, false,
                  QVariantList {QVariant::fromValue(node ? node->GetID() : TObjectID()), node ? node->Name() : QString()},
                  16);
}

// The document of the current row for the log commands: loaded by the row's ID on a quick list.
static TpdFlowDoc *flowDocForLog(TFormBaseDBGrid *form, TFlowDocListCommands &commands,
                                 std::unique_ptr<TPDObject> &owned)
{
    // On a quick list the document is loaded here and handed to owned, so the returned pointer is
    // valid while the caller keeps owned. Otherwise the document comes from the list and owned
    // stays empty. The quick case must be handled first, because GetCurrentDoc throws on such a
    // list.
    if (form->UsesColumnFile()) {
        if (form->RowCount() == 0)
            return nullptr;
        owned.reset(TPDObject::CreateById(form->GetPDClass(), form->GetSession(),
                                          form->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>()));
        return flowDocOf(owned.get());
    }
    return commands.GetCurrentDoc();
}

// Table name of the document's class in upper case, or an empty text when no mapping is found. The
// log window and the ClearLog query receive it together with the document id.
static QString flowDocTableName(TpdFlowDoc *doc)
{
    TDMObject *mapper = GetDMObject(doc->Session(), doc->metaObject(), true);
    return mapper ? DMTableName(mapper).toUpper() : QString();
}

void TFlowDocListCommands::btLogClick()
{
    std::unique_ptr<TPDObject> owned;
    TpdFlowDoc *doc = flowDocForLog(d->form, *this, owned);
    if (!doc)
        return;
    // A document with no process, or with a process that keeps no log, raises the NoLog message
    // instead of opening an empty window.
    if (!doc->FlowProcessIn() || doc->FlowProcessIn()->IsLoged() == 0)
        throw EFWError(FlowDocListTexts().NoLog);
    const QString table = flowDocTableName(doc);
    QVariant unused;
    SelectFromNsi(QStringLiteral("ID;TableName"), unused, 1022, QString(), QString(), nullptr, false, QString(), false,
                  true, QVariantList {QVariant::fromValue(doc->GetID()), table}, 1);
}

void TFlowDocListCommands::btLogPrintClick()
{
    if (d->empty())
        return;
    QVariant unused;
    // The id is taken from the row field, so this works on a quick list too, without loading a
    // document.
    SelectFromNsi(QStringLiteral("ID"), unused, 1025, QString(), QString(), nullptr, false, QString(), false, true,
                  d->form->CurrentFieldValue(QStringLiteral("ID")), 1);
}

void TFlowDocListCommands::pmCleareLogClick()
{
    if (d->empty())
        return;
    // The document is loaded anew from the row's ID on both quick and ordinary lists, and is
    // released when the method ends.
    std::unique_ptr<TPDObject> owned(TPDObject::CreateById(
        d->form->GetPDClass(), d->session(), d->form->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>()));
    TpdFlowDoc *doc = flowDocOf(owned.get());
    if (!doc)
        return;
    if (!doc->FlowProcessIn() || doc->FlowProcessIn()->IsLoged() == 0)
        throw EFWError(FlowDocListTexts().NoLog);
    // Values and names are matched by position: the document id goes to DocID and the table name
    // to TableName. Keep both lists in the same order.
    OpenSQLFile(d->session(), &TpdFlowDoc::staticMetaObject, nullptr,
                QVariantList {QVariant::fromValue(doc->GetID()), flowDocTableName(doc)},
                QStringList {QStringLiteral("DocID"), QStringLiteral("TableName")}, QStringLiteral("ClearLog"));
    d->session()->Commit();
}

void TFlowDocListCommands::brxDetailClick()
{
    // The menu item is found by its visible text, so the text here must equal the caption exactly.
    // The first match is triggered and the search ends; without a match nothing happens.
    for (QAction *a : d->form->pmMainMenu()->actions())
        if (a->text() == QStringLiteral("Окно режимов")) {
            a->trigger();
            return;
        }
}

// Prints the current document or the whole selection. The first two flags go on to the print
// routine unchanged, and singleDoc forces printing of the current document even when several are
// selected.
void TFlowDocListCommands::PrintDocuments(bool flag1, bool flag2, bool singleDoc)
{
    TFormBaseDBGrid *form = d->form;
    const bool multi = d->full->AllowMultiPrint() && form->IsMultiSelect();
    // This can only switch multiple selection off: with selection on and multi-print not allowed,
    // multi is false and the grid follows it. With selection already off the two values agree and
    // nothing changes.
    if (form->IsMultiSelect() != multi)
        form->SetMultiSelect(multi);
    if (d->empty())
        return;
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(d->session()));
    process->Load(form->CurrentFieldValue(QStringLiteral("FlowProcessInID")).value<TObjectID>());
    TPDObject *made = nullptr;
    // The document is created from the process and ID of the current row, not taken from the
    // dataset, so quick lists print as well. The pointer is put under ownership right after the
    // call, which frees the document on each way out.
    CreateDocByProcess(made, process.get(), false, form->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>());
    std::unique_ptr<TPDObject> document(made);
    TpdFlowDoc *doc = flowDocOf(made);
    QVariantList ids;
    if (multi && !singleDoc) {
        form->ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) {
            ids << QVariant::fromValue(object->GetID());
        });
    }
    // A selection of one row takes the single path below. Two or more print as a batch, with the
    // current row's document standing for the whole selection in the procedure calls.
    if (multi && !singleDoc && ids.size() > 1) {
        if (doc) {
            // The checks run before the update procedures, and both before printing, so an
            // exception from either leaves the document unprinted.
            doc->RunCheckProcs(2);
            doc->RunUpdateDocProcs(2, ids);
        }
        PrintFlowDocWithParams(made, flag1, flag2, ids, 0);
        if (d->newer && doc) {
            // After printing, the newer lists run one more set of update procedures. Here the ids
            // go as one text, for instance "5, 7", whereas the call before printing receives them
            // as a list.
            QStringList joined;
            for (const QVariant &id : std::as_const(ids))
                joined << IDToStr(id.value<TObjectID>());
            doc->RunUpdateDocProcs(5, joined.join(QStringLiteral(", ")));
        }
        return;
    }
    // An object that is not a flow document skips the procedures and is still passed to the print
    // routine.
    if (doc) {
        doc->RunCheckProcs(2);
        doc->RunUpdateDocProcs(2, QVariant::fromValue(doc->GetID()));
    }
    PrintFlowDoc(made, flag1, flag2, QVariant(), TObjectID(), 0);
    if (d->newer && doc)
        doc->RunUpdateDocProcs(5, QVariant::fromValue(doc->GetID()));
}

void TFlowDocListCommands::pmPrintListClick()
{
    FlowDocListPrinter()(d->form->DBGrid(), d->form->windowTitle());
}

void TFlowDocListCommands::AppendFilter(QString &text)
{
    // The filter is added to what the text already holds. A full list says itself whether to
    // filter by the process of the tree; a base list always does.
    text += FlowDocTreeFilter(d->session(), d->form->TreeNode(), d->full ? d->full->FilterByTreeProcess() : true);
}

// --- the columns ---------------------------------------------------------------------------------

namespace {

// The order is fixed by the status ids: the name at position n belongs to id n + 1, so the first
// name is for status 1. A new status has to be added at its own place.
QStringList flowStatusNames()
{
    return {QStringLiteral("В работе"), QStringLiteral("Обработан"), QStringLiteral("В очереди на экспорт"),
            QStringLiteral("Экспортирован"), QStringLiteral("Импортирован"), QStringLiteral("Проведен")};
}

// Adds one read-only column. The name is what code looks the column up by, while the field is
// where its value comes from; the two may differ.
void addFlowColumn(DataGrid *grid, const char *name, const char *field, const char *caption,
                   GridColumnKind kind = GridColumnKind::Text, int width = 80, bool visible = true)
{
    GridColumn c;
    c.name = QLatin1String(name);
    c.fieldName = QLatin1String(field);
    c.caption = QString::fromUtf8(caption);
    c.editor.kind = kind;
    c.width = width;
    c.visible = visible;
    c.readOnly = true;
    if (kind == GridColumnKind::Currency)
        c.displayFormat = QStringLiteral(",0.00");
    grid->addColumn(c);
}

// The base lists' columns: the hidden id, the status shown by its name and the process.
void addFlowBaseColumns(DataGrid *grid)
{
    addFlowColumn(grid, "ID", "ID", "", GridColumnKind::Text, 40, false);
    // The column is named after the status name but bound to the id field, and the grid turns the
    // id into a picture and text. Localize finds it by the column name.
    GridColumn status;
    status.name = QStringLiteral("ProcessStatusName");
    status.fieldName = QStringLiteral("ProcessStatusID");
    status.caption = QStringLiteral("Ст.");
    // an image and the description of each status id (index 0: none)
    status.editor.kind = GridColumnKind::ImagePick;
    status.editor.imageTexts = QStringList {QString()} + flowStatusNames();
    // Parallel to the texts above: seven entries in both, with id 1 using the second of each.
    // SP_CustomBase serves as the mark for no icon at position 0.
    const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_CustomBase, QStyle::SP_FileIcon, QStyle::SP_DialogApplyButton,
                                              QStyle::SP_ArrowRight, QStyle::SP_DriveNetIcon, QStyle::SP_ArrowDown,
                                              QStyle::SP_DialogSaveButton};
    for (QStyle::StandardPixmap p : pixmaps)
        status.editor.images << (p == QStyle::SP_CustomBase ? QIcon() : QApplication::style()->standardIcon(p));
    status.width = 110;
    status.readOnly = true;
    grid->addColumn(status);
    addFlowColumn(grid, "FlowProcessName", "FlowProcessName", "Процесс", GridColumnKind::Text, 160);
}

void addFlowFullColumns(DataGrid *grid)
{
    addFlowColumn(grid, "ConditionName", "ConditionName", "Состояние", GridColumnKind::Text, 120);
}

} // namespace

// --- older family --------------------------------------------------------------------------------

TFormFlowDoc::TFormFlowDoc(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
    , m_commands(std::make_unique<TFlowDocListCommands>(this, false))
{
    // The columns are added in the constructor so that a descendant's constructor can append its
    // own after them or change them.
    addFlowBaseColumns(DBGrid());
}

TFormFlowDoc::~TFormFlowDoc() = default;

void TFormFlowDoc::FormShow()
{
    // Rights and bands are settled before the base form shows itself.
    m_commands->FormShow();
    TFormBaseEQGrid::FormShow();
}

void TFormFlowDoc::Localize()
{
    TFormBaseEQGrid::Localize();
    m_commands->Localize();
}

TFormFlowDoc2::TFormFlowDoc2(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc(owner, keySuffix)
{
    addFlowFullColumns(DBGrid());
    // The form hands itself over as the interface. Its methods are called later, when a command
    // runs, so overrides of descendants take effect.
    Commands()->MakeFull(this);
}

TPDObject *TFormFlowDoc2::GetCurrentObject()
{
    return Commands()->CurrentObject();
}

std::unique_ptr<TProcOperationsDoc> TFormFlowDoc2::GetOperationsClass()
{
    return std::make_unique<TProcOperationsDocDBGrid>(this);
}

void TFormFlowDoc2::GetFilterStr(QString &text)
{
    // The inherited filter comes first, and the tree filter is appended to it.
    TFormFlowDoc::GetFilterStr(text);
    Commands()->AppendFilter(text);
}

void TFormFlowDoc2::DBGridDblClick()
{
    Commands()->DblClick();
}

TListBookmarks *TFormFlowDoc2::GetBookmarkClass()
{
    // RunOperation looks for exactly this class among the form's bookmarks to give the operations
    // object its refresh callback.
    return new TFlowDocBookmark;
}

void TFormFlowDoc2::printExecute()
{
    Commands()->PrintDocuments(false, false, false);
}

TFormFlowDocNumDat::TFormFlowDocNumDat(QWidget *owner, const QString &keySuffix)
    : TFormFlowDoc2(owner, keySuffix)
{
    // Selects the list that CreateListByType builds; with another value that method leaves the
    // list alone.
    ListType = 1;
    addFlowColumn(DBGrid(), "Num", "Num", "Документ №", GridColumnKind::Text, 90);
    addFlowColumn(DBGrid(), "Dat", "Dat", "Дата", GridColumnKind::Date, 80);
    addFlowColumn(DBGrid(), "ChangeTime", "ChangeTime", "Изменён", GridColumnKind::DateTime, 120, false);
    // The column is called Owner1 although it shows the Owner field, so look it up under that
    // name.
    addFlowColumn(DBGrid(), "Owner1", "Owner", "Владелец", GridColumnKind::Text, 100, false);
}

void TFormFlowDocNumDat::CreateListByType()
{
    if (ListType != 1)
        return;
    // The list is built from the filter text, which GetFilterStr has extended with the tree
    // filter.
    SetList(TPDList::CreateWhere(GetSession(), FilterStr(), GetPDClass(), GetPDListClass()));
}

void TFormFlowDoc::LoadList()
{
    // The base load runs first, then the dotted fields of the grid are declared to the dataset.
    // The columns come from the constructors of all descendants, so a path such as "Currency.Kod"
    // is picked up here without further code.
    TFormBaseEQGrid::LoadList();
    // a property path is a field of the rows only when declared
    QStringList paths;
    const DataGrid *grid = DBGrid();
    for (int i = 0; i < grid->columnCount(); ++i) {
        // A field is taken if it holds a dot, is not in the list yet and resolves on the document
        // class. Paths that do not resolve are passed over without an error.
        const QString field = grid->column(i).fieldName;
        if (field.contains(QLatin1Char('.')) && !paths.contains(field)
            && FindPropInfoByPathQuiet(GetPDClass(), field).isValid())
            paths << field;
    }
    if (!paths.isEmpty())
        Dataset()->ExtendDefaultFields(GetPDClass(), paths);
}

TFormFlowDocCur::TFormFlowDocCur(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    addFlowColumn(DBGrid(), "CurrencyKod", "Currency.Kod", "Валюта", GridColumnKind::Text, 60);
    addFlowColumn(DBGrid(), "Course", "Course", "Курс", GridColumnKind::Number, 80);
}

TFormFlowDocSum::TFormFlowDocSum(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCur(owner, keySuffix)
{
    // Course is added by the parent constructor, so it can be hidden here. TFormFlowDocSumNde
    // shows it again.
    DBGrid()->setColumnVisible(DBGrid()->columnByName(QStringLiteral("Course")), false);
    addFlowColumn(DBGrid(), "Psum", "PSum", "Сумма", GridColumnKind::Currency, 100);
    addFlowColumn(DBGrid(), "PsumNds", "PSumNds", "Сумма НДС", GridColumnKind::Currency, 100);
    addFlowColumn(DBGrid(), "PsumWithNds", "PSumWithNds", "Сумма с НДС", GridColumnKind::Currency, 100);
}

TFormFlowDocSumNde::TFormFlowDocSumNde(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocSum(owner, keySuffix)
{
    // The parent hid this column; the lists with amounts in both forms need the rate visible.
    DBGrid()->setColumnVisible(DBGrid()->columnByName(QStringLiteral("Course")), true);
    addFlowColumn(DBGrid(), "PsumNde", "PSumNde", "Сумма в НДЕ", GridColumnKind::Currency, 100);
    addFlowColumn(DBGrid(), "PsumNdsNde", "PSumNdsNde", "Сумма НДС в НДЕ", GridColumnKind::Currency, 100);
    addFlowColumn(DBGrid(), "PsumWithNdsNde", "PSumWithNdsNde", "Сумма с НДС в НДЕ", GridColumnKind::Currency, 100);
}

// --- newer family --------------------------------------------------------------------------------

TFormFlowcxDoc::TFormFlowcxDoc(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
    , m_commands(std::make_unique<TFlowDocListCommands>(this, true))
{
    // Same columns as in the older family, so the shared commands find them by the same names.
    addFlowBaseColumns(cxGrid());
}

TFormFlowcxDoc::~TFormFlowcxDoc() = default;

void TFormFlowcxDoc::FormShow()
{
    m_commands->FormShow();
    TFormBaseCxGrid::FormShow();
}

void TFormFlowcxDoc::Localize()
{
    TFormBaseCxGrid::Localize();
    m_commands->Localize();
}

TFormFlowcxDoc2::TFormFlowcxDoc2(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc(owner, keySuffix)
{
    addFlowFullColumns(cxGrid());
    Commands()->MakeFull(this);
    // The filter watches the grid for the mouse leaving it, which eventFilter uses to allow
    // dragging again.
    cxGrid()->installEventFilter(this);
}

bool TFormFlowcxDoc2::eventFilter(QObject *watched, QEvent *event)
{
    // A double click turns dragging off, and it comes back when the mouse leaves the grid. The
    // event is not consumed: it goes on to the inherited filter.
    if (watched == cxGrid() && event->type() == QEvent::Leave)
        DragEnabled = true;
    return TFormFlowcxDoc::eventFilter(watched, event);
}

void TFormFlowcxDoc2::FormShow()
{
    TFormFlowcxDoc::FormShow();
    // Each showing of the form starts with dragging allowed.
    DragEnabled = true;
}

TPDObject *TFormFlowcxDoc2::GetCurrentObject()
{
    return Commands()->CurrentObject();
}

std::unique_ptr<TProcOperationsDoc> TFormFlowcxDoc2::GetOperationsClass()
{
    // The newer grid has its own operations class; RunOperation fills it through the common base.
    return std::make_unique<TProcOperationsDocCxGrid>(this);
}

void TFormFlowcxDoc2::GetFilterStr(QString &text)
{
    TFormFlowcxDoc::GetFilterStr(text);
    // As in the older family, the tree filter follows the inherited one.
    Commands()->AppendFilter(text);
}

void TFormFlowcxDoc2::DBGridDblClick()
{
    Commands()->DblClick();
    // Dragging is switched off after the operation returns and stays off until the mouse leaves
    // the grid or the form is shown again. If the operation throws, this line is not reached.
    DragEnabled = false;
}

void TFormFlowcxDoc2::printExecute()
{
    // Same call as the btPrintReport command, so the framework's print action and the menu give
    // the same result.
    Commands()->PrintDocuments(false, false, false);
}
