// The edit dialogs of the new-model blank documents.
#include "bso_doc_new_dialogs.h"

#include "bso_books.h"
#include "bso_doc_new_forms.h"
#include "bso_nsi_forms.h"

#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>
#include <blanks/bso_type.h>

#include <flow/flow_doc_dialog_logic.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/form_base_cx_grid_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/vertical_grid.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>

namespace {

// Builds the edit dialogs of blank documents: one base dialog holds the head, the line grid and
// the packs tab, and its variants mostly show or hide head groups and change how a line gets its
// pack. User actions arrive as edit exits, button clicks and dataset signals, and they write
// through SetHeadValue and SetLineValue into the working copy that Doc() returns. After a change
// of holder, ShowHolders must refill the holder texts and ApplyHeaderRule must set anew which
// edits are read-only. A line can be started only once CheckTarget passes, and it is posted only
// after its own checks. Saving repeats CheckTarget before the document is written.
constexpr int BalanceArticleBookNum = 12002;
constexpr int FinAnalyticsBookNum = 12039;
// This list type takes its parameters in a fixed order: person id, sub-division id, registration
// date, as TFormBsoDocOutDlg::ChoosePack passes them.
constexpr int CardListByPdrMol = 2;
// This list type takes the source organisation's id and then the registration date, as
// choosePackByOrg passes them.
constexpr int CardListByOrg = 3;
// The dialogs' tree-node list type of the chooser: none (the card's default list).
constexpr int CardListAll = TFormBaseDBGrid::KeepListType;

// The geometry is absolute, in pixels of the head panel, with no layout behind it. A group moved
// or widened by hand must stay clear of its neighbours and inside the head's fixed height of 182;
// the lowest row, for example, starts at 116 and is 58 high, so it ends at 174.
QGroupBox *addGroup(QWidget *head, const char *name, const QString &caption, int left, int top, int width, int height)
{
    auto *box = new QGroupBox(caption, head);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, width, height);
    return box;
}

// Works for edit classes that have EditLabel and SetLabelPosition. The label stands to the left of
// the edit, so `left` must leave room for the caption inside the parent.
template<typename Edit>
Edit *addEdit(QWidget *parent, const char *name, const QString &caption, int left, int top, int width)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(left, top, width, 22);
    if (!caption.isEmpty()) {
        edit->EditLabel()->setText(caption);
        edit->SetLabelPosition(TEditLabelLink::lpLeft);
    } else {
        // the group's caption names the edit
        edit->EditLabel()->setText(QString());
    }
    return edit;
}

// Moves a labelled edit into the group at the place given.
template<typename Edit>
void moveInto(Edit *edit, QWidget *group, const QString &caption, int left, int top, int width)
{
    // In Qt a widget given a new parent becomes hidden, hence the explicit show() at the end. The
    // edit's coordinates count from the group's corner from here on.
    edit->setParent(group);
    edit->EditLabel()->setText(caption);
    edit->setGeometry(left, top, width, 22);
    edit->show();
}

// The read-only state lives in the edit's database support object, not in the widget. A widget
// without such support is left as it is.
void setEditReadOnly(QWidget *edit, bool readOnly)
{
    if (auto *db = TbrxDBSupport::Of(edit))
        db->SetReadOnly(readOnly);
}

// An edit without database support counts as editable.
bool editReadOnly(QWidget *edit)
{
    auto *db = TbrxDBSupport::Of(edit);
    return db && db->ReadOnly();
}

// A group caption with the parts over the two edits below.
QString twoPartCaption(const QString &left, const QString &right)
{
    // Pads the left part so that the right one starts at character 34: "Получил подразделение" has
    // 21 characters and gets 13 spaces, "Сдал подразделение" has 18 and gets 16. A left part of 30
    // or more characters still gets 4 spaces. The result is only roughly aligned with the second
    // edit, since the font need not be monospaced.
    return left + QString(34 - std::min<int>(30, int(left.size())), QLatin1Char(' ')) + right;
}

} // namespace

// --- the incoming dialog ------------------------------------------------------------------------------

