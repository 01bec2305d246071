// The dialogs of a currency conversion: "Конвертация" and its sale and purchase variants. A
// conversion has no lines: the head shows the sum sold with its currency and rate and the sum
// bought with its currency and rate, the cashier and the cash remainder.
#pragma once

#include <flow/windows/flow_doc_dialogs.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TbrxButtonEdit;
class TbrxDBEditLabeled;
class TFormBaseDB;
class TpdFinMoneyConv;

// "Новый" of the money-document dialogs, outside view mode: a modified document validated
// (a refusal stops here) and saved; the session committed; the working document turned into a
// new stored one with the values of the object the dialog was opened with; insert mode, the
// dialog loaded again, the document marked modified and prepareControls run. Any exception is
// shown and the dialog stays open as the last completed step left it. False when it stopped.
bool FinDialogNewDocument(TFormBaseDB *dialog, const std::function<void()> &prepareControls);

class TFormFinMoneyConvDlg : public TFormFlowDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
    Q_CLASSINFO("PDClass", "TpdFinMoneyConv")
public:
    Q_INVOKABLE explicit TFormFinMoneyConvDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // --- virtual operations, in slot order ---------------------------------------------------
    // Run on show and after "Новый документ"; nothing here.
    virtual void PrepareControls() { }

    void LoadDetails() override;
    bool Validate() override;

    // The currency bought from book 6009 into CurrToID.
    void edCurrToButtonClick();
    // The cashier from book 6003 into MolSrcId.
    void OrgNameButtonClick();
    // "Новый документ" (PageDown).
    void NewDocClick();
    // The sum left: the sale and purchase dialogs recalculate and save the document keeping its
    // modified mark; the head shows the sums again.
    virtual void PsumExit();

    TpdFinMoneyConv *Conv() const;
    // Shows the document's names, codes and cash remainder in the plain head fields.
    void ShowHead();

    QLabel *lbFrom = nullptr;
    QLabel *lbTo = nullptr;
    TbrxDBEditLabeled *edPsum = nullptr;
    TbrxButtonEdit *edCurrTo = nullptr;
    TbrxDBEditLabeled *edPsumTo = nullptr;
    TbrxDBEditLabeled *edCourseTo = nullptr;
    TbrxButtonEdit *OrgName = nullptr;
    TbrxDBEditLabeled *edRem = nullptr;
    QLineEdit *edpSumInKassa = nullptr;
    TbrxButtonEdit *edOrgSobstv = nullptr;
    QPushButton *btNewDoc = nullptr;

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    // The two sides bound the other way round: the first side shows the currency and sum bought.
    void SwapSides();
    // The own-organisation field of the sale and purchase dialogs shown.
    void ShowOwnOrg();
    bool m_ownOrg = false;

private:
    void refreshHead();
    bool m_swapped = false;
};

// "Продажа валюты": the sides "Продали" and "Купили", the own organisation.
class TFormFinMoneyConvDlgOrg : public TFormFinMoneyConvDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFinMoneyConv")
public:
    Q_INVOKABLE explicit TFormFinMoneyConvDlgOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    void PsumExit() override;
    // The own organisations (node 6001 keyed by "ID", own ones only) into OrgSobstvID.
    void edOrgSobstvButtonClick();
};

// "Покупка валюты": as the sale with the sides bound the other way round; the user types what
// was bought.
class TFormFinMoneyConvDlgOrgIn : public TFormFinMoneyConvDlgOrg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFinMoneyConv")
public:
    Q_INVOKABLE explicit TFormFinMoneyConvDlgOrgIn(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// The three dialogs in the flow dialog-form registry.
void RegisterFinConvDialogs();
