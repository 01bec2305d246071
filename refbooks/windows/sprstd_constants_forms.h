// The settings windows: the installation-wide settings and those of the current user.
#pragma once

#include <forms/base/form_base_mdi.h>

#include <functional>
#include <memory>

class QComboBox;
class QPushButton;
class QTabWidget;
class TbrxButtonEdit;
class TbrxCheckEdit;
class TbrxDateEdit;
class TbrxEdit;
class TDMSession;

// The folder a folder dialog answers (empty when none was chosen); tests replace it.
using TChooseFolderHandler = std::function<QString(QWidget *parent, const QString &current)>;
TChooseFolderHandler SetChooseFolderHandler(TChooseFolderHandler handler);
// The folder the folder dialog (or the handler) answers, with its trailing separator; empty
// when none was chosen.
QString ChooseSettingsFolder(QWidget *parent, const QString &current);

// The answer of the closing question of a changed settings window: QMessageBox::Yes, No or
// Cancel; tests replace it.
using TAskSaveChangesHandler = std::function<int(QWidget *parent, const QString &text)>;
TAskSaveChangesHandler SetAskSaveChangesHandler(TAskSaveChangesHandler handler);

// The common part of the two windows: the modified flag, saving, and the closing question.
class TFormConstantsBase : public TFormBaseFMdi
{
    Q_OBJECT
public:
    explicit TFormConstantsBase(QWidget *owner, const QString &keySuffix);
    ~TFormConstantsBase() override;

    QPushButton *btSave;
    QPushButton *btExit;
    bool IsModified() const { return m_modified; }
    // Marks a change: saving becomes possible.
    void SetChanged();
    // Runs the save; false when a check refused it (its message shown).
    bool Save();

protected:
    // Checks and writes; answers false when a check refused (after its message).
    virtual bool SaveSettings(TDMSession *session) = 0;
    void closeEvent(QCloseEvent *event) override;
    void ResetModified();

private:
    bool m_modified = false;
};

// "Общие настройки". Only members of the user group with id -2, directly or through nested
// groups, may change them; everyone else sees them read-only.
class TFormConstantsGlobal : public TFormConstantsBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6051")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormConstantsGlobal(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormConstantsGlobal() override;

    bool CanChange() const { return m_canChange; }

    TbrxButtonEdit *edOrg;
    TbrxButtonEdit *edCurrency;
    TbrxButtonEdit *edBaseCurrency;
    TbrxButtonEdit *edKursType;
    TbrxButtonEdit *edBoss;
    TbrxButtonEdit *edBookKeeper;
    TbrxDateEdit *deClose;
    TbrxEdit *edMaxWindows;
    TbrxButtonEdit *edReportsFolder;
    TbrxButtonEdit *edReportsList;
    TbrxButtonEdit *edReportsFolderSave;
    TbrxEdit *edIncId;
    TbrxEdit *edCurrentId;
    TbrxCheckEdit *cbReverseCourse;
    TbrxCheckEdit *cbFinances;
    TbrxCheckEdit *cbOpenForms;
    QComboBox *cmbIdKind;
    QComboBox *cmbOptimizer;

protected:
    void FormShow() override;
    bool SaveSettings(TDMSession *session) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
    bool m_canChange = false;
};

// "Настройки пользователя": the current user's work period and date, organisation group, folder
// of form settings and font size.
class TFormConstantsBso : public TFormConstantsBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6050")
    Q_CLASSINFO("ModuleName", "sprstd_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormConstantsBso(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormConstantsBso() override;

    QTabWidget *pcMain;
    TbrxDateEdit *deBegin;
    TbrxDateEdit *deEnd;
    TbrxDateEdit *deWork;
    TbrxButtonEdit *edMol;
    TbrxButtonEdit *edOrgTree;
    TbrxButtonEdit *edFormFolder;
    TbrxEdit *edFont;
    QComboBox *cmbBspFormat;
    QComboBox *cmbKursKind;

protected:
    void FormShow() override;
    bool SaveSettings(TDMSession *session) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// An empty date edit shows no text and answers the null date; any other shows its date.
TDateTime DateEditValue(const TbrxDateEdit *edit);
void SetDateEditValue(TbrxDateEdit *edit, TDateTime value);
