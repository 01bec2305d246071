// The ticket office's payment check dialog.
#include "scs_check_dlg.h"

#include <sales/office/scs_office_check_folder.h>
#include <sales/office/scs_office_checks.h>

#include <fiscal/fin_check_xml.h>

#include <finance/model/fin_check.h>
#include <flow/flow_operations.h>
#include <sales/model/scs_sale.h>

#include <forms/base/slot_edge.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/form_pd_base_nsi.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

// The dialog keeps the base check dialog's behaviour and replaces only what the check button does.
TFormScsCheckDlg::TFormScsCheckDlg(QWidget *owner, const QString &keySuffix)
    : TFormFinCheckDlg(owner, keySuffix)
{
    DBGrid()->setToolTip(QStringLiteral("Двойной клик (F3) - показать билет"));
    // Drops every connection of the clicked signal, including any the base constructor made; with
    // one left, a single click would also run the base handler.
    disconnect(CheckButton(), &QPushButton::clicked, nullptr, nullptr);
    connect(CheckButton(), &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintScsCheck(); }); });
}

// Changes the working copy, then reads the type back through it, so the field shows the name the
// check itself resolves. An id that gives no type leaves the field empty.
void TFormScsCheckDlg::SetOperationType(TObjectID typeId)
{
    auto *check = qobject_cast<TpdFinCheck *>(WorkingCopy());
    check->SetFinCheckTypeId(typeId);
    OperationTypeEdit()->setText(check->FinCheckType() ? check->FinCheckType()->Name() : QString());
}

void TFormScsCheckDlg::PrintScsCheck()
{
    auto *check = qobject_cast<TpdFinCheck *>(WorkingCopy());
    if (!Validate() || !ApplyChanges())
        return;
    TDMSession *session = check->GetSession();
    // PrintFinCheck gets only the id, so the check must be stored under it first. The commit also
    // keeps the user's edits if the session is rolled back during printing.
    check->Save();
    session->Commit();
    // If this throws, the answer file, the reload and the closing below are skipped and the error
    // goes to the button's RunGuarded.
    PrintFinCheck(session, this, false, check->GetID());
    if (GetAutoLoadPrintCheck(session)) {
        // A second object is read from the database, because the working copy still holds the
        // values from before printing.
        TpdFinCheck printed(session);
        printed.Load(check->GetID());
        // The check is already printed here, so a failed answer file is only reported; the dialog
        // still reloads the check and closes as accepted.
        try {
            WriteCheckAnswerFile(session, &printed);
        } catch (const std::exception &e) {
            ShowMessage(ExceptionMessage(e) + QStringLiteral("\r\nЧек не выгружен в 1С."));
        }
    }
    check->Load(check->GetID());
    done(QDialog::Accepted);
}

TpdFinCheckLine *TFormScsCheckDlg::currentLine() const
{
    return qobject_cast<TpdFinCheckLine *>(Dataset()->GetCurrentObject());
}

void TFormScsCheckDlg::ShowSale()
{
    TpdFinCheckLine *line = currentLine();
    if (!line || line->SaleID().isNull())
        return;
    TDMSession *session = line->GetSession();
    TpdSale sale(session);
    sale.Load(line->SaleID());
    // A line can hold the id of a sale that Load does not find; the object then has no id, and the
    // user gets an error instead of an operation on nothing.
    if (!sale.HasID())
        throw EFWError(QStringLiteral("Не найден билет строки чека"));
    TProcOperationsDoc operations;
    operations.Session = session;
    operations.Operation = FlowOp::View;
    operations.ExplicitIds = true;
    operations.DocID = sale.GetID();
    operations.ProcessInID = sale.FlowProcessInID();
    operations.ExecuteSelected();
}

// A line without a sale keeps the base dialog's double click.
void TFormScsCheckDlg::DBGridDblClick()
{
    TpdFinCheckLine *line = currentLine();
    if (line && !line->SaleID().isNull())
        RunGuarded([this] { ShowSale(); });
    else
        TFormFinCheckDlg::DBGridDblClick();
}

bool TFormScsCheckDlg::FormKeyDown(QKeyEvent *event)
{
    // Only a bare F3 on a line with a sale is consumed here. F3 with a modifier, or on a line of
    // no sale, goes on to the base dialog.
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        TpdFinCheckLine *line = currentLine();
        if (line && !line->SaleID().isNull()) {
            RunGuarded([this] { ShowSale(); });
            return true;
        }
    }
    return TFormFinCheckDlg::FormKeyDown(event);
}
