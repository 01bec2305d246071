// The frames of the currencies and of the accounts of an exchange-rate-difference document:
// "Добавить" opens the reference book as a chooser of several records, given the ids already in
// the list; each chosen record becomes a row saved at once, then the grid reloads.
#pragma once

#include <forms/lists/frame_base_grid.h>

#include <core/base/fw_types.h>

class TPDList;

// What the two frames share: the list bound, the chooser and the new rows.
class TFrameWireKursRaznItems : public TFrameBaseGrid
{
    Q_OBJECT
public:
    // Binds the dataset to the document's list (none unbinds) and opens it.
    void SetList(TPDList *list);
    TPDList *List() const { return m_list; }
    // The ids of the list's records ("CurrencyId" or "BalanceArticleId" of its rows).
    QVariantList Ids() const;
    // Opens the chooser and adds the chosen records that are not in the list.
    void AddExecute();

protected:
    struct Column
    {
        const char *field;
        const char *caption;
    };
    TFrameWireKursRaznItems(QWidget *owner, const QString &name, const QMetaObject *itemClass, const char *idField,
                            int nodeNum, std::initializer_list<Column> columns);

private:
    TPDList *m_list = nullptr;
    const QMetaObject *m_itemClass;
    QString m_idField;
    int m_nodeNum;
};

// The currencies: code, name and the rate on the document's date; chooser: currencies (6009).
class TFrameWireKursRaznCur : public TFrameWireKursRaznItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameWireKursRaznCur(QWidget *owner = nullptr, const QString &name = QString());
};

// The accounts: code, name and the accounts of their differences "Дт." and "Кт."; chooser:
// ledger accounts (12002).
class TFrameWireKursRaznAccount : public TFrameWireKursRaznItems
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameWireKursRaznAccount(QWidget *owner = nullptr, const QString &name = QString());
};
