// The coded reference-book list of the second grid family.
#include "form_base_cx_grid_nsi.h"

#include <forms/lists/form_base_cx_grid_columns.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/list_settings.h>
#include "nsi_form_logic.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QMenu>
#include <QToolBar>

// Joins a list form of the second grid family to TNsiFormLogic: the filter text, posting and
// showing run the base form's step first and the logic's step after it, while the menu clicks go
// to the logic. For list type 100 the dataset shows a list of linked records that Private owns;
// CreateListByType makes it and LoadList hands it to the dataset, so the first has to run before
// the second. For a tree administrator on a "LINK" node the first detail level also gets a popup
// menu for adding and excluding links.
struct TFormBaseCxGridNSI::Private
{
    std::unique_ptr<TNsiFormLogic> nsi;
    QMenu *linkMenu = nullptr;
    QAction *addLink = nullptr;
    QAction *delLink = nullptr;
    QAction *editLinked = nullptr;
    // the list of linked records (list type 100), shown by the dataset
    std::unique_ptr<TPDList> linkList;
};

TFormBaseCxGridNSI::TFormBaseCxGridNSI(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    // The designed columns and the action chaining below go through this object, so it is made
    // first.
    d->nsi = std::make_unique<TNsiFormLogic>(this, TNsiFormLogic::Family::Second);
    d->nsi->AddDesignedColumns();
    d->nsi->ChainActions();
    // The menu is a child of the form and its actions are children of the menu, so Qt deletes them
    // and Private keeps plain pointers.
    d->linkMenu = new QMenu(this);
    d->linkMenu->setObjectName(QStringLiteral("PopupMenuLink"));
    d->addLink = d->linkMenu->addAction(QStringLiteral("Добавить"));
    d->addLink->setObjectName(QStringLiteral("pmAddLink"));
    d->delLink = d->linkMenu->addAction(QStringLiteral("Исключить"));
    d->delLink->setObjectName(QStringLiteral("pmDelLink"));
    d->editLinked = d->linkMenu->addAction(QStringLiteral("Редактирование (F4)"));
    d->editLinked->setObjectName(QStringLiteral("pmEditLinked"));
    d->editLinked->setVisible(false);
    connect(d->addLink, &QAction::triggered, this, [this] { RunGuarded([this] { pmAddLinkClick(); }); });
    connect(d->delLink, &QAction::triggered, this, [this] { RunGuarded([this] { pmDelLinkClick(); }); });
}

TFormBaseCxGridNSI::~TFormBaseCxGridNSI()
{
    // The members go before the base part of the form, and linkList goes with them. The dataset is
    // closed and detached here so that it does not keep a pointer to a deleted list.
    Dataset()->Close();
    Dataset()->SetPDList(nullptr);
}

TNsiFormLogic *TFormBaseCxGridNSI::Nsi() const { return d->nsi.get(); }
QMenu *TFormBaseCxGridNSI::PopupMenuLink() const { return d->linkMenu; }

void TFormBaseCxGridNSI::pmShowAllRecordsClick() { d->nsi->ShowAllRecords()->trigger(); }
void TFormBaseCxGridNSI::brxConditionClick() { d->nsi->ChangeState(); }
void TFormBaseCxGridNSI::pmExecuteLinkClick() { d->nsi->RunMerge(); }
void TFormBaseCxGridNSI::pmAddLinkClick() { d->nsi->AddLink(); }

// Excludes the link in the current row of the first detail level; without a detail level, a detail
// source or a current row (-1) it does nothing.
void TFormBaseCxGridNSI::pmDelLinkClick()
{
    if (cxGrid()->detailLevelCount() < 1 || DetailSources().isEmpty())
        return;
    DataGrid *detail = cxGrid()->detailGrid(0);
    const int row = detail ? detail->currentSourceRow() : -1;
    if (row < 0)
        return;
    // The row is an index into the detail source, not a position on the screen, so the ID can be
    // read from the source directly.
    d->nsi->DeleteLink(StrToID(DetailSources().at(0)->Value(row, QStringLiteral("ID")).toString()));
}

