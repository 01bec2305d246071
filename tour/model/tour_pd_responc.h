// Authorised employees ("Уполномоченные сотрудники"): the people in whose name the agency signs
// tour contracts, with the texts the contract prints in its clause on the signatory.
#pragma once

#include <sales/model/scs_fields.h>

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

// The texts printed after "в лице", "занимающего должность ..." and "действующего на
// основании ..."; the setters only store.
class TpdTourResponcPerson : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Fio READ Fio WRITE SetFio)
    Q_PROPERTY(QString Post READ Post WRITE SetPost)
    Q_PROPERTY(QString DocInfo READ DocInfo WRITE SetDocInfo)
    Q_PROPERTY(QString FioPrint READ FioPrint WRITE SetFioPrint)
public:
    Q_INVOKABLE explicit TpdTourResponcPerson(TFWObject *owner = nullptr)
        : TpdBaseNsi(owner)
    { }

    SCS_TEXT(Fio, m_fio)
    SCS_TEXT(Post, m_post)
    SCS_TEXT(DocInfo, m_docInfo)
    SCS_TEXT(FioPrint, m_fioPrint)

    // Fails with "Запись не заполнена." unless the name, the post and the document are all
    // given; the genitive name may be empty.
    void CheckFilled() const;

private:
    QString m_fio;
    QString m_post;
    QString m_docInfo;
    QString m_fioPrint;
};

class TpdTourResponcPersonList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTourResponcPersonList(TFWObject *owner = nullptr)
        : TPDList(owner)
    {
        SetPDClass(&TpdTourResponcPerson::staticMetaObject);
    }
    TpdTourResponcPerson *Current() const
    {
        return static_cast<TpdTourResponcPerson *>(GetCurrent());
    }
};

class TdmTourResponcPerson : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTourResponcPerson(TDMSession *session);
    QString TableName() const override { return QStringLiteral("tour_responc_person"); }
    QString IdFieldName() const override { return QStringLiteral("tour_responc_person_id"); }
};
