// Import and export id maps of the exchange between offices, and the check before deleting imported
// records.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

// One object taken over from another office: which office sent it, in which exchange, its id
// there and its local id. Ids are plain numbers here, as the exchange files carry them.
class TpdSysExportFrom : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(QString OrgKod READ OrgKod WRITE SetOrgKod)
    Q_PROPERTY(double IdTo READ IdTo WRITE SetIdTo)
    Q_PROPERTY(double IdFrom READ IdFrom WRITE SetIdFrom)
    Q_PROPERTY(QString TableName READ TableName WRITE SetTableName)
    Q_PROPERTY(int RecType READ RecType WRITE SetRecType)
public:
    // RecType: a document that was loaded, or a reference-book record that an import uses.
    enum { RecDocument = 0, RecReference = 1 };

    Q_INVOKABLE explicit TpdSysExportFrom(TFWObject *owner = nullptr);

    double Num() const { return m_num; }
    void SetNum(double v) { SetFloatField(m_num, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    QString OrgKod() const { return m_orgKod; }
    void SetOrgKod(const QString &v) { SetStringField(m_orgKod, v); }
    double IdTo() const { return m_idTo; }
    void SetIdTo(double v) { SetFloatField(m_idTo, v); }
    double IdFrom() const { return m_idFrom; }
    void SetIdFrom(double v) { SetFloatField(m_idFrom, v); }
    QString TableName() const { return m_tableName; }
    void SetTableName(const QString &v) { SetStringField(m_tableName, v); }
    int RecType() const { return m_recType; }
    void SetRecType(int v) { SetIntegerField(m_recType, v); }

private:
    double m_num = 0;
    TDateTime m_dat;
    QString m_orgKod;
    double m_idTo = 0;
    double m_idFrom = 0;
    QString m_tableName;
    int m_recType = 0;
};

class TpdSysExportFromList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSysExportFromList(TFWObject *owner = nullptr)
        : TPDList(owner)
    { }
    TpdSysExportFrom *Current() const { return static_cast<TpdSysExportFrom *>(GetCurrent()); }
    TpdSysExportFrom *Items(int index) const
    {
        return static_cast<TpdSysExportFrom *>(Item(index));
    }
};

// The export state towards one receiving organisation: the number and time of the last export.
class TpdSysExportTo : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(QString OrgKod READ OrgKod WRITE SetOrgKod)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
public:
    Q_INVOKABLE explicit TpdSysExportTo(TFWObject *owner = nullptr);

    double Num() const { return m_num; }
    void SetNum(double v) { SetFloatField(m_num, v); }
    QString OrgKod() const { return m_orgKod; }
    void SetOrgKod(const QString &v) { SetStringField(m_orgKod, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }

private:
    double m_num = 0;
    QString m_orgKod;
    TDateTime m_dat;
};

class TpdSysExportToList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdSysExportToList(TFWObject *owner = nullptr)
        : TPDList(owner)
    { }
    TpdSysExportTo *Current() const { return static_cast<TpdSysExportTo *>(GetCurrent()); }
    TpdSysExportTo *Items(int index) const { return static_cast<TpdSysExportTo *>(Item(index)); }
};

// Called before deleting an object that may have come by import (record type 1 for
// reference-book records, 0 for loaded documents); the table is that of the object's mapper.
// Without map rows: true. With map rows: silent deletes them and answers true; otherwise the
// user is asked, Yes deletes them (true), No keeps everything (false). Runs on the main session.
bool ConfirmDeleteImported(const QString &tableName, int recType, bool silent, TObjectID id);
