// The user-message windows and the message board.
#include "zelmar_messages.h"

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/grid/grid_types.h>

#include <refbooks/windows/sprstd_dlg_layout.h>
#include <refbooks/windows/sprstd_list_operations.h>

#include <QAction>
#include <QGridLayout>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

namespace {

// The users-and-groups book the addressees are chosen from, and the message journal.
constexpr int UsersBookNumber = 6060;
constexpr int JournalBookNumber = 6126;

// Chooses a record of the book into the id field of the dataset's current row; the fields that
// show the chosen record follow the id. True when a record was chosen.
bool chooseIntoRow(TPDListDataset *dataset, int book, const QString &idField)
{
    // A null, closed or empty dataset has no current row to write into, so the call ends before a
    // selection window appears.
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return false;
    // The same variable carries the present id into the selection and the chosen one out of it;
    // when nothing is chosen the dataset has not been touched yet.
    QVariant value = dataset->FieldValue(idField);
    if (!SelectFromNsi(QStringLiteral("ID"), value, book))
        return false;
    // A selection can answer with a list of ids; the field holds a single reference, so the first
    // one is taken.
    if (value.metaType().id() == QMetaType::QVariantList)
        value = value.toList().value(0);
    // Edit is called from browse state alone: a row already being inserted or edited keeps its
    // state and the values entered so far.
    if (dataset->State() == TPDListDataset::dsBrowse)
        dataset->Edit();
    dataset->SetFieldValue(idField, value);
    return true;
}

// The pictures of the message types 0 to 3 ("Info", "Error", "Warning", "OK").
QList<QIcon> messageTypeIcons(const QWidget *widget)
{
    // The position in the list is the type number, so the order must stay in step with the texts
    // set in the journal's constructor: type 2 takes the third picture and the text "Warning".
    QStyle *style = widget->style();
    return {style->standardIcon(QStyle::SP_MessageBoxInformation), style->standardIcon(QStyle::SP_MessageBoxCritical),
        style->standardIcon(QStyle::SP_MessageBoxWarning), style->standardIcon(QStyle::SP_DialogApplyButton)};
}

// A document that fetches nothing: pictures and style sheets named by the text stay away.
class TBoardDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    // QTextDocument calls this for a picture or style sheet it does not hold yet. The invalid
    // variant means "nothing loaded", where the inherited version would try to read a local file.
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

// Writes one delivery row. Nothing is committed here, so the rows of one message stand or fall
// together in the caller's transaction.
void addRecipient(TDMSession *session, TObjectID messageId, TObjectID userId)
{
    std::unique_ptr<TpdZelmarMessageRecipient> row(new TpdZelmarMessageRecipient(session));
    row->SetZelmarMessageId(messageId);
    row->SetUserRecipientId(userId);
    row->Save();
}

} // namespace

// Turns the addressee into recipient rows: a group with three members gives three rows, a single
// user one. A member is written as it comes, without being expanded further if it is itself a
// group. Earlier rows are not looked up, so a second delivery writes a second set. The message
// must not be null and must already have its id, because the rows refer to it.
void DeliverZelmarMessage(TpdZelmarMessage *message)
{
    TDMSession *session = message->GetSession();
    TpdUserGroup *addressee = message->UserGet();
    if (addressee && addressee->IsGroup()) {
        TpdUserGroupList *members = addressee->Members();
        for (int i = 0; members && i < members->Count(); ++i)
            addRecipient(session, message->GetID(), members->Item(i)->GetID());
    } else if (addressee && addressee->GetID() != TObjectID()) {
        // An addressee with an empty id counts as none: such a message writes no row and raises no
        // error.
        addRecipient(session, message->GetID(), addressee->GetID());
    }
}

// --- the journal ----------------------------------------------------------------------------

