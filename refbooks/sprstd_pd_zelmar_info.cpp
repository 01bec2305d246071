// Class descriptions.
#include "sprstd_pd_zelmar_info.h"

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QDateTime>
#include <QMetaProperty>
#include <memory>

namespace {

// Describes a domain class as a list with one row per property: caption, type and mapped database
// column. CreateForClass makes the property rows first. If a dataset with records is given,
// fillFromDataset matches its fields to those rows by name, adds rows for the remaining fields and
// fills in the current record's values. Grid captions come last, so they can also land on the rows
// the dataset added.
QString valueText(const QVariant &v)
{
    // Ids and framework dates are recognised by their exact type; other values rely on QVariant's
    // own conversion, which gives an empty text for a type it cannot convert.
    if (v.metaType() == QMetaType::fromType<TObjectID>())
        return IDToStr(v.value<TObjectID>());
    if (v.metaType() == QMetaType::fromType<TDateTime>()) {
        const QDateTime dt = v.value<TDateTime>().toDateTime();
        // A time of exactly midnight is taken as a date alone: 5 March at 00:00 shows only the
        // day, at 14:30 it shows 14:30:00 as well.
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    return v.toString();
}

// Names must match exactly, case included; the first match wins and null means there is none.
TpdZelmarInfo *findByName(TPDList *list, const QString &name)
{
    for (int i = 0; i < list->Count(); ++i) {
        auto *row = static_cast<TpdZelmarInfo *>(list->Item(i));
        if (row->Name() == name)
            return row;
    }
    return nullptr;
}

// The values of the dataset's current record, and a row for each field that is no property.
void fillFromDataset(TpdZelmarInfoList *list, TPDClass cls, TPDListDataset *dataset)
{
    const int properties = list->Count();
    int extra = 0;
    for (int f = 0; f < dataset->FieldCount(); ++f) {
        const QString field = dataset->Field(f).FieldName;
        const QVariant value = dataset->FieldValue(f);
        TpdZelmarInfo *row = findByName(list, field);
        if (!row) {
            row = new TpdZelmarInfo(list);
            // The property count was taken before rows were added, so the numbers do not shift:
            // with 8 properties (ids 0 to 7) the added rows get 9, 10 and so on.
            row->SetID(TObjectID::fromInt(properties + 1 + extra++));
            row->SetIsDataset(true);
            row->SetName(field);
        }
        // A null field leaves the text empty, which lets the second pass try the object's property
        // instead.
        if (!value.isNull())
            row->SetPropValue(valueText(value));
        row->SetFoundInForm(true);
    }
    TPDObject *current = dataset->GetCurrentObject();
    std::unique_ptr<TPDObject> loaded;
    // Without an object at hand, one is loaded by the record's ID, in the main session if there is
    // one. Only this loaded object is freed here; one supplied by the dataset is left alone.
    if (!current) {
        TDMSession *main = MainSession() ? MainSession() : list->Session();
        loaded.reset(TPDObject::CreateById(cls, main, dataset->FieldValue(QStringLiteral("ID")).value<TObjectID>()));
        current = loaded.get();
    }
    for (int i = 0; i < list->Count(); ++i) {
        auto *row = static_cast<TpdZelmarInfo *>(list->Item(i));
        // Skips rows that have no property behind them, rows already filled from the dataset, and
        // properties that point to another object.
        if (row->IsDataset() || !row->PropValue().isEmpty() || row->PropClass())
            continue;
        const QVariant value = GetPDPropValue(current, row->Name());
        if (!value.isNull())
            row->SetPropValue(valueText(value));
    }
}

} // namespace

TpdZelmarInfo::TpdZelmarInfo(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdZelmarInfoList::TpdZelmarInfoList(TFWObject *owner)
    : TPDList(owner)
{
}

TpdZelmarInfo *TpdZelmarInfoList::GetCurrent() const
{
    // Null when there is no current row or it is of another class.
    return qobject_cast<TpdZelmarInfo *>(TPDList::GetCurrent());
}

TpdZelmarInfoList *TpdZelmarInfoList::CreateForClass(TFWObject *owner, TPDClass cls, TPDListDataset *dataset,
                                                     const QList<TZelmarInfoColumn> &columns)
{
    auto *list = new TpdZelmarInfoList(owner);
    list->SetPDClass(&TpdZelmarInfo::staticMetaObject);
    // Without a class the caller still gets a list, only an empty one, and need not test for null.
    if (!cls)
        return list;
    try {
        auto *mapper = qobject_cast<TSQLObject3 *>(GetDMObject(list->Session(), cls, true));
        // Captions are asked of an instance, so a blank object is made just for that.
        std::unique_ptr<TPDObject> probe(TPDObject::Create(cls, list->Session()));
        // QObject's own objectName is no property of the domain class.
        for (int p = QObject::staticMetaObject.propertyCount(); p < cls->propertyCount(); ++p) {
            const QMetaProperty prop = cls->property(p);
            const QString name = QString::fromLatin1(prop.name());
            auto *row = new TpdZelmarInfo(list);
            // Counted from the first property after QObject's own, which therefore gets id 0.
            row->SetID(TObjectID::fromInt(p - QObject::staticMetaObject.propertyCount()));
            row->SetName(name);
            QString caption;
            if (!probe->GetPropertyCaption(name, caption))
                caption.clear();
            row->SetInfo(caption);
            row->SetPropType(QString::fromLatin1(prop.typeName()));
            row->SetPropClass(bool(prop.metaType().flags() & QMetaType::PointerToQObject));
            // Null when the class's mapper is not a TSQLObject3; the column and table names then
            // stay empty.
            if (mapper) {
                for (int i = 0; i < mapper->Params().Count(); ++i) {
                    const TSQLParam *param = mapper->Params().Item(i);
                    if (param->PropInfo.isValid() && param->PropertyName.compare(name, Qt::CaseInsensitive) == 0) {
                        row->SetDBName(param->Name);
                        row->SetDBTableName(param->RefTable);
                        break;
                    }
                }
            }
        }
        // Freed before the dataset step, which may load a real object of the same class.
        probe.reset();
        if (dataset && dataset->RecordCount() > 0)
            fillFromDataset(list, cls, dataset);
        for (const TZelmarInfoColumn &column : columns) {
            // A grid column whose field has no row is passed over.
            if (TpdZelmarInfo *row = findByName(list, column.FieldName)) {
                row->SetGridColumn(column.Caption);
                if (!column.BandCaption.isEmpty())
                    row->SetGridBand(column.BandCaption);
            }
        }
    } catch (...) {
        // A half-built list never reaches the caller; the error goes on unchanged.
        delete list;
        throw;
    }
    list->SetModified(false);
    return list;
}
