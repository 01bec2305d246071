// Staff: posts, sub-divisions, natural persons, employees, MOLs and non-working periods.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>

// The header uses TPickObject and TpdOrg through pointers alone, so forward declarations are
// enough and the two headers need not be pulled in here. Calling a member of either in an inline
// method would need the full type.
class TPickObject;
class TpdOrg;
// Properties below have the types TPickObject * and TpdOrg *, and moc's generated code needs those
// classes complete to register the pointer types. Q_MOC_INCLUDE adds the header to the generated
// source without adding it to this one.
Q_MOC_INCLUDE(<core/model/fw_pick_object.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_org.h>)

// A post. Its key is its name; a name typed into a post reference looks the post up.
class TpdPost : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Должности")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString NameFull READ NameFull WRITE SetNameFull)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
public:
    // Q_INVOKABLE on a constructor lets QMetaObject::newInstance build the object from its class
    // description. The arguments passed there must match this signature, so changing the owner
    // parameter breaks creation at run time, not at compile time.
    Q_INVOKABLE explicit TpdPost(TFWObject *owner = nullptr);
    QString Name() const { return m_name; }
    // Passes true as the third argument, which the setters of NameFull and Rem leave out. The
    // field is also what GetKodValue returns, so a new name is a new key for the post.
    void SetName(const QString &v) { SetStringField(m_name, v, true); }
    QString NameFull() const { return m_nameFull; }
    void SetNameFull(const QString &v) { SetStringField(m_nameFull, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }

    // Must return the same field that LoadByKodValue searches by, otherwise a key read from one
    // post would not find it again.
    QVariant GetKodValue() const override { return m_name; }
    bool LoadByKodValue(const QVariant &key) override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;

private:
    QString m_name;
    QString m_nameFull;
    QString m_rem;
};

// A sub-division of an organisation; its key is its number.
class TpdPdr : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Подразделение")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Num READ Num WRITE SetNum)
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(QString NameFull READ NameFull WRITE SetNameFull)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(TObjectID OrgID READ GetOrgId WRITE SetOrgId)
    Q_PROPERTY(int IsFiscal READ IsFiscal WRITE SetIsFiscal)
    Q_PROPERTY(TpdOrg *Org READ GetOrg)
public:
    Q_INVOKABLE explicit TpdPdr(TFWObject *owner = nullptr);

    // The first sub-division of that name (upper-cased, blanks trimmed); id 0 when none.
    static TpdPdr *CreateByName(TFWObject *owner, const QString &name);
    // The number arrives as text although m_num is an int; TSQLpdPdr::OpenByNum takes it as text
    // too.
    bool LoadByNum(const QString &num);
    // Fails with "Запись не уникальна." when another sub-division has the number.
    void CheckNumUnique();

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v, true); }
    int Num() const { return m_num; }
    void SetNum(int v) { SetIntegerField(m_num, v); }
    QString Address() const { return m_address; }
    void SetAddress(const QString &v) { SetStringField(m_address, v); }
    QString NameFull() const { return m_nameFull; }
    void SetNameFull(const QString &v) { SetStringField(m_nameFull, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }
    // Not const, unlike the plain getters, as is GetOrg. The organisation is held twice, as
    // m_orgId and as m_org, and both accessors answer for the same reference.
    TObjectID GetOrgId();
    void SetOrgId(TObjectID v);
    TpdOrg *GetOrg();
    // An int and not a bool, starting at 0, so that it can be stored through SetIntegerField like
    // the number.
    int IsFiscal() const { return m_isFiscal; }
    void SetIsFiscal(int v) { SetIntegerField(m_isFiscal, v); }

    QVariant GetKodValue() const override { return m_num; }
    // QVariant::toInt gives 0 for text that is not a whole number: "12" becomes 12, while "12a"
    // and an empty string become 0. That 0 equals the initial m_num, so a bad key looks the same
    // as a number never set.
    void AssignKod(const QVariant &key) override { SetNum(key.toInt()); }
    bool LoadByKodValue(const QVariant &key) override;
    bool GetPropertyCaption(const QString &name, QString &caption) const override;
    // Shows the name, although the key is the number; a user who picks by number sees the name as
    // confirmation.
    void GetDisplayText(QString &text) const override { text = m_name; }
    int GetBookNumber() const { return 6002; }

private:
    QString m_name;
    int m_num = 0;
    QString m_address;
    QString m_nameFull;
    QString m_rem;
    // The id and the pointer in m_org describe one organisation. Change them together through
    // SetOrgId; writing the id alone would leave the pointer on the former organisation.
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    int m_isFiscal = 0;
};