TFormZelmarMessage::TFormZelmarMessage(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
    , m_ops(std::make_unique<TOperationsDlg>())
{
    setWindowTitle(QStringLiteral("Журнал сообщений"));
    TbrxDBGrid *grid = DBGrid();
    // The two band numbers are used in the table below, so the bands have to be added before the
    // columns.
    const int number = grid->addBand(QStringLiteral("№"));
    const int messages = grid->addBand(QStringLiteral("Сообщения"));
    // One line per column, in display order. A dotted field such as "UserGet.Name" belongs to the
    // referenced record and also has to be named in LoadList. The last two columns are created
    // hidden.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int band, width;
        bool visible;
    } columns[] = {
        {"", "п/п", GridColumnKind::RowNumber, number, 40, true},
        {"Gtype", "Тип", GridColumnKind::PickList, messages, 60, true},
        {"Dat", "Дата", GridColumnKind::Date, messages, 80, true},
        {"UserGet.Name", "Пользователь(группа)", GridColumnKind::Button, messages, 140, true},
        {"Info", "Описание", GridColumnKind::Text, messages, 160, true},
        {"Sign", "Обработать", GridColumnKind::Check, messages, 70, true},
        {"Content", "Содержание", GridColumnKind::Memo, messages, 240, true},
        {"DatProc", "Прочитать", GridColumnKind::DateTime, messages, 110, true},
        {"FilePath", "Присоединенный файл", GridColumnKind::Text, messages, 160, true},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, messages, 120, true},
        {"Owner", "Владелец", GridColumnKind::Text, messages, 90, false},
        {"ID", "ID", GridColumnKind::Number, messages, 60, false},
    };
    for (const auto &c : columns) {
        // Field names are plain ASCII, while the captions are Cyrillic in narrow literals and have
        // to be decoded as UTF-8.
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnBand(column, c.band);
        grid->setColumnVisible(column, c.visible);
    }
    grid->setBandsVisible(true);
    // The type as its picture with the type's name.
    const int type = grid->columnByField(QStringLiteral("Gtype"));
    // This is a copy of the column's description; the changes below take effect when setColumn
    // hands it back.
    GridColumn typeColumn = grid->column(type);
    // Replaces the PickList kind from the table. Pictures and texts are parallel lists indexed by
    // the stored type number, so both need the same length and order.
    typeColumn.editor.kind = GridColumnKind::ImagePick;
    typeColumn.editor.images = messageTypeIcons(this);
    typeColumn.editor.imageTexts = {QStringLiteral("Info"), QStringLiteral("Error"), QStringLiteral("Warning"),
        QStringLiteral("OK")};
    grid->setColumn(type, typeColumn);
    // The content on a second row and as a five-line preview under each message.
    const int content = grid->columnByField(QStringLiteral("Content"));
    grid->setColumnRowIndex(content, 1);
    grid->setPreview(content, 5);
    grid->setPreviewVisible(true);
    // The newest change first.
    grid->sortBy(grid->columnByField(QStringLiteral("ChangeTime")), Qt::DescendingOrder);
    // The signal comes for a button in any column, so the handler asks for the field name; a
    // further button column needs a branch of its own.
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        if (grid->column(column).fieldName == QLatin1String("UserGet.Name"))
            RunGuarded([this] { DBGridUserGetNameButtonClick(); });
    });
    // The record commands open the message dialog.
    auto run = [this](void (TOperationsDlg::*step)()) {
        // The operations object is filled on the first command and not in the constructor. Later
        // commands reuse those values, so a dataset, tree node or transaction mode changed after
        // the first command does not reach it.
        if (!m_opsReady) {
            m_opsReady = true;
            m_ops->SetGrid(this);
            m_ops->Dataset = Dataset();
            m_ops->DialogClass = &TFormZelmarMessageDlg::staticMetaObject;
            m_ops->TreeNode = TreeNode();
            m_ops->UseTransactions = UseTransactions();
        }
        ((*m_ops).*step)();
    };

    // The three commands differ just in the step they pass; each handler keeps its own copy of the
    // lambda, which holds nothing but the form's pointer.
    SetActionHandler(QStringLiteral("aInsert"), [run] { run(&TOperationsDlg::Insert); });
    SetActionHandler(QStringLiteral("aEdit"), [run] { run(&TOperationsDlg::Edit); });
    SetActionHandler(QStringLiteral("aForm"), [run] { run(&TOperationsDlg::View); });
    // The form is the action's parent and deletes it. The action exists even when there is no tool
    // bar to put it on, so aExport() still answers it.
    m_export = new QAction(QStringLiteral("Отправить сообщение"), this);
    m_export->setObjectName(QStringLiteral("aExport"));
    connect(m_export, &QAction::triggered, this, [this] { ExportExecute(); });
    if (QToolBar *bar = ToolButtonsPanel())
        bar->addAction(m_export);
}

