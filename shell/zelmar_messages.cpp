// The user-message windows and the message board.
#include "zelmar_messages.h"

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>
#include <forms/brx_db_grid.h>
#include <forms/form_base_mdi.h>
#include <forms/form_operations_dlg.h>
#include <forms/grid/grid_types.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>

namespace {

// A document that fetches nothing: pictures and style sheets named by the text stay away.
class TBoardDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return QVariant(); }
};

void addRecipient(TDMSession *session, TObjectID messageId, TObjectID userId)
{
    std::unique_ptr<TpdZelmarMessageRecipient> row(new TpdZelmarMessageRecipient(session));
    row->SetZelmarMessageId(messageId);
    row->SetUserRecipientId(userId);
    row->Save();
}

} // namespace

void DeliverZelmarMessage(TpdZelmarMessage *message)
{
    TDMSession *session = message->GetSession();
    TpdUserGroup *addressee = message->UserGet();
    if (addressee && addressee->IsGroup()) {
        TpdUserGroupList *members = addressee->Members();
        for (int i = 0; members && i < members->Count(); ++i)
            addRecipient(session, message->GetID(), members->Item(i)->GetID());
    } else if (addressee && addressee->GetID() != TObjectID()) {
        addRecipient(session, message->GetID(), addressee->GetID());
    }
}

// --- the journal ----------------------------------------------------------------------------

TFormZelmarMessage::TFormZelmarMessage(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Журнал сообщений"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QString(), QStringLiteral("п/п"), GridColumnKind::RowNumber, 40);
    grid->addColumn(QStringLiteral("Gtype"), QStringLiteral("Тип"), GridColumnKind::PickList, 60);
    grid->addColumn(QStringLiteral("Dat"), QStringLiteral("Дата"), GridColumnKind::Date, 80);
    grid->addColumn(QStringLiteral("UserGet.Name"), QStringLiteral("Пользователь(группа)"), GridColumnKind::Button, 140);
    grid->addColumn(QStringLiteral("Info"), QStringLiteral("Описание"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("Sign"), QStringLiteral("Обработать"), GridColumnKind::Check, 70);
    grid->addColumn(QStringLiteral("Content"), QStringLiteral("Содержание"), GridColumnKind::Memo, 240);
    grid->addColumn(QStringLiteral("DatProc"), QStringLiteral("Прочитать"), GridColumnKind::DateTime, 110);
    grid->addColumn(QStringLiteral("FilePath"), QStringLiteral("Присоединенный файл"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 120);
    m_export = new QAction(QStringLiteral("Отправить сообщение"), this);
    m_export->setObjectName(QStringLiteral("aExport"));
    connect(m_export, &QAction::triggered, this, [this] { ExportExecute(); });
    if (QToolBar *bar = ToolButtonsPanel())
        bar->addAction(m_export);
}

void TFormZelmarMessage::ExportExecute()
{
    if (RowCount() == 0)
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdZelmarMessage> message(new TpdZelmarMessage(session));
    message->Load(zelmar::operations::IdOf(CurrentFieldValue(QStringLiteral("ID"))));
    if (message->GetID() == TObjectID())
        return;
    DeliverZelmarMessage(message.get());
    if (UseTransactions())
        session->Commit();
    ShowInfo(QStringLiteral("Сообщение отправлено."));
}

// --- the history ----------------------------------------------------------------------------

TFormMessageRecipient::TFormMessageRecipient(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("История сообщений"));
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("Dat"), QStringLiteral("Получения"), GridColumnKind::DateTime, 120);
    grid->addColumn(QStringLiteral("UserRecipient.Name"), QStringLiteral("Получатель"), GridColumnKind::Button, 140);
    grid->addColumn(QStringLiteral("ZelmarMessage.Content"), QStringLiteral("Содержание"), GridColumnKind::Button, 240);
    grid->addColumn(QStringLiteral("ZelmarMessage.Info"), QStringLiteral("Описание"), GridColumnKind::Text, 160);
    grid->addColumn(QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 90);
    grid->addColumn(QStringLiteral("ChangeTime"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 120);
}

// --- the board ------------------------------------------------------------------------------

TZelmarWebMessage::TZelmarWebMessage(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_doc(std::make_unique<TBoardDocument>())
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("ZelmarWebMessage"));
    setFixedSize(634, 33);
    setCursor(Qt::PointingHandCursor);
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_timer->setInterval(85);
    connect(m_timer, &QTimer::timeout, this, [this] { Step(); });
}

TZelmarWebMessage::~TZelmarWebMessage() = default;

void TZelmarWebMessage::ShowBoardText(const QString &text, const QString &background, int amount)
{
    m_background = QColor(background);
    if (!m_background.isValid())
        m_background = Qt::black;
    m_amount = amount > 0 ? amount : 1;
    // The text is the page's own markup inside the bold light-grey line.
    m_doc->setDocumentMargin(0);
    m_doc->setHtml(QStringLiteral("<font color=\"#cccccc\"><strong>") + text + QStringLiteral("</strong></font>"));
    m_doc->setTextWidth(-1);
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
    m_offset -= m_amount;
    // Past its end the text comes in again from the right edge.
    if (m_offset < -int(m_doc->idealWidth()))
        m_offset = width();
    update();
}

void TZelmarWebMessage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    p.translate(m_offset, (height() - m_doc->size().height()) / 2);
    m_doc->drawContents(&p);
}

void TZelmarWebMessage::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    hide();
    m_timer->stop();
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
