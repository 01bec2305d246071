// The document dialogs of the two grid families and what they share.
#include "flow_doc_dialogs.h"

#include "flow_dlg_registry.h"

#include <flow/exchange/flow_print.h>
#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_dialog_logic.h>
#include <flow/flow_pd_process_in.h>

#include <refbooks/sprstd_currency.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/lookup_editor.h>
#include <forms/controls/labeled_edits.h>
#include <forms/base/nsi_lists.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>
#include <core/model/fw_path.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The books the head's buttons choose from.
constexpr int ProcessBookNum = 6032;
// edpProcessButtonClick passes this list type with two parameters in a fixed order: the document's
// class name, then the form name of its present process.
constexpr int ProcessListTypeSameClass = 15;
constexpr int CurrencyBookNum = 6009;

// A labelled edit of the head bound to a field of the head dataset; tag 1 locks it with the lines.
template<typename Edit>
Edit *placeFlowDocEdit(TFormBaseDB *form, QWidget *head, const char *name, const QString &caption,
                       const QString &field, int left, int top, int width, int tag)
{
    // The head has to be the direct parent, because SetHeadLocked looks for tagged controls among
    // the head's immediate children only.
    auto *edit = new Edit(head);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 22);
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(field);
    if (tag != 0)
        edit->setProperty("Tag", tag);
    return edit;
}

// Read-only for good: the head lock never makes it editable.
void keepFlowDocEditReadOnly(QWidget *edit)
{
    // SetHeadLocked reads this property whenever the lock changes and keeps the control read-only
    // on unlocking. The SetReadOnly call below covers the time before the first change.
    edit->setProperty("KeepReadOnly", true);
    if (auto *db = TbrxDBSupport::Of(edit))
        db->SetReadOnly(true);
}

// The print button at the left of the bottom panel.
QPushButton *addFlowDocPrintButton(TFormBaseDB *form)
{
    auto *button = new QPushButton(QStringLiteral("Печать"), form->BottomPanel());
    button->setObjectName(QStringLiteral("btPrint"));
    // In a Qt dialog an auto-default button can be pressed by Enter; switched off so that Enter in
    // a field does not start a print.
    button->setAutoDefault(false);
    if (auto *layout = qobject_cast<QBoxLayout *>(form->BottomPanel()->layout()))
        layout->insertWidget(0, button);
    return button;
}

// The head field written back with the document's own value, so that its editor shows it.
void showFlowDocField(TPDListDataset *head, const QString &field, const QVariant &value)
{
    // The value is written only in edit or insert state. In another open state the row is merely
    // announced as changed and the value is not used, so the editor shows what the document holds
    // already. A closed dataset is left alone.
    if (head->Active() && (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert))
        head->SetFieldValue(field, value);
    else if (head->Active())
        head->RowChanged(head->CurrentRow());
}

// The currency chooser of a currency dialog's head: the chosen id into CurrencyId.
bool chooseFlowDocCurrency(TFormBaseDB *form)
{
    auto *doc = qobject_cast<TpdFlowDocCur *>(form->WorkingCopy());
    if (!doc)
        return false;
    // The present currency goes in as the starting value and the chosen one comes back in the same
    // variable. False, for a cancelled choice or a document without currency, tells the caller to
    // leave the formats as they are.
    QVariant value = QVariant::fromValue(doc->CurrencyId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, CurrencyBookNum))
        return false;
    showFlowDocField(form->DatasetHead(), QStringLiteral("CurrencyId"), QVariant::fromValue(VariantToObjectID(value)));
    return true;
}

// The money columns of a sum dialog's lines under their band.
void addFlowDocSumColumns(DataGrid *grid, const QString &bandCaption, int tag,
                          const QList<std::tuple<const char *, const char *, QString, bool>> &columns)
{
    const int band = grid->addBand(bandCaption);
    for (const auto &[name, field, caption, editable] : columns) {
        GridColumn column;
        column.name = QLatin1String(name);
        column.fieldName = QLatin1String(field);
        column.caption = caption;
        column.editor.kind = GridColumnKind::Currency;
        column.width = 90;
        column.band = band;
        // The flag counts twice: DeclareGridPathFields reads it from the column to decide whether
        // the dataset field may be written.
        column.readOnly = !editable;
        // the percentage keeps its own format
        column.tag = column.fieldName.endsWith(QLatin1String(".Nds")) ? 0 : tag;
        // With tag 2, "Sum.Nds" arrives here with tag 0 and ApplyMoneyFormats skips it, while
        // "Sum.PSumNds", which does not end in ".Nds", keeps 2 and gets the currency format.
        grid->addColumn(column);
    }
}

} // namespace