TFormBsoDocDlg::TFormBsoDocDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowCxDocCurDlg(owner, keySuffix)
{
    // The variants run this constructor first and then replace the title and the visibility of
    // groups, so what is set here is the default for them.
    setWindowTitle(QStringLiteral("Приход БСО"));
    buildHead();

    DataGrid *grid = cxGrid();
    grid->addColumn(QStringLiteral("Series"), QStringLiteral("Серия"), GridColumnKind::Text, 60);
    grid->addColumn(QStringLiteral("Info"), QStringLiteral("Инфо"), GridColumnKind::Text, 120);
    const int count = grid->addColumn(QStringLiteral("PCount"), QStringLiteral("Кол-во"), GridColumnKind::Number, 120);
    grid->addColumn(QStringLiteral("Cost"), QStringLiteral("Цена"), GridColumnKind::Currency, 80);
    // The second price column has the same caption and stays hidden until ShowPriceColumns shows
    // it and gives the Cost column a caption of its own.
    const int costOld = grid->addColumn(QStringLiteral("CostOld"), QStringLiteral("Цена"), GridColumnKind::Currency, 80);
    grid->setColumnVisible(costOld, false);
    GridColumn type;
    type.name = QStringLiteral("TableView1DocType");
    type.fieldName = QStringLiteral("DocType.CodeSim");
    type.caption = QStringLiteral("Тип");
    type.editor.kind = GridColumnKind::Button;
    type.editor.textReadOnly = true;
    type.width = 70;
    const int typeColumn = grid->addColumn(type);
    const int sum = grid->addColumn(QStringLiteral("PSum"), QStringLiteral("Сумма"), GridColumnKind::Currency, 130);
    // The sum is shown and totalled in the footer but not typed.
    grid->setColumnReadOnly(sum, true);
    grid->addColumn(QStringLiteral("StartNumStr"), QStringLiteral("№ начальный"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("EndNumStr"), QStringLiteral("№ конечный"), GridColumnKind::Text, 100);
    grid->setFooterVisible(true);
    grid->setFooterSummary(count, GridSummaryKind::Sum, QStringLiteral("\"Кол-во всего \",0.##"));
    grid->setFooterSummary(sum, GridSummaryKind::Sum, QStringLiteral("\"Сумма всего \",0.##"));
    // The grid reports the column whose button was pressed, so the handler compares it with the
    // type column's index kept from addColumn.
    connect(grid, &DataGrid::buttonClicked, this, [this, typeColumn](int column, int, int) {
        if (column == typeColumn)
            RunGuarded([this] {
                if (TpdBSODocLine *line = CurrentLine())
                    ChooseLineType(line);
            });
    });

    // the lines and the packs on two tabs
    PageControl = new QTabWidget(ClientArea());
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The base class has already put the splitter with the line grid into the client area. The
    // page control takes its place in the layout, and the splitter then becomes the first tab.
    // replaceWidget returns the old layout item, which the caller owns, so it is deleted; the
    // splitter widget itself survives.
    QSplitter *lines = cxSplitterFilter();
    if (QLayout *layout = ClientArea()->layout(); layout && lines)
        delete layout->replaceWidget(lines, PageControl);
    PageControl->addTab(lines, QStringLiteral("Линии"));
    FrameBSOObj1 = new TFrameBSOObj(PageControl, QStringLiteral("FrameBSOObj1"));
    PageControl->addTab(FrameBSOObj1, QStringLiteral("Пачки"));

    pmDelAll = AddDocumentAction(this, "pmDelAll", QStringLiteral("Удалить все"), QKeySequence(Qt::CTRL | Qt::Key_Delete));
    pmMainMenu()->addAction(pmDelAll);
    connect(pmDelAll, &QAction::triggered, this, [this] { RunGuarded([this] { pmDelAllClick(); }); });

    TPDListDataset *ds = Dataset();
    // A line may not be started before the receiver is known, because ApplyHeaderRule makes the
    // receiver's edits read-only as soon as the document has lines. A failed check cancels the
    // insert.
    connect(ds, &TPDListDataset::beforeInsert, this, [this] {
        if (!RunGuarded([this] { CheckTarget(); }))
            Dataset()->AbortOperation();
    });
    connect(ds, &TPDListDataset::newRecord, this, [this] {
        RunGuarded([this] {
            if (TpdBSODocLine *line = CurrentLine())
                ChooseLineStart(line);
        });
        // Guarded apart from the choice above, so that the head gets its read-only state even when
        // the choice fails.
        RunGuarded([this] { ApplyHeaderRule(); });
    });
    connect(ds, &TPDListDataset::beforePost, this, [this] {
        // Failing checks throw; RunGuarded then answers false and the post is aborted, which
        // leaves the line open for correction.
        const bool checked = RunGuarded([this] {
            TpdBSODocLine *line = CurrentLine();
            if (!line)
                return;
            // The order of checks decides which message the user sees: an overlap with stored
            // numbers comes first, then missing fields, then the line's own number check. A count
            // of 0 is treated as a missing field.
            CheckLineOverlap(line);
            if (line->StartNumStr().isEmpty() || line->EndNumStr().isEmpty() || line->Series().isEmpty()
                || line->PCount() == 0 || line->DocTypeID().isNull())
                throw EFWError(QStringLiteral("Не все поля заполнены "));
            line->CheckNumbers();
        });
        if (!checked)
            Dataset()->AbortOperation();
    });
    // The read-only rule depends on the number of records, and a post, a cancel or an opening can
    // change it. Cancelling the first new line, for instance, brings the count back to 0 and frees
    // the head again.
    for (auto signal : {&TPDListDataset::afterPost, &TPDListDataset::afterCancel, &TPDListDataset::afterOpen})
        connect(ds, signal, this, [this] { RunGuarded([this] { ApplyHeaderRule(); }); });
    // The packs are read by the document's lines, so the second tab is read again after a
    // deletion. Deleting the last line also unlocks the head.
    connect(ds, &TPDListDataset::afterDelete, this, [this] {
        RunGuarded([this] {
            RefreshPacks();
            ApplyHeaderRule();
        });
    });
    resize(1040, 560);
}

// The packs' dataset works on the list that m_packs owns. It is closed here because members are
// destroyed after this body and child widgets later still, so the frame would otherwise outlive
// the list its open dataset uses.
TFormBsoDocDlg::~TFormBsoDocDlg()
{
    if (FrameBSOObj1)
        FrameBSOObj1->FDataset()->Close();
}

// Creates the head for the whole family of dialogs, including groups that only some variants show.
// The number and date edits come from the base class and are only moved into the document group.
void TFormBsoDocDlg::buildHead()
{
    QWidget *head = PanelHead();
    head->setFixedHeight(182);
    gbDoc = addGroup(head, "gbDoc", QStringLiteral("Документ"), 5, 2, 420, 112);
    moveInto(edNum, gbDoc, QStringLiteral("№"), 45, 20, 100);
    edNum->SetDataField(QStringLiteral("NumReg"));
    // The next number is taken into the document's Num, while the edit is bound to NumReg, so the
    // number is copied across for the user to see. ApplyChanges copies it in the other direction
    // before saving.
    edNum->OnButtonClick = [this](TbrxDBButtonEdit *) {
        RunGuarded([this] {
            if (TpdBSODocNew *doc = Doc()) {
                TakeNextFlowDocNumber(doc);
                SetHeadValue(QStringLiteral("NumReg"), int(doc->Num()));
            }
        });
    };
    moveInto(edDat, gbDoc, QStringLiteral("Дата"), 45, 48, 100);
    edDat->SetDataField(QStringLiteral("DatReg"));
    edOrgSrc = addEdit<TbrxDBButtonEditLabeled>(gbDoc, "edOrgSrc", QStringLiteral("Поставщик"), 75, 80, 335);

    gbTarget = addGroup(head, "gbTarget", twoPartCaption(QStringLiteral("Получил подразделение"), QStringLiteral("МОЛ")),
                        430, 2, 370, 55);
    edpPdrTgtName = addEdit<TbrxDBButtonEditLabeled>(gbTarget, "edpPdrTgtName", QString(), 8, 24, 175);
    edMolTgtName = addEdit<TbrxDBButtonEditLabeled>(gbTarget, "edMolTgtName", QString(), 188, 24, 175);
    gbSource = addGroup(head, "gbSource", twoPartCaption(QStringLiteral("Сдал подразделение"), QStringLiteral("МОЛ")),
                        430, 59, 370, 55);
    edpPdrSrcName = addEdit<TbrxDBButtonEditLabeled>(gbSource, "edpPdrSrcName", QString(), 8, 24, 175);
    edMolSrcName = addEdit<TbrxDBButtonEditLabeled>(gbSource, "edMolSrcName", QString(), 188, 24, 175);
    gbOrgTgt = addGroup(head, "gbOrgTgt", QStringLiteral("Получил"), 805, 2, 220, 55);
    edOrgTgt = addEdit<TbrxDBButtonEditLabeled>(gbOrgTgt, "edOrgTgt", QString(), 8, 24, 204);
    gbInfo = addGroup(head, "gbInfo", QStringLiteral("Примечание"), 805, 59, 220, 55);
    edInfo = addEdit<TbrxDBEditLabeled>(gbInfo, "edInfo", QString(), 8, 24, 204);
    edInfo->SetDataSource(DatasetHead());
    edInfo->SetDataField(QStringLiteral("Info"));
    gbWire = addGroup(head, "gbWire", QStringLiteral("Проводки"), 5, 116, 795, 58);
    // Makes one posting edit: it displays a field of the related object, such as
    // "BalanceArticleDt.Kod", while its button writes the id field, such as "BalanceArticleDtID".
    // The button handler outlives this call, so it keeps its own copies of the id name and the
    // book number.
    const auto accountEdit = [this](const char *name, const QString &caption, int left, int width, const char *field,
                                    const char *idField, int book) {
        auto *edit = addEdit<TbrxDBButtonEditLabeled>(gbWire, name, caption, left, 26, width);
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(QLatin1String(field));
        const QString id = QLatin1String(idField);
        edit->OnButtonClick = [this, id, book](TbrxDBButtonEdit *e) {
            RunGuarded([this, id, book, e] {
                // The button can be pressed on a read-only edit too, so the handler tests that
                // itself.
                if (e->ReadOnly() || !Doc())
                    return;
                QVariant value = Doc()->property(id.toLatin1().constData());
                // The chooser starts from the present id, read as a Qt property of the document.
                // If nothing is chosen, the old value stays.
                if (SelectFromNsi(QStringLiteral("ID"), value, book))
                    SetHeadValue(id, QVariant::fromValue(BsoChosenId(value)));
            });
        };
        return edit;
    };
    edBalanceArticleDt = accountEdit("edBalanceArticleDt", QStringLiteral("Д-т"), 35, 110, "BalanceArticleDt.Kod",
                                     "BalanceArticleDtID", BalanceArticleBookNum);
    edBalanceArticleKt = accountEdit("edBalanceArticleKt", QStringLiteral("К-т"), 185, 110, "BalanceArticleKt.Kod",
                                     "BalanceArticleKtID", BalanceArticleBookNum);
    edFinAnalytics = accountEdit("edFinAnalytics", QStringLiteral("Доп. аналитика"), 400, 200, "FinAnalytics.Name",
                                 "FinAnalyticsID", FinAnalyticsBookNum);
    edDatWire = addEdit<TbrxDBDateEditLabeled>(gbWire, "edDatWire", QStringLiteral("Дата"), 650, 26, 110);
    edDatWire->SetDataSource(DatasetHead());
    edDatWire->SetDataField(QStringLiteral("DatWire"));
    gbReason = addGroup(head, "gbReason", QStringLiteral("Причина списания"), 805, 116, 220, 58);
    edReason = addEdit<TbrxDBButtonEditLabeled>(gbReason, "edReason", QString(), 8, 26, 204);
    edReason->SetDataSource(DatasetHead());
    edReason->SetDataField(QStringLiteral("ReasonWoff.Name"));
    // This edit gets no click handler of its own: it is given the id field and the book and leaves
    // the choice to the control.
    edReason->SetSelectFieldID(QStringLiteral("ReasonWoffID"));
    edReason->SelectTreeNum = bso_books::ReasonWOff;
    // The base dialog is the receipt from a supplier, so the source, receiving organisation and
    // write-off reason start hidden; variants show the ones they use.
    gbSource->hide();
    gbOrgTgt->hide();
    gbReason->hide();

    // the holders: looked up by the typed text, chosen or edited by their buttons
    for (TbrxDBButtonEditLabeled *edit : {edOrgSrc, edpPdrTgtName, edMolTgtName, edpPdrSrcName, edMolSrcName, edOrgTgt}) {
        // Organisations and persons get a second button that opens the record for editing.
        // Sub-divisions have none, in step with holderOf, which gives them no dialog name.
        if (edit == edOrgSrc || edit == edOrgTgt || edit == edMolTgtName || edit == edMolSrcName)
            edit->addButton(QStringLiteral("Р"), QStringLiteral("Редактировать"));
        // OnButtonClick does not tell which button was pressed, so it is given an empty handler
        // and the work goes through buttonClicked, whose index 1 is the added "Р" button.
        edit->OnButtonClick = [](TbrxDBButtonEdit *) {};
        connect(edit, &GridButtonEdit::buttonClicked, this,
                [this, edit](int button) { RunGuarded([this, edit, button] { HeadEditButton(edit, button == 1); }); });
        // Leaving the edit looks up the typed text. HeadEditExit returns at once if the text still
        // equals the holder's name, so merely tabbing through the head changes nothing.
        edit->DBSupport()->OnExit = [this, edit](QWidget *) { RunGuarded([this, edit] { HeadEditExit(edit); }); };
    }
}

// Null when the working copy is missing or of another class; callers that can run in that state
// test for it.
TpdBSODocNew *TFormBsoDocDlg::Doc() const
{
    return qobject_cast<TpdBSODocNew *>(WorkingCopy());
}

// Null when there is no current record or it is not a blank document line.
TpdBSODocLine *TFormBsoDocDlg::CurrentLine() const
{
    return qobject_cast<TpdBSODocLine *>(Dataset()->GetCurrentObject());
}

// Writes through the dataset rather than straight into the document, so that bound edits follow.
// While the head is inactive the value is dropped without an error.
void TFormBsoDocDlg::SetHeadValue(const QString &field, const QVariant &value)
{
    TPDListDataset *head = DatasetHead();
    if (!head->Active())
        return;
    // Edit() is called only from browse, so an edit or insert already in progress goes on
    // undisturbed.
    if (head->State() == TPDListDataset::dsBrowse)
        head->Edit();
    head->SetFieldValue(field, value);
}

void TFormBsoDocDlg::SetLineValue(const QString &field, const QVariant &value)
{
    TPDListDataset *lines = Dataset();
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    // A line in insert state stays in it, which lets the choosers fill a new record before its
    // first post. The row is then announced as changed, since one id can feed other cells:
    // DocTypeID stands behind the DocType.CodeSim column.
    lines->SetFieldValue(field, value);
    lines->RowChanged(lines->CurrentRow());
}

void TFormBsoDocDlg::LoadDetails()
{
    TpdBSODocNew *doc = Doc();
    RefreshPacks();
    TFormFlowCxDocCurDlg::LoadDetails();
    // Only a new document gets these starting values: its number and date are copied into the
    // registration fields that the head shows, and the currency becomes the one GetNdeCurrencyID
    // gives. The formats are applied after the currency is set, as they depend on it.
    if (doc && GetEditMode() == TParamsEdit::mdInsert) {
        SetHeadValue(QStringLiteral("NumReg"), int(doc->Num()));
        SetHeadValue(QStringLiteral("DatReg"), QVariant::fromValue(doc->Dat()));
        SetHeadValue(QStringLiteral("CurrencyId"), QVariant::fromValue(GetNdeCurrencyID(GetSession())));
        ApplyCurrencyFormats();
        DatasetHead()->RowChanged(DatasetHead()->CurrentRow());
    }
    // the currency and the rate at the height of the date, each 5 px right of its label
    moveInto(edCurrency, gbDoc, QStringLiteral("Валюта"), 210, 48, 60);
    edCurrency->SetLabelSpacing(5);
    moveInto(edCourse, gbDoc, QStringLiteral("Курс"), 320, 48, 90);
    edCourse->SetLabelSpacing(5);
    // The holder edits are not bound to the dataset, so loading does not fill them; their texts
    // have to be set before the read-only rule is applied.
    ShowHolders();
    ApplyHeaderRule();
}

void TFormBsoDocDlg::FormShow()
{
    TFormFlowCxDocCurDlg::FormShow();
    // the lines have no vertical grid
    VGrid()->hide();
    DataGrid *packs = FrameBSOObj1->cxGrid();
    // The outgoing document's id is a technical column, shown to administrators only; the posting
    // group below likewise depends on the user's role.
    packs->setColumnVisible(packs->columnByField(QStringLiteral("DocOutID")), IsAdministrator() || IsTreeAdmin(TreeNode()));
    gbWire->setVisible(IsAccountant());
}

bool TFormBsoDocDlg::KeepEditable(const QString &controlName)
{
    // the status of the document the dialog was opened on (the working copy is a copy in work)
    const TParamsEdit *params = EditParams();
    auto *doc = qobject_cast<TpdBSODocNew *>(params && params->PDObject ? params->PDObject : WorkingCopy());
    // With a status other than 1 the two accounts and the additional analytics stay editable even
    // where the base class would lock them. The posting date is not among these names and follows
    // the base rule, as does everything else. The names compared are the object names given in
    // buildHead, so renaming an edit there must be repeated here.
    if (doc && doc->Status() != 1
        && (controlName == QLatin1String("edBalanceArticleDt") || controlName == QLatin1String("edBalanceArticleKt")
            || controlName == QLatin1String("edFinAnalytics")))
        return true;
    return TFormFlowCxDocCurDlg::KeepEditable(controlName);
}

// Rebuilds the packs tab from the database by the document's id.
void TFormBsoDocDlg::RefreshPacks()
{
    TPDListDataset *ds = FrameBSOObj1->FDataset();
    ds->Close();
    // The dataset must let go of the old list before m_packs.reset destroys it; in the other order
    // it would point to a deleted list. Without a document the tab stays closed and empty.
    ds->SetPDList(nullptr);
    TpdBSODocNew *doc = Doc();
    m_packs.reset(doc ? TpdBSOObjNewList::CreateByDocLines(GetSession(), doc->GetID()) : nullptr);
    if (!m_packs)
        return;
    ds->SetPDList(m_packs.get());
    ds->Open();
    // The dotted paths are fields of related objects, which the pack class does not offer as plain
    // fields of its own, so they are added for the frame's columns.
    ds->ExtendDefaultFields(&TpdBSOObjNew::staticMetaObject,
                            {QStringLiteral("BSOLine.Series"), QStringLiteral("BSOLine.Pdr.Name"),
                             QStringLiteral("BSOLine.Mol.Name"), QStringLiteral("DocOutDescription")});
}

// Decides which holder edits can be changed. It has to run after whatever changes the number of
// lines or a holder; the callers do so explicitly.
void TFormBsoDocDlg::ApplyHeaderRule()
{
    TpdBSODocNew *doc = Doc();
    if (!doc || m_applyingRule)
        return;
    // Setting an edit read-only may lead back here, so the flag turns a nested call into a return.
    m_applyingRule = true;
    const TParamsEdit *params = EditParams();
    const bool readOnlyDialog = GetEditMode() == TParamsEdit::mdView || (params && params->ReadOnly);
    const bool locked = Dataset()->Active() && Dataset()->RecordCount() > 0;
    // The supplier, the date and the receiver are locked once there is a line, or when the dialog
    // itself is read-only. This loop must come before the next step: it may unlock the receiving
    // sub-division, which a chosen person then locks again. With no lines and a person set, only
    // the sub-division ends up read-only.
    for (QWidget *edit : std::initializer_list<QWidget *> {edOrgSrc, edDat, edpPdrTgtName, edMolTgtName})
        setEditReadOnly(edit, locked || readOnlyDialog);
    // a person brings the sub-division
    if (!doc->MolTgtID().isNull())
        setEditReadOnly(edpPdrTgtName, true);
    // The source sub-division is not locked by lines, only by a chosen source person or a
    // read-only dialog. To change it, the person has to be cleared first.
    setEditReadOnly(edpPdrSrcName, readOnlyDialog || !doc->MolSrcID().isNull());
    m_applyingRule = false;
}

// Copies the holders' names from the document into the unbound edits. Call it after each change of
// a holder id, or the edit keeps the old text and HeadEditExit will take it for a newly typed one.
void TFormBsoDocDlg::ShowHolders()
{
    TpdBSODocNew *doc = Doc();
    if (!doc)
        return;
    const auto name = [](TPDObject *object, const QString &text) { return object ? text : QString(); };
    edOrgSrc->setText(doc->OrgSrcID().isNull() ? QString() : name(doc->OrgSrc(), doc->OrgSrc()->Name()));
    edOrgTgt->setText(doc->OrgTgtID().isNull() ? QString() : name(doc->OrgTgt(), doc->OrgTgt()->Name()));
    edpPdrTgtName->setText(doc->PdrTgtID().isNull() ? QString() : doc->PdrTgt()->Name());
    edpPdrSrcName->setText(doc->PdrSrcID().isNull() ? QString() : doc->PdrSrc()->Name());
    edMolTgtName->setText(doc->MolTgtID().isNull() ? QString() : doc->MolTgt()->GetName());
    edMolSrcName->setText(doc->MolSrcID().isNull() ? QString() : doc->MolSrc()->GetName());
}

namespace {

// What a holder edit stands for: its book, its id field and the sub-division filtering it.
struct THolderEdit
{
    int book = 0;
    QString idField;
    TObjectID current;
    QString currentName;
    TObjectID filterPdr;
    // Form class that edits the holder's record; empty means the record cannot be edited from
    // here.
    QString dialog;
};

} // namespace

// Maps an edit to its side and kind, so that the exit and button handlers need no branches per
// edit. It reads the document without a test, so callers must make sure there is one.
static THolderEdit holderOf(TFormBsoDocDlg *dlg, TbrxDBButtonEditLabeled *edit)
{
    TpdBSODocNew *doc = dlg->Doc();
    THolderEdit h;
    if (edit == dlg->edOrgSrc || edit == dlg->edOrgTgt) {
        const bool source = edit == dlg->edOrgSrc;
        h.book = bso_books::Org;
        h.idField = source ? QStringLiteral("OrgSrcID") : QStringLiteral("OrgTgtID");
        h.current = source ? doc->OrgSrcID() : doc->OrgTgtID();
        h.currentName = h.current.isNull() ? QString() : (source ? doc->OrgSrc() : doc->OrgTgt())->Name();
        h.dialog = QStringLiteral("TFormOrgDlg");
    } else if (edit == dlg->edpPdrTgtName || edit == dlg->edpPdrSrcName) {
        const bool source = edit == dlg->edpPdrSrcName;
        h.book = bso_books::Pdr;
        h.idField = source ? QStringLiteral("PdrSrcID") : QStringLiteral("PdrTgtID");
        h.current = source ? doc->PdrSrcID() : doc->PdrTgtID();
        h.currentName = h.current.isNull() ? QString() : (source ? doc->PdrSrc() : doc->PdrTgt())->Name();
    } else {
        // The last branch takes whatever is neither an organisation nor a sub-division edit; a
        // holder edit of a new kind needs its own branch before it. Only persons are filtered by
        // the sub-division of their side.
        const bool source = edit == dlg->edMolSrcName;
        h.book = bso_books::Employes;
        h.idField = source ? QStringLiteral("MolSrcID") : QStringLiteral("MolTgtID");
        h.current = source ? doc->MolSrcID() : doc->MolTgtID();
        h.currentName = h.current.isNull() ? QString() : (source ? doc->MolSrc() : doc->MolTgt())->GetName();
        h.filterPdr = source ? doc->PdrSrcID() : doc->PdrTgtID();
        h.dialog = QStringLiteral("TFormEmployesDlg");
    }
    return h;
}

void TFormBsoDocDlg::HeadEditExit(TbrxDBButtonEditLabeled *edit)
{
    if (!Doc() || editReadOnly(edit))
        return;
    const THolderEdit h = holderOf(this, edit);
    const QString typed = edit->text().trimmed();
    // An unchanged text ends here, before the lookup and before the document is marked as
    // modified.
    if (typed == h.currentName)
        return;
    // An emptied edit gives a null id and so clears the holder: blanks typed over a name are
    // trimmed to an empty text, which differs from the current name. Other text is looked up in
    // the holder's book, for persons within the side's sub-division when one is set.
    const TObjectID found =
        typed.isEmpty() ? TObjectID()
                        : FindNsiID(h.book, TFormBaseDBGrid::KeepListType, typed, false, typed,
                                    h.filterPdr.isNull() ? QVariant() : QVariant::fromValue(h.filterPdr), h.current);
    SetHeadValue(h.idField, QVariant::fromValue(found));
    Doc()->SetModified(true);
    // Replaces the typed text by the name of the holder the document now has, so edit and document
    // agree again.
    ShowHolders();
    ApplyHeaderRule();
}

void TFormBsoDocDlg::HeadEditButton(TbrxDBButtonEditLabeled *edit, bool editRecord)
{
    TpdBSODocNew *doc = Doc();
    if (!doc)
        return;
    const THolderEdit h = holderOf(this, edit);
    // Editing the record comes before the read-only test, so it also works on a locked head: it
    // opens the holder's record and leaves the document's choice alone. The names are shown again
    // afterwards because the record may have been renamed.
    if (editRecord) {
        if (!h.dialog.isEmpty() && !h.current.isNull())
            EditNsiRecordDlg(GetSession(), h.book, h.dialog, h.current);
        ShowHolders();
        return;
    }
    if (editReadOnly(edit))
        return;
    QVariant value = QVariant::fromValue(h.current);
    bool chosen = false;
    if (h.book == bso_books::Employes) {
        // the persons of the side's sub-division, when one is set
        const QString condition =
            h.filterPdr.isNull() ? QString() : QStringLiteral("pdr_id = ") + IDToStr(h.filterPdr);
        // With sub-division 15 on this side the condition reads "pdr_id = 15"; without one the
        // persons are not narrowed. The button chooses from the Mol book, while typed text is
        // looked up in the Employes book.
        chosen = SelectFromNsi(QStringLiteral("ID"), value, bso_books::Mol, QString(), condition);
    } else {
        chosen = SelectFromNsi(QStringLiteral("ID"), value, h.book);
    }
    // A cancelled choice leaves both the holder and the modified mark untouched.
    if (!chosen)
        return;
    SetHeadValue(h.idField, QVariant::fromValue(BsoChosenId(value)));
    doc->SetModified(true);
    ShowHolders();
    ApplyHeaderRule();
}

// Called before a line is inserted and again while saving. It speaks through exceptions, so
// callers need a guard around it. The variants whose receiver is an organisation bring their own
// check.
void TFormBsoDocDlg::CheckTarget()
{
    TpdBSODocNew *doc = Doc();
    if (!doc)
        return;
    if (doc->PdrTgtID().isNull())
        throw EFWError(QStringLiteral("Не заполнено подразделение"));
    if (doc->MolTgtID().isNull())
        throw EFWError(QStringLiteral("Не заполнен МОЛ"));
}

void TFormBsoDocDlg::CheckLineOverlap(TpdBSODocLine *line)
{
    // An empty text means no overlap; otherwise it describes the clashing numbers and becomes part
    // of the message.
    const QString overlap = line->GetOverlapText();
    if (!overlap.isEmpty())
        throw EFWError(QStringLiteral("Номера в пачке пересекаются с существующими в базе \r") + overlap
                       + QLatin1Char('.'));
}

void TFormBsoDocDlg::ChooseLineStart(TpdBSODocLine *line)
{
    TpdBSODocNew *doc = Doc();
    QVariant value;
    // A new line offers the blank types of the document's supplier, whose id is the list's
    // parameter. Cancelling leaves the line without a type, and the check before posting then
    // refuses it until one is chosen.
    if (!SelectFromNsi(QStringLiteral("ID"), value, bso_books::BsoType, QString(), QString(), nullptr, false,
                       QString(), false, false, QVariant::fromValue(doc ? doc->OrgSrcID() : TObjectID()),
                       TFormBsoType::ByOrgListType))
        return;
    Q_UNUSED(line);
    SetLineValue(QStringLiteral("DocTypeID"), QVariant::fromValue(BsoChosenId(value)));
}

void TFormBsoDocDlg::ChooseLineType(TpdBSODocLine *line)
{
    // Unlike the choice for a new line, this one starts from the line's present type and passes no
    // supplier.
    QVariant value = QVariant::fromValue(line->DocTypeID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, bso_books::BsoType))
        return;
    SetLineValue(QStringLiteral("DocTypeID"), QVariant::fromValue(BsoChosenId(value)));
}

