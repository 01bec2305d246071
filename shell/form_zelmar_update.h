// The scheduler window "Планировщик": the scheduled procedures, their edit dialog, running
// chosen ones at once and the test mail of a procedure's mailing setting.
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid.h>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class TbrxDBButtonEdit;
class TbrxDBCheckEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TbrxDBPickEdit;
class TbrxDBTimeEdit;
class TOperationsDlg;

// The folder and file choosers of the window and its dialog (the standard dialogs unless
// replaced; tests answer them). Each gets the current text and answers the chosen path, empty
// when nothing was chosen.
std::function<QString(QWidget *parent, const QString &current)> &ZelmarUpdateFolderChooser();
std::function<QString(QWidget *parent, const QString &current)> &ZelmarUpdateFileChooser();
// A chosen folder as the Path column keeps it: ending in exactly one "/" (none for no folder).
QString ZelmarUpdateFolderPath(const QString &folder);

// The list of scheduled procedures. The side bar "Процедуры" chooses the kind of procedure the
// list shows ("Прочие" every one, "Исходящие" and "Входящие" those of that TypeProc); closing
// the window reloads the main window's scheduled procedures and starts its scheduler again.
class TFormZelmarUpdate : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6112")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdZelmarUpdate")
    Q_CLASSINFO("PDListClass", "TpdZelmarUpdateList")
public:
    Q_INVOKABLE explicit TFormZelmarUpdate(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormZelmarUpdate() override;

    // The kind of procedure shown: 0 every one, 1 sending, 2 receiving.
    int Kind() const { return m_kind; }
    QListWidget *SideBar() const { return m_sideBar; }
    QLabel *lbMessage() const { return m_message; }
    QPushButton *bExecute() const { return m_execute; }
    QAction *aExecuteScript() const { return m_executeAction; }

    // The side bar's item: its kind, its caption into lbMessage, the list read again.
    void dxSideBar1ItemClick(int row);
    // "Выполнить" (Ctrl+E): the selected procedures in selection order (the current one without a
    // selection), then "Выполнено" and the list read again.
    void aExecuteScriptExecute();
    // The grid's choose buttons on the current row.
    void DBGridUserButtonClick();
    void DBGridUserMessageButtonClick();
    void DBGridPathButtonClick();
    void DBGridNextProcButtonClick();
    void DBGridDblClick() override;

    void CreateListByFilter() override;
    void LoadList() override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void runOperation(void (TOperationsDlg::*step)());
    void chooseUserInto(const QString &field);

    QListWidget *m_sideBar = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_execute = nullptr;
    QAction *m_executeAction = nullptr;
    std::unique_ptr<TOperationsDlg> m_ops;
    bool m_opsReady = false;
    int m_kind = 0;
};

// One scheduled procedure: the page "Настройка" with the procedure, its start parameters (for
// administrators of the node only; the dialog is 725 pixels wide with them, 360 without) and
// the results of its runs, and the page "Прочее" with its mailing setting and the test mail.
class TFormZelmarUpdateDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdZelmarUpdate")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormZelmarUpdateDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The pick lists of the names, start kinds and procedure kinds, and the mailing address.
    void LoadDetails() override;
    // The inherited apply, then the procedure stored.
    bool ApplyChanges() override;

    void edUserButtonClick();
    void edUserMessageButtonClick();
    void edPathButtonClick();
    void edFlowMailExpAddressClick();
    void chInMainFormClick();
    // Sends "Тестовое письмо" through the procedure's mailing setting on the second session;
    // "Успешно отправлено" when it went.
    void btSendTestMailClick();

    QTabWidget *pages;
    QGroupBox *gbProc;
    QGroupBox *gbStart;
    QGroupBox *gbResult;
    QGroupBox *gbMail;
    TbrxDBButtonEdit *edUser;
    TbrxDBPickEdit *edName;
    TbrxDBEdit *edNameRus;
    TbrxDBEdit *edVersion;
    TbrxDBEdit *edInfo;
    TbrxDBPickEdit *edTypeObject;
    TbrxDBEdit *edMinutes;
    TbrxDBDateEdit *edDateRun;
    TbrxDBTimeEdit *edTimeRun;
    TbrxDBButtonEdit *edPath;
    TbrxDBEdit *edURL;
    TbrxDBEdit *edParams;
    TbrxDBEdit *edSortIndex;
    TbrxDBPickEdit *edTypeProc;
    TbrxDBCheckEdit *chInMainForm;
    TbrxDBButtonEdit *edUserMessage;
    TbrxDBEdit *edNextProc;
    TbrxDBEdit *edDateDone;
    TbrxDBEdit *edUpdateVersion;
    TbrxDBButtonEdit *edFlowMailExpAddress;
    TbrxDBCheckEdit *chOnlyError;
    QPushButton *btSendTestMail;

protected:
    void FormShow() override;

private:
    void showMailAddress();
    void choosePick(TbrxDBPickEdit *edit, int index);
};

// Registers the window and its dialog; a second call registers nothing twice.
void RegisterZelmarUpdateForms();