// Works in two passes: the names are collected first, the class's properties and then the dotted
// column fields, and each name is then turned into a field. Without an item class the dataset
// keeps the fields it has.
void DeclareGridPathFields(TPDListDataset *dataset, const QMetaObject *itemClass, const DataGrid *grid)
{
    if (!itemClass)
        return;
    dataset->ClearFields();
    QStringList names;
    // Counting starts after QObject's own properties, which leaves objectName out but takes in the
    // properties of every class between QObject and the item class.
    for (int i = QObject::staticMetaObject.propertyCount(); i < itemClass->propertyCount(); ++i)
        names << QString::fromLatin1(itemClass->property(i).name());
    QStringList editable;
    for (int i = 0; i < grid->columnCount(); ++i) {
        const GridColumn column = grid->column(i);
        // A column without a dot adds nothing, as it can only show a property collected above. A
        // path already collected is skipped too, so when two columns share a path the first one
        // decides whether it is editable.
        if (!column.fieldName.contains(QLatin1Char('.')) || names.contains(column.fieldName))
            continue;
        names << column.fieldName;
        if (!column.readOnly)
            editable << column.fieldName;
    }
    for (const QString &name : std::as_const(names)) {
        TPDField field;
        field.FieldName = name;
        field.DataType = PropertyFieldType(FindPropInfoByPathQuiet(itemClass, name), TFieldTypes::Basic);
        if (field.DataType == TPDField::ftUnknown)
            continue;
        // a property path is written through only when its field is tagged
        field.Tag = editable.contains(name) ? 1 : 0;
        // For example, plain "Num" gets tag 0 and stays writable, "Sum.PSum" in an editable column
        // gets tag 1 and is writable, and "Sum.PSumNds" in a read-only column gets tag 0 and is
        // read-only.
        field.ReadOnly = name.contains(QLatin1Char('.')) && field.Tag == 0;
        dataset->AddField(field);
    }
}

// --- the shared part -------------------------------------------------------------------------------

TFlowDocDialogPart::TFlowDocDialogPart(TFormBaseDBGrid *form, QWidget *head, bool freshCopy)
    : m_form(form)
    , m_head(head)
    , m_freshCopy(freshCopy)
{
    // a document's lines have no sheets, however the dialog was made
    form->ListSet()->hide();
    // The constructor already uses the form's sheets and datasets, so a dialog must list its grid
    // base before this part among its base classes.
    TPDListDataset *lines = form->Dataset();
    // Each handler runs its step through RunGuarded. The form is the context object of the
    // connections, so Qt drops them together with the form.
    auto guarded = [](auto step) { return [step] { RunGuarded(step); }; };
    QObject::connect(lines, &TPDListDataset::newRecord, form, guarded([this] {
                         if (TPDObject *line = m_form->Dataset()->GetCurrentObject()) {
                             InitNewLine(line);
                             // the line's own initialisation follows the dialog's
                             line->InitNewObject(m_form);
                         }
                         UpdateHeadLock();
                     }));
    // These events can change the number of rows without a new record: cancelling a first new
    // line, for one, can leave the document empty again, and the head must then be unlocked.
    for (auto signal : {&TPDListDataset::afterDelete, &TPDListDataset::afterOpen, &TPDListDataset::afterCancel})
        QObject::connect(lines, signal, form, guarded([this] { UpdateHeadLock(); }));
    QObject::connect(form->DatasetHead(), &TPDListDataset::afterCancel, form, guarded([this] { UpdateHeadLock(); }));
}

void TFlowDocDialogPart::InitNewLine(TPDObject *line)
{
    // A line of another class, or a dialog without a dated document, is passed over without an
    // error. The line's own InitNewObject runs after this and so finds the document id in place.
    auto *flowLine = qobject_cast<TpdFlowLineDatNum *>(line);
    if (flowLine && Document())
        flowLine->SetDocId(Document()->GetID());
}