// Puts a chosen pack into the line and answers false when nothing was chosen. The parameter must
// have the shape its list type expects: a list of three values for CardListByPdrMol, of two for
// CardListByOrg.
bool TFormBsoDocDlg::ChoosePackInto(TpdBSODocLine *line, int listType, const QVariant &listParam)
{
    QVariant value = QVariant::fromValue(line->BSOObjID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, bso_books::Card, QString(), QString(), nullptr, false, QString(),
                       false, false, listParam, listType))
        return false;
    SetLineValue(QStringLiteral("BSOObjID"), QVariant::fromValue(BsoChosenId(value)));
    return true;
}

void TFormBsoDocDlg::ShowPriceColumns(const QString &costCaption, bool withOld)
{
    // Finds the columns by field name, so a variant's constructor can call it without knowing
    // their indexes.
    DataGrid *grid = cxGrid();
    grid->setColumnCaption(grid->columnByField(QStringLiteral("Cost")), costCaption);
    grid->setColumnVisible(grid->columnByField(QStringLiteral("CostOld")), withOld);
}

void TFormBsoDocDlg::pmDelAllClick()
{
    TPDListDataset *lines = Dataset();
    if (!lines->Active() || lines->RecordCount() == 0)
        return;
    if (!AskYesNo(QStringLiteral("Удалить все линии?"), TQuestionKind::Confirmation))
        return;
    // Goes from the last row up: with three lines, rows 2, 1 and 0 are deleted, and the remaining
    // ones keep their indexes.
    while (lines->RecordCount() > 0) {
        lines->SetCurrentRow(lines->RecordCount() - 1);
        lines->Delete();
    }
    RefreshLines();
    RefreshPacks();
    ApplyHeaderRule();
}

