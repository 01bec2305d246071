// Field descriptions of a document class for the entry templates, and the stored field values
// of posted documents (table wire_doc_detail).
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sql_object.h>

class TpdCurrency;
class TpdFinProcessIn;
class TpdWireNsi;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_accounts.h>)
Q_MOC_INCLUDE(<finance/model/fin_pd_balance_settings.h>)

// Plays two roles with the same properties: a field that the entry templates of a document
// class may refer to (read from the class's field file), and the value of that field in one
// posted document or line (a row of wire_doc_detail).
class TpdWireDocDetail : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TObjectID DocInID READ DocInID WRITE SetDocInID)
    Q_PROPERTY(TObjectID DocLineInID READ DocLineInID WRITE SetDocLineInID)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
    Q_PROPERTY(QString DocInfo READ DocInfo WRITE SetDocInfo)
    Q_PROPERTY(QString NamePd READ NamePd WRITE SetNamePd)
    Q_PROPERTY(QString FValue READ FValue WRITE SetFValue)
    Q_PROPERTY(TObjectID WireNsiId READ WireNsiId WRITE SetWireNsiId)
    Q_PROPERTY(TpdWireNsi *Wirensi READ Wirensi)
    Q_PROPERTY(TObjectID NsiIdIn READ NsiIdIn WRITE SetNsiIdIn)
    Q_PROPERTY(TObjectID FlowProcessInId READ FlowProcessInId WRITE SetFlowProcessInId)
    Q_PROPERTY(TpdFinProcessIn *FlowProcessIn READ FlowProcessIn)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(QString PropType READ PropType WRITE SetPropType STORED false)
    Q_PROPERTY(bool IsObject READ IsObject WRITE SetIsObject STORED false)
    Q_PROPERTY(QString Choosed READ Choosed WRITE SetChoosed STORED false)
public:
    Q_INVOKABLE explicit TpdWireDocDetail(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID DocInID() const { return m_docInId; }
    void SetDocInID(TObjectID v) { SetIDField(m_docInId, v); }
    TObjectID DocLineInID() const { return m_docLineInId; }
    void SetDocLineInID(TObjectID v) { SetIDField(m_docLineInId, v); }
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();
    QString DocInfo() const { return m_docInfo; }
    void SetDocInfo(const QString &v) { SetStringField(m_docInfo, v); }
    QString NamePd() const { return m_namePd; }
    void SetNamePd(const QString &v) { SetStringField(m_namePd, v); }
    QString FValue() const { return m_fValue; }
    void SetFValue(const QString &v) { SetStringField(m_fValue, v); }
    TObjectID WireNsiId();
    void SetWireNsiId(TObjectID v);
    TpdWireNsi *Wirensi();
    TObjectID NsiIdIn() const { return m_nsiIdIn; }
    void SetNsiIdIn(TObjectID v) { SetIDField(m_nsiIdIn, v); }
    TObjectID FlowProcessInId();
    void SetFlowProcessInId(TObjectID v);
    TpdFinProcessIn *FlowProcessIn();
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { SetStringField(m_tableName, v); }
    QString PropType() const { return m_propType; }
    void SetPropType(const QString &v) { SetStringField(m_propType, v); }
    bool IsObject() const { return m_isObject; }
    void SetIsObject(bool v) { SetBooleanField(m_isObject, v); }
    QString Choosed() const { return m_choosed; }
    void SetChoosed(const QString &v) { SetStringField(m_choosed, v); }

    // Another description or value with this one's field: name, table, type, object flag and
    // column text; no id, document or value.
    void TakeField(const TpdWireDocDetail *source);

private:
    TObjectID m_docInId;
    TObjectID m_docLineInId;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    QString m_docInfo;
    QString m_namePd;
    QString m_fValue;
    TObjectID m_wireNsiId;
    TpdWireNsi *m_wireNsi = nullptr;
    TObjectID m_nsiIdIn;
    TObjectID m_flowProcessInId;
    TpdFinProcessIn *m_flowProcessIn = nullptr;
    QString m_tableName;
    QString m_propType;
    bool m_isObject = false;
    QString m_choosed;
};

class TpdWireDocDetailList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdWireDocDetailList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdWireDocDetail *ItemAt(int index) const { return static_cast<TpdWireDocDetail *>(Item(index)); }

    // Kinds of field descriptions a field file lists.
    enum Kind { DocFields = 0, LineFields = 1 };
    // The field descriptions of the documents of the process, read from the field file of their
    // class in the folder Wire of the reports folder: the XML form "Wire<class>.xml" when it
    // exists, else the older text form "Wire<class>". Descriptions of the XML form get ids from
    // 0 (document fields) or 10000 (line fields) in file order, those of the text form the index
    // of their line. A list owned by the session.
    static TpdWireDocDetailList *CreateFromFieldFile(TDMSession *session, int kind, TObjectID processId);
    // The same from a file path (the XML form when the path ends with ".xml"); the process's
    // class name is checked by the caller.
    static TpdWireDocDetailList *CreateFromFieldFilePath(TDMSession *session, int kind, const QString &path);
    // The field file of a document class (a path of this platform, with ".xml").
    static QString FieldFilePath(TDMSession *session, const QString &className);

    // The first value whose field name is the name; none when there is none.
    TpdWireDocDetail *FindByName(const QString &name) const;
};

// The largest field file read (1 MB): a larger one is refused.
inline constexpr qint64 MaxFieldFileSize = 1024 * 1024;

// The registered domain class of the name, refusing a name that is no identifier or that no
// registered class bears ("Не найден класс документа " and the name).
TPDClass RequireDocumentClass(const QString &className);

// The named queries of wire_doc_detail (values bound; the line filter is the template's SQL).
class TdmDireDocDetail : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDireDocDetail(TDMSession *session);
    QString TableName() const override { return QStringLiteral("wire_doc_detail"); }
    QString IdFieldName() const override { return QStringLiteral("wire_doc_detail_id"); }
};