// The working copy is asked for anew on each call and no pointer is kept. The answer is null when
// there is no copy or it is of another class, so callers test it.
TpdFlowDocDatNum *TFlowDocDialogPart::Document() const
{
    return qobject_cast<TpdFlowDocDatNum *>(m_form->WorkingCopy());
}

void TFlowDocDialogPart::SetHeadLocked(bool locked)
{
    // The state starts as unlocked, so a document that needs no lock leaves the controls just as
    // the form set them up.
    if (locked == m_headLocked)
        return;
    m_headLocked = locked;
    // a viewed or read-only dialog stays read-only
    const TParamsEdit *edit = m_form->EditParams();
    const bool readOnlyDialog = m_form->GetEditMode() == TParamsEdit::mdView || (edit && edit->ReadOnly);
    const auto controls = m_head->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        if (control->property("Tag").toInt() != 1)
            continue;
        // Unlocking does not by itself make a control editable: in mdView, locked = false still
        // gives true here, and a control marked KeepReadOnly, such as edType, stays read-only in
        // every mode.
        const bool readOnly = locked || readOnlyDialog || control->property("KeepReadOnly").toBool();
        // A data-bound control is locked through its support object, found by name among its
        // direct children. A plain QLineEdit is locked directly, and other controls are not
        // touched.
        if (auto *db = control->findChild<TbrxDBSupport *>(QStringLiteral("brxDBSupport"), Qt::FindDirectChildrenOnly))
            db->SetReadOnly(readOnly);
        else if (auto *line = qobject_cast<QLineEdit *>(control))
            line->setReadOnly(readOnly);
    }
}

void TFlowDocDialogPart::UpdateHeadLock()
{
    TPDListDataset *lines = m_form->Dataset();
    // Closed lines count as 0 rows; the record count is read only from an open dataset.
    const int rows = lines->Active() ? lines->RecordCount() : 0;
    SetHeadLocked(FlowDocHeadLocked(LockHeadWithLines(), rows));
}

void TFlowDocDialogPart::RefreshLines()
{
    TPDListDataset *lines = m_form->Dataset();
    // The dataset is closed before its fields and list are replaced, since newly declared fields
    // take effect only at the next opening.
    lines->Close();
    TpdFlowDocDatNum *doc = Document();
    DeclareGridPathFields(lines, doc ? doc->LineClass() : nullptr, m_form->DBGrid());
    // Without a document the list is null; the dataset then stays closed and the grid shows no
    // lines.
    lines->SetPDList(doc ? doc->GetLines() : nullptr);
    if (m_form->DBGrid()->dataset() != lines)
        m_form->DBGrid()->setDataset(lines);
    if (lines->PDList())
        lines->Open();
    // Opening the lines already updates the lock through afterOpen; this call is for the case
    // where nothing was opened.
    UpdateHeadLock();
}

void TFlowDocDialogPart::LoadDocumentDetails()
{
    TpdFlowDocDatNum *doc = Document();
    if (!doc)
        return;
    const int mode = m_form->GetEditMode();
    // An insert is prepared in both families, a copy only where m_freshCopy is set. In mdCopy the
    // first family passes false and skips this block, while the second passes true and goes
    // through it.
    if (mode == TParamsEdit::mdInsert || (m_freshCopy && mode == TParamsEdit::mdCopy)) {
        TpdTree *node = m_form->TreeNode();
        PrepareNewFlowDoc(doc, UsesNumbering(), node ? node->ConditionID() : TObjectID());
        TPDListDataset *head = m_form->DatasetHead();
        // The preparation changes the document directly and not through the dataset, so the head
        // is reread to show the new values and then put into edit state, which showFlowDocField
        // needs for writing.
        head->Refresh();
        head->Edit();
    }
    RefreshLines();
}

bool TFlowDocDialogPart::ApplyDocument()
{
    TpdFlowDocDatNum *doc = Document();
    // A working copy that is not a dated document does not stop the save: the answer is true and
    // the framework's own step goes on.
    return !doc || SaveFlowDocChecked(doc, UsesNumbering(), m_form);
}

void TFlowDocDialogPart::NumberButtonClick()
{
    TpdFlowDocDatNum *doc = Document();
    if (!doc)
        return;
    // The number goes into the document first and is read back from it for the editor, so the
    // editor shows it even when the head is not in edit state.
    TakeNextFlowDocNumber(doc);
    showFlowDocField(m_form->DatasetHead(), QStringLiteral("Num"), doc->Num());
}

