// The hierarchical classes of the folder-book and hierarchy-mode tests over tables of their own,
// and the edit dialog their new records open in.
#pragma once

#include <refbooks/form_pd.h>
#include <refbooks/form_pd_parent.h>

#include <core/system/form_dm_parent.h>

#include <forms/base/form_base_db.h>

class TSDIBSession;
class TbrxDBEditLabeled;

// A record of a folder-tree book (goods, works): "folder_books".
class TpdTestSprRecord : public TpdObjectParented
{
    Q_OBJECT
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    Q_INVOKABLE explicit TpdTestSprRecord(TFWObject *owner = nullptr) : TpdObjectParented(owner) {}
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }

private:
    QString m_kod;
};

class TdmTestSprRecord : public TSQLObject3, public IDMObjectParented
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented)
public:
    Q_INVOKABLE explicit TdmTestSprRecord(TDMSession *session);
    QString TableName() const override { return QStringLiteral("folder_books"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }
    void OpenChildren(const QString &where, TObjectID parentId) override;
    void OpenFolders(const QString &where) override;
};

// A record kept in folders the hierarchy mode browses (contracts): "parent_books".
class TpdTestParentRecord : public TpdObjectParent
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    Q_INVOKABLE explicit TpdTestParentRecord(TFWObject *owner = nullptr) : TpdObjectParent(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }

private:
    QString m_name, m_kod;
};

class TdmTestParentRecord : public TdmObjectParent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTestParentRecord(TDMSession *session);
    QString TableName() const override { return QStringLiteral("parent_books"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }
};

// One labelled edit on "Name".
class TFormFolderRecordDialog : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormFolderRecordDialog(QWidget *owner = nullptr, const QString &keySuffix = QString());
    TbrxDBEditLabeled *edName;
};

namespace zelmar::testing {

// Creates both tables, registers the classes with their mappers (the tree bases first).
void MakeFolderTables(TSDIBSession *session);
// A stored, committed record of a table ("folder_books" or "parent_books"); answers its id.
qint64 AddFolderRow(TSDIBSession *session, const QString &table, qint64 id, const QString &name, qint64 parent,
                    int typeZap);

} // namespace zelmar::testing
