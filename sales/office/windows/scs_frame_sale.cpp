// The sale grid frame and the operation-type filter frame.
#include "scs_frame_sale.h"

#include "scs_sale_lists.h"

#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>

#include <fiscal/windows/fin_check_report.h>
#include <flow/windows/flow_doc_lists.h>

#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QMenu>

// Fills a read-only grid with sale columns bound by field name to a list dataset, and supplies a
// filter that collects operation types by id. A caller's list enters through SetSales, which
// closes the dataset, swaps the list and opens it again; the destructor lets go of that list
// because the frame does not own it. Printing goes from the menu action to pmPrintClick, which
// passes on the same grid. The filter tells its base class which list class, record class, book
// and id column to work with, and turns away ids that its list already holds.
TFrameScsSale::TFrameScsSale(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    PrintTitle = QStringLiteral("Билеты");
    DataGrid *grid = DBGrid();
    AddFinReportColumns(grid, {
                                  {"FlowProcessName", "Бизнес-процесс", GridColumnKind::Text, 120},
                                  {"Num", "Номер", GridColumnKind::Number, 100},
                                  {"SabreNum", "Номер билета", GridColumnKind::Text, 100},
                                  {"KodAvia", "Код АК", GridColumnKind::Text, 50},
                                  {"TypeOperationName", "Тип операции", GridColumnKind::Text, 100},
                                  {"Dat", "Дата операции", GridColumnKind::Date, 90},
                                  {"BSOTypeName", "Тип БСО", GridColumnKind::Text, 120},
                                  {"CurFareName", "Вал.", GridColumnKind::Text, 45},
                                  {"OrgName", "Организация", GridColumnKind::Text, 140},
                                  {"MolName", "Кассир", GridColumnKind::Text, 120},
                                  {"NumRegDatReg", "Документ списания", GridColumnKind::Text, 120},
                                  {"Owner", "Владелец", GridColumnKind::Text, 90},
                                  {"BSOTypeNameSimple", "Тип БСО сокращ.", GridColumnKind::Text, 80},
                                  {"TarifLevelGr", "Уровень тарифа", GridColumnKind::Text, 90},
                                  {"PsumFare", "Тариф", GridColumnKind::Number, 80},
                                  {"ReestrShortName", "Реестр", GridColumnKind::Text, 80},
                                  {"NumPzInReestr", "№ поз", GridColumnKind::Number, 50},
                                  {"FioPass", "Пассажир", GridColumnKind::Text, 160},
                                  {"Rem", "Примечание", GridColumnKind::Text, 160},
                                  {"TypeOplTxt", "Тип оплаты", GridColumnKind::Text, 80},
                                  {"Reestr", "Реестр бух.", GridColumnKind::Text, 100},
                                  {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120},
                              });
    // Hidden columns still exist in the grid, so this has to follow the call that adds them: the
    // loop looks each one up by name.
    for (const char *hidden : {"Owner", "ChangeTime"})
        grid->setColumnVisible(grid->columnByName(QLatin1String(hidden)), false);
    ScsShowAsSum(grid, "PsumFare");
    SetReadOnly(true);
    pmPrint = pmMainMenu()->addAction(QStringLiteral("Печать"));
    pmPrint->setObjectName(QStringLiteral("pmPrint"));
    // The frame is also the context object of the connection, so Qt drops the connection with the
    // frame and the captured pointer is not used after that.
    connect(pmPrint, &QAction::triggered, this, [this] { RunGuarded([this] { pmPrintClick(); }); });
}

TFrameScsSale::~TFrameScsSale()
{
    // Runs while the base part, which provides the dataset, is still alive.
    FDataset()->SetPDList(nullptr);
}

void TFrameScsSale::SetSales(TPDList *sales)
{
    TPDListDataset *ds = FDataset();
    // The dataset is closed before the swap, so an open dataset never has its list replaced under
    // it. With a null list it simply stays closed.
    ds->Close();
    ds->SetPDList(sales);
    if (sales)
        ds->Open();
}

void TFrameScsSale::pmPrintClick()
{
    // The printer is a callable returned by the first pair of brackets and invoked by the second.
    // PrintTitle is read at this moment, so a caller may change it at any time before printing.
    FlowDocListPrinter()(DBGrid(), PrintTitle);
}

TFrameTypeOperationFilter::TFrameTypeOperationFilter(QWidget *parent)
    : TFrameBaseFilter(parent)
{
    setObjectName(QStringLiteral("FrameTypeOperationFilter"));
    setTitle(QStringLiteral("Тип операции"));
}

TPDClass TFrameTypeOperationFilter::ListClass() const
{
    return &TpdScsTypeOperationList::staticMetaObject;
}

TPDClass TFrameTypeOperationFilter::RecordClass() const
{
    return &TpdScsTypeOperation::staticMetaObject;
}

int TFrameTypeOperationFilter::NodeNum() const
{
    return 6030;
}

QString TFrameTypeOperationFilter::IdColumn() const
{
    return QStringLiteral("ID");
}

void TFrameTypeOperationFilter::AddRecord(TObjectID id)
{
    // The test reads the current list, not a separate set. With 5 and 7 chosen, adding 7 returns
    // here, while 9 goes on to the base class.
    if (ChosenIds().contains(id))
        return;
    TFrameBaseFilter::AddRecord(id);
}

QList<TObjectID> TFrameTypeOperationFilter::ChosenIds()
{
    // Built anew from the list on each call, so the result is a snapshot; an empty list gives an
    // empty result.
    QList<TObjectID> ids;
    TPDList *list = List();
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID();
    return ids;
}
