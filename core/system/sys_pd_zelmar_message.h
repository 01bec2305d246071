// Messages to users and groups about finished background work.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include "sys_pd_user_group.h"

// A message addressed to a user or a group; one recipient row per addressed user records
// whether that user has read it.
class TpdZelmarMessage : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Сообщения")
    Q_PROPERTY(TDateTime DatProc READ DatProc WRITE SetDatProc)
    Q_PROPERTY(QString FilePath READ FilePath WRITE SetFilePath)
    Q_PROPERTY(int Sign READ Sign WRITE SetSign)
    Q_PROPERTY(TObjectID UserGetId READ UserGetId WRITE SetUserGetId)
    Q_PROPERTY(TpdUserGroup *UserGet READ UserGet)
    Q_PROPERTY(TDateTime DatReceive READ DatReceive WRITE SetDatReceive)
    Q_PROPERTY(TObjectID StatusId READ StatusId WRITE SetStatusId)
    Q_PROPERTY(QString Content READ Content WRITE SetContent)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int Gtype READ Gtype WRITE SetGtype)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
public:
    Q_INVOKABLE explicit TpdZelmarMessage(TFWObject *owner = nullptr);

    TDateTime DatProc() const { return m_datProc; }
    void SetDatProc(TDateTime v) { SetDateTimeField(m_datProc, v); }
    QString FilePath() const { return m_filePath; }
    void SetFilePath(const QString &v) { SetStringField(m_filePath, v); }
    int Sign() const { return m_sign; }
    void SetSign(int v) { SetIntegerField(m_sign, v); }
    // The addressed user or group, loaded on demand by UserGetId.
    TObjectID UserGetId() const { return m_userGetId; }
    void SetUserGetId(TObjectID v);
    TpdUserGroup *UserGet();
    // The sender's work date on which the message was created or received.
    TDateTime DatReceive() const { return m_datReceive; }
    void SetDatReceive(TDateTime v) { SetDateTimeField(m_datReceive, v); }
    TObjectID StatusId() const { return m_statusId; }
    void SetStatusId(TObjectID v) { SetIDField(m_statusId, v); }
    // The text shown to users, and the title.
    QString Content() const { return m_content; }
    void SetContent(const QString &v) { SetStringField(m_content, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    int Gtype() const { return m_gtype; }
    void SetGtype(int v) { SetIntegerField(m_gtype, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }

private:
    TDateTime m_datProc;
    QString m_filePath;
    int m_sign = 0;
    TObjectID m_userGetId;
    TpdUserGroup *m_userGet = nullptr;
    TDateTime m_datReceive;
    TObjectID m_statusId;
    QString m_content;
    QString m_info;
    int m_gtype = 0;
    TDateTime m_dat;
};

class TpdZelmarMessageList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdZelmarMessageList(TFWObject *owner = nullptr)
        : TPDList(owner)
    { }
    TpdZelmarMessage *Current() const { return static_cast<TpdZelmarMessage *>(GetCurrent()); }
    TpdZelmarMessage *Items(int index) const
    {
        return static_cast<TpdZelmarMessage *>(Item(index));
    }
};
