// "Поиск билетов": the ticket search by period, numbers, cashier, passenger and booking number,
// with the ticket's reservation-system text, change log and fiscal operations below the list,
// and the ticket templates made from a found ticket.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <core/base/fw_types.h>

#include <QList>
#include <QPair>
#include <QVariant>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TbrxButtonEdit;
class TFrameFlowLog;
class TFrameScsFiscalOperations;

class TFormScsSaleSearch : public TFormFlowDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "51015")
    Q_CLASSINFO("ModuleName", "scs_.bpl")
    Q_CLASSINFO("PDClass", "TpdSale")
    Q_CLASSINFO("PDListClass", "TpdSaleList")
public:
    Q_INVOKABLE explicit TFormScsSaleSearch(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSaleSearch() override;

    // The list condition with its values, each bound as a parameter by its name.
    struct TWhere
    {
        QString Text;
        QList<QPair<QString, QVariant>> Values;
    };
    TWhere GetWhere();

    void CreateListByFilter() override;
    void LoadList() override;
    void DBGridDblClick() override;
    // The search works over every process of the node's sales.
    bool FilterByTreeProcess() override { return false; }

    // Whether the window's generic search (its filter frame) is there.
    bool GenericSearchAvailable() const;
    bool Searched() const { return m_searched; }
    TObjectID KassirID() const { return m_kassirId; }

    // --- commands ---------------------------------------------------------------------------
    // "Найти": the numbers checked, the list refreshed, the details filled for the current row.
    void btFindClick();
    // "Расширенный ...": the list's generic search.
    void btExtendedClick();
    // "В шаблон": a ticket template made from the current ticket.
    void btTemplateClick();
    // "Сбросить состояние": the current ticket loses its condition.
    void pmResetConditionClick();
    // "Печать": the framework's document print.
    void btPrintClick();
    void ChooseKassir();
    void ClearKassir();
    // The details of the current row ("Маска", "Лог", "Чек").
    void FillDetails();

    // --- controls ---------------------------------------------------------------------------
    QGroupBox *pnFilter = nullptr;
    QDateEdit *edDatBeg = nullptr;
    QDateEdit *edDatEnd = nullptr;
    QLineEdit *edSabreNum = nullptr;
    QLineEdit *edNum = nullptr;
    TbrxButtonEdit *edKassir = nullptr;
    QLineEdit *edFio = nullptr;
    QLineEdit *edPnr = nullptr;
    QPushButton *btFind = nullptr;
    QPushButton *btExtended = nullptr;
    QPushButton *btTemplate = nullptr;
    QPushButton *btPrint = nullptr;
    QAction *aTemplate = nullptr;
    QAction *pmResetCondition = nullptr;
    QTabWidget *pcDetails = nullptr;
    QPlainTextEdit *memMask = nullptr;
    TFrameFlowLog *frLog = nullptr;
    TFrameScsFiscalOperations *frCheck = nullptr;

protected:
    void FormShow() override;

private:
    // The sale of the current row; 0 without one.
    TObjectID currentSaleId() const;
    // Refreshes the list with the details held back, puts the cursor on the sale and fills them.
    void refreshTo(TObjectID saleId);
    bool m_searched = false;
    bool m_detailsFollow = true;
    TObjectID m_kassirId;
};

void RegisterScsSaleSearchForm();
void UnregisterScsSaleSearchForm();