// A natural person. Changing a part of the name on an idle person rebuilds the short name
// and the full name (BuildNames); loading keeps the stored ones.
class TpdPeople : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Физические лица")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString Address READ Address WRITE SetAddress)
    Q_PROPERTY(QString Telephone READ Telephone WRITE SetTelephone)
    Q_PROPERTY(QString Passport READ Passport WRITE SetPassport)
    Q_PROPERTY(TObjectID OrgID READ GetOrgID WRITE SetOrgID)
    Q_PROPERTY(QString Surname READ Surname WRITE SetSurname)
    Q_PROPERTY(QString FirstName READ FirstName WRITE SetFirstName)
    Q_PROPERTY(QString SecondName READ SecondName WRITE SetSecondName)
    Q_PROPERTY(int Sex READ Sex WRITE SetSex)
    Q_PROPERTY(QString DocType READ DocType WRITE SetDocType)
    Q_PROPERTY(QString DocIssue READ DocIssue WRITE SetDocIssue)
    Q_PROPERTY(TDateTime DocDat READ DocDat WRITE SetDocDat)
    Q_PROPERTY(QString NameTo READ NameTo WRITE SetNameTo)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
    Q_PROPERTY(QString email READ email WRITE Setemail)
    Q_PROPERTY(TpdOrg *Org READ GetOrg)
    Q_PROPERTY(QString SexName READ GetSexName)
public:
    Q_INVOKABLE explicit TpdPeople(TFWObject *owner = nullptr);

    QString Name() const { return m_name; }
    // Stores the short name alone and does not split it into surname and initials. A name set by
    // hand therefore lasts until a part of the name is next changed on an idle person, when
    // BuildNames replaces it.
    void SetName(const QString &v) { SetStringField(m_name, v, true); }
    QString Address() const { return m_address; }
    void SetAddress(const QString &v) { SetStringField(m_address, v); }
    QString Telephone() const { return m_telephone; }
    void SetTelephone(const QString &v) { SetStringField(m_telephone, v); }
    QString Passport() const { return m_passport; }
    void SetPassport(const QString &v) { SetStringField(m_passport, v); }
    TObjectID GetOrgID();
    void SetOrgID(TObjectID v);
    TpdOrg *GetOrg();
    QString Surname() const { return m_surname; }
    // Goes through setNamePart and not SetStringField, as do the other two parts, because a
    // changed part has to reach the short and full names as well. A plain field write here would
    // leave both out of date.
    void SetSurname(const QString &v) { setNamePart(m_surname, v); }
    QString FirstName() const { return m_firstName; }
    void SetFirstName(const QString &v) { setNamePart(m_firstName, v); }
    QString SecondName() const { return m_secondName; }
    void SetSecondName(const QString &v) { setNamePart(m_secondName, v); }
    int Sex() const { return m_sex; }
    void SetSex(int v) { SetIntegerField(m_sex, v); }
    // The property SexName has no WRITE, so the text follows from the person's data and is changed
    // through Sex.
    QString GetSexName() const;
    QString DocType() const { return m_docType; }
    void SetDocType(const QString &v) { SetStringField(m_docType, v); }
    QString DocIssue() const { return m_docIssue; }
    void SetDocIssue(const QString &v) { SetStringField(m_docIssue, v); }
    TDateTime DocDat() const { return m_docDat; }
    void SetDocDat(TDateTime v) { SetDateTimeField(m_docDat, v); }
    QString NameTo() const { return m_nameTo; }
    // Like SetName, writes one stored text and leaves the three parts untouched, so a later change
    // of a part can overwrite it.
    void SetNameTo(const QString &v) { SetStringField(m_nameTo, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }
    QString email() const { return m_email; }
    void Setemail(const QString &v) { SetStringField(m_email, v); }

    // Name: the surname, a blank and the initials with points; NameTo: the three parts.
    void BuildNames();

    void GetDisplayText(QString &text) const override { text = m_name; }
    int GetBookNumber() const { return 6038; }

private:
    // The field is passed by reference, so one body serves all three parts. Pass m_surname,
    // m_firstName or m_secondName; any other member would have the names rebuilt from parts that
    // did not change.
    void setNamePart(QString &field, const QString &v);

    // Kept as data of its own and not computed on reading, as is m_nameTo. A loaded person may
    // thus carry a short name that differs from what BuildNames would give for the same parts.
    QString m_name;
    QString m_address;
    QString m_telephone;
    QString m_passport;
    TObjectID m_orgId;
    TpdOrg *m_org = nullptr;
    QString m_surname;
    QString m_firstName;
    QString m_secondName;
    int m_sex = 0;
    QString m_docType;
    QString m_docIssue;
    TDateTime m_docDat;
    QString m_nameTo;
    QString m_rem;
    QString m_email;
};

