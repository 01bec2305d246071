// The SQL mapper bases: statement generation, typed helpers and declarative mappers.
#pragma once

#include <core/model/dmobject.h>
#include "sql_params.h"

#include <QImage>

class TSDQuery;
class TSQLSession;
class TPDList;

// Builds the SELECT, INSERT, UPDATE and DELETE texts from the table, the id column and the
// parameters; runs every statement through the session with the SQL monitor around it;
// reads rows into objects; hands out ids.
class TSQLObjectBase : public TDMObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLObjectBase(TDMSession *session);
    ~TSQLObjectBase() override;

    TSDQuery *Dataset() const { return m_dataset; }
    TSQLParams &Params() { return m_params; }
    TSQLSession *SQLSession() const;
    bool Reading = false;
    int RowsFetched = 0;
    bool IntoForeignDataset = false;

    // TDMObject
    bool FetchByID(TPDObject *object) override;
    void Insert(TPDObject *object) override;
    void Update(TPDObject *object) override;
    void DeleteRow(TPDObject *object) override;
    TObjectID GetNextID() override;
    bool NotEof() override;
    bool FetchRow(TPDObject *object) override;
    void Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;
    void OpenAll() override;
    void OpenWhere(const QString &where) override;
    void InternalCreateByFilterValues(const QStringList &names, const QVariantList &values) override;
    int Lock(TPDObject *object) override;
    QString TableName() const override;
    // Runs a text on the mapper's dataset (or the given one) with the parameters in Params.
    TSDQuery *OpenSQL(const QString &sql, const QString &fileName) override;
    void OpenSQLInto(TSDQuery *dataset, const QString &sql, const QString &fileName) override;
    void OpenNamedSQL(TPDClass domainClass, const QVariant &values, const QVariant &names,
                      const QString &queryName) override;
    void OpenNamedSQLByPath(TPDClass domainClass, const QVariant &values, const QVariant &names,
                            const QString &path) override;
    // The same, binding the given parameters instead of Params (named SQL templates); the
    // given dataset, or the mapper's own when none, is returned.
    TSDQuery *OpenSQLWithParams(const QString &sql, const QString &fileName, const TSQLParams &params,
                                TSDQuery *dataset = nullptr);

    virtual void ClearParams();
    virtual void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
                         TSDQuery *dataset = nullptr);
    virtual QString SelectSQL();
    virtual QString SelectByIdSQL();
    virtual QString InsertSQL();
    virtual QString UpdateSQL();
    virtual QString DeleteSQL();
    virtual void LoadFields(TPDObject *object);
    virtual void SaveFields(TPDObject *object);
    virtual void CheckStructure() {}

    // Typed getters: the current row's column while Reading, else the parameter's value.
    int GetInteger(const QString &name);
    QString GetString(const QString &name);
    TDateTime GetDateTime(const QString &name);
    double GetFloat(const QString &name);
    TObjectID GetObjectID(const QString &name);
    QImage GetPicture(const QString &name);
    // Typed setters: create the parameter when missing, then set its value.
    void SetInteger(const QString &name, int value);
    void SetString(const QString &name, const QString &value);
    void SetDateTime(const QString &name, TDateTime value);
    void SetFloat(const QString &name, double value);
    void SetObjectID(const QString &name, TObjectID id);
    void SetPicture(const QString &name, const QImage &picture);
    using TDMObject::SetObjectID;

    int RecordCount();
    // " column in ( 5,7 ) " over the ids of a list; empty for an empty list.
    static QString IDListFilter(TPDList *list, const QString &column);

protected:
    // The value of a column or parameter while reading, or of the parameter otherwise.
    QVariant sourceValue(const QString &name);
    TSQLParam *ensureParam(const QString &name, TFieldType type);
    QString m_insertText;
    QString m_updateText;

private:
    TSDQuery *m_dataset = nullptr;
    TSQLParams m_params;
    const TSQLParams *m_boundParams = nullptr;
    // Positions of the id, OWNER and CHANGETIME columns in the current result, looked up on
    // its first row; and the last owner read, whose text the next rows share when equal.
    bool m_rowPositionsKnown = false;
    int m_idPos = -1;
    int m_ownerPos = -1;
    int m_timePos = -1;
    QString m_lastOwner;
    // An update met no row: raises that the row was deleted, or changed, by someone else.
    [[noreturn]] void refuseStaleUpdate(TPDObject *object);
    // Id-source mode 2: the numerators' query found this table's sequence.
    bool m_namedSequenceFound = false;
};

// The base for mappers whose subclass writes LoadFields and SaveFields with the typed helpers.
class TSQLObject : public TSQLObjectBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLObject(TDMSession *session);
};

// Adds copying by published properties and lookups of a mapper by table and of a
// parameter by property.
class TSQLObject2 : public TSQLObjectBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLObject2(TDMSession *session);

    void Copy(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo) override;
    TSQLParam *FindParamByProperty(const QString &propertyName);
    TDMObject *FindDMByTable(const QString &table);
};

// The declarative mapper: the subclass declares column-property pairs with AddField in its
// constructor; loading, saving, copying, filtering, joins and the structure check follow.
class TSQLObject3 : public TSQLObject2
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLObject3(TDMSession *session);

    bool PositionsKnown = false;
    bool HasCheckedFields = false;

    void ClearParams() override {}
    void ExecSQL(const QString &sql, TPDObject *object, const QString &fileName = QString(),
                 TSDQuery *dataset = nullptr) override;
    void LoadFields(TPDObject *object) override;
    void SaveFields(TPDObject *object) override;
    void CheckStructure() override;
    void CreateByFilterEx(const QString &where, const QStringList &joins) override;
    void InternalCreateByFilterValues(const QStringList &names, const QVariantList &values) override;

    TSQLParam *CreateParam(const QMetaObject *domainClass, const QString &propertyPath, const QString &column = QString(),
                           const QString &refTable = QString(), int size = 0, int scale = 0);
    TSQLParam *AddField(const QMetaObject *domainClass, const QString &propertyPath, const QString &column = QString(),
                        const QString &refTable = QString(), int size = 0, int scale = 0);
    bool IsInterBase() const;

private:
    // How a parameter's property is read and written, worked out once per parameter
    // collection (by its stamp) instead of for every row.
    struct FieldAccess
    {
        quint8 kind = 0;        // the conversion the property's type takes
        bool path = false;      // the property lies along a path of references
        bool writable = false;
        bool rowStamp = false;  // the object's own Owner or ChangeTime in its OWNER or CHANGETIME
                                // column, which reading a row sets before the fields
    };
    const QList<FieldAccess> &fieldAccess();

    QList<int> m_columnPos;
    QList<FieldAccess> m_access;
    quint64 m_accessStamp = 0;
    bool m_accessMade = false;
};

// The value of a column or parameter as an object id (exact for decimal texts and scaled
// integers, the float value times 10000 rounded otherwise).
TObjectID VariantToObjectID(const QVariant &value);
// The id-source hook of mode 2: runs the numerators' named query "GetNextID" for a
// sequence name and fails with "Последовательность <name> не найдена." when it gives no row;
// installed by the named-SQL unit. Mode 2 asks it once per mapper whether the sequence
// exists and then draws the ids from that row of `sequences` like modes 0 and 1.
using TNamedSequenceSource = std::function<TObjectID(TSQLObjectBase *mapper, const QString &sequenceName)>;
TNamedSequenceSource &NamedSequenceSource();