void TFlowDocDialogPart::PrintDocument()
{
    TpdFlowDocDatNum *doc = Document();
    if (!doc)
        return;
    if (m_form->GetEditMode() != TParamsEdit::mdView) {
        // The flag is remembered before the save and put back after it, so that printing does not
        // alter whether the document counts as modified.
        const bool modified = doc->GetModified();
        bool saved = false;
        try {
            // ApplyChanges is virtual and reaches the dialog's override, so a save before printing
            // passes the same document checks as an ordinary one. It is not tried when validation
            // fails.
            saved = m_form->Validate() && m_form->ApplyChanges();
        } catch (const std::exception &) {
            // An exception counts as a failed save: it goes no further, and the user is asked
            // whether to print all the same. Answering yes prints the document as it stands in
            // memory.
            saved = false;
        }
        if (!saved && !AskYesNo(QStringLiteral("Документ не может быть сохранен. Печатать?"), TQuestionKind::Confirmation))
            return;
        doc->SetModified(modified);
        // A head that the save left in browse state is put back into edit state, so that the user
        // can go on editing after the print.
        TPDListDataset *head = m_form->DatasetHead();
        if (head->Active() && head->State() == TPDListDataset::dsBrowse)
            head->Edit();
    }
    // The procedures run before the print, so whatever they do to the document is done by the time
    // it is printed.
    RunFlowDocPrintProcs(doc);
    PrintFlowDoc(doc, false, false, QVariant(), FlowDocPrintFormId(doc, GetPrintProcName()), 0);
}

void TFlowDocDialogPart::ApplyMoneyFormats(TpdFlowDocCur *doc)
{
    DataGrid *grid = m_form->DBGrid();
    // The currency is asked for only when its id is set. With no currency, null is handed on to
    // the column format.
    TPDObject *currency = doc && !doc->CurrencyId().isNull() ? doc->Currency() : nullptr;
    TPDObject *national = doc ? doc->GetNdeCurrency() : nullptr;
    for (int i = 0; i < grid->columnCount(); ++i) {
        // This is a copy of the column, so the changed format reaches the grid only through
        // setColumn below.
        GridColumn column = grid->column(i);
        if (column.tag != 2 && column.tag != 3)
            continue;
        SetCurrencyColumnFormat(column, column.tag == 2 ? currency : national);
        grid->setColumn(i, column);
    }
    TPDListDataset *lines = m_form->Dataset();
    // Open lines are reopened so that the grid shows them in the new formats, which also raises
    // afterOpen and rechecks the head lock. Closed lines stay closed.
    if (lines->Active()) {
        lines->Close();
        lines->Open();
    }
}

// --- the first family ------------------------------------------------------------------------------

TFormFlowDocNumDatDlg::TFormFlowDocNumDatDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGridDlg(owner, keySuffix)
    , TFlowDocDialogPart(this, PanelHead(), false)
{
    // The last argument is the tag: with 1 the edit follows the head lock, and all four edits of
    // this head carry it.
    edpProcess = placeFlowDocEdit<TbrxDBButtonEditLabeled>(this, PanelHead(), "edpProcess", QStringLiteral("Бизнес процесс"),
                                                           QStringLiteral("FlowProcessName"), 110, 8, 280, 1);
    edpProcess->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpProcessButtonClick(); }); };
    edType = placeFlowDocEdit<TbrxDBEditLabeled>(this, PanelHead(), "edType", QStringLiteral("Тип документа"),
                                                 QStringLiteral("FlowProcessIn.FlowTypeName"), 110, 34, 280, 1);
    keepFlowDocEditReadOnly(edType);
    edNum = placeFlowDocEdit<TbrxDBButtonEditLabeled>(this, PanelHead(), "edNum", QStringLiteral("Документ №"),
                                                      QStringLiteral("Num"), 110, 60, 140, 1);
    edNum->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edNumButtonClick(); }); };
    edDat = placeFlowDocEdit<TbrxDBDateEditLabeled>(this, PanelHead(), "edDat", QStringLiteral("Дата"),
                                                    QStringLiteral("Dat"), 110, 86, 140, 1);
    btPrint = addFlowDocPrintButton(this);
    connect(btPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPrintClick(); }); });
    ClientArea()->setMinimumSize(640, 400);
}

