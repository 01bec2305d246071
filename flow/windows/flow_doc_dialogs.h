// The edit dialogs of dated numbered documents and of their currency and sum descendants, on the
// two grid families: the document's head above, its lines below.
#pragma once

#include <forms/lists/form_base_cx_grid_dlg.h>
#include <forms/lists/form_base_db_grid_dlg.h>

class DataGrid;
class QAction;
class QPushButton;
class TbrxDBButtonEditLabeled;
class TbrxDBDateEditLabeled;
class TbrxDBEditLabeled;
class TPDList;
class TPDListDataset;
class TPDObject;
class TpdFlowDocCur;
class TpdFlowDocDatNum;

// What the document dialogs of both families do alike: a new document's date, number and state
// when they open, the checked save, the number and print buttons, the head lock that follows the
// lines, and the money formats of the lines. Each family's dialog derives from its grid base and
// from this part.
class TFlowDocDialogPart
{
public:
    virtual ~TFlowDocDialogPart() = default;

    // --- virtual operations, in slot order ---------------------------------------------------
    // Whether the head fields are locked while the document has lines.
    virtual bool LockHeadWithLines() { return false; }
    // Whether a new document takes the next number and the number is checked before saving.
    virtual bool UsesNumbering() { return true; }
    // Every new line: its document id.
    virtual void InitNewLine(TPDObject *line);
    // The print procedure of the print button; empty lets the user pick a print form.
    virtual QString GetPrintProcName() { return QString(); }
    // The currency dialogs format the money columns of the lines.
    virtual void ApplyCurrencyFormats() { }

    TpdFlowDocDatNum *Document() const;
    bool HeadLocked() const { return m_headLocked; }
    // The head controls of tag 1 read-only (true) or editable, when it differs from the state.
    void SetHeadLocked(bool locked);
    // Locked exactly while the lines have rows and LockHeadWithLines answers true.
    void UpdateHeadLock();
    // Closes the lines, binds them to the document's lines and opens them.
    void RefreshLines();
    // The numerator's next value into the document and its editor.
    void NumberButtonClick();
    // Saves unless viewing ("Документ не может быть сохранен. Печатать?" when that fails), runs the
    // print's procedures and prints the document.
    void PrintDocument();

protected:
    // freshCopy: a copied document takes a new date and number when the dialog opens.
    TFlowDocDialogPart(TFormBaseDBGrid *form, QWidget *head, bool freshCopy);
    // After the framework's loading: a new document prepared and stored, the lines opened.
    void LoadDocumentDetails();
    // Before the framework's save step; false stops the save.
    bool ApplyDocument();
    // The money columns of tag 2 in the document's currency, of tag 3 in the national one; the
    // lines reopened.
    void ApplyMoneyFormats(TpdFlowDocCur *doc);

    TFormBaseDBGrid *m_form;
    QWidget *m_head;

private:
    bool m_freshCopy;
    bool m_headLocked = false;
};

// "Документ" of the first family: process, type, number and date in the head, row numbers in
// the lines.
class TFormFlowDocNumDatDlg : public TFormBaseDBGridDlg, public TFlowDocDialogPart
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFlowDocDatNum")
public:
    Q_INVOKABLE explicit TFormFlowDocNumDatDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    bool ApplyChanges() override;
    void LoadList() override;

    // The chooser of book 6032 (list type 15, [document class, dialog form]) into FlowProcessInID.
    void edpProcessButtonClick();
    void edNumButtonClick() { NumberButtonClick(); }
    void btPrintClick();

    TbrxDBButtonEditLabeled *edpProcess = nullptr;
    TbrxDBEditLabeled *edType = nullptr;
    TbrxDBButtonEditLabeled *edNum = nullptr;
    TbrxDBDateEditLabeled *edDat = nullptr;
    QPushButton *btPrint = nullptr;
};

// The currency document of the first family: currency chooser and rate in the head.
class TFormFlowDocCurDlg : public TFormFlowDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFlowDocCur")
public:
    Q_INVOKABLE explicit TFormFlowDocCurDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    void ApplyCurrencyFormats() override;
    // The chooser of book 6009 into CurrencyId, then the formats.
    void edpCurrencyButtonClick();
    void edpCurrencyExit() { ApplyCurrencyFormats(); }

    TbrxDBButtonEditLabeled *edpCurrency = nullptr;
    TbrxDBEditLabeled *edKurs = nullptr;
};

// "Проформа": the sum lines with their band "Сумма в валюте"; the rate is not shown.
class TFormFlowDocSumDlg : public TFormFlowDocCurDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdFlowDocSum")
public:
    Q_INVOKABLE explicit TFormFlowDocSumDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// The sum document with the national sums: band "Сумма в НДЕ" and the rate shown.
class TFormFlowDocSumNdeDlg : public TFormFlowDocSumDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFlowDocSumNde")
public:
    Q_INVOKABLE explicit TFormFlowDocSumNdeDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// The dated document of the second family: number (with its button) and date in the head, the
// print action Ctrl+P; a copy takes a fresh date and number.
class TFormFlowCxDocNumDatDlg : public TFormBaseCxGridDlg, public TFlowDocDialogPart
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFlowDocDatNum")
public:
    Q_INVOKABLE explicit TFormFlowCxDocNumDatDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // Frees the states of the lines.
    ~TFormFlowCxDocNumDatDlg() override;

    // With a tree node the line column "Состояние" chooses among the node's line states.
    void LoadDetails() override;
    bool ApplyChanges() override;
    void LoadList() override;

    void edNumPropertiesButtonClick() { NumberButtonClick(); }
    void aPrintDocExecute();
    QAction *aPrintDoc() const { return m_printDoc; }

    TbrxDBButtonEditLabeled *edNum = nullptr;
    TbrxDBDateEditLabeled *edDat = nullptr;
    QPushButton *btPrint = nullptr;

private:
    void loadLineStates();
    QAction *m_printDoc = nullptr;
    std::unique_ptr<TPDList> m_states;
    std::unique_ptr<TPDListDataset> m_statesDataset;
    QString m_statesEditor;
};

// The currency document of the second family: currency and an editable rate in the head.
class TFormFlowCxDocCurDlg : public TFormFlowCxDocNumDatDlg
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdFlowDocCur")
public:
    Q_INVOKABLE explicit TFormFlowCxDocCurDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void LoadDetails() override;
    void ApplyCurrencyFormats() override;
    void edCurrencyButtonClick();
    void edCurrencyExit() { ApplyCurrencyFormats(); }

    TbrxDBButtonEditLabeled *edCurrency = nullptr;
    TbrxDBEditLabeled *edCourse = nullptr;
};

// Declares the dataset's fields for a grid that shows property paths ("Sum.PSum"): one field per
// published property of the item class and one per dotted column field, editable where the
// column is. Takes effect at the dataset's next opening.
void DeclareGridPathFields(TPDListDataset *dataset, const QMetaObject *itemClass, const DataGrid *grid);

// Registers the six dialogs in the flow dialog-form registry.
void RegisterFlowDocDialogs();
