// The user-message windows: the message journal, its dialog, the delivery history, and the
// message board that scrolls a text from the central web service.
#pragma once

#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid.h>

#include <QColor>
#include <QWidget>

#include <functional>
#include <memory>

class QTextDocument;
class QTimer;
class TbrxDBButtonEdit;
class TbrxDBCheckEdit;
class TbrxDBDateEdit;
class TbrxDBEdit;
class TbrxDBMemo;
class TpdZelmarMessage;
class TOperationsDlg;

// Delivers the message: one recipient row per member of the addressed group, or one for the
// addressed user; the caller commits.
void DeliverZelmarMessage(TpdZelmarMessage *message);

// "Журнал сообщений": the messages; "Отправить сообщение" delivers the current one.
class TFormZelmarMessage : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6126")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdZelmarMessage")
    Q_CLASSINFO("PDListClass", "TpdZelmarMessageList")
public:
    Q_INVOKABLE explicit TFormZelmarMessage(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormZelmarMessage() override;

    // Delivers the current message, commits when the journal has its own transaction and
    // shows "Сообщение отправлено.".
    void ExportExecute();
    QAction *aExport() const { return m_export; }
    // The addressee's choose button: a user or group of book 6060 into UserGetId.
    void DBGridUserGetNameButtonClick();
    // The list's default fields, and the addressee's name read through its reference.
    void LoadList() override;

private:
    QAction *m_export = nullptr;
    std::unique_ptr<TOperationsDlg> m_ops;
    bool m_opsReady = false;
};

// "Сообщения": one message with its date, description, attachment, addressee (chosen from the
// users-and-groups book) and content.
class TFormZelmarMessageDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdZelmarMessage")
public:
    Q_INVOKABLE explicit TFormZelmarMessageDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // The inherited apply, then the message stored.
    bool ApplyChanges() override;

    TbrxDBDateEdit *edDat;
    TbrxDBEdit *edInfo;
    TbrxDBCheckEdit *cbSign;
    TbrxDBEdit *edFilePath;
    TbrxDBButtonEdit *edUserGet;
    TbrxDBMemo *mmContent;
};

// "История сообщений": the recipient rows, read or not.
class TFormMessageRecipient : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "6127")
    Q_CLASSINFO("ModuleName", "zelmar_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("PDClass", "TpdZelmarMessageRecipient")
    Q_CLASSINFO("PDListClass", "TpdZelmarMessageRecipientList")
public:
    Q_INVOKABLE explicit TFormMessageRecipient(QWidget *owner = nullptr, const QString &keySuffix = QString());
    // The choose buttons: the recipient from book 6060, the message from the journal (6126).
    void DBGridUserRecipientNameButtonClick();
    void DBGridZelmarMessageContentButtonClick();
    // The list's default fields, and the names read through the references.
    void LoadList() override;
};

// The message board: a frameless window on top of the desktop, 634 × 33, in which a text
// scrolls from right to left. The text is Qt rich text (no scripts, no outside resources), so
// markup shows as markup. A right click opens no menu; a left click hides the board and asks
// for the board's web page through OnOpenPage with the query "?AUTOLOG=TRUE&AUTOLOGPG=BOARD".
class TZelmarWebMessage : public QWidget
{
    Q_OBJECT
public:
    explicit TZelmarWebMessage(QWidget *parent = nullptr);
    ~TZelmarWebMessage() override;

    // Shows the text bold in "#cccccc" on the background colour, moving by amount pixels a step.
    void ShowBoardText(const QString &text, const QString &background, int amount);
    // The shown document's plain text and the current offset of the text, for the tests.
    QString BoardPlainText() const;
    int Offset() const { return m_offset; }
    // One step of the scrolling.
    void Step();

    // Opens the board's web page (node 22006) with the query; the main window fills it.
    std::function<void(const QString &query)> OnOpenPage;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    std::unique_ptr<QTextDocument> m_doc;
    QTimer *m_timer = nullptr;
    QColor m_background = Qt::black;
    int m_amount = 3;
    int m_offset = 0;
};

// Registers the two list forms; a second call registers nothing twice.
void RegisterZelmarMessageForms();