void TFormFlowDocNumDatDlg::LoadDetails()
{
    TFormBaseDBGridDlg::LoadDetails();
    // Has to follow the base call, because it works on the working copy and the head dataset that
    // the framework's loading provides.
    LoadDocumentDetails();
}

bool TFormFlowDocNumDatDlg::ApplyChanges()
{
    // The framework's save runs only after the document's own checked save has succeeded; a false
    // from the first ends the whole step.
    return ApplyDocument() && TFormBaseDBGridDlg::ApplyChanges();
}

void TFormFlowDocNumDatDlg::LoadList()
{
    // The base version is not called: the lines come from the document's own list.
    RefreshLines();
}

void TFormFlowDocNumDatDlg::edpProcessButtonClick()
{
    TpdFlowDocDatNum *doc = Document();
    if (!doc)
        return;
    // A document without a process passes an empty form name as the second parameter.
    TpdProcessIn *process = doc->FlowProcessInID().isNull() ? nullptr : doc->FlowProcessIn();
    // only processes of the same document class and dialog are offered
    const QVariantList param {QLatin1String(doc->metaObject()->className()), process ? process->Form() : QString()};
    QVariant value = QVariant::fromValue(doc->FlowProcessInID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, ProcessBookNum, QString(), QString(), nullptr, false, QString(), false,
                       false, param, ProcessListTypeSameClass))
        return;
    showFlowDocField(DatasetHead(), QStringLiteral("FlowProcessInID"), QVariant::fromValue(VariantToObjectID(value)));
}

void TFormFlowDocNumDatDlg::btPrintClick()
{
    // The line still being edited in the grid is committed first, otherwise the save and the print
    // would miss its latest input.
    commitPendingLines();
    PrintDocument();
}

TFormFlowDocCurDlg::TFormFlowDocCurDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
{
    // Tag 0 leaves the currency open to change even while the head is locked by lines.
    edpCurrency = placeFlowDocEdit<TbrxDBButtonEditLabeled>(this, PanelHead(), "edpCurrency", QStringLiteral("Валюта"),
                                                            QStringLiteral("Currency.Kod"), 470, 60, 100, 0);
    // The edit shows the currency's code, but the choice is stored by id in CurrencyId.
    edpCurrency->SetSelectFieldID(QStringLiteral("CurrencyId"));
    edpCurrency->SetSelectFieldRefresh(QStringLiteral("CurrencyId;Currency.Kod"));
    edpCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpCurrencyButtonClick(); }); };
    // This handler takes the place of the support object's exit handling, so ExitStep is called
    // explicitly. It comes first so that a typed currency is taken over before the formats are
    // worked out from it.
    edpCurrency->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] {
            edpCurrency->DBSupport()->ExitStep();
            edpCurrencyExit();
        });
    };
    edKurs = placeFlowDocEdit<TbrxDBEditLabeled>(this, PanelHead(), "edKurs", QStringLiteral("Курс"),
                                                 QStringLiteral("Course"), 470, 86, 100, 1);
    keepFlowDocEditReadOnly(edKurs);
}

void TFormFlowDocCurDlg::LoadDetails()
{
    TFormFlowDocNumDatDlg::LoadDetails();
    // The formats come last because they need the loaded document, and they reopen the lines that
    // the inherited step has bound.
    ApplyCurrencyFormats();
}

void TFormFlowDocCurDlg::ApplyCurrencyFormats()
{
    ApplyMoneyFormats(qobject_cast<TpdFlowDocCur *>(WorkingCopy()));
}

void TFormFlowDocCurDlg::edpCurrencyButtonClick()
{
    if (chooseFlowDocCurrency(this))
        edpCurrencyExit();
}

TFormFlowDocSumDlg::TFormFlowDocSumDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCurDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Проформа"));
    // Hidden and not left out, since TFormFlowDocSumNdeDlg builds on this dialog and shows the
    // same edit again.
    edKurs->hide();
    // Tag 2 marks the columns for the document's currency. Only the sum without tax and the
    // percentage are editable.
    addFlowDocSumColumns(DBGrid(), QStringLiteral("Сумма в валюте"), 2,
                         {{"SumPsum", "Sum.PSum", QStringLiteral("Без НДС"), true},
                          {"SumNds", "Sum.Nds", QStringLiteral("% НДС"), true},
                          {"SumPsumNds", "Sum.PSumNds", QStringLiteral("НДС"), false},
                          {"SumPsumWithNds", "Sum.PSumWithNds", QStringLiteral("С НДС"), false}});
}

