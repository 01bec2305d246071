// The small reference books of the blank stock: blank forms, the fixed document kinds with their
// numerators, and the write-off reasons.
#pragma once

#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

class TpdSequences;
Q_MOC_INCLUDE(<refbooks/sprstd_pd_sequences.h>)

// A blank form (passenger ticket, baggage ticket, MCO, cargo): a named row whose fixed id is
// what the ticket model and the importers tell kinds of blank apart by.
class TpdBSOForm : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdBSOForm(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

class TpdBSOFormList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBSOFormList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdBSOForm *Current() const { return static_cast<TpdBSOForm *>(GetCurrent()); }
};

class TSQLpdBSOForm : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdBSOForm(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_form"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
};

// A kind of old-model blank document; its id is the document's DocTypeID (1 to 6 incoming,
// -1 to -8 outgoing) and its numerator numbers the documents of the kind.
class TpdBsoDocType : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID SequencesID READ SequencesID WRITE SetSequencesID)
    Q_PROPERTY(TpdSequences *Sequences READ Sequences)
    Q_PROPERTY(QString SequencesName READ SequencesName)
public:
    Q_INVOKABLE explicit TpdBsoDocType(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID SequencesID();
    void SetSequencesID(TObjectID v);
    // The numerator, loaded on first use and owned by the kind.
    TpdSequences *Sequences();
    // The numerator's name; empty when the kind has none.
    QString SequencesName();
    bool GetPropertyCaption(const QString &name, QString &caption) const override;

private:
    QString m_name;
    TObjectID m_sequencesId;
    TpdSequences *m_sequences = nullptr;
};

class TpdBsoDocTypeList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBsoDocTypeList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdBsoDocType *Current() const { return static_cast<TpdBsoDocType *>(GetCurrent()); }
};

class TSQLpdBsoDocType : public TSQLObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdBsoDocType(TDMSession *session) : TSQLObject(session) {}
    QString TableName() const override { return QStringLiteral("bso_doc_type"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
};

// A reason cited by write-off documents, looked up by its code (the automatic write-off of sold
// tickets takes the reason of code "1").
class TpdReasonWOff : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdReasonWOff(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

class TpdReasonWOffList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdReasonWOffList(TFWObject *owner = nullptr) : TPDList(owner) {}
    TpdReasonWOff *Current() const { return static_cast<TpdReasonWOff *>(GetCurrent()); }
};

class TSQLpdBSOReasonWOff : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdBSOReasonWOff(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bso_reason_woff"); }
    QString IdFieldName() const override { return QStringLiteral("ID"); }
};
