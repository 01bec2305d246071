// The chosen-values form of a multi-choice parameter.
#include "param_values_form.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/base/localization_res.h>
#include <forms/lists/nsi_select.h>
#include "param_objects.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QMessageBox>

// Edits a multi-choice parameter's records on a private copy, so the parameter's own list changes
// only when the form closes. CreateListByType fills the copy from the filter object, LoadList
// shows it through the dataset, InsertExecute and DeleteExecute change it, and done writes it
// back. The dataset only borrows the list, so it is closed before the list is changed or replaced
// and reopened afterwards.
struct TFormBaseFilter::Private
{
    std::unique_ptr<TPDListDataset> dataset;
    std::unique_ptr<TPDList> list;
};

TFormBaseFilter::TFormBaseFilter(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Выбор значений"));
    d->dataset = std::make_unique<TPDListDataset>();
    DBGrid()->addColumn(QString(), QStringLiteral("Значение"), GridColumnKind::Text, 300);
    Action(QStringLiteral("aInsert"))->setEnabled(true);
    Action(QStringLiteral("aDelete"))->setEnabled(true);
    // the list's own record commands give way to choosing and dropping values
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertExecute(); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteExecute(); });
    // nothing here edits or saves a record
    Action(QStringLiteral("aEdit"))->setEnabled(false);
    Action(QStringLiteral("aCopy"))->setVisible(false);
    for (const char *name : {"miEdit", "miRefresh", "pmMultiSelect"})
        if (QAction *item = MenuItem(QLatin1String(name)))
            item->setVisible(false);
}

// The grid outlives the private data, and the list is destroyed before the dataset, being declared
// after it. Both links are therefore cut here, grid to dataset and dataset to list.
TFormBaseFilter::~TFormBaseFilter()
{
    DBGrid()->setModel(nullptr);
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
}

// Fails instead of returning null, so the callers use the result unchecked; done tests the
// parameters itself and does not come here.
TFilterObject *TFormBaseFilter::filter() const
{
    TFilterObject *f = GetParams() ? GetParams()->Filter : nullptr;
    if (!f)
        throw EFWError(QStringLiteral("TFormBaseFilter: no filter object"));
    return f;
}

void TFormBaseFilter::CreateListByType()
{
    TFilterObject *f = filter();
    // The value column was added last and without a field, because the field name is known only
    // from the parameter's filter object.
    GridColumn column = DBGrid()->column(DBGrid()->columnCount() - 1);
    column.name = QStringLiteral("DBGridColumn");
    column.fieldName = f->FieldName;
    DBGrid()->setColumn(DBGrid()->columnCount() - 1, column);
    // The dataset lets go of the old list first, since the assignment to d->list destroys it.
    d->dataset->Close();
    d->dataset->SetPDList(nullptr);
    d->list = std::make_unique<TPDList>(GetSession());
    d->list->SetPDClass(f->PDClass);
    TPDList *chosen = f->GetList();
    if (chosen->Count() > 0)
        d->list->Assign(chosen, false, false);
}

void TFormBaseFilter::LoadList()
{
    // the rows are the form's own copies, never a query
    CreateListByType();
    d->dataset->SetPDList(d->list.get());
    if (DBGrid()->dataset() != d->dataset.get())
        DBGrid()->setDataset(d->dataset.get());
    d->dataset->Open();
}

TPDList *TFormBaseFilter::Records() const { return d->list.get(); }
TPDListDataset *TFormBaseFilter::RecordsDataset() const { return d->dataset.get(); }

void TFormBaseFilter::InsertExecute()
{
    TFilterObject *f = filter();
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("ID"), value, f->BookNo, f->FilterName, QString(), nullptr, true, QString(), true,
                       true, QVariant(), 0))
        return;
    d->dataset->Close();
    // The book hands back either a list of ids or a single id; both become one list for the loop.
    const QVariantList ids = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList{value};
    for (const QVariant &v : ids) {
        const TObjectID id = StrToID(v.toString());
        // An id already listed is skipped, so choosing 12 and 15 when 12 is present adds 15 only.
        if (d->list->LocateByID(false, id))
            continue;
        d->list->AddNew()->Load(id);
    }
    d->dataset->Open();
}

void TFormBaseFilter::DeleteExecute()
{
    TPDObject *current = d->dataset->Active() ? d->dataset->GetCurrentObject() : nullptr;
    if (!current)
        return;
    if (QMessageBox::question(this, FrameworkTexts().sMs_Question,
                              FrameworkTexts().sMs_Del_Question, QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The id is taken while the dataset is still open; the record is then found again in the list
    // by that id.
    const TObjectID id = current->GetID();
    d->dataset->Close();
    for (int i = 0; i < d->list->Count(); ++i)
        if (TPDObject *item = d->list->Item(i); item->GetID() == id) {
            delete item;
            break;
        }
    d->dataset->Open();
}

void TFormBaseFilter::done(int result)
{
    // the parameter keeps what the form lists
    RunGuarded([this] {
        // The result is not tested, so changes are kept whichever way the form closes. Without a
        // loaded list the parameter keeps its records; an emptied list leaves it with none.
        if (d->list && GetParams() && GetParams()->Filter) {
            TPDList *chosen = GetParams()->Filter->GetList();
            chosen->Clear();
            if (d->list->Count() > 0)
                chosen->Assign(d->list.get(), false, false);
        }
    });
    TFormBaseDBGrid::done(result);
}
