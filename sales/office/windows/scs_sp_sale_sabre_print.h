// Ticket printing of the loaded-tickets window: the buttons "Печать" and "Просмотр" with the
// e-ticket menu, printing on the ticket printers, the print question, and recording the print.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;
class TDMSession;
class TpdSale;

// The printing part of the loaded-tickets window. The window makes it with its session, itself
// as the owner of the question boxes, a function giving the current and selected sale ids and
// one refreshing its list (which restores the grid's multi-selection), and installs its buttons.
// Failures of the commands reach the user through the slot edge (ShowMessage).
class TScsSpSaleSabrePrinting : public QObject
{
    Q_OBJECT
public:
    struct TSelection
    {
        TObjectID Current;
        QList<TObjectID> Selected;
    };
    using TSelectionSource = std::function<TSelection()>;

    TScsSpSaleSabrePrinting(TDMSession *session, QWidget *owner, TSelectionSource selection,
                            std::function<void()> refresh);
    ~TScsSpSaleSabrePrinting() override;

    // The buttons "Печать" and "Просмотр" (with the menu pmEtkt) into the window's layout or
    // tool bar; the hidden item "Печать" goes into the menu.
    void InstallButtons(QBoxLayout *layout);
    void InstallButtons(QToolBar *bar);
    // Showing step 1: the saved action of "Просмотр" (ScsSpSaleSabre_Preview_Tag).
    void FormShow();
    // Closing: the action of "Просмотр" is saved.
    void FormClose();
    // The English captions when the interface language is English (locale 1033).
    void Localize();

    // The window's transaction mode: a failed confirmation rolls back only in explicit mode (a
    // failed print always rolls back its ticket).
    void SetExplicitTransactions(bool on) { m_explicitTransactions = on; }
    // Focuses the window's grid after a command.
    std::function<void()> FocusGrid;

    void btPrintClick();
    // Prints one ticket; yesToAll is the answer shared by the rows of one command.
    void Print(TpdSale *sale, bool &yesToAll);
    // The confirmation without printing (pushing, "В напечатанные").
    void PrintConfirm(TpdSale *sale, int ownerKind);
    void btPreviewClick();
    // The print step of the action "Просмотр"; acts only while the printing flag is set.
    void btPrintReportClick();
    // The print form of an electronic ticket on SABRE_ETKT_PRINTER or of a paper ticket without
    // an image on TICKET_PRINTER, without question or record; a paper ticket with an image
    // prints nothing here. False when nothing was printed.
    bool PrintTicketForm(TpdSale *sale);
    // The ticket image on SABRE_PRINTER: LEFT_SABRE blanks before each line, RIGHT_SABRE empty
    // lines above, plain text in Courier.
    void PrintTicketImage(const QString &text);

    bool Printing() const { return m_printing; }
    // 0 "Просмотр", 1 "Сохранить в PDF", 2 "Отправить по почте", 3 "В напечатанные".
    int PreviewTag() const { return m_previewTag; }
    // Chooses the action as the menu does (caption and number), without running it.
    void SetPreviewTag(int tag);

    QToolButton *PrintButton() const { return m_print; }
    QToolButton *PreviewButton() const { return m_preview; }
    QMenu *EtktMenu() const { return m_etkt; }
    QAction *PrintReportAction() const { return m_printReport; }
    QAction *PreviewAction(int tag) const;

    // The printers known by name: Qt's printer list unless replaced (tests name their own).
    static std::function<QStringList()> &PrinterNames();
    // Fails with "Ошибка печати. Не найден принтер <name>" when no printer has the name (letter
    // case ignored); answers the printer's own name.
    static QString CheckPrinter(const QString &name);
    // The printer the print forms go to while one of them prints (empty otherwise).
    static QString FormPrinter();

private:
    void setButtonsEnabled(bool on);
    QList<TObjectID> actedIds() const;
    // The sale's print form on the named printer (print, or preview and print).
    void printFormOn(TpdSale *sale, const QString &printer, bool preview);
    void finishCommand();
    // Runs the step on the selected rows (the current one when none is selected) with the
    // buttons disabled; nothing without a row.
    void runOnRows(const std::function<void(const QList<TObjectID> &ids)> &step);
    void previewRows(const QList<TObjectID> &ids);

    TDMSession *m_session;
    QWidget *m_owner;
    TSelectionSource m_selection;
    std::function<void()> m_refresh;
    QToolButton *m_print = nullptr;
    QToolButton *m_preview = nullptr;
    QMenu *m_etkt = nullptr;
    QList<QAction *> m_actions;
    QAction *m_printReport = nullptr;
    int m_previewTag = 0;
    bool m_printing = false;
    bool m_explicitTransactions = true;
};
