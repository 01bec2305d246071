// The mappers of the navigation tree (tree) and of its icons (icon).
#pragma once

#include <core/sql/sql_object.h>

class TpdTree;

// tree, id column tree_id. Numbers and ids enter its statements as numbers.
class TSQLpdTree : public TSQLObject3
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TSQLpdTree(TDMSession *session);
    static TSQLpdTree *Of(TDMSession *session);

    QString TableName() const override { return QStringLiteral("tree"); }
    QString IdFieldName() const override { return QStringLiteral("tree_id"); }
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
        TSDQuery *dataset = nullptr) override;
    // Plain values only: children, icon and state are not loaded by copying.
    void Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;

    // Each but NumExists leaves its rows open for fetching.
    void OpenChildren(TpdTree *node);
    void OpenNumbered();
    // Whether a row other than the node with the id has the number.
    bool NumExists(int number, TObjectID nodeId);
    void OpenByNumExcept(int number, TObjectID nodeId);
    void OpenByNum(int number);

private:
    static QString byNumExceptWhere(int number, TObjectID nodeId);
};

// icon, id column icon_id: the picture in the blob column icon and its description.
class TSQLpdIcon : public TSQLObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TSQLpdIcon(TDMSession *session);
    static TSQLpdIcon *Of(TDMSession *session);

    QString TableName() const override { return QStringLiteral("icon"); }
    QString IdFieldName() const override { return QStringLiteral("icon_id"); }
    // Every icon in the order of icon_id.
    void OpenAll() override;
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};
