// The old-model incoming blank documents: their list ("Поступление БСО") and the document dialog
// with its six kinds, plus the head pieces the outgoing dialogs share with it (the sides'
// sub-division and person choosers, the number and date edits).
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/lists/dlg_base_details.h>

#include <core/base/fw_types.h>

#include <functional>

#include <QObject>

class DataGrid;
class QEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class TbrxButtonEdit;
class TbrxEdit;
class TDMSession;
class TFormBaseDB;
class TpdBSODoc;
class TpdBSODocIn;
class TpdBSOObj;

// --- shared by the old-model dialogs -----------------------------------------------------------

// The own organisation's id (0 when none is set).
TObjectID BsoOwnOrgId(TDMSession *session);
// An element of a chooser's answer on several keys (the answer itself for one key).
QVariant BsoChosenAt(const QVariant &value, int index);

// The where text of a document list without the " and " the node's filter starts with.
QString BsoListWhere(const QString &filter);
// The flow list's own id column captioned "Идентификатор" and shown, so that a document list
// shows its id once.
void ShowBsoListIdColumn(DataGrid *grid);

// A typed blank number: trimmed and right-padded with "0" to 10 characters.
QString BsoPaddedNumber(const QString &typed);

// The two sides of a document (sub-division and person each), with their choosers: the
// sub-division from book 6002, the person from book 6003 among the people of the side's
// sub-division; the same person on both sides is refused. Delete or an emptied text clears an
// edit. Nothing reacts while `locked` answers true, nor a person's edit in the info colour.
class TBsoSides
{
public:
    TBsoSides(TFormBaseDB *form, QWidget *parent, std::function<TpdBSODoc *()> doc, std::function<bool()> locked);
    TbrxButtonEdit *edpPdrTgtName = nullptr;
    TbrxButtonEdit *edpMolTgtName = nullptr;
    TbrxButtonEdit *edpPdrSrcName = nullptr;
    TbrxButtonEdit *edpMolSrcName = nullptr;
    QGroupBox *gbTgt = nullptr;
    QGroupBox *gbSrc = nullptr;
    void ChoosePdr(bool target);
    void ChooseMol(bool target);
    void Clear(TbrxButtonEdit *edit);
    // The names of the document's sub-divisions and persons.
    void Show();
    QString NameOf(const TbrxButtonEdit *edit) const;

private:
    TFormBaseDB *m_form;
    std::function<TpdBSODoc *()> m_doc;
    std::function<bool()> m_locked;
    // the context of the edits' connections: they end with these choosers, before the form
    // goes (its closing moves the focus out of an edit)
    QObject m_context;
};

// A chooser's edit takes no typed name: left empty it clears as Delete does (`clear`), left with
// another text it shows the chosen name again (`chosen`). Nothing while the edit is read-only.
void BsoKeepChosenName(QObject *context, TbrxButtonEdit *edit, std::function<QString()> chosen,
                       std::function<void()> clear);
// The head's edits signal nothing more to the form (its closing in the destructor moves the focus
// out of an edit after the dialog's own parts are gone).
void BsoQuietHead(QWidget *head, QObject *form);

// The registration number edit's rule: an empty text is 0; a text that is not a whole number
// shows "Номер должен состоять только из цифр." and keeps the number.
void BsoApplyNumReg(TpdBSODoc *doc, TbrxEdit *edit);
// A date edit (dd.MM.yyyy): the date it holds, or "Неверная дата" and false.
bool BsoTypedDate(TbrxEdit *edit, TDateTime &date);
QString BsoDateText(TDateTime date);
// The number edit and a date edit write the document as they are left (BsoApplyNumReg,
// BsoTypedDate); the date edit writes the registration date, or the incoming one when asked.
void BsoConnectNumberAndDate(QObject *context, TbrxEdit *number, TbrxEdit *date, std::function<TpdBSODoc *()> doc,
                             bool incomingDate = false);
// The write-off reason from book 6043 into the document and the edit ("Не могу найти справочник
// причин списания БСО  - 6043" without the node); Delete in the edit clears it.
void BsoChooseReason(TpdBSODoc *doc, TbrxButtonEdit *edit);
void BsoConnectReason(QObject *context, TbrxButtonEdit *edit, std::function<TpdBSODoc *()> doc,
                      std::function<bool()> locked);