void TFormZelmarMessage::ExportExecute()
{
    // With no rows there is no current message to deliver.
    if (RowCount() == 0)
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdZelmarMessage> message(new TpdZelmarMessage(session));
    // The message is loaded by the id of the current row into an object of its own, which lives
    // until the end of this method.
    message->Load(zelmar::operations::IdOf(CurrentFieldValue(QStringLiteral("ID"))));
    // An id that is still empty after loading means there is no message to send, so neither rows
    // nor a notice follow.
    if (message->GetID() == TObjectID())
        return;
    DeliverZelmarMessage(message.get());
    if (UseTransactions())
        session->Commit();
    // Comes last: an exception from the delivery or the commit leaves the method before the
    // success notice.
    ShowInfo(QStringLiteral("Сообщение отправлено."));
}

// Defined here because the header only forward-declares TOperationsDlg, and unique_ptr needs the
// complete type to delete it.
TFormZelmarMessage::~TFormZelmarMessage() = default;

void TFormZelmarMessage::DBGridUserGetNameButtonClick()
{
    // The button sits in the name column, but the value written is the id; the name is read
    // through that reference.
    chooseIntoRow(Dataset(), UsersBookNumber, QStringLiteral("UserGetId"));
}

// --- the dialog -----------------------------------------------------------------------------

TFormZelmarMessageDlg::TFormZelmarMessageDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Сообщения"));
    auto *grid = new QGridLayout(ClientArea());
    // Each editor is bound by field name to the head dataset, the one row this dialog edits. The
    // editors need not follow the order of the layout, which is given by the row numbers further
    // down.
    edDat = BindHeadEdit(DatasetHead(), new TbrxDBDateEdit, "edDat", QStringLiteral("Dat"));
    edInfo = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edInfo", QStringLiteral("Info"));
    cbSign = BindHeadEdit(DatasetHead(), new TbrxDBCheckEdit, "cbSign", QStringLiteral("Sign"));
    cbSign->setText(QStringLiteral("Обработать"));
    edFilePath = BindHeadEdit(DatasetHead(), new TbrxDBEdit, "edFilePath", QStringLiteral("FilePath"));
    edUserGet = BindHeadEdit(DatasetHead(), new TbrxDBButtonEdit, "edUserGet", QStringLiteral("UserGet.Name"));
    edUserGet->SetSelectFieldID(QStringLiteral("UserGetId"));
    edUserGet->SetSelectFieldRefresh(QStringLiteral("UserGet.Name"));
    edUserGet->SelectTreeNum = UsersBookNumber;
    // The button uses the same helper as the journal's grid, on the head row. Its answer is not
    // needed: a cancelled choice leaves the field as it was.
    edUserGet->OnButtonClick = [this](TbrxDBButtonEdit *) {
        chooseIntoRow(DatasetHead(), UsersBookNumber, QStringLiteral("UserGetId"));
    };
    mmContent = BindHeadEdit(DatasetHead(), new TbrxDBMemo, "mmContent", QStringLiteral("Content"));
    AddCaption(grid, QStringLiteral("Дата"), 0, 0, edDat);
    grid->addWidget(edDat, 0, 1);
    AddCaption(grid, QStringLiteral("Описание"), 1, 0, edInfo);
    grid->addWidget(edInfo, 1, 1);
    grid->addWidget(cbSign, 2, 1);
    AddCaption(grid, QStringLiteral("Файл"), 3, 0, edFilePath);
    grid->addWidget(edFilePath, 3, 1);
    AddCaption(grid, QStringLiteral("Отправить пользователю(группе)"), 4, 0, edUserGet);
    grid->addWidget(edUserGet, 4, 1);
    AddCaption(grid, QStringLiteral("Содержание"), 5, 0, mmContent);
    grid->addWidget(mmContent, 5, 1);
    // The content row takes all spare height, so enlarging the dialog enlarges the memo and not
    // the one-line fields.
    grid->setRowStretch(5, 1);
    grid->setColumnMinimumWidth(1, 320);
}

