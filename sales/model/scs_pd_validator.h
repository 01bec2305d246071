// The agent's validators: the imprint plates of the agency's organisations with their
// validity periods, one of which may be marked for automatic loading.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>

class TpdOrg;
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

class TpdScsValidator : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Валидаторы агента")
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TpdOrg *Org READ Org)
    Q_PROPERTY(QString Validator READ Validator WRITE SetValidator)
    Q_PROPERTY(int Kod READ Kod WRITE SetKod)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(int IsAutoLoad READ IsAutoLoad WRITE SetIsAutoLoad)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ValPart1 READ ValPart1 WRITE SetValPart1)
    Q_PROPERTY(QString ValPart2 READ ValPart2 WRITE SetValPart2)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
public:
    Q_INVOKABLE explicit TpdScsValidator(TFWObject *owner = nullptr) : TPDObject(owner) { }

    TObjectID OrgId() const;
    void SetOrgId(TObjectID v);
    TpdOrg *Org();
    QString Validator() const { return m_validator; }
    void SetValidator(const QString &v) { SetStringField(m_validator, v); }
    int Kod() const { return m_kod; }
    void SetKod(int v) { SetIntegerField(m_kod, v); }
    // Empty bounds leave the period open.
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    int IsAutoLoad() const { return m_isAutoLoad; }
    void SetIsAutoLoad(int v) { SetIntegerField(m_isAutoLoad, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    QString ValPart1() const { return m_valPart1; }
    void SetValPart1(const QString &v) { SetStringField(m_valPart1, v); }
    QString ValPart2() const { return m_valPart2; }
    void SetValPart2(const QString &v) { SetStringField(m_valPart2, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }

    // Before a post: fails with "Код должен быть уникальным." when another validator has the
    // code, "Валидатор должен быть уникальным." when another of the same text has a period
    // that overlaps this one, "Автоматическая загрузка уже включена!" when this one loads
    // automatically and another one does already.
    void CheckUnique();

private:
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_validator;
    int m_kod = 0;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    int m_isAutoLoad = 0;
    QString m_name;
    QString m_valPart1;
    QString m_valPart2;
    QString m_rem;
};

class TpdScsValidatorList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsValidatorList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdScsValidator *Current() const { return static_cast<TpdScsValidator *>(GetCurrent()); }
    TpdScsValidator *GetItem(int index) override { return static_cast<TpdScsValidator *>(TPDList::GetItem(index)); }

    // Validators of that code other than id.
    static TpdScsValidatorList *CreateByKodExcept(TFWObject *owner, int kod, TObjectID id);
    // Validators that meet every given filter: the text, the code (a text), the organisation
    // (not 0), valid on the date (not 0), automatic loading (isAutoLoad 1).
    static TpdScsValidatorList *CreateByFilter(TFWObject *owner, const QString &validator, const QString &kod,
                                               TObjectID orgId, TDateTime date, int isAutoLoad);
    // Validators of the text valid on the date, both bounds included, or with no bounds.
    static TpdScsValidatorList *CreateByValidatorDate(TFWObject *owner, const QString &validator, TDateTime date);
    // Validators of the text other than id whose periods overlap datBeg..datEnd.
    static TpdScsValidatorList *CreateConflicting(TFWObject *owner, const QString &validator, TDateTime datBeg,
                                                  TDateTime datEnd, TObjectID id);
    static TpdScsValidatorList *CreateAutoLoad(TFWObject *owner);
};