TFormFlowDocSumNdeDlg::TFormFlowDocSumNdeDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocSumDlg(owner, keySuffix)
{
    edKurs->show();
    // Tag 3 marks these columns for the national currency. The inherited constructor has already
    // added the currency band, so this band follows it; all its columns are read-only.
    addFlowDocSumColumns(DBGrid(), QStringLiteral("Сумма в НДЕ"), 3,
                         {{"SumPSumNde", "Sum.PSumNde", QStringLiteral("Без НДС"), false},
                          {"SumPsumNdsNde", "Sum.PSumNdsNde", QStringLiteral("НДС"), false},
                          {"SumPsumWithNdsNde", "Sum.PSumWithNdsNde", QStringLiteral("С НДС"), false}});
}

// --- the second family -----------------------------------------------------------------------------

TFormFlowCxDocNumDatDlg::TFormFlowCxDocNumDatDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGridDlg(owner, keySuffix)
    , TFlowDocDialogPart(this, PanelHead(), true)
{
    edNum = placeFlowDocEdit<TbrxDBButtonEditLabeled>(this, PanelHead(), "edNum", QStringLiteral("Номер"),
                                                      QStringLiteral("Num"), 80, 20, 140, 1);
    edNum->setToolTip(QStringLiteral("Сгенерировать следующий номер"));
    edNum->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edNumPropertiesButtonClick(); }); };
    edDat = placeFlowDocEdit<TbrxDBDateEditLabeled>(this, PanelHead(), "edDat", QStringLiteral("Дата"),
                                                    QStringLiteral("Dat"), 80, 48, 140, 1);
    edDat->setToolTip(QStringLiteral("Дата документа"));
    m_printDoc = AddDocumentAction(this, "aPrintDoc", QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(m_printDoc, &QAction::triggered, this, [this] { RunGuarded([this] { aPrintDocExecute(); }); });
    btPrint = addFlowDocPrintButton(this);
    // The button triggers the action and does not print by itself, so button and shortcut take one
    // path, and disabling the action stops both.
    connect(btPrint, &QPushButton::clicked, m_printDoc, &QAction::trigger);
    // The column is added hidden. loadLineStates finds it again by this name, gives it an editor
    // and shows it, so the two names must stay the same.
    GridColumn state;
    state.name = QStringLiteral("TableView1Condition");
    state.fieldName = QStringLiteral("ConditionID");
    state.caption = QStringLiteral("Состояние");
    state.width = 120;
    state.visible = false;
    cxGrid()->addColumn(state);
    ClientArea()->setMinimumSize(640, 400);
}

TFormFlowCxDocNumDatDlg::~TFormFlowCxDocNumDatDlg()
{
    // The editor in the global registry holds a bare pointer to m_statesDataset, so it is removed
    // before the dataset is freed; the dataset in turn goes before the list it reads.
    if (!m_statesEditor.isEmpty())
        GridEditorRegistry::global().remove(m_statesEditor);
    m_statesDataset.reset();
    m_states.reset();
}

void TFormFlowCxDocNumDatDlg::LoadDetails()
{
    TFormBaseCxGridDlg::LoadDetails();
    // The states come before the lines are opened, so that the state column has its editor by the
    // time rows appear.
    loadLineStates();
    LoadDocumentDetails();
}

