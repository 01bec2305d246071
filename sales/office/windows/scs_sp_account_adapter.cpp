// The lines panel under the list of executive accounts.
#include "scs_sp_account_adapter.h"

#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>

#include <flow/flow_operations.h>
#include <flow/windows/flow_doc_dialogs.h>

#include <forms/base/params_edit.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

// Shows the ticket lines of the current account and opens a line's sale in view mode. The panel
// finds its account in the edit parameters or, failing that, in its working copy, and LoadDetails
// passes it to the frame, whose dataset runs directly over the account's own line list. That list
// has to be detached before the account changes or goes away, which SetAccount and the destructors
// see to. A double click or F3 leads from the current line to ShowScsSaleReadOnly.
void ShowScsSaleReadOnly(TDMSession *session, TObjectID saleId)
{
    // A line without a sale opens nothing.
    if (saleId.isNull())
        return;
    auto sale = std::make_unique<TpdSale>(session);
    sale->Load(saleId);
    TProcOperationsDoc ops;
    ops.Session = session;
    ops.Operation = FlowOp::View;
    ops.ExplicitIds = true;
    ops.DocID = saleId;
    // The process comes from the sale itself, so the sale has to be loaded by now. It also has to
    // be read before release() below, which leaves the pointer null.
    ops.ProcessInID = sale->FlowProcessInID();
    // Ownership of the sale leaves the unique_ptr here; until this line an exception would still
    // free it.
    ops.SetDoc(sale.release());
    ops.ExecuteSelected();
}

// Builds the column from scratch and makes it read-only whatever its kind. The name is what later
// lookups by columnByName use; the field may be a dotted path through related objects.
int AddScsAccountColumn(DataGrid *grid, const char *name, const char *field, const QString &caption,
                        GridColumnKind kind, int width, int band, int tag, bool visible)
{
    GridColumn column;
    column.name = QLatin1String(name);
    column.fieldName = QLatin1String(field);
    column.caption = caption;
    column.editor.kind = kind;
    column.width = width;
    column.band = band;
    column.tag = tag;
    column.visible = visible;
    column.readOnly = true;
    // Only money gets a display format here; number and text columns keep the grid's default.
    if (kind == GridColumnKind::Currency)
        column.displayFormat = QStringLiteral(",0.##");
    return grid->addColumn(column);
}

// --- the lines frame -------------------------------------------------------------------------------

TFrameScsAccountLine::TFrameScsAccountLine(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    // One row per column: field path, caption, kind, width and currency tag. The sums in the
    // account's currency carry tag 2, those in the national currency tag 3.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width, tag;
    } columns[] = {{"LinesAccounts", "Номер", GridColumnKind::Text, 110, 0},
                   {"ScsPay.ScsSale.FioPass", "Пассажир", GridColumnKind::Text, 160, 0},
                   {"ScsPay.ScsSale.OrigDist", "Маршрут", GridColumnKind::Text, 140, 0},
                   {"Sum.PSum", "обл. НДС", GridColumnKind::Currency, 90, 2},
                   {"Sum.Nds", "НДС", GridColumnKind::Number, 60, 0},
                   {"Sum.ScsPSum", "не обл. НДС", GridColumnKind::Currency, 90, 2},
                   {"Sum.PSumWithNds", "Стоимость", GridColumnKind::Currency, 90, 2},
                   {"Sum.PSumNde", "обл. НДС в НДЕ", GridColumnKind::Currency, 100, 3},
                   {"Sum.ScsPSumNde", "не обл. НДС в НДЕ", GridColumnKind::Currency, 100, 3},
                   {"Sum.PSumWithNdsNde", "Стоимость в НДЕ", GridColumnKind::Currency, 100, 3},
                   {"CurrencyKod", "Вал.", GridColumnKind::Text, 50, 0}};
    // The field path also serves as the column's name, and -1 puts the column under no band.
    for (const auto &c : columns)
        AddScsAccountColumn(grid, c.field, c.field, QString::fromUtf8(c.caption), c.kind, c.width, -1, c.tag);
    aDetails = new QAction(QStringLiteral("Подробнее"), this);
    aDetails->setObjectName(QStringLiteral("aDetails"));
    aDetails->setShortcut(QKeySequence(Qt::Key_F3));
    // F3 works only while the focus is in this frame or its children, so several such frames in
    // one window do not compete for the key. That scope needs the addAction on the frame itself,
    // apart from the menu entry.
    aDetails->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aDetails);
    pmMainMenu()->addAction(aDetails);
    connect(aDetails, &QAction::triggered, this, [this] { RunGuarded([this] { aDetailsExecute(); }); });
    // The row and column of the signal are ignored, since the command reads the dataset's current
    // line.
    connect(grid, &DataGrid::rowActivated, this, [this](int, int) { RunGuarded([this] { aDetailsExecute(); }); });
    SetReadOnly(true);
}

