// "Параметры фискального регистратора": the registrar's status, its initialisation in the
// database, the database's fiscal mode, the registrar clock, correction records, and starting
// or restarting the fiscal server. Its list page shows the fiscal operations.
#pragma once

#include "fin_sales_register_fiscal_operations_dlg.h"

#include <forms/lists/form_base_db_grid.h>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBox;
class QToolButton;
class QTreeWidget;
class TFormBaseSalesRegister;

// The path of the fiscal server program: key FrServ of section [Fr] of Settings.ini in the
// program folder.
QString FiscalServerProgramPath();

class TFormBaseSalesRegisterParams : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "12020")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFiscalOperations")
    Q_CLASSINFO("PDListClass", "TpdFiscalOperationsList")
public:
    Q_INVOKABLE explicit TFormBaseSalesRegisterParams(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseSalesRegisterParams() override;

    void FormShow() override;
    void CreateListByType() override;

    // The commands.
    void CheckFRParams();
    void FrRestart();
    void FrStart();
    void SavePort();
    void ScsMode();
    void DBMode();
    void SetDateTime();
    void ShowOperations();
    void AddCorrection();

    // The parts the user sees.
    QTreeWidget *ParamsTree() const { return m_tree; }
    QLabel *ConnectedFr() const { return m_connected; }
    QPushButton *ScsButton() const { return m_btScs; }
    QPushButton *DbButton() const { return m_btDb; }
    QPushButton *FrButton() const { return m_btFr; }
    QLabel *ScsLabel() const { return m_lbScs; }
    QLabel *DbLabel() const { return m_lbDb; }
    QLabel *FrLabel() const { return m_lbFr; }
    QComboBox *PortCombo() const { return m_port; }
    QToolBox *SideBar() const { return m_side; }
    QGroupBox *ConnectionBox() const { return m_connection; }
    QStackedWidget *Pages() const { return m_pages; }
    QString RegisterNumber() const { return m_frNum; }
    const TFiscalTotals &Totals() const { return m_totals; }

    // A chance for tests to drive the modal dialogs this window opens.
    std::function<void(QDialog *)> BeforeModal;

private:
    void refreshButtons();
    std::unique_ptr<TFormBaseSalesRegister> newClient();
    bool ping(TFormBaseSalesRegister &client);
    void initOrSwitch(bool init);
    int execModal(QDialog *dialog);

    QStackedWidget *m_pages;
    QTreeWidget *m_tree;
    QLabel *m_connected;
    QPushButton *m_btScs, *m_btDb, *m_btFr;
    QLabel *m_lbScs, *m_lbDb, *m_lbFr;
    QComboBox *m_port;
    QToolBox *m_side;
    QGroupBox *m_connection;
    QLineEdit *m_serverPath;
    QString m_frNum;
    TFiscalTotals m_totals;
    bool m_operationsShown = false;
};
