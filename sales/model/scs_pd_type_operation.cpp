// Operation types of a sale.
#include "scs_pd_type_operation.h"

#include "scs_dm_sql_type_operation.h"
#include "scs_mapper.h"

#include <memory>

// Loads an operation type by its numeric code and gives Russian captions for its properties. The
// static creator builds the object and passes it to the loader, which opens one mapper query and
// fetches a single row into it.
TpdScsTypeOperation *TpdScsTypeOperation::CreateByCode(TFWObject *owner, int code)
{
    std::unique_ptr<TpdScsTypeOperation> type(new TpdScsTypeOperation(owner));
    // The load result is not checked, so the caller gets a non-null object even when no row was
    // found.
    type->LoadByKodValue(code);
    return type.release();
}

bool TpdScsTypeOperation::LoadByKodValue(const QVariant &key)
{
    auto *mapper = ScsMapperOf<TSQLpdScsTypeOperation>(this);
    // A key that does not read as an integer becomes 0 and is looked up as code 0.
    mapper->OpenByCode(key.toInt());
    return mapper->FetchNext(this);
}

bool TpdScsTypeOperation::GetPropertyCaption(const QString &name, QString &caption) const
{
    static const struct
    {
        const char *name;
        const char *caption;
    } captions[] = {{"Code", "Код"}, {"CodeSim", "Код символьный"}, {"Name", "Наименование"}};
    for (const auto &c : captions) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            caption = QString::fromUtf8(c.caption);
            return true;
        }
    }
    return TpdBaseNsi::GetPropertyCaption(name, caption);
}
