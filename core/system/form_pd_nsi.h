// The base of coded reference-book classes: a code, a global identifier, a record state and a link.
#pragma once

#include <core/model/fw.h>
#include "sys_pd_condition.h"

// A reference-book row carries a user-visible code by which it is typed in, looked up and
// matched during exchange. The mapper of the class derives from TdmBaseNsi.
class TpdBaseNsi : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString GUID READ GUID WRITE SetGUID)
    Q_PROPERTY(TObjectID ConditionID READ ConditionID WRITE SetConditionID)
    Q_PROPERTY(TpdCondition *Condition READ Condition)
    Q_PROPERTY(QString ConditionName READ ConditionName)
    Q_PROPERTY(int ConditionIconIndex READ ConditionIconIndex)
    Q_PROPERTY(TObjectID LinkID READ LinkID WRITE SetLinkID)
public:
    Q_INVOKABLE explicit TpdBaseNsi(TFWObject *owner = nullptr);

    // Setting another code on a reference object loads the row with that code instead.
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v, true); }
    QString GUID() const { return m_guid; }
    void SetGUID(const QString &v) { SetStringField(m_guid, v); }
    // The id of the row's state; the loaded state object's id when there is one.
    TObjectID ConditionID();
    void SetConditionID(TObjectID v);
    TpdCondition *Condition();
    QString ConditionName();
    int ConditionIconIndex();
    // Another row of the same table that this row stands for (0 for none).
    TObjectID LinkID() const { return m_linkId; }
    void SetLinkID(TObjectID v) { SetIDField(m_linkId, v); }

    // The switch of link following: with it on, loading by id reads the row that LinkID names
    // in place of the linking row, and sets LinkFollowed. Off by default.
    bool FollowLink = false;
    // The row was read through its link: such an object is never written back.
    bool LinkFollowed = false;

    QVariant GetKodValue() const override;
    void AssignKod(const QVariant &key) override;
    // Reads the first row whose code is the key's text, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;
    // Writes nothing for a row read through its link.
    void Save() override;
    // Deletes only when ConfirmDeleteImported (record type 1) allows it.
    void Delete() override;

    // Fails with "Код не уникален." when the row has no link and another row of the table
    // has the same code, letters compared in upper case.
    virtual void CheckKod();
    // The table of the generic small reference book that holds the kind of this class's
    // property; empty in the base.
    virtual void GetBaseNsiTable(const QString &kindName, QString &tableName);

private:
    QString m_kod;
    QString m_guid;
    TObjectID m_conditionId;
    TpdCondition *m_condition = nullptr;
    TObjectID m_linkId;
};