bool TFormBsoDocDlg::ApplyChanges()
{
    // Text still in an open editor has to reach the dataset first, or the checks and the save
    // below would work with old values.
    commitPendingEdits();
    TpdBSODocNew *doc = Doc();
    if (!doc)
        return TFormFlowCxDocCurDlg::ApplyChanges();
    BeforeDialogSave();
    // The checks throw instead of answering false, so nothing below them runs and the document is
    // not saved. A number of 0 counts as not filled in.
    if (doc->NumReg() == 0)
        throw EFWError(QStringLiteral("Не заполнен внутр. №"));
    if (doc->DatReg().isNull())
        throw EFWError(QStringLiteral("Не заполнен внутр. дата"));
    CheckTarget();
    // the engine checks the shown number and date
    doc->SetNum(doc->NumReg());
    doc->SetDat(doc->DatReg());
    doc->SaveKeepModified();
    return TFormFlowCxDocCurDlg::ApplyChanges();
}

// --- the variants ------------------------------------------------------------------------------------

TFormBsoDocOrgDlg::TFormBsoDocOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Приход БСО на организацию"));
    gbTarget->hide();
    gbOrgTgt->show();
}

void TFormBsoDocOrgDlg::CheckTarget()
{
    // Replaces the base check of sub-division and person, whose group this variant hides.
    if (TpdBSODocNew *doc = Doc(); doc && doc->OrgTgtID().isNull())
        throw EFWError(QStringLiteral("Не заполнен получатель"));
}