bool TFormZelmarMessageDlg::ApplyChanges()
{
    // The inherited apply goes first; if it refuses, nothing is stored and the caller gets false.
    if (!TFormBaseDB::ApplyChanges())
        return false;
    StoreDialogObject(this);
    return true;
}

// --- the history ----------------------------------------------------------------------------

TFormMessageRecipient::TFormMessageRecipient(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("История сообщений"));
    TbrxDBGrid *grid = DBGrid();
    // The three dotted columns read the referenced user and message, and LoadList has to name the
    // same fields.
    grid->addColumn(QStringLiteral("Dat"), QStringLiteral("Получения"), GridColumnKind::DateTime, 120);
    grid->addColumn(QStringLiteral("UserRecipient.Name"), QStringLiteral("Получатель"), GridColumnKind::Button, 140);
    grid->addColumn(QStringLiteral("ZelmarMessage.Content"), QStringLiteral("Содержание"), GridColumnKind::Button, 240);
    grid->addColumn(QStringLiteral("ZelmarMessage.Info"), QStringLiteral("Описание"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 120);
    connect(grid, &DataGrid::buttonClicked, this, [this, grid](int column, int, int) {
        // Two columns have buttons, and the field name decides which reference of the recipient
        // row is being chosen.
        const QString field = grid->column(column).fieldName;
        if (field == QLatin1String("UserRecipient.Name"))
            RunGuarded([this] { DBGridUserRecipientNameButtonClick(); });
        else if (field == QLatin1String("ZelmarMessage.Content"))
            RunGuarded([this] { DBGridZelmarMessageContentButtonClick(); });
    });
}

void TFormMessageRecipient::DBGridUserRecipientNameButtonClick()
{
    chooseIntoRow(Dataset(), UsersBookNumber, QStringLiteral("UserRecipientId"));
}

void TFormMessageRecipient::DBGridZelmarMessageContentButtonClick()
{
    // Changes which message the recipient row points to. The content and the description columns
    // both read through this one id, so they change together.
    chooseIntoRow(Dataset(), JournalBookNumber, QStringLiteral("ZelmarMessageId"));
}

// --- the board ------------------------------------------------------------------------------

TZelmarWebMessage::TZelmarWebMessage(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_doc(std::make_unique<TBoardDocument>())
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ZelmarWebMessage"));
    // The fixed width also sets the scrolling range: width() is the offset at which the text
    // starts and returns.
    setFixedSize(634, 33);
    setCursor(Qt::PointingHandCursor);
    // With this policy Qt delivers a right click as ordinary mouse events, which is why
    // mousePressEvent has to test the button.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // One step every 85 ms: with an amount of 3 the text moves about 35 pixels a second and
    // crosses the 634 pixels in 212 steps, some 18 seconds. The timer does not run until
    // ShowBoardText starts it.
    m_timer->setInterval(85);
    connect(m_timer, &QTimer::timeout, this, [this] { Step(); });
}

