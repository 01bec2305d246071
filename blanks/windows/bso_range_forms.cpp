// The pack chooser and the list of the old-model document kinds.
#include "bso_range_forms.h"

#include "bso_doc_in_forms.h"

#include <blanks/bso_doc.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_obj.h>

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QFrame>
#include <QTimer>
#include <QToolBar>

namespace {

// Opens a window in which blanks are issued from packs to a document, and a second list in which
// document kinds get their numerator. The static openers fill the grid parameters, and runChooser
// passes the request to an installed handler or builds the form. The form makes its list from the
// given source or from an overlap query. A value typed into one of its two open columns comes back
// through the dataset's fieldChanged signal to IssueCount or IssueRange, which act on the pack at
// once with m_acting set while they run.
constexpr int SequencesBook = 6040;

TBsoChoosePacksHandler &choosePacksHandler()
{
    static TBsoChoosePacksHandler handler;
    return handler;
}

bool runChooser(TpdBSODoc *doc, const TBsoPackSource *source, const QVariant &listParam, TParamsDBGrid &params)
{
    // A handler gets no grid parameters, just the document, source and list parameter, and its
    // answer stands for the window's.
    if (const TBsoChoosePacksHandler &handler = choosePacksHandler())
        return handler(doc, source, listParam);
    std::unique_ptr<TFormBaseDBGrid> made(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoRange::staticMetaObject, &params, QStringLiteral("DEF")));
    auto *form = static_cast<TFormBsoRange *>(made.get());
    // The document and source must be in place before exec: the list query uses the document's id,
    // and without a document IssueCount and IssueRange return without doing anything. No source
    // means the overlap list.
    form->SetDocument(doc);
    if (source)
        form->SetSource(*source);
    else
        form->ListType = TFormBsoRange::OverlapListType;
    form->SetTreeNode(params.TreeNode);
    form->ButtonPanel()->show();
    return form->exec() == TFormBase::mrOk;
}

} // namespace

// Returns the handler that was set before, so a caller can put it back when done.
TBsoChoosePacksHandler SetBsoChoosePacksHandler(TBsoChoosePacksHandler handler)
{
    return std::exchange(choosePacksHandler(), std::move(handler));
}

// --- the pack chooser ------------------------------------------------------------------------------

TFormBsoRange::TFormBsoRange(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Выбор пачек"));
    ListType = KeepListType;
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"BSOTypeCodeSim", "Тип бланков", GridColumnKind::Text, 80},
                   {"KodAvia", "Код а\\к", GridColumnKind::Text, 60},
                   {"StartNum", "Нач. номер", GridColumnKind::Number, 100},
                   {"PCount", "Кол-во", GridColumnKind::Number, 60},
                   {"EndNum", "Кон. номер", GridColumnKind::Number, 100}};
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnReadOnly(column, true);
        grid->setColumnColor(column, ReadOnlyColor(true));
    }
    // These two columns are left open for typing; a value in them is an order to issue, not a
    // plain edit.
    grid->addColumn(QStringLiteral("ChouseCount"), QStringLiteral("Выбрать кол-во"), GridColumnKind::Number, 90);
    grid->addColumn(QStringLiteral("Range"), QStringLiteral("Выбрать диапазон"), GridColumnKind::Text, 200);
    ToolButtonsPanel()->hide();
    for (const char *name : {"aInsert", "aDelete", "aCopy"}) {
        SetActionHandler(QLatin1String(name), {});
        if (QAction *a = Action(QLatin1String(name)))
            a->setEnabled(false);
    }
    TPDListDataset *ds = Dataset();
    // Posting a row must not save the pack by itself; the issue methods do the writing.
    ds->SetSaveOnPost(false);
    // a typed range list is issued whole, however long: no cell text is cut
    ds->SetStringWidth(0);
    // The typed value is read back from the pack, not from the signal. Without the m_acting test,
    // a field changed by the issue itself could start another issue.
    connect(ds, &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        TpdBSOObj *pack = CurrentPack();
        if (m_acting || !pack)
            return;
        if (field == QLatin1String("ChouseCount"))
            RunGuarded([&] { IssueCount(pack->ChouseCount()); });
        else if (field == QLatin1String("Range"))
            RunGuarded([&] { IssueRange(pack->Range()); });
    });
    resize(700, 420);
}