TFormBsoDocOutDlg::TFormBsoDocOutDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Выбытие БСО"));
    // An outgoing document shows who gives the blanks away and why, instead of who receives them.
    // Dialogs derived from this one start from that picture.
    gbTarget->hide();
    gbSource->show();
    gbReason->show();
}

void TFormBsoDocOutDlg::ChoosePack(TpdBSODocLine *line)
{
    TpdBSODocNew *doc = Doc();
    // Both ids are parameters of the pack list below, so they are checked before the chooser
    // opens.
    if (doc->PdrSrcID().isNull())
        throw EFWError(QStringLiteral("Не заполнено подразделение"));
    if (doc->MolSrcID().isNull())
        throw EFWError(QStringLiteral("Не заполнен МОЛ"));
    ChoosePackInto(line, CardListByPdrMol,
                   QVariantList {QVariant::fromValue(doc->MolSrcID()), QVariant::fromValue(doc->PdrSrcID()),
                                 QVariant::fromValue(doc->DatReg())});
}

TFormBsoDocMoveDlg::TFormBsoDocMoveDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocOutDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещение"));
    // Shows the receiver again, which the parent's constructor has just hidden; constructors run
    // from base to derived, so the last setting wins.
    gbTarget->show();
}

TFormBsoDocMoveOrgDlg::TFormBsoDocMoveOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocMoveDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещение на организацию"));
    // Hides the receiving sub-division that the parent has shown and puts the organisation in its
    // place. The source group stays as inherited.
    gbTarget->hide();
    gbOrgTgt->show();
}