// Defined here, where QTextDocument is complete, so that unique_ptr can delete it. The timer is a
// child of the widget and goes with it.
TZelmarWebMessage::~TZelmarWebMessage() = default;

// Prepares the text, colour and speed and starts the movement from the right edge. It does not
// make the window visible; that is left to the caller. Calling it again replaces the text and
// starts over.
void TZelmarWebMessage::ShowBoardText(const QString &text, const QString &background, int amount)
{
    // A colour name QColor cannot read, an empty one included, gives an invalid colour, and black
    // is used instead.
    m_background = QColor(background);
    if (!m_background.isValid())
        m_background = Qt::black;
    // Zero would leave the text standing out of sight, and a negative amount would move it right,
    // where the test in Step never brings it back; both become 1.
    m_amount = amount > 0 ? amount : 1;
    // The text is the page's own markup inside the bold light-grey line.
    m_doc->setDocumentMargin(0);
    m_doc->setHtml(QStringLiteral("<font color=\"#cccccc\"><strong>") + text + QStringLiteral("</strong></font>"));
    // Without a set width the text does not wrap, and idealWidth() gives the length of the line
    // that Step compares with.
    m_doc->setTextWidth(-1);
    // The text starts just outside the right edge, so the first paint shows the background alone.
    m_offset = width();
    m_timer->start();
    update();
}

QString TZelmarWebMessage::BoardPlainText() const
{
    return m_doc->toPlainText();
}

void TZelmarWebMessage::Step()
{
    // With a text 300 pixels wide and an amount of 3, the offset runs 634, 631 and so on to -299;
    // the next step gives -302, which is below -300, so it returns to 634.
    m_offset -= m_amount;
    // Past its end the text comes in again from the right edge.
    if (m_offset < -int(m_doc->idealWidth()))
        m_offset = width();
    update();
}

void TZelmarWebMessage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The whole area is filled first, which wipes the text from its previous position.
    p.fillRect(rect(), m_background);
    // Centres the text vertically: a height of 17 in the 33 pixels leaves 8 above. A taller text
    // gets a negative shift and is cut equally at top and bottom.
    p.translate(m_offset, (height() - m_doc->size().height()) / 2);
    m_doc->drawContents(&p);
}

void TZelmarWebMessage::mousePressEvent(QMouseEvent *event)
{
    // Accepting the event, whichever button it is, keeps it from going on to a parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // The board is hidden and its timer stopped before the page is asked for, so it is already
    // gone while the handler runs. The next ShowBoardText starts the timer again.
    hide();
    m_timer->stop();
    // Calling an empty std::function throws, so a board without a handler just closes.
    if (OnOpenPage)
        OnOpenPage(QStringLiteral("?AUTOLOG=TRUE&AUTOLOGPG=BOARD"));
}

void TZelmarWebMessage::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void TZelmarWebMessage::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

void RegisterZelmarMessageForms()
{
    if (!LookupFormClass(QStringLiteral("TFormZelmarMessage")))
        RegisterFormClass(&TFormZelmarMessage::staticMetaObject, QStringLiteral("Сообщения"));
    if (!LookupFormClass(QStringLiteral("TFormMessageRecipient")))
        RegisterFormClass(&TFormMessageRecipient::staticMetaObject, QStringLiteral("Сообщения пользователей"));
}

void TFormZelmarMessage::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // The inherited load comes first, and the name field is added to the defaults it leaves. The
    // field belongs to the referenced user, not to the message class, so it has to be named here.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("UserGet.Name")});
}

void TFormMessageRecipient::LoadList()
{
    TFormBaseDBGrid::LoadList();
    // These are the dotted fields of the constructor's columns; a new column of that kind needs an
    // entry here too.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("UserRecipient.Name"),
                                                  QStringLiteral("ZelmarMessage.Content"),
                                                  QStringLiteral("ZelmarMessage.Info")});
}
