// The frames of the currencies and accounts of an exchange-rate-difference document.
#include "frame_wire_kurs_razn.h"

#include <finance/model/fin_kurs_razn.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/model/fw_list.h>
#include <core/model/fw_path.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>

// Shows the child rows of a document in a read-only grid and adds rows picked from a reference
// book. The constructor fixes the row class, the id field and the chooser's node, which the two
// derived frames supply together with their columns. Until SetList has bound a list, adding does
// nothing. AddExecute hands the present ids to the chooser, saves a row for each new id and
// reopens the dataset.
TFrameWireKursRaznItems::TFrameWireKursRaznItems(QWidget *owner, const QString &name, const QMetaObject *itemClass,
                                                 const char *idField, int nodeNum, std::initializer_list<Column> columns)
    : TFrameBaseGrid(owner, name), m_itemClass(itemClass), m_idField(QLatin1String(idField)), m_nodeNum(nodeNum)
{
    TbrxDBGrid *grid = DBGrid();
    // These two fields go into the dataset without a grid column: three columns make five dataset
    // fields.
    QStringList fields {QStringLiteral("ID"), m_idField};
    for (const Column &c : columns) {
        GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.readOnly = true;
        grid->addColumn(column);
        fields << column.fieldName;
    }
    FDataset()->ClearFields();
    FDataset()->AddPathFields(itemClass, fields);
    SetActionHandler(QStringLiteral("aInsert"), [this] { AddExecute(); });
}

void TFrameWireKursRaznItems::SetList(TPDList *list)
{
    m_list = list;
    // The old list is detached first, so a null list leaves the dataset unbound and not reopened.
    FDataset()->SetPDList(nullptr);
    if (!list)
        return;
    FDataset()->SetPDList(list);
    FDataset()->Open();
}

QVariantList TFrameWireKursRaznItems::Ids() const
{
    QVariantList ids;
    // With no list bound the loop ends at once and the result is empty.
    for (int i = 0; m_list && i < m_list->Count(); ++i)
        ids << GetPDPropValue(m_list->Item(i), m_idField);
    return ids;
}

void TFrameWireKursRaznItems::AddExecute()
{
    if (!m_list)
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("id;kod");
    choice.NodeNum = m_nodeNum;
    choice.MultiChoice = true;
    const QVariantList present = Ids();
    QVariant value = present;
    // The variable goes in as the present ids and comes back as the choice; a false result leaves
    // the list untouched.
    if (!SelectFromNsi(choice, value))
        return;
    const QVariantList chosen = value.toList();
    for (const QVariant &key : chosen) {
        // A key of several fields comes as their values, the id first.
        const QVariant idValue = key.metaType().id() == QMetaType::QVariantList ? key.toList().value(0) : key;
        // The id may arrive as a TObjectID or as a plain number. A key {2, "USD"} gives 2, then
        // TObjectID 2, so the search in the present ids compares like with like.
        const TObjectID id = idValue.metaType() == QMetaType::fromType<TObjectID>()
                                 ? idValue.value<TObjectID>()
                                 : TObjectID::fromInt(idValue.toLongLong());
        if (id.isNull() || present.contains(QVariant::fromValue(id)))
            continue;
        TPDObject *item = m_list->AddNew();
        SetPropValueByPath(item, m_idField, QVariant::fromValue(id));
        item->Save();
    }
    // The new rows went straight into the list, past the dataset; closing and opening makes the
    // grid show them.
    FDataset()->Close();
    FDataset()->Open();
}

TFrameWireKursRaznCur::TFrameWireKursRaznCur(QWidget *owner, const QString &name)
    : TFrameWireKursRaznItems(owner, name, &TpdFinKursRaznDocCurr::staticMetaObject, "CurrencyId", 6009,
                              {{"CurrencyKod", "Код"}, {"CurrencyName", "Наименование"}, {"Course", "Курс"}})
{
}

// A dotted field is a path through the row's article, so "Дт." and "Кт." are read from the
// account, not from the document's row.
TFrameWireKursRaznAccount::TFrameWireKursRaznAccount(QWidget *owner, const QString &name)
    : TFrameWireKursRaznItems(owner, name, &TpdFinKursRaznDocAccount::staticMetaObject, "BalanceArticleId", 12002,
                              {{"BalanceArticleKod", "Код"},
                               {"BalanceArticleName", "Наименование"},
                               {"BalanceArticle.KRDebetAcc", "Дт."},
                               {"BalanceArticle.KRKreditAcc", "Кт."}})
{
}