// An employee: a person in a sub-division and a post, known by its tab number, which is
// also its code. IsMol marks a financially responsible person.
class TpdEmployes : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Сотрудник")
    Q_PROPERTY(TObjectID PeopleId READ GetPeopleID WRITE SetPeopleID)
    Q_PROPERTY(QString TabNum READ TabNum WRITE SetTabNum)
    Q_PROPERTY(TObjectID PdrId READ GetPdrID WRITE SetPdrID)
    Q_PROPERTY(TObjectID PostId READ GetPostID WRITE SetPostID)
    Q_PROPERTY(TDateTime DatIn READ DatIn WRITE SetDatIn)
    Q_PROPERTY(TDateTime DatOut READ DatOut WRITE SetDatOut)
    Q_PROPERTY(TPickObject *IsMol READ GetIsMol)
    Q_PROPERTY(QString ImageFile READ ImageFile WRITE SetImageFile)
    Q_PROPERTY(TObjectID LinkID READ LinkID WRITE SetLinkID)
    Q_PROPERTY(TpdPeople *People READ GetPeople)
    Q_PROPERTY(TpdPdr *Pdr READ GetPdr)
    Q_PROPERTY(TpdPost *Post READ GetPost)
    Q_PROPERTY(QString PdrName READ GetPdrName)
    Q_PROPERTY(QString PostName READ GetPostName)
    Q_PROPERTY(QString Name READ GetName)
public:
    // The IsMol values by index.
    static const QStringList &MolKindNames();

    Q_INVOKABLE explicit TpdEmployes(TFWObject *owner = nullptr);

    // The first employee of the tab number (optionally within the user's work period),
    // of the class the call names; id 0 when none.
    static TpdEmployes *CreateByTabNum(TPDClass cls, TFWObject *owner, const QString &tabNum, bool inWorkPeriod);
    // Fills this object, where CreateByTabNum returns a new one. Pass false for inWorkPeriod to
    // find an employee outside the user's work period; LoadByKodValue does not offer that choice.
    bool LoadByTabNum(const QString &tabNum, bool inWorkPeriod);
    // Takes no arguments, since the question concerns this employee's own number; the query of the
    // same name in TSQLpdEmployes receives the number and an id.
    bool TabNumExists();

    TObjectID GetPeopleID();
    // Sets the person by id. m_peopleId and m_people stand for one reference, and the same pairing
    // holds for the sub-division and the post, so go through the setters and do not assign one
    // half.
    void SetPeopleID(TObjectID v);
    TpdPeople *GetPeople();
    QString TabNum() const { return m_tabNum; }
    // Key entry on a reference; otherwise stores the number and makes it the code as well.
    void SetTabNum(const QString &v);
    TObjectID GetPdrID();
    void SetPdrID(TObjectID v);
    TpdPdr *GetPdr();
    TObjectID GetPostID();
    void SetPostID(TObjectID v);
    TpdPost *GetPost();
    TDateTime DatIn() const { return m_datIn; }
    void SetDatIn(TDateTime v) { SetDateTimeField(m_datIn, v); }
    TDateTime DatOut() const { return m_datOut; }
    void SetDatOut(TDateTime v) { SetDateTimeField(m_datOut, v); }
    // The property has no WRITE, so callers receive the pick object and work on it but cannot put
    // another in its place. The possible values are listed by MolKindNames.
    TPickObject *GetIsMol();
    QString ImageFile() const { return m_imageFile; }
    void SetImageFile(const QString &v) { SetStringField(m_imageFile, v); }
    // The employee's own link, which hides the reference books' one.
    TObjectID LinkID() const { return m_linkId; }
    // The link is a bare id with no object pointer beside it, so SetIDField is used here and no
    // cached object has to follow the change.
    void SetLinkID(TObjectID v) { SetIDField(m_linkId, v); }
    // The class has no name field: the name belongs to the person, as PdrName and PostName belong
    // to the sub-division and the post. None of the three properties has a WRITE, so a correction
    // is made on the referenced object.
    QString GetName();
    QString GetPdrName();
    QString GetPostName();

    QVariant GetKodValue() const override { return m_tabNum; }
    // Hands the key on as text, so "007" reaches SetTabNum with its zeros, whereas
    // TpdPdr::AssignKod would turn it into 7. Going through SetTabNum keeps typed keys under the
    // same rules as a direct assignment.
    void AssignKod(const QVariant &key) override { SetTabNum(key.toString()); }
    // Within the user's work period, always.
    bool LoadByKodValue(const QVariant &key) override;
    void GetDisplayText(QString &text) const override;
    // TpdMol does not redeclare this, so a financially responsible person reports 6039 too.
    int GetBookNumber() const { return 6039; }