void TFormBsoDocMoveOrgDlg::CheckTarget()
{
    if (TpdBSODocNew *doc = Doc(); doc && doc->OrgTgtID().isNull())
        throw EFWError(QStringLiteral("Не заполнен получатель"));
}

namespace {

// The pack of the source organisation; the check of the organisation first when asked.
bool choosePackByOrg(TFormBsoDocDlg *dlg, TpdBSODocLine *line, bool checkOrg,
                     const std::function<bool(TpdBSODocLine *, int, const QVariant &)> &choose)
{
    TpdBSODocNew *doc = dlg->Doc();
    // With `checkOrg` false the list is opened even without a source organisation, with a null id
    // as its first parameter. `choose` brings the dialog's own ChoosePackInto into this free
    // function.
    if (checkOrg && doc->OrgSrcID().isNull())
        throw EFWError(QStringLiteral("Не заполнена организация"));
    return choose(line, CardListByOrg,
                  QVariantList {QVariant::fromValue(doc->OrgSrcID()), QVariant::fromValue(doc->DatReg())});
}

} // namespace

TFormBsoDocMoveOrgMolDlg::TFormBsoDocMoveOrgMolDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocMoveOrgDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещение от организации"));
}

void TFormBsoDocMoveOrgMolDlg::ChoosePack(TpdBSODocLine *line)
{
    choosePackByOrg(this, line, true, [this](TpdBSODocLine *l, int t, const QVariant &p) { return ChoosePackInto(l, t, p); });
}

