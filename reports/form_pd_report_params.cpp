// Typed parameters of reports and filters, and the descriptions of the settings (Const.list).
#include "form_pd_report_params.h"

#include "report_fields.h"


// The kind of a parameter: tells its item when another kind is chosen.
class TReportKindPick : public TPickObject
{
public:
    // The owner is kept again as m_item because kindChanged() needs it with its own type.
    TReportKindPick(TpdReportInfoBase *owner, const QStringList &names)
        : TPickObject(owner, names)
        , m_item(owner)
    {
    }
    // Serves as the change hook. Comparing indexes filters out calls that leave the kind as it
    // was: going from 0 to 3 calls kindChanged() once, and a further call with index 3 does
    // nothing.
    void SetModified(bool value) override
    {
        TPickObject::SetModified(value);
        if (ValueIndex() != m_index) {
            // Stored before the item is told, so a nested call caused by kindChanged() finds equal
            // indexes and stops.
            m_index = ValueIndex();
            m_item->kindChanged();
        }
    }

private:
    TpdReportInfoBase *m_item;
    // Starts at the first kind, "Строка", so staying on it does not count as a change.
    int m_index = 0;
};

// --- TpdReportInfoBase ---------------------------------------------------------------------

const QStringList &TpdReportInfoBase::TypeObjectNames()
{
    // The position of a name is its kind index, which code compares with constants such as
    // KindCategory; inserting or reordering names would shift the meaning of the indexes.
    static const QStringList names{
        QStringLiteral("Строка"), QStringLiteral("Число"), QStringLiteral("Справочник"), QStringLiteral("Дата"),
        QStringLiteral("Время"), QStringLiteral("Птичка"), QStringLiteral("Перечисление"),
        QStringLiteral("Справочник множ. выбор"), QStringLiteral("URL"), QStringLiteral("Выпадающий справочник"),
        QStringLiteral("Гиперссылка"), QStringLiteral("Файл"), QStringLiteral("Категория"), QStringLiteral("Lookup"),
        QStringLiteral("Калькулятор")};
    return names;
}

TpdReportInfoBase::TpdReportInfoBase(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

TPickObject *TpdReportInfoBase::TypeObject() const
{
    // A TReportKindPick rather than a plain TPickObject, as only it reports a change of kind to
    // the item.
    if (!m_typeObject)
        m_typeObject = new TReportKindPick(const_cast<TpdReportInfoBase *>(this), TypeObjectNames());
    return m_typeObject;
}

void TpdReportInfoBase::kindChanged()
{
    // A setting made for one kind may mean nothing for another, so it is cleared. The guard keeps
    // the setting when the kind changes while the item is not idle.
    if (IsIdle())
        SetSetting(QString());
}

ZELMAR_TXT_FIELDS(TpdReportInfoBase)

// --- TpdReportInfoLine ---------------------------------------------------------------------

TpdReportInfoLine::TpdReportInfoLine(TFWObject *owner)
    : TpdReportInfoBase(owner)
{
}

TPickObject *TpdReportInfoLine::InfoNum() const
{
    if (!m_infoNum) {
        // The empty name takes index 0, so indexes 1 to 3 agree with the numbers in the field
        // names.
        m_infoNum = new TPickObject(const_cast<TpdReportInfoLine *>(this),
                                    {QString(), QStringLiteral("Поле1"), QStringLiteral("Поле2"), QStringLiteral("Поле3")});
    }
    return m_infoNum;
}

// --- TpdReportInfoConst --------------------------------------------------------------------

TpdReportInfoConst::TpdReportInfoConst(TFWObject *owner)
    : TpdReportInfoBase(owner)
{
}

// --- lists ---------------------------------------------------------------------------------

ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoBaseList, TpdReportInfoBase)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoLineList, TpdReportInfoLine)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoConstList, TpdReportInfoConst)

TpdReportInfoConst *TpdReportInfoConstList::FindKey(const QString &nameEng) const
{
    for (int i = 0; i < Count(); ++i) {
        TpdReportInfoConst *item = Item(i);
        // Categories are passed over even if their name matches. Only the stored name is trimmed:
        // " Host " is found by "host", but not by a key that itself has spaces around it.
        if (item && item->TypeObject()->ValueIndex() != TpdReportInfoBase::KindCategory
            && item->NameEng().trimmed().compare(nameEng, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}
