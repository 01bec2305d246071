// The mapper of the services received (table fin_Raboty).
#pragma once

#include <core/sql/sql_object.h>
#include <core/system/form_dm_parent.h>

// What the mapper of the services received adds after the tree queries.
class IdmRaboty
{
public:
    virtual ~IdmRaboty() = default;
    // The rows without a parent.
    virtual void OpenRoots() = 0;
    // The elements (type_zap 0) of that code, letters compared in upper case.
    virtual void OpenByKod(const QString &kod) = 0;
    // The rows of that short name; the text is upper-cased in its Latin letters only.
    virtual void OpenByShortName(const QString &text) = 0;
};
Q_DECLARE_INTERFACE(IdmRaboty, "{5A123B88-D163-438D-A942-ED4DAAE11900}")

class TSQLRaboty : public TSQLObject3, public IDMObjectParented, public IdmRaboty
{
    Q_OBJECT
    Q_INTERFACES(IDMObjectParented IdmRaboty)
public:
    Q_INVOKABLE explicit TSQLRaboty(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_Raboty"); }
    QString IdFieldName() const override { return QStringLiteral("fin_Raboty_id"); }

    // The children ordered by kod.
    void OpenChildren(const QString &where, TObjectID parentId) override;
    void OpenFolders(const QString &where) override;
    void OpenRoots() override;
    void OpenByKod(const QString &kod) override;
    void OpenByShortName(const QString &text) override;
};