private:
    TObjectID m_peopleId;
    TpdPeople *m_people = nullptr;
    QString m_tabNum;
    TObjectID m_pdrId;
    TpdPdr *m_pdr = nullptr;
    TObjectID m_postId;
    TpdPost *m_post = nullptr;
    TDateTime m_datIn;
    TDateTime m_datOut;
    // Null until something sets it, so read it through GetIsMol and not directly.
    TPickObject *m_isMol = nullptr;
    QString m_imageFile;
    TObjectID m_linkId;
};

// A financially responsible person: an employee seen through is_mol.
class TpdMol : public TpdEmployes
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Мол")
public:
    // The class adds no fields or methods of its own. The tab number, the references and the key
    // handling all come from TpdEmployes, and a change there affects MOLs as well.
    Q_INVOKABLE explicit TpdMol(TFWObject *owner = nullptr);
};

// Days on which one employee (or every one, EmployesId 0) does not work, DatBeg to DatEnd.
class TpdEmployesSalaryFrez : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Нерабочие дни")
    Q_PROPERTY(TObjectID EmployesId READ EmployesId WRITE SetEmployesId)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(TpdEmployes *Employes READ Employes)
public:
    Q_INVOKABLE explicit TpdEmployesSalaryFrez(TFWObject *owner = nullptr);
    // Asks ReferenceID with both halves of the reference instead of returning m_employesId, so the
    // id is taken with the held object in view.
    TObjectID EmployesId() { return ReferenceID(m_employesId, m_employes); }
    // Both fields are passed so that they can change together. Assigning m_employesId alone would
    // leave m_employes pointing at the former employee.
    void SetEmployesId(TObjectID v) { SetReference(m_employesId, m_employes, v); }
    // The pointer comes first and the id second, the reverse of ReferenceID and SetReference. A
    // period with id 0 applies to everyone and names no employee, so test the id before using the
    // result.
    TpdEmployes *Employes() { return GetReference(m_employes, m_employesId); }
    TDateTime DatBeg() const { return m_datBeg; }
    // Does not look at DatEnd, and SetDatEnd does not look at DatBeg, so the two can be set in
    // either order, for instance while a period is being moved.
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

private:
    TObjectID m_employesId;
    TpdEmployes *m_employes = nullptr;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
    QString m_info;
};

class TpdPostList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPostList(TFWObject *owner = nullptr);
    // The cast is unchecked: a null current item stays null, but an item of another class would
    // give undefined behaviour. The list must therefore hold TpdPost objects or descendants; the
    // Current methods of the sub-division and person lists rely on the same rule.
    TpdPost *Current() const { return static_cast<TpdPost *>(GetCurrent()); }
};

class TpdPdrList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPdrList(TFWObject *owner = nullptr);
    TpdPdr *Current() const { return static_cast<TpdPdr *>(GetCurrent()); }
};

class TpdPeopleList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdPeopleList(TFWObject *owner = nullptr);
    // The persons of an organisation.
    static TpdPeopleList *CreateByOrg(TFWObject *owner, TObjectID orgId);
    TpdPeople *Current() const { return static_cast<TpdPeople *>(GetCurrent()); }
};

class TpdEmployesList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdEmployesList(TFWObject *owner = nullptr);
    // The caller chooses the class of the items, for example TpdMol. It must be TpdEmployes or
    // derive from it, because GetItemAt casts without a check.
    static TpdEmployesList *CreateAllEmployes(TFWObject *owner, TPDClass itemClass);
    // The employees with salary settings in the organisation.
    static TpdEmployesList *CreateBySalaryOrg(TFWObject *owner, TObjectID orgId);
    TpdEmployes *GetItemAt(int index) const { return static_cast<TpdEmployes *>(Item(index)); }
};

