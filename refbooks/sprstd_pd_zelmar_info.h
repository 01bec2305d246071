// Class descriptions: one row per published property of a domain class, with its caption,
// column, value in the current record and grid captions.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TPDListDataset;

// One description row, built in memory and never stored; its id is its row number.
class TpdZelmarInfo : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(QString DBName READ DBName WRITE SetDBName)
    Q_PROPERTY(QString DBTableName READ DBTableName WRITE SetDBTableName)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString PropValue READ PropValue WRITE SetPropValue)
    Q_PROPERTY(QString PropType READ PropType WRITE SetPropType)
    Q_PROPERTY(QString GridBand READ GridBand WRITE SetGridBand)
    Q_PROPERTY(QString GridColumn READ GridColumn WRITE SetGridColumn)
    Q_PROPERTY(bool FoundInForm READ FoundInForm WRITE SetFoundInForm)
    Q_PROPERTY(bool PropClass READ PropClass WRITE SetPropClass)
    Q_PROPERTY(bool IsDataset READ IsDataset WRITE SetIsDataset)
public:
    Q_INVOKABLE explicit TpdZelmarInfo(TFWObject *owner = nullptr);

    QString DBName() const { return m_dbName; }
    void SetDBName(const QString &v) { SetStringField(m_dbName, v); }
    QString DBTableName() const { return m_dbTableName; }
    void SetDBTableName(const QString &v) { SetStringField(m_dbTableName, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString PropValue() const { return m_propValue; }
    void SetPropValue(const QString &v) { SetStringField(m_propValue, v); }
    QString PropType() const { return m_propType; }
    void SetPropType(const QString &v) { SetStringField(m_propType, v); }
    QString GridBand() const { return m_gridBand; }
    void SetGridBand(const QString &v) { SetStringField(m_gridBand, v); }
    QString GridColumn() const { return m_gridColumn; }
    void SetGridColumn(const QString &v) { SetStringField(m_gridColumn, v); }
    bool FoundInForm() const { return m_foundInForm; }
    void SetFoundInForm(bool v) { SetBooleanField(m_foundInForm, v); }
    bool PropClass() const { return m_propClass; }
    void SetPropClass(bool v) { SetBooleanField(m_propClass, v); }
    bool IsDataset() const { return m_isDataset; }
    void SetIsDataset(bool v) { SetBooleanField(m_isDataset, v); }

private:
    QString m_dbName;
    QString m_dbTableName;
    QString m_info;
    QString m_name;
    QString m_propValue;
    QString m_propType;
    QString m_gridBand;
    QString m_gridColumn;
    bool m_foundInForm = false;
    bool m_propClass = false;
    bool m_isDataset = false;
};

// One column of the caller's grid: its field, its caption and the caption of its band
// (empty for a column in no band).
struct TZelmarInfoColumn
{
    QString FieldName;
    QString Caption;
    QString BandCaption;
};

class TpdZelmarInfoList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdZelmarInfoList(TFWObject *owner = nullptr);

    // The description of a domain class (empty without one): its published properties in
    // declaration order with the mapper's columns; with a dataset that has records, the values
    // of the current record and a row for each dataset field that is no property; with grid
    // columns, their captions. The caller owns the list.
    static TpdZelmarInfoList *CreateForClass(TFWObject *owner, TPDClass cls, TPDListDataset *dataset = nullptr,
                                             const QList<TZelmarInfoColumn> &columns = {});
    TpdZelmarInfo *GetCurrent() const;
};
