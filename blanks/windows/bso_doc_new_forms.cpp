// The list of the new-model blank documents and the packs frame.
#include "bso_doc_new_forms.h"

#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>

#include <flow/flow_pd_process_in.h>

#include <refbooks/sprstd_constants.h>

#include <forms/grid/data_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QDateTime>
#include <QMenu>

#include <memory>

namespace {

// Columns of a grid, each in its band.
struct TBandColumn
{
    const char *field, *caption;
    GridColumnKind kind;
    int width;
};

// Adds one band and its columns to the grid. The index returned for each new column is what ties
// it to the band and locks it, so a column added directly with addColumn would get neither.
void addBand(DataGrid *grid, const QString &caption, std::initializer_list<TBandColumn> columns)
{
    const int band = grid->addBand(caption);
    for (const TBandColumn &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnBand(column, band);
        grid->setColumnReadOnly(column, true);
    }
}

// Dotted paths run through a linked object to its field, such as the name of the source
// sub-division. They match the supplier and recipient columns of the grid, so a new column of that
// kind needs its path here as well.
const QStringList DocNewPaths = {QStringLiteral("Src"),         QStringLiteral("PdrSrc.Name"),
                                 QStringLiteral("MolSrc.Name"), QStringLiteral("Tgt"),
                                 QStringLiteral("PdrTgt.Name"), QStringLiteral("MolTgt.Name")};

} // namespace

// Builds the working-period part of a where clause and adds to params just the parameters its text
// names. It has no leading "and", and it is empty when neither bound is set, so a caller has to
// test for that before joining it. A period of 1 to 31 March gives dat_reg >= 1 March 00:00 and
// dat_reg < 1 April 00:00.
QString BsoWorkPeriodCondition(TDMSession *session, TSQLParams &params)
{
    const TDateTime begin = GetDateWPeriodBegin(session);
    const TDateTime end = GetDateWPeriodEnd(session);
    QStringList parts;
    // an unset bound reads as a day before any (or 0)
    if (begin.value > 0) {
        parts << QStringLiteral("dat_reg >= :WPERIOD_BEGIN");
        AddParam(params, QStringLiteral("WPERIOD_BEGIN"), TFieldType::DateTime,
                 QDateTime(begin.toDate(), QTime(0, 0)));
    }
    // the whole last day: dat_reg keeps a time of day
    if (end.value > 0) {
        // Strict comparison with midnight of the following day: with an end of 31 March, a
        // document registered on 31 March at 17:30 is listed and one at 1 April 00:00 is not.
        parts << QStringLiteral("dat_reg < :WPERIOD_END");
        AddParam(params, QStringLiteral("WPERIOD_END"), TFieldType::DateTime,
                 QDateTime(end.toDate().addDays(1), QTime(0, 0)));
    }
    return parts.join(QStringLiteral(" and "));
}

TFormBsoDocNew::TFormBsoDocNew(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Движение БСО"));
    DataGrid *grid = cxGrid();
    addBand(grid, QStringLiteral("Документ"),
            {{"NumReg", "Номер", GridColumnKind::Number, 70}, {"DatReg", "Дата", GridColumnKind::Date, 90}});
    addBand(grid, QStringLiteral("Описание документа"),
            {{"PCount", "Кол-во", GridColumnKind::Number, 70}, {"PSum", "Сумма", GridColumnKind::Currency, 90}});
    addBand(grid, QStringLiteral("Поставщик"),
            {{"Src", "Организация", GridColumnKind::Text, 150},
             {"PdrSrc.Name", "Подразделение", GridColumnKind::Text, 130},
             {"MolSrc.Name", "МОЛ", GridColumnKind::Text, 130}});
    addBand(grid, QStringLiteral("Получатель"),
            {{"Tgt", "Организация", GridColumnKind::Text, 150},
             {"PdrTgt.Name", "Подразделение", GridColumnKind::Text, 130},
             {"MolTgt.Name", "МОЛ", GridColumnKind::Text, 130}});
    grid->setBandsVisible(true);
    // findChild gives null when the menu has no such submenu; the repair action then goes into the
    // main menu itself.
    QMenu *admin = pmMainMenu()->findChild<QMenu *>(QStringLiteral("miAdministrator"));
    auto *repair = new QAction(QStringLiteral("Запустить чинилку по периоду"), this);
    repair->setObjectName(QStringLiteral("pmRepairByPeriod"));
    (admin ? admin : pmMainMenu())->addAction(repair);
    connect(repair, &QAction::triggered, this, [this] { RunGuarded([this] { pmRepairByPeriodClick(); }); });
}

// Narrows the inherited filter to the selected tree node. With no node selected the inherited text
// stands alone, and with neither the result is empty, which CreateListByFilter accepts.
void TFormBsoDocNew::GetFilterStr(QString &text)
{
    TFormFlowcxDoc2::GetFilterStr(text);
    QStringList parts;
    if (!text.trimmed().isEmpty())
        parts << text;
    if (TpdTree *node = TreeNode())
        parts << GetBsoDocTreeFilter(GetSession(), node->GetID());
    text = parts.join(QStringLiteral(" and "));
}

