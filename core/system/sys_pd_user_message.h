// One-time notices for a user of the ticket office, deleted once shown.
#pragma once

#include <core/model/fw.h>

// Holds a notice as three texts and a number, exposed as Qt properties. Getters return the field
// directly, while setters go through SetStringField and SetIntegerField of the base class, so new
// code should not assign the fields itself. The user is kept as a text, not as a reference to a
// TpdUserGroup.
class TpdUserMessage : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Сообщения пользователю")
    Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
    Q_PROPERTY(QString Content READ Content WRITE SetContent)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(int Gtype READ Gtype WRITE SetGtype)
public:
    Q_INVOKABLE explicit TpdUserMessage(TFWObject *owner = nullptr);

    QString UserName() const { return m_userName; }
    void SetUserName(const QString &v) { SetStringField(m_userName, v); }
    QString Content() const { return m_content; }
    void SetContent(const QString &v) { SetStringField(m_content, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    int Gtype() const { return m_gtype; }
    void SetGtype(int v) { SetIntegerField(m_gtype, v); }

private:
    QString m_userName;
    QString m_content;
    QString m_info;
    int m_gtype = 0;
};
