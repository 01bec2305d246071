// The mapper of the balance accounts bound to navigation-tree nodes (table fin_connected_filter).
#pragma once

#include <core/sql/sql_object.h>

class IdmConnectedFilter
{
public:
    virtual ~IdmConnectedFilter() = default;
    // The accounts bound to the node of that number.
    virtual void OpenByNumTree(int numTree) = 0;
};
Q_DECLARE_INTERFACE(IdmConnectedFilter, "{F326ED16-FAE7-4E05-AEDA-FE8473976023}")

// Reads and writes the account and the node only: the table's article columns, which the
// financial-article queries read, are left as they are.
class TdmConnectedFilter : public TSQLObject, public IdmConnectedFilter
{
    Q_OBJECT
    Q_INTERFACES(IdmConnectedFilter)
public:
    Q_INVOKABLE explicit TdmConnectedFilter(TDMSession *session) : TSQLObject(session) { }
    QString TableName() const override { return QStringLiteral("fin_connected_filter"); }
    QString IdFieldName() const override { return QStringLiteral("FIN_CONNECTED_FILTER_ID"); }

    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void OpenByNumTree(int numTree) override;
};
