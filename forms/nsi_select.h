// Choosing records of reference books addressed by the number of their navigation-tree node:
// open the book's list form modally as a chooser and answer the chosen key values, write the
// choice into a field of an edited dataset, find a record by a typed name, open one record.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class QObject;
class TDMSession;
class TFilterObject;
class TPDListDataset;
class TPDObject;
class TpdTree;

// One call of SelectFromNsi, as the replaceable handler sees it.
struct TNsiChoice
{
    // One field name or several separated by ";" ("ID", "ID;Name").
    QString KeyFields;
    int NodeNum = 0;
    QString FilterName;
    QString Condition;
    TFilterObject *Filter = nullptr;
    bool Transaction = false;
    QString Caption;
    bool MultiChoice = false;
    bool ReadOnly = false;
    QVariant ListParam;
    // -100 keeps the form's own list type.
    int ListType = -100;
};

// Answers true with the choice in value: for one key field the chosen record's value, for
// several an array with one element per key field, with multi-choice an array of the chosen
// records' keys. On entry value is the record to put the cursor on.
using TSelectFromNsiHandler = std::function<bool(const TNsiChoice &choice, QVariant &value)>;
// Replaces the chooser program-wide (tests answer choosers without a modal window); an empty
// handler restores the list-form chooser. Answers the handler it replaced.
TSelectFromNsiHandler SetSelectFromNsiHandler(TSelectFromNsiHandler handler);

// Finds the node by number and filter name ("Не доступен справочник № " + number when there is
// none) and opens its list form as a chooser.
bool SelectFromNsi(const QString &keyFields, QVariant &value, int nodeNum, const QString &filterName = QString(),
                   const QString &condition = QString(), TFilterObject *filter = nullptr, bool transaction = false,
                   const QString &caption = QString(), bool multiChoice = false, bool readOnly = false,
                   const QVariant &listParam = QVariant(), int listType = -100);
bool SelectFromNsi(const TNsiChoice &choice, QVariant &value);

// The node's form class opened as a chooser (no session); false when the node names no form.
bool SelectFromTreeNode(const QString &keyFields, QVariant &value, TpdTree *node, const QString &condition = QString(),
                        TFilterObject *filter = nullptr, bool transaction = false, const QString &caption = QString(),
                        bool multiChoice = false, bool readOnly = false, const QVariant &listParam = QVariant(),
                        int listType = -100);
