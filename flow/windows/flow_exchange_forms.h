// The list windows of the exchange: the two export registers, the export and import queues and
// the mailing settings.
#pragma once

#include "flow_mail_export_dlg.h"

#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_db_grid.h>

#include <memory>

class TCxOperationsDlg;

// "Экспорт в": the export register, one row per recipient.
class TFormSysExportTo : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1013")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSysExportTo")
public:
    Q_INVOKABLE explicit TFormSysExportTo(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Экспорт от": the register of received records, grouped through the grid's group panel.
class TFormSysExportFrom : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1012")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdSysExportFrom")
public:
    Q_INVOKABLE explicit TFormSysExportFrom(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// "Очередь на экспорт": the export queue of the main session, with "Удалить все" and
// "Экспортировать" (Ctrl+Enter); activating the window reads the queue again.
class TFormFlowExport : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1010")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdExport")
public:
    Q_INVOKABLE explicit TFormFlowExport(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // Deletes every row of the list without asking, commits when the edits run in a
    // transaction, and reads the list again.
    void DeleteAllExecute();
    // Runs the export queue over the rows of the list, then reads the list again.
    void ExportExecute();
    void FormActivate();
    bool NoCtrlEnter() override;

protected:
    bool event(QEvent *event) override;
};

// "Очередь на импорт": the import queue of the exchange database. The list lives in the exchange
// session, which the window connects on show and before every refresh, edit, insert and delete,
// and disconnects when it closes.
class TFormFlowImport : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1020")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdImport")
public:
    Q_INVOKABLE explicit TFormFlowImport(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // "Выбрать файл для импорта" (Ctrl+O): an exchange archive chosen in the open dialog takes
    // the place of the exchange database; the session is connected again and the list read.
    void ChooseFileExecute();
    // "Импортировать" (Ctrl+Enter): the import queue over the rows of the list, with the
    // interactive resolver of missing references for its duration, then the list read again.
    void ImportExecute();
    bool NoCtrlEnter() override;

    // Connects the exchange database for the list. Without an exchange folder, or with a folder
    // that holds no exchange database yet, the queue is empty: the window says why in its note
    // and the answer is false. Any other failure to connect raises.
    bool OpenExchange();
    // What the window says about its exchange database (empty when it is open).
    QString Note() const { return m_note; }

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void ensureConnected();
    void setNote(const QString &text);

    QString m_note;
    bool m_open = false;
    bool m_showing = false;
};

// The mailing dialog as the list opens it: OK also stores the setting, since the operations
// helper leaves storing to the dialog.
class TFlowMailExportListDlg : public TFlowMailExportDlg
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFlowMailExportListDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    bool ApplyChanges() override;
};

// "Список адресов": the mailing settings on the second grid family; edit, insert, copy and the
// form command go through one operations helper with the dialog TFlowMailExportDlg.
class TFlowMailExport : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "1033")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFlowMailExport")
public:
    Q_INVOKABLE explicit TFlowMailExport(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFlowMailExport() override;

    // The helper, made on first use.
    TCxOperationsDlg *Operations();

private:
    std::unique_ptr<TCxOperationsDlg> m_operations;
};

// Registers the exchange list windows in the form registry under their captions.
void RegisterFlowExchangeForms();
