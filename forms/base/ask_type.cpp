/*
 * Compares two records property by property and turns the user's button into a number for the
 * import. AskImportConflict builds the form, hands over both records and lets FillList decide
 * whether there is anything to ask; the dialog comes up only when a value differs. While it is
 * open, an edit in the From column goes through clFromValidate, which saves the imported record
 * and queues another FillList, so the list follows the records. SetRecords has to run before
 * FillList, because the filling and the edit handler both work on the records kept in the members.
 */
#include "ask_type.h"

#include <forms/grid/tree_list.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/system/sys_common.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMetaProperty>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <memory>

namespace {

// Integer, floating-point and text properties take part; ids never do.
bool isCompared(const QMetaProperty &property)
{
    // Ids are told by their type name before the switch, since an id held as an integer type would
    // otherwise count as a comparable value.
    if (QString::fromLatin1(property.typeName()).compare(QLatin1String("TObjectID"), Qt::CaseInsensitive) == 0)
        return false;
    // Booleans, dates and other types fall to the default branch, so a difference in them alone
    // raises no question.
    switch (property.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

QString valueText(const TPDObject *object, const char *name)
{
    // A missing record reads as empty text: with no existing record, an imported number 0 gives
    // "0" against "" and counts as a difference.
    return object ? object->property(name).toString() : QString();
}

bool keysDiffer(const QVariant &a, const QVariant &b)
{
    // Compound keys come as lists and are compared item by item: (1, A) and (1, B) differ at the
    // second item. Lists of unequal length differ at once.
    if (a.metaType().id() == QMetaType::QVariantList || b.metaType().id() == QMetaType::QVariantList) {
        const QVariantList la = a.toList(), lb = b.toList();
        if (la.size() != lb.size())
            return true;
        for (qsizetype i = 0; i < la.size(); ++i)
            if (!fwVariantEquals(la.at(i), lb.at(i)))
                return true;
        return false;
    }
    return !fwVariantEquals(a, b);
}

} // namespace

TFormAskType::TFormAskType(QWidget *owner, const QString &keySuffix)
    : TFormBase(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Копирование объектов"));
    auto *layout = new QVBoxLayout(this);

    // The columns stand in the order of the Column enum, whose values serve as indexes into each
    // row; a column added here needs its place there too.
    m_rows = new QStandardItemModel(0, 6, this);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Caption"), QStringLiteral("To"), QStringLiteral("From"),
                                       QStringLiteral("Name"), QStringLiteral("ReadOnly"), QStringLiteral("Parent")});
    m_list = new TreeList(this);
    m_list->setObjectName(QStringLiteral("lwObjects"));
    auto column = [](const char *name, const char *field, const QString &caption, int width, bool readOnly,
                     bool visible) {
        GridColumn c;
        c.name = QLatin1String(name);
        c.fieldName = QLatin1String(field);
        c.caption = caption;
        c.width = width;
        c.readOnly = readOnly;
        c.visible = visible;
        return c;
    };
    m_list->addColumn(column("clCaption", "Caption", QStringLiteral("Название"), 160, true, true));
    m_list->addColumn(column("clTo", "To", QStringLiteral("Куда"), 160, true, true));
    m_list->addColumn(column("clFrom", "From", QStringLiteral("Откуда"), 160, false, true));
    m_list->addColumn(column("clName", "Name", QString(), 40, true, false));
    m_list->addColumn(column("clReadOnly", "ReadOnly", QString(), 40, true, false));
    m_list->setFlatModel(m_rows, QStringLiteral("Name"), QStringLiteral("Parent"));
    m_list->setEditing(true);
    m_list->setMinimumSize(500, 260);
    layout->addWidget(m_list, 1);

    auto *bottom = new QHBoxLayout;
    m_all = new QCheckBox(QStringLiteral("Для всех"), this);
    m_all->setObjectName(QStringLiteral("chAll"));
    m_all->setChecked(true);
    bottom->addWidget(m_all);
    bottom->addStretch(1);
    auto button = [&](const char *name, const QString &text, int result) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Every button leaves through done(), so the stored properties of the form are saved as in
        // TFormBase.
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        bottom->addWidget(b);
        return b;
    };
    m_yes = button("btYes", QStringLiteral("Да"), mrOk);
    m_yes->setDefault(true);
    // "Нет" shares mrCancel with Escape, which reaches TFormBase::reject; both end as answer 1.
    m_no = button("btNo", QStringLiteral("Нет"), mrCancel);
    m_new = button("btNew", QStringLiteral("Новый"), mrYes);
    m_cancel = button("Button1", QStringLiteral("Отмена"), mrIgnore);
    layout->addLayout(bottom);

    // Only edits of the From column matter, and m_filling shuts out changes signalled while
    // FillList rebuilds the rows.
    connect(m_rows, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (!m_filling && item->column() == colFrom)
            clFromValidate(item->row());
    });
}

