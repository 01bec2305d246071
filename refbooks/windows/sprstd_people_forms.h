// The windows of the natural persons: the list, the person dialog and the persons frame of an
// organisation.
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/nsi/form_base_nsi.h>
#include <forms/lists/frame_base_grid.h>

#include <memory>

class QComboBox;
class QTabWidget;
class TbrxDBButtonEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TDMSession;
class TpdOrg;

// "Физические лица" (opens maximised). List type 1 lists the persons of the organisation whose
// id is the list parameter (new persons belong to it), type 2 the persons whose name is like
// element 0 of the parameter within the organisation of element 1.
class TFormPeople : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6038")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("PDClass", "TpdPeople")
    Q_CLASSINFO("PDListClass", "TpdPeopleList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormPeople(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormPeople() override;

    static TFormClass GetDialogClass();
    void CreateListByType() override;
    TPDList *NewList() override;
    // The typed name of an unknown person: asked " не найден. Добавить?"; Yes stores a person of
    // that name in the organisation (the default value of the opener) and opens its dialog. The
    // person's id when the dialog ends with OK; otherwise the person is deleted again and 0.
    TObjectID CreateByName(const QString &name) override;
    TObjectID CreateByName(const QString &name, TObjectID orgId);

    void InsertPerson();
    void EditPerson();
    void CopyPerson();
    void ViewPerson();
    // The base delete; a person other records refer to stays, with the dialog's message.
    void DeletePerson();

protected:
    void FormShow() override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// "Физические лица" of one person. An empty code becomes the person's id; the organisation is
// typed (found through the organisations book) or chosen.
class TFormPeopleDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdPeople")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormPeopleDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The message of a person that cannot go because other records refer to it.
    static QString IdConstraintMessage();

    void LoadDetails() override;
    bool ApplyChanges() override;
    // The typed organisation text: the organisation FindNsiID finds for it becomes OrgID.
    void OrgTextTyped(const QString &text);

    QTabWidget *pcMain;
    TbrxDBEdit *edName;
    TbrxDBEdit *edKod;
    TbrxDBEdit *edCondition;
    TbrxDBEdit *edSurname;
    TbrxDBEdit *edFirstName;
    TbrxDBEdit *edSecondName;
    TbrxDBEdit *edAddress;
    TbrxDBEdit *edTelephone;
    TbrxDBEdit *edDocType;
    TbrxDBEdit *edPassport;
    TbrxDBEdit *edDocIssue;
    TbrxDBButtonEdit *edOrg;
    QComboBox *cbSex;
    TbrxDBDateEdit *edDocDat;
    TbrxDBEdit *edEmail;
    TbrxDBButtonEdit *edLinkID;
    TbrxDBEdit *edRem;
    TbrxDBEdit *edNameTo;
};

// The persons of one organisation inside its dialog. It works in the session the dialog gives
// and neither commits nor rolls back: the dialog's opener decides about the whole.
class TFramePeople : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFramePeople(QWidget *owner = nullptr, const QString &name = QString());

    void SetOrg(TpdOrg *org, TDMSession *session);
    TpdOrg *Org() const { return m_org; }
    // Called after a person was added or edited with OK.
    std::function<void()> OnOrgModified;

    void aRefreshExecute();
    // A new person of the organisation in its dialog; cancelled, it leaves the list again.
    void aInsertExecute();
    void aEditExecute();

private:
    void showPerson(TObjectID id);

    TpdOrg *m_org = nullptr;
    TDMSession *m_session = nullptr;
};
