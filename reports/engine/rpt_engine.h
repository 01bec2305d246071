// The report engine: a template over named datasets, its variables and handlers, preparing.
#pragma once

#include "rpt_prepared.h"
#include "rpt_template.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

class QAbstractItemModel;

// The report's variable list: typed values by name, in order. A name that starts with a blank
// is a category heading (it groups the names after it and has no value). Values are never
// read as expression text, so a value with quotes prints as it stands.
class TRVariables
{
public:
    void addCategory(const QString &title);
    // Sets or adds a variable (names compared without regard to case).
    void set(const QString &name, const QVariant &value);
    bool contains(const QString &name) const;
    QVariant value(const QString &name, bool *found = nullptr) const;
    // The names with the categories, in order.
    QStringList names() const;
    void clear();

private:
    QList<std::pair<QString, QVariant>> m_items;
};

// Prepares a template over Qt item models that name their columns by the field-name role of
// the dataset view (TPDListDataset::FieldNameRole; a model without it is read by its header
// texts). Fields are "[Dataset.FIELD]"; any other name is looked up in the system names
// ("Page#", "TotalPages#", "Line#"), the variable list, the template's own variables and at
// last the variable handler; unknown names fail with "Неизвестная переменная" and the name.
// Functions that are not built in go to the function handler with evaluated arguments.
class TREngine : public QObject
{
    Q_OBJECT
public:
    // Returns true when it knows the name and has set the value.
    using TVariableHandler = std::function<bool(const QString &name, QVariant &value)>;
    using TFunctionHandler
        = std::function<bool(const QString &name, const QVariantList &args, QVariant &result)>;

    explicit TREngine(QObject *parent = nullptr);
    ~TREngine() override;

    void setReportTemplate(const TRTemplate &reportTemplate);
    const TRTemplate &reportTemplate() const;
    // Loads a template file; on failure the template the engine had stays.
    void loadTemplate(const QString &path);
    QString templatePath() const;

    void setDataset(const QString &name, QAbstractItemModel *model);
    QAbstractItemModel *dataset(const QString &name) const;
    // The row of the named dataset the last prepare is (or was) at, for the variable handler; -1 until a
    // prepare has read a row of it.
    int currentRow(const QString &name) const;

    TRVariables &variables();
    void setVariableHandler(TVariableHandler handler);
    void setFunctionHandler(TFunctionHandler handler);

    // Drill-down: the collapsed state of each group by number (groups beyond the list are
    // expanded), or all groups at once. Takes effect at the next prepare.
    void setDrillCollapsed(const QList<bool> &collapsed);
    void setAllCollapsed(bool collapsed);

    // Prepares the report; fails with the message of the first fault, and with the silent
    // abort when cancelled. Emits the progress signals on the way.
    TRPreparedReport prepare();
    // Asks a running prepare to stop (from a slot of the progress signals).
    void cancel();

Q_SIGNALS:
    void progressStarted(int rowCount);
    void progressPosition(int row);
    void progressFinished();

private:
    class Private;
    std::unique_ptr<Private> d;
};