void TFormBsoDocMoveOrgMolDlg::ChooseLineType(TpdBSODocLine *line)
{
    // The type button picks a pack here, not a blank type, and does so without insisting on the
    // organisation.
    choosePackByOrg(this, line, false, [this](TpdBSODocLine *l, int t, const QVariant &p) { return ChoosePackInto(l, t, p); });
}

TFormBsoDocOutOrgDlg::TFormBsoDocOutOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocOutDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Списание с организации"));
}

void TFormBsoDocOutOrgDlg::ChoosePack(TpdBSODocLine *line)
{
    choosePackByOrg(this, line, true, [this](TpdBSODocLine *l, int t, const QVariant &p) { return ChoosePackInto(l, t, p); });
}

TFormBsoDocMoveOrgOrgDlg::TFormBsoDocMoveOrgOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocOutOrgDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Перемещение между организациями"));
    // Pack choice by source organisation is inherited; the only addition to the head is the
    // receiving organisation.
    gbOrgTgt->show();
}

TFormBsoDocOutToOrgDlg::TFormBsoDocOutToOrgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocOutDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Выбытие БСО на структурное подразделение"));
}

TFormBsoDocOutWithoutNumDlg::TFormBsoDocOutWithoutNumDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocOutDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Списание по номерам"));
}