// The blanks are issued while the window is open, so true from the window means it was closed with
// OK, not that something was issued. The flags become MultiSelect, UseTransactions and ReadOnly,
// in that order.
bool TFormBsoRange::ChoosePacks(const QString &keyFields, QVariant &value, const QString &defaultField,
                                const QVariant &defaultValue, const TBsoPackSource &source, TpdBSODoc *doc,
                                TpdTree *node, bool flag1, bool flag2, bool flag3)
{
    TParamsDBGrid params;
    params.KeyField = keyFields;
    params.Value = value;
    params.DefaultField = defaultField;
    params.DefaultValue = defaultValue;
    params.TreeNode = node;
    params.MultiSelect = flag1;
    params.UseTransactions = flag2;
    params.ReadOnly = flag3;
    params.ListType = KeepListType;
    return runChooser(doc, &source, QVariant(), params);
}

// The list parameter goes two ways: in params for the window's query and directly for a handler.
// An empty overlap list makes the window cancel itself, which gives false.
bool TFormBsoRange::ChooseOverlapping(TpdBSODoc *doc, const QVariantList &listParam)
{
    TParamsDBGrid params;
    params.ListParam = listParam;
    params.ListType = OverlapListType;
    params.UseTransactions = false;
    return runChooser(doc, nullptr, listParam, params);
}

void TFormBsoRange::GetFilterStr(QString &text)
{
    text = GetParamsFilter();
}

void TFormBsoRange::CreateListByFilter()
{
    if (!m_hasSource) {
        TFormBaseEQGrid::CreateListByFilter();
        return;
    }
    // With no document set the query still runs, with an empty document id.
    SetList(TpdBSOObjList::CreateForIssue(GetSession(), m_source.byOrg, m_source.orgId, m_source.pdrId, m_source.molId,
                                          m_doc ? m_doc->GetID() : TObjectID(), m_source.date));
}

void TFormBsoRange::CreateListByType()
{
    if (ListType != OverlapListType) {
        CreateListByFilter();
        return;
    }
    // The order is airline code, start, end, document id. QList::value gives an invalid variant
    // past the end, so a short list reads as an empty code or zero numbers instead of failing.
    const QVariantList p = GetListParam().toList();
    SetList(TpdBSOObjList::CreateOverlapping(GetSession(), p.value(0).toString(), p.value(1).toDouble(),
                                             p.value(2).toDouble(), VariantToObjectID(p.value(3))));
}

void TFormBsoRange::FormShow()
{
    TFormBaseEQGrid::FormShow();
    // the list base binds its editing when shown
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditRow(); });
    TbrxDBGrid *grid = DBGrid();
    for (const char *field : {"KodAvia", "StartNum", "PCount", "EndNum", "DatOut"})
        if (const int column = grid->columnByField(QLatin1String(field)); column >= 0)
            grid->setColumnReadOnly(column, true);
    // nothing overlaps the numbers: nothing to choose
    if (ListType == OverlapListType && RowCount() == 0)
        QTimer::singleShot(0, this, [this] { done(mrCancel); });
}

TpdBSOObj *TFormBsoRange::CurrentPack() const
{
    return qobject_cast<TpdBSOObj *>(Dataset()->GetCurrentObject());
}