// Whether the registration date lies before the date of closed operations.
bool BsoBeforeClosingDate(TDMSession *session, TpdBSODoc *doc);
// Whether an edit shows the info colour of a read-only one (its choosers do nothing then).
bool BsoInfoColoured(const QWidget *edit);
// The keys "-" and "." that the grid of a dialog in view mode swallows: the form watches the
// grid and its view, and its filter answers true for them.
void BsoWatchGridKeys(QObject *form, DataGrid *grid);
bool BsoViewModeKey(TFormBaseDB *form, DataGrid *grid, QObject *watched, QEvent *event);
// An error box titled "Ошибка".
void BsoErrorBox(QWidget *parent, const QString &text);
// Runs a save in a savepoint of the session's transaction: a failure or a false answer rolls
// the database back to where it was, and the objects the save gave an id lose it again (they
// stay to be written by the next attempt).
bool BsoSaveInSavepoint(TDMSession *session, const QList<TPDObject *> &objects, const std::function<bool()> &save);

// --- the list ------------------------------------------------------------------------------------

// "Поступление БСО": the incoming documents of the user's work period.
class TFormBsoDocIn : public TFormFlowDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "1")
    Q_CLASSINFO("TreeNum", "6033")
    Q_CLASSINFO("ModuleName", "bso_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSODocIn")
    Q_CLASSINFO("PDListClass", "TpdBsoDocInList")
public:
    static constexpr int PeriodListType = 11;
    Q_INVOKABLE explicit TFormBsoDocIn(QWidget *owner = nullptr, const QString &keySuffix = QString());
    void CreateListByType() override;

protected:
    // Never editable in place: the documents change through their dialogs and the document
    // actions, which stay enabled.
    void ApplyGridReadOnly(bool on) override;
};

// --- the dialog ------------------------------------------------------------------------------------

// "Получение БСО на склад от поставщика": the head of an incoming document over its packs.
class TFormInDetails : public TFormBaseGridDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocIn")
public:
    Q_INVOKABLE explicit TFormInDetails(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormInDetails() override;

    void LoadDetails() override;
    // The kind's header check: the required edits show a text.
    bool Validate() override;
    bool ApplyChanges() override;

    TpdBSODocIn *Doc() const;
    TpdBSOObj *CurrentPack() const;

    // The head.
    TbrxEdit *EdNumIn = nullptr;
    TbrxEdit *edDatIn = nullptr;
    TbrxEdit *edNumReg = nullptr;
    TbrxEdit *edDatReg = nullptr;
    TbrxButtonEdit *edpNameIn = nullptr;
    QLabel *lbNameIn = nullptr;
    TbrxButtonEdit *edpCurrencyKod = nullptr;
    TbrxEdit *edKurs = nullptr;
    QGroupBox *gbCurrency = nullptr;
    QPushButton *btPrint = nullptr;
    TBsoSides *Sides() const { return m_sides; }

    // The choosers and edits of the head.
    void ChooseOrg();
    void ChooseCurrency();
    void CurrencyTyped();
    void edKursChange();
    // The national-currency columns by the document's currency.
    void SetColumnsByCurrency();
    // The type cell's button: book 6025.
    void ChooseLineType();
    void btPrintClick();

protected:
    // the lines have no vertical grid
    void FormShow() override;
    // The kind's shape: which head parts show, which edits are required, whether it prints.
    struct TKindShape
    {
        bool supplier = false;
        bool source = false;
        bool target = false;
        bool incoming = false; // the supplier's number and date and the currency
        bool print = false;
        QString orgLabel;
        QList<QWidget *> required;
    };
    void SetKind(int kind);
    int Kind() const { return m_kind; }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showHead();
    void lockHead();
    bool checkAndSave();
    bool save();
    TBsoSides *m_sides = nullptr;
    int m_kind = 0;
    TKindShape m_shape;
    bool m_padding = false;
};

class TFormInDetailsOrg : public TFormInDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocInOrg")
public:
    Q_INVOKABLE explicit TFormInDetailsOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormInDetailsPdr : public TFormInDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocInPdr")
public:
    Q_INVOKABLE explicit TFormInDetailsPdr(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormInDetailsLievePdr : public TFormInDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocInLievePdr")
public:
    Q_INVOKABLE explicit TFormInDetailsLievePdr(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormInDetailsLieveOrg : public TFormInDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocInLieveOrg")
public:
    Q_INVOKABLE explicit TFormInDetailsLieveOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormInDetailsComOrg : public TFormInDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocInComOrg")
public:
    Q_INVOKABLE explicit TFormInDetailsComOrg(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

class TFormInDetailsComPdr : public TFormInDetails
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdBSODocInComPdr")
public:
    Q_INVOKABLE explicit TFormInDetailsComPdr(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// Registers the six dialogs in the flow dialog registry (once).
void RegisterBsoDocInForms();