void TFormBsoDocOutWithoutNumDlg::ChoosePack(TpdBSODocLine *line)
{
    // No source holder is required and no parameter narrows the list, unlike the parent's choice
    // by person and sub-division.
    ChoosePackInto(line, CardListAll, QVariant());
}

TFormBsoDocOvervalueDlg::TFormBsoDocOvervalueDlg(QWidget *owner, const QString &keySuffix)
    : TFormBsoDocMoveDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Переоценка"));
    // A revaluation needs both prices side by side: Cost becomes the new price and CostOld is
    // shown next to it.
    ShowPriceColumns(QStringLiteral("Цена новая"), true);
}

void TFormBsoDocOvervalueDlg::ChoosePack(TpdBSODocLine *line)
{
    // The inherited choice comes first, since it checks that the source sub-division and person
    // are set; both are then copied to the receiving side, because a revaluation does not move the
    // blanks to another holder.
    TFormBsoDocMoveDlg::ChoosePack(line);
    TpdBSODocNew *doc = Doc();
    SetHeadValue(QStringLiteral("PdrTgtID"), QVariant::fromValue(doc->PdrSrcID()));
    SetHeadValue(QStringLiteral("MolTgtID"), QVariant::fromValue(doc->MolSrcID()));
    // Keeps the line's price as it stands before a new one is typed: with a Cost of 120, CostOld
    // becomes 120 and remains so when Cost is changed to 150.
    SetLineValue(QStringLiteral("CostOld"), line->Cost());
    ShowHolders();
}

void RegisterBsoDocNewDialogs()
{
    const struct
    {
        TFormClass cls;
        const char *description;
    } dialogs[] = {
        {&TFormBsoDocDlg::staticMetaObject, nullptr},
        {&TFormBsoDocOrgDlg::staticMetaObject, nullptr},
        {&TFormBsoDocOutDlg::staticMetaObject, nullptr},
        {&TFormBsoDocMoveDlg::staticMetaObject, nullptr},
        {&TFormBsoDocMoveOrgDlg::staticMetaObject, nullptr},
        {&TFormBsoDocMoveOrgMolDlg::staticMetaObject, nullptr},
        {&TFormBsoDocOutOrgDlg::staticMetaObject, nullptr},
        {&TFormBsoDocMoveOrgOrgDlg::staticMetaObject, nullptr},
        {&TFormBsoDocOutToOrgDlg::staticMetaObject, "Выбытие на структурное подразделение"},
        {&TFormBsoDocOutWithoutNumDlg::staticMetaObject, nullptr},
        {&TFormBsoDocOvervalueDlg::staticMetaObject, nullptr},
    };
    // The registry is asked by class name first, so a repeated call adds nothing twice. A null
    // description is passed on as an empty string; the others are decoded from UTF-8 because they
    // hold Cyrillic text.
    for (const auto &d : dialogs)
        if (!FindFlowDlgForm(QLatin1String(d.cls->className()), true))
            RegisterFlowDlgForm(d.cls, d.description ? QString::fromUtf8(d.description) : QString());
}