TFormAskType::~TFormAskType() = default;

void TFormAskType::SetRecords(TPDObject *existing, TPDObject *imported)
{
    m_existing = existing;
    m_imported = imported;
}

bool TFormAskType::FillList()
{
    m_filling = true;
    m_rows->setRowCount(0);
    bool differs = false;
    const QColor readOnlyColor = GridStyles::readOnlyContent().background;
    const QColor windowColor = palette().color(QPalette::Base);
    // Without an imported record the loop starts at -1 and does not run: the list stays empty and
    // the answer is false.
    const QMetaObject *cls = m_imported ? m_imported->metaObject() : nullptr;
    // the published properties of the domain classes: QObject's own stay out
    const int first = QObject::staticMetaObject.propertyCount();
    // Runs from the last property to the first, so those of the derived class come above those of
    // its bases.
    for (int i = cls ? cls->propertyCount() - 1 : -1; i >= first; --i) {
        const QMetaProperty property = cls->property(i);
        if (!isCompared(property))
            continue;
        const QString to = valueText(m_existing, property.name());
        // The names come from the imported record's class; one the existing record lacks reads as
        // empty on its side.
        const QString from = valueText(m_imported, property.name());
        if (to != from)
            differs = true;
        if (to.isEmpty() && from.isEmpty())
            continue;
        const QString name = QLatin1String(property.name());
        QString caption = name;
        // The property name stands in when there is no existing record to ask or it knows no
        // caption.
        if (m_existing && !m_existing->GetPropertyCaption(name, caption))
            caption = name;
        const bool readOnly = !property.isWritable();
        QList<QStandardItem *> row;
        for (const QString &text : {caption, to, from, name, readOnly ? QStringLiteral("1") : QStringLiteral("0"),
                                    QString()}) {
            auto *item = new QStandardItem(text);
            item->setBackground(readOnly ? readOnlyColor : windowColor);
            item->setEditable(false);
            row << item;
        }
        // The loop above locked every cell; only the From cell of a writable property is opened
        // again.
        row.at(colFrom)->setEditable(!readOnly);
        m_rows->appendRow(row);
    }
    // "Новый" needs both records and different keys. An edit of a key value can therefore switch
    // the button on, as each refill decides it again.
    m_new->setEnabled(m_existing && m_imported && keysDiffer(m_existing->GetKodValue(), m_imported->GetKodValue()));
    m_filling = false;
    return differs;
}

void TFormAskType::clFromValidate(int row)
{
    // The hidden Name column holds the property name itself; the caption may be another text and
    // cannot be used for the lookup.
    const QByteArray name = m_rows->item(row, colName)->text().toLatin1();
    const QString text = m_rows->item(row, colFrom)->text();
    RunGuarded([&] {
        // Text that does not convert to the property's type, such as "abc" for an integer, makes
        // setProperty return false; nothing is saved then.
        if (!m_imported->setProperty(name.constData(), text))
            throw EFWError(QStringLiteral("Неверное значение \"%1\"").arg(text));
        m_imported->Save();
        // The edit may have changed the key itself, so the existing side is read again by the key
        // the imported record has now.
        if (m_existing)
            m_existing->LoadByKodValue(m_imported->GetKodValue());
    });
    // refilled after the view has finished with the edited cell
    QMetaObject::invokeMethod(this, [this] { FillList(); }, Qt::QueuedConnection);
}

int AskImportConflict(TPDObject *existing, TPDObject *imported, bool &forAll)
{
    std::unique_ptr<TFormAskType> form(static_cast<TFormAskType *>(
        TFormBase::CreateWithKey(&TFormAskType::staticMetaObject, nullptr, QString())));
    form->setWindowTitle(form->windowTitle() + u' ' + TPDObject::GetClassCaption(imported->metaObject()));
    form->SetRecords(existing, imported);
    // Equal records leave here before the dialog runs, and forAll keeps the value the caller gave
    // it.
    if (!form->FillList())
        return 1;
    // the wait window steps aside for the question and comes back after it
    const bool waiting = WaitFormShown() && WaitWindowHooks().hide && WaitWindowHooks().show;
    if (waiting)
        WaitWindowHooks().hide();
    const int result = form->exec();
    if (waiting)
        WaitWindowHooks().show(QStringLiteral("Подождите идет выполнение операции"));
    // Taken before the switch, so the caller has the check box state even when "Отмена" leaves by
    // exception.
    forAll = form->chAll()->isChecked();
    switch (result) {
    case TFormBase::mrOk:
        return 2;
    case TFormAskType::mrYes:
        return 3;
    case TFormAskType::mrIgnore:
        throw TIgnorExportException(QStringLiteral("Операция прервана пользователем"));
    default:
        return 1;
    }
}