void TFormBaseCxGridNSI::GetFilterStr(QString &text)
{
    TFormBaseCxGrid::GetFilterStr(text);
    d->nsi->AppendFilter(text);
}

void TFormBaseCxGridNSI::DoAfterPost()
{
    TFormBaseCxGrid::DoAfterPost();
    d->nsi->AfterPost();
}

void TFormBaseCxGridNSI::CreateListByType()
{
    // Dropped for every list type, so a switch away from type 100 leaves no old linked records for
    // LoadList to show.
    d->linkList.reset();
    if (ListType != LinkListType)
        return;
    d->linkList.reset(CreateNsiLinkList(GetSession(), GetPDClass(), GetPDListClass(), GetListParam()));
}

void TFormBaseCxGridNSI::LoadList()
{
    TFormBaseCxGrid::LoadList();
    // the base shows no list of its own for a list type: the linked records are shown here
    if (UsesColumnFile() || ListType != LinkListType || !d->linkList)
        return;
    // The dataset is closed while its list is exchanged and opened again to show the rows of
    // linkList. It does not own the list; Private does.
    Dataset()->Close();
    Dataset()->SetPDList(d->linkList.get());
    Dataset()->Open();
}

// Both have to hold: the filter name is exactly "LINK", in capitals, and the user administers the
// node. A form without a node answers false before anything is read from it.
bool TFormBaseCxGridNSI::linkNode() const
{
    return TreeNode() && TreeNode()->FilterName() == QLatin1String("LINK") && IsTreeAdmin(TreeNode());
}

bool TFormBaseCxGridNSI::GetDetailSQLFile(TDMSession *session, int level, QString &fileName)
{
    if (!linkNode())
        return TFormBaseCxGrid::GetDetailSQLFile(session, level, fileName);
    return CxDetailSQLFile(*Settings(), ListType, level, fileName, QStringLiteral("_link_detail.sql"));
}

void TFormBaseCxGridNSI::FormShow()
{
    // the state icons of the node's records, before the columns are shown
    DataGrid *grid = cxGrid();
    const int stateColumn = grid->columnByField(QStringLiteral("ConditionIconIndex"));
    if (stateColumn >= 0 && TreeNode()) {
        TPDList owner(GetSession());
        TPDList *states = CreateNsiIconStates(&owner, TreeNode()->Num());
        // A copy of the column is changed here; the grid gets the new texts through setColumn
        // after the loop.
        GridColumn column = grid->column(stateColumn);
        column.editor.imageTexts.clear();
        for (int i = 0; i < states->Count(); ++i) {
            auto *state = static_cast<TpdCondition *>(states->Item(i));
            const int icon = state->IconIndex();
            if (icon < 0)
                continue;
            // The texts are addressed by icon number, so gaps are filled with empty strings: if
            // the first state has icon 3, the list grows to four entries and the name goes to
            // index 3. When two states share an icon, the later name stays.
            while (column.editor.imageTexts.size() <= icon)
                column.editor.imageTexts << QString();
            column.editor.imageTexts[icon] = state->Name();
        }
        grid->setColumn(stateColumn, column);
    }
    TFormBaseCxGrid::FormShow();
    d->nsi->AfterShow();
    if (QAction *pdf = ToolButtonsPanel()->findChild<QAction *>(QStringLiteral("bExportPdfPlace")))
        pdf->setVisible(false);
    if (linkNode() && grid->detailLevelCount() > 0) {
        DataGrid *detail = grid->detailGrid(0);
        QWidget *view = detail->view();
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The signal gives the position in the view's own coordinates, while popup expects screen
        // coordinates.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &pos) { d->linkMenu->popup(view->mapToGlobal(pos)); });
    }
}
