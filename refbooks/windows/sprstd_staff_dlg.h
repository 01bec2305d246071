// The employee dialog: the employee and, beside it, the person it is.
#pragma once

#include <forms/base/form_base_db.h>

#include <memory>

class QComboBox;
class QGroupBox;
class QTabWidget;
class QToolButton;
class TbrxDBButtonEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TbrxDBPickEdit;
class TpdEmployes;
class TpdPeople;

// "Сотрудник". The employee is the dialog's working copy; its person is loaded separately (named
// query "CreateByID" of people) into a second dataset, made when the employee has none, and saved
// before the employee, whose PeopleID then names it. A person needs a surname.
class TFormEmployesDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEmployes")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormEmployesDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormEmployesDlg() override;

    void LoadDetails() override;
    bool IsModified() override;
    bool ApplyChanges() override;

    TpdEmployes *Employee() const;
    // The person of the second dataset (none before loading).
    TpdPeople *Person() const;
    TPDListDataset *DatasetPeople() const;
    // A typed organisation of the person: one found by name is taken, otherwise the organisations
    // book opens on the typed text.
    void OrgTextTyped(const QString &text);
    // The person button: another person chosen for the employee, and loaded.
    void ChoosePerson();
    // The photo click: a picture file chosen becomes the employee's ImageFile.
    void ChoosePhoto();
    // Shows the picture of the file; a file that cannot be read is reported (when asked) and
    // leaves the photo empty. Answers whether it was shown.
    bool ShowPhoto(const QString &file, bool warn);

    // top panel
    TbrxDBEdit *edKod;
    TbrxDBButtonEdit *edPeople;
    TbrxDBButtonEdit *edLinkID;
    QTabWidget *pcMain;
    // "Параметры"
    TbrxDBButtonEdit *edPdr;
    TbrxDBDateEdit *edDatIn;
    TbrxDBDateEdit *edDatOut;
    TbrxDBButtonEdit *edPost;
    QGroupBox *gbPhoto;
    QToolButton *btPhoto;
    TbrxDBEdit *edTabNum;
    TbrxDBPickEdit *cbIsMol;
    // "Основные значения"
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
    // "Подробности"
    TbrxDBEdit *edRem;
    TbrxDBEdit *edNameTo;

protected:
    void FormShow() override;

private:
    void loadPerson(TObjectID peopleId);
    struct Private;
    std::unique_ptr<Private> d;
};