void TFormFlowCxDocNumDatDlg::loadLineStates()
{
    DataGrid *grid = cxGrid();
    const int column = grid->columnByName(QStringLiteral("TableView1Condition"));
    TpdTree *node = TreeNode();
    if (column < 0 || !node) {
        grid->setColumnVisible(column, false);
        return;
    }
    // On a repeated load the old dataset goes first, because it still points to the list that the
    // next statement replaces.
    m_statesDataset.reset();
    m_states.reset(TPDList::CreateBySQLFile(&TpdConditionList::staticMetaObject, GetSession(),
                                            &TpdCondition::staticMetaObject, node->Num(), QStringLiteral("TreeNum"),
                                            QStringLiteral("CreateByTreeNumLine")));
    m_statesDataset = std::make_unique<TPDListDataset>();
    m_statesDataset->SetPDList(m_states.get());
    m_statesDataset->Open();
    // The column stores the state's ID and offers Name and Code in the drop-down. The editor does
    // not own the dataset; the dialog keeps it alive in m_statesDataset.
    auto states = std::make_shared<GridLookupListEditor>(m_statesDataset.get(), QStringLiteral("ID"),
                                                         QStringList {QStringLiteral("Name"), QStringLiteral("Code")});
    states->setColumnLayout({QStringLiteral("Наименование"), QStringLiteral("Код")}, {100, 50}, 150);
    // one editor per dialog: the states are those of its node
    if (m_statesEditor.isEmpty())
        m_statesEditor = QStringLiteral("FlowDocLineStates") + QString::number(quintptr(this), 16);
    // The name contains the dialog's address in hexadecimal, so two dialogs open at once register
    // separate editors. A reload uses the same name again.
    GridEditorRegistry::global().add(m_statesEditor, states);
    GridColumn definition = grid->column(column);
    definition.editor.editorKind = m_statesEditor;
    grid->setColumn(column, definition);
    grid->setColumnVisible(column, true);
}

bool TFormFlowCxDocNumDatDlg::ApplyChanges()
{
    // As in the first family, the document's checked save comes first and its failure keeps the
    // framework's save from running.
    return ApplyDocument() && TFormBaseCxGridDlg::ApplyChanges();
}

void TFormFlowCxDocNumDatDlg::LoadList()
{
    RefreshLines();
}

void TFormFlowCxDocNumDatDlg::aPrintDocExecute()
{
    commitPendingLines();
    PrintDocument();
}

TFormFlowCxDocCurDlg::TFormFlowCxDocCurDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowCxDocNumDatDlg(owner, keySuffix)
{
    // Tag 0 here and on the rate below keeps both edits outside the head lock, so existing lines
    // never make them read-only.
    edCurrency = placeFlowDocEdit<TbrxDBButtonEditLabeled>(this, PanelHead(), "edCurrency", QStringLiteral("Валюта"),
                                                           QStringLiteral("Currency.Kod"), 330, 20, 100, 0);
    edCurrency->SetSelectFieldID(QStringLiteral("CurrencyId"));
    edCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edCurrencyButtonClick(); }); };
    // As in the first family, the exit step takes over the typed currency before the formats are
    // renewed.
    edCurrency->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] {
            edCurrency->DBSupport()->ExitStep();
            edCurrencyExit();
        });
    };
    edCourse = placeFlowDocEdit<TbrxDBEditLabeled>(this, PanelHead(), "edCourse", QStringLiteral("Курс"),
                                                   QStringLiteral("Course"), 330, 48, 100, 0);
}

void TFormFlowCxDocCurDlg::LoadDetails()
{
    TFormFlowCxDocNumDatDlg::LoadDetails();
    ApplyCurrencyFormats();
}

void TFormFlowCxDocCurDlg::ApplyCurrencyFormats()
{
    ApplyMoneyFormats(qobject_cast<TpdFlowDocCur *>(WorkingCopy()));
}

void TFormFlowCxDocCurDlg::edCurrencyButtonClick()
{
    // A cancelled choice leaves the formats and the open lines untouched.
    if (chooseFlowDocCurrency(this))
        edCurrencyExit();
}

void RegisterFlowDocDialogs()
{
    // The quiet lookup answers none for an unknown name instead of raising an error. Classes found
    // are skipped, so calling this twice does not run into the registry's error for a name already
    // registered.
    for (TFormClass cls : {&TFormFlowDocNumDatDlg::staticMetaObject, &TFormFlowCxDocNumDatDlg::staticMetaObject,
                           &TFormFlowDocCurDlg::staticMetaObject, &TFormFlowCxDocCurDlg::staticMetaObject,
                           &TFormFlowDocSumDlg::staticMetaObject, &TFormFlowDocSumNdeDlg::staticMetaObject})
        if (!FindFlowDlgForm(QLatin1String(cls->className()), true))
            RegisterFlowDlgForm(cls, QString());
}