void TFormBsoRange::IssueCount(int count)
{
    TpdBSOObj *pack = CurrentPack();
    if (!pack || !m_doc || count == 0)
        return;
    // The flag stays up through the reset to 0 in the catch block, so the fieldChanged handler
    // ignores that change. The error then goes on to the caller.
    m_acting = true;
    try {
        pack->IssueCount(m_doc, count, BsoOwnOrgId(GetSession()));
    } catch (...) {
        pack->SetChouseCount(0);
        m_acting = false;
        throw;
    }
    m_acting = false;
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

void TFormBsoRange::IssueRange(const QString &ranges)
{
    TpdBSOObj *pack = CurrentPack();
    if (!pack || !m_doc)
        return;
    // As in IssueCount, the flag covers the recovery too: Load may replace the typed range, and
    // that must not issue again. A pack without an id has nothing stored to reload.
    m_acting = true;
    try {
        pack->IssueRanges(m_doc, ranges, BsoOwnOrgId(GetSession()));
    } catch (...) {
        // the refusals come before anything is written: the row shows the stored pack again
        if (pack->HasID())
            pack->Load(pack->GetID());
        m_acting = false;
        Dataset()->RowChanged(Dataset()->CurrentRow());
        throw;
    }
    m_acting = false;
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

void TFormBsoRange::EditRow()
{
    TpdBSOObj *pack = CurrentPack();
    if (!pack)
        return;
    // The movement check comes before the read-only one, so such a pack is refused with a message
    // even in a read-only list.
    if (pack->HasID() && !pack->HasNoIssuedChildren())
        throw EFWError(QStringLiteral("По линии существует движение."));
    DBGrid()->ClearSelection();
    if (IsReadOnly())
        return;
    TPDListDataset *ds = Dataset();
    // The action works as a switch: from browsing it locks the pack and starts editing, and in any
    // other state it posts the row. A refused lock leaves the dataset browsing.
    if (ds->State() == TPDListDataset::dsBrowse && ds->RecordCount() > 0) {
        if (!CheckObjectState(pack->Lock()))
            return;
        ds->Edit();
        // Without its shortcut the delete action cannot take the key from the cell being edited.
        if (QAction *del = Action(QStringLiteral("aDelete")))
            del->setShortcut(QKeySequence());
        FocusFirstEditableColumn();
    } else if (ds->State() != TPDListDataset::dsBrowse) {
        ds->Post();
    }
}

// --- the document kinds ------------------------------------------------------------------------------

TFormBsoDocType::TFormBsoDocType(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы документов БСО"));
    TbrxDBGrid *grid = DBGrid();
    grid->setColumnReadOnly(grid->addColumn(QStringLiteral("ID"), QStringLiteral("Идентификатор"), GridColumnKind::Number, 90),
                            true);
    grid->addColumn(QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 300);
    GridColumn sequence;
    sequence.fieldName = QStringLiteral("SequencesName");
    sequence.caption = QStringLiteral("Нумератор");
    sequence.editor.kind = GridColumnKind::Button;
    sequence.editor.textReadOnly = true;
    sequence.width = 160;
    const int column = grid->addColumn(sequence);
    connect(grid, &DataGrid::buttonClicked, this, [this, column](int clicked, int, int) {
        if (clicked == column)
            RunGuarded([this] { ChooseSequence(); });
    });
}

void TFormBsoDocType::ChooseSequence()
{
    auto *kind = qobject_cast<TpdBsoDocType *>(Dataset()->GetCurrentObject());
    if (!kind)
        return;
    if (!FindTreeNode(GetTreeRoot(), SequencesBook, QString())) {
        ShowMessage(QStringLiteral("Не могу найти справочник нумераторов - 6040"));
        return;
    }
    QVariant value = QVariant::fromValue(kind->SequencesID());
    if (!SelectFromNsi(QStringLiteral("id;name"), value, SequencesBook))
        return;
    // With two key fields the choice may come back as a list, id first; a single value is taken as
    // the id itself.
    const QVariantList chosen = value.toList();
    TPDListDataset *ds = Dataset();
    // A row already in edit keeps its state, and the Post below then takes in its other changes
    // together with the numerator.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QStringLiteral("SequencesID"),
                      QVariant::fromValue(VariantToObjectID(chosen.isEmpty() ? value : chosen.first())));
    ds->Post();
}