class TpdMolList : public TpdEmployesList
{
    Q_OBJECT
public:
    // Derives from the employee list, so GetItemAt is inherited and returns TpdEmployes *; use
    // Current for the narrower type.
    Q_INVOKABLE explicit TpdMolList(TFWObject *owner = nullptr);
    // Every employee whose is_mol is set (0 included).
    static TpdMolList *CreateMols(TFWObject *owner, TPDClass itemClass);
    // The MOLs of the sub-division; of every sub-division for 0.
    static TpdMolList *CreateByPdr(TFWObject *owner, TObjectID pdrId);
    static TpdMolList *CreateByPdrPost(TFWObject *owner, TObjectID pdrId, TObjectID postId);
    // Uses qobject_cast where the other lists use static_cast. CreateMols accepts an item class
    // from the caller, and if the current item is a plain TpdEmployes the result is null and not a
    // wrongly typed pointer, so callers must test for null.
    TpdMol *Current() const { return qobject_cast<TpdMol *>(GetCurrent()); }
};

class TpdEmployesSalaryFrezList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdEmployesSalaryFrezList(TFWObject *owner = nullptr);
    // The periods of the employee (or of everyone) that overlap the range, ends included.
    static TpdEmployesSalaryFrezList *CreateForPeriod(TFWObject *owner, TObjectID employesId, TDateTime begin,
                                                      TDateTime end);
    TpdEmployesSalaryFrez *GetItemAt(int index) const { return static_cast<TpdEmployesSalaryFrez *>(Item(index)); }
};

class TSQLpdPost : public TSQLObject3
{
    Q_OBJECT
public:
    // Takes a session and has no default for it, unlike the objects and lists, which take an
    // optional owner: a query cannot be built without naming the session it runs in.
    Q_INVOKABLE explicit TSQLpdPost(TDMSession *session);
    QString TableName() const override { return QStringLiteral("post"); }
    QString IdFieldName() const override { return QStringLiteral("post_id"); }
    void OpenByName(const QString &name);
};

class TSQLpdPdr : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdPdr(TDMSession *session);
    QString TableName() const override { return QStringLiteral("pdr"); }
    QString IdFieldName() const override { return QStringLiteral("pdr_id"); }
    void OpenByNum(const QString &value);
    void OpenByName(const QString &name);
    // The id accompanies the number so that a stored sub-division can be told apart from others.
    // Without it, checking a record that already has number 5 would find that very record and
    // report a duplicate.
    bool NumExists(int num, TObjectID id);
};

class TdmPeople : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmPeople(TDMSession *session);
    QString TableName() const override { return QStringLiteral("people"); }
    // The key column is plain "id" here and in employes, while post, pdr and employes_salary_frez
    // use the table name followed by "_id". Hand-written SQL joining these tables has to keep to
    // that difference.
    QString IdFieldName() const override { return QStringLiteral("id"); }
};

class TSQLpdEmployes : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdEmployes(TDMSession *session);
    QString TableName() const override { return QStringLiteral("employes"); }
    QString IdFieldName() const override { return QStringLiteral("id"); }

    void OpenAllEmployes();
    void OpenMols();
    void OpenMolsByPdr(TObjectID pdrId);
    void OpenMolsByPdrPost(TObjectID pdrId, TObjectID postId);
    void OpenBySalaryOrg(TObjectID orgId);
    // The flag has the same meaning as in TpdEmployes::LoadByTabNum and CreateByTabNum.
    void OpenByTabNum(const QString &tabNum, bool inWorkPeriod);
    bool TabNumExists(const QString &tabNum, TObjectID id);
};

// Inherits TableName and IdFieldName, so MOLs are rows of employes and a MOL's id is an employee's
// id. Overriding either name here would break that identity.
class TSQLpdMol : public TSQLpdEmployes
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLpdMol(TDMSession *session);
};

class TdmEmployesSalaryFrez : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmEmployesSalaryFrez(TDMSession *session);
    QString TableName() const override { return QStringLiteral("employes_salary_frez"); }
    QString IdFieldName() const override { return QStringLiteral("employes_salary_frez_id"); }
    // With ends included, a period overlaps the range when it begins no later than the range's end
    // and ends no earlier than the range's start. Days 10 to 14 overlap a range of 14 to 20,
    // sharing day 14, but not one of 15 to 20.
    void OpenForPeriod(TObjectID employesId, TDateTime begin, TDateTime end);
};

void RegisterStaffClasses();
