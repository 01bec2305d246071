// Typed parameters of reports and filters, and the descriptions of the settings (Const.list).
#include "form_pd_report_params.h"

#include "report_fields.h"

using namespace reportfields;

// The kind of a parameter: tells its item when another kind is chosen.
class TReportKindPick : public TPickObject
{
public:
    TReportKindPick(TpdReportInfoBase *owner, const QStringList &names)
        : TPickObject(owner, names)
        , m_item(owner)
    {
    }
    void SetModified(bool value) override
    {
        TPickObject::SetModified(value);
        if (ValueIndex() != m_index) {
            m_index = ValueIndex();
            m_item->kindChanged();
        }
    }

private:
    TpdReportInfoBase *m_item;
    int m_index = 0;
};

// --- TpdReportInfoBase ---------------------------------------------------------------------

const QStringList &TpdReportInfoBase::TypeObjectNames()
{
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
    if (!m_typeObject)
        m_typeObject = new TReportKindPick(const_cast<TpdReportInfoBase *>(this), TypeObjectNames());
    return m_typeObject;
}

void TpdReportInfoBase::kindChanged()
{
    if (IsIdle())
        SetSetting(QString());
}

QStringList TpdReportInfoBase::baseFields() const
{
    return {IntText(TypeObject()->ValueIndex()), m_nameEng.trimmed(), m_name, m_info, m_setting,
            BoolText(m_notNull), m_filter};
}

void TpdReportInfoBase::GetTextLine(QString &line) const
{
    line = JoinFields(baseFields());
}

void TpdReportInfoBase::LoadFromFields(const QStringList &f)
{
    if (Has(f, 1))
        TypeObject()->SetValueIndex(StrictInt(f.at(1)));
    if (Has(f, 2))
        SetNameEng(f.at(2));
    if (Has(f, 3))
        SetName(f.at(3));
    if (Has(f, 4))
        SetInfo(f.at(4));
    if (Has(f, 5))
        SetSetting(f.at(5));
    if (Has(f, 6))
        SetNotNull(StrictBool(f.at(6)));
    if (Has(f, 7))
        SetFilter(f.at(7));
}

// --- TpdReportInfoLine ---------------------------------------------------------------------

TpdReportInfoLine::TpdReportInfoLine(TFWObject *owner)
    : TpdReportInfoBase(owner)
{
}

TPickObject *TpdReportInfoLine::InfoNum() const
{
    if (!m_infoNum) {
        m_infoNum = new TPickObject(const_cast<TpdReportInfoLine *>(this),
                                    {QString(), QStringLiteral("Поле1"), QStringLiteral("Поле2"), QStringLiteral("Поле3")});
    }
    return m_infoNum;
}

void TpdReportInfoLine::GetTextLine(QString &line) const
{
    line = JoinFields(baseFields() << IntText(InfoNum()->ValueIndex()) << IntText(m_left) << IntText(m_top)
                                   << IntText(m_leftLabel) << IntText(m_width) << m_hint << IntText(m_iconIndex));
}

void TpdReportInfoLine::LoadFromFields(const QStringList &f)
{
    TpdReportInfoBase::LoadFromFields(f);
    SetIconIndex(-1);
    if (Has(f, 8))
        InfoNum()->SetValueIndex(IntOr(f.at(8), 0));
    if (Has(f, 9))
        SetLeft(IntOr(f.at(9), 0));
    if (Has(f, 10))
        SetTop(IntOr(f.at(10), 0));
    if (Has(f, 11))
        SetLeftLabel(IntOr(f.at(11), 0));
    if (Has(f, 12))
        SetWidth(IntOr(f.at(12), 0));
    if (Has(f, 13))
        SetHint(f.at(13));
    if (Has(f, 14))
        SetIconIndex(IntOr(f.at(14), -1));
}

// --- TpdReportInfoConst --------------------------------------------------------------------

TpdReportInfoConst::TpdReportInfoConst(TFWObject *owner)
    : TpdReportInfoBase(owner)
{
}

void TpdReportInfoConst::GetTextLine(QString &line) const
{
    line = JoinFields(baseFields() << IntText(m_isGlobal) << m_task << IntText(m_encodeType) << RealText(m_weight)
                                   << BoolText(m_inMainForm));
}

void TpdReportInfoConst::LoadFromFields(const QStringList &f)
{
    TpdReportInfoBase::LoadFromFields(f);
    if (Has(f, 8))
        SetIsGlobal(IntOr(f.at(8), 0));
    if (Has(f, 9))
        SetTask(f.at(9));
    if (Has(f, 10))
        SetEncodeType(IntOr(f.at(10), 0));
    if (Has(f, 11))
        SetWeight(RealOr(f.at(11)));
    if (Has(f, 12))
        SetInMainForm(StrictBool(f.at(12)));
}

// --- lists ---------------------------------------------------------------------------------

ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoBaseList, TpdReportInfoBase)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoLineList, TpdReportInfoLine)
ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoConstList, TpdReportInfoConst)

TpdReportInfoConst *TpdReportInfoConstList::FindKey(const QString &nameEng) const
{
    for (int i = 0; i < Count(); ++i) {
        TpdReportInfoConst *item = Item(i);
        if (item && item->TypeObject()->ValueIndex() != TpdReportInfoBase::KindCategory
            && item->NameEng().trimmed().compare(nameEng, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}