TFrameScsAccountLine::~TFrameScsAccountLine()
{
    // Closed first and then detached, because the list belongs to the account and not to this
    // frame.
    FDataset()->Close();
    FDataset()->SetPDList(nullptr);
}

// Lets go of the former account's lines before taking new ones; a null account stops there and
// leaves the grid empty.
void TFrameScsAccountLine::SetAccount(TpdScsSpAccount *account)
{
    TPDListDataset *lines = FDataset();
    lines->Close();
    lines->SetPDList(nullptr);
    if (!account)
        return;
    // The dotted paths of the columns, such as ScsPay.ScsSale.FioPass, are declared as fields
    // before the dataset opens, so that the columns have something to bind to.
    DeclareGridPathFields(lines, &TpdScsSpAccountLine::staticMetaObject, DBGrid());
    lines->SetPDList(account->Lines());
    lines->Open();
}

TpdScsSpAccountLine *TFrameScsAccountLine::CurrentLine() const
{
    TPDListDataset *lines = FDataset();
    // The current object is asked for only on an open dataset with rows; otherwise the answer is
    // null, and callers must test for it.
    return lines->Active() && !lines->IsEmpty() ? qobject_cast<TpdScsSpAccountLine *>(lines->GetCurrentObject())
                                                : nullptr;
}

void TFrameScsAccountLine::aDetailsExecute()
{
    if (TpdScsSpAccountLine *line = CurrentLine())
        ShowScsSaleReadOnly(line->GetSession(), line->ScsSaleID());
}

// --- the panel -------------------------------------------------------------------------------------

TFormScsSpAccountAdapter::TFormScsSpAccountAdapter(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    pcPages = new QTabWidget(ClientArea());
    pcPages->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(pcPages);
    tsTickets = new QWidget(pcPages);
    tsTickets->setObjectName(QStringLiteral("tsTickets"));
    auto *page = new QVBoxLayout(tsTickets);
    page->setContentsMargins(0, 0, 0, 0);
    FrameLines = new TFrameScsAccountLine(tsTickets, QStringLiteral("FrameScsAccountLine"));
    FrameLines->setObjectName(QStringLiteral("FrameLines"));
    page->addWidget(FrameLines);
    // The first page. The agent panel adds its pages after it and compares the current page with
    // tsTickets.
    pcPages->addTab(tsTickets, QStringLiteral("Билеты"));
}

TFormScsSpAccountAdapter::~TFormScsSpAccountAdapter()
{
    // The frame is a child widget, destroyed only after this body, in the base destructors. It
    // gives up the account's lines here, while the panel is still whole.
    FrameLines->SetAccount(nullptr);
}

TpdScsSpAccount *TFormScsSpAccountAdapter::Account() const
{
    // the form adapter hands each current account over in the parameters, after the panel is made
    const TParamsEdit *edit = EditParams();
    // Null parameters, or an object of another class, fall through to the working copy below.
    if (auto *account = edit ? qobject_cast<TpdScsSpAccount *>(edit->PDObject) : nullptr)
        return account;
    return qobject_cast<TpdScsSpAccount *>(WorkingCopy());
}

void TFormScsSpAccountAdapter::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    // The account is looked up anew on each load, so the frame follows the row the list stands on.
    FrameLines->SetAccount(Account());
}