// Joins the form's filter and the working period into the mapper's own select, runs it and hands
// the resulting list to the form.
void TFormBsoDocNew::CreateListByFilter()
{
    TDMSession *session = GetSession();
    TSQLParams params;
    QStringList parts;
    const QString filter = FilterStr();
    // The brackets keep an "or" inside the filter from escaping the "and" that joins it to the
    // period.
    if (!filter.trimmed().isEmpty())
        parts << QLatin1Char('(') + filter + QLatin1Char(')');
    const QString period = BsoWorkPeriodCondition(session, params);
    if (!period.isEmpty())
        parts << period;
    auto *mapper = dynamic_cast<TSQLObjectBase *>(GetDMObject(session, GetPDClass(), false));
    if (!mapper)
        throw EFWError(QStringLiteral("TFormBsoDocNew: the documents have no SQL mapper"));
    QString sql = mapper->SelectSQL();
    // The mapper's select may already carry a where clause; the conditions then continue it with
    // "and" instead of opening a second one.
    if (!parts.isEmpty())
        sql += (sql.contains(QLatin1String(" where "), Qt::CaseInsensitive) ? QStringLiteral(" and ")
                                                                           : QStringLiteral(" where "))
            + parts.join(QStringLiteral(" and "));
    mapper->OpenSQLWithParams(sql, QString(), params);
    SetList(TPDList::CreateFromDM(session, mapper, GetPDClass(), GetPDListClass()));
}

// The extra paths are added after the inherited load, because they extend a dataset that must
// already have its list.
void TFormBsoDocNew::LoadList()
{
    TFormFlowcxDoc2::LoadList();
    if (Dataset()->PDList())
        Dataset()->ExtendDefaultFields(GetPDClass(), DocNewPaths);
}

// An exception from the repair skips the refresh, so the grid then keeps showing the rows loaded
// before it.
void TFormBsoDocNew::pmRepairByPeriodClick()
{
    RepairBsoDocsByPeriod(GetSession());
    RefreshExecute(false);
}

// Repairs the found documents one by one: marks the document, matches its lines to packs again,
// then marks it as done. The first failure stops the run, and the exception reaches the caller
// after the rollback.
void RepairBsoDocsByPeriod(TDMSession *session)
{
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(
        &TpdBSODocNewList::staticMetaObject, session, &TpdBSODocNew::staticMetaObject,
        QVariantList {QVariant::fromValue(GetDateWPeriodBegin(session))}, QStringList {QStringLiteral("Dat")},
        QStringLiteral("CreateForRepair")));
    try {
        for (int i = 0; i < found->Count(); ++i) {
            auto *listed = static_cast<TpdBSODocNew *>(found->Item(i));
            // each document as the domain class of its process
            TPDClass cls = &TpdBSODocNew::staticMetaObject;
            // A document without an incoming process, or whose process names an unregistered
            // class, stays with the base class. The cast below relies on the class found being
            // derived from TpdBSODocNew.
            if (!listed->FlowProcessInID().isNull())
                if (TPDClass own = FindPDClass(listed->FlowProcessIn()->PDSClass()))
                    cls = own;
            // Loaded anew by ID, since the listed object has the base class and would not run the
            // overrides of the domain class.
            std::unique_ptr<TpdBSODocNew> doc(
                static_cast<TpdBSODocNew *>(TPDObject::CreateById(cls, session, listed->GetID())));
            doc->SetIsChecked(3);
            doc->Save();
            // Besides the mark just saved, this commit takes in the previous document's lines and
            // final mark, which get no commit of their own in the loop. The commit after the loop
            // does the same for the last document.
            session->Commit();
            TPDList *lines = doc->GetLines();
            for (int l = 0; l < lines->Count(); ++l) {
                auto *line = static_cast<TpdBSODocLine *>(lines->Item(l));
                // The pack is looked up by the line's number range, type and series, held by the
                // document's source as of its registration date.
                std::unique_ptr<TpdBSOObjNew> pack(TpdBSOObjNewList::FirstByStartEndNum(
                    session, line->StartNum(), line->EndNum(), doc->OrgSrcID(), doc->PdrSrcID(), doc->MolSrcID(),
                    line->DocTypeID(), line->Series(), doc->DatReg(), false, TObjectID()));
                if (pack && pack->HasID()) {
                    // The count is read before the pack is assigned and written back afterwards,
                    // so the line keeps its own quantity whatever the assignment does to it.
                    const double count = line->PCount();
                    line->SetBSOObjID(pack->GetID());
                    line->SetPCount(count);
                }
                // Runs for lines without a matching pack too; those keep the pack reference they
                // had.
                doc->FitPacks(line);
            }
            doc->SetIsChecked(1);
            doc->Save();
        }
        session->Commit();
    } catch (...) {
        // what the failed document changed after its commit goes back
        session->Rollback();
        throw;
    }
}

// Sets up a read-only grid of packs. Series and holders are not read from the pack itself but
// through its BSOLine.
TFrameBSOObj::TFrameBSOObj(QWidget *owner, const QString &name)
    : TFrameBasecxGrid(owner, name)
{
    DataGrid *grid = cxGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {
        {"PCount", "Кол-во", GridColumnKind::Number, 60},
        {"BSOLine.Series", "Серия", GridColumnKind::Text, 60},
        {"BSOLine.Pdr.Name", "Подразделение", GridColumnKind::Text, 130},
        {"BSOLine.Mol.Name", "МОЛ", GridColumnKind::Text, 130},
        {"DocOutDescription", "Док-т списания", GridColumnKind::Text, 200},
        {"StartNumStr", "№ начальный", GridColumnKind::Text, 100},
        {"EndNumStr", "№ конечный", GridColumnKind::Text, 100},
        {"DocOutID", "Код док-та списания", GridColumnKind::Number, 70},
    };
    for (const auto &c : columns)
        grid->setColumnReadOnly(grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width),
                                true);
    SetReadOnly(true);
}
