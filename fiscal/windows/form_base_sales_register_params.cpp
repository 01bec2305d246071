// The registrar parameters window.
#include "form_base_sales_register_params.h"

#include "form_base_sales_register_date_time_dlg.h"

#include <fiscal/fiscal_server_process.h>
#include <fiscal/fiscal_wire.h>
#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_pd_fiscal_operations.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_messages.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shows a fiscal registrar's state and runs the commands that change it or the database's side of
// it. A command that talks to the registrar makes its own client, pings the server and only then
// sends requests; CheckFRParams redraws the parameters page from what comes back. It also leaves
// the registrar's number and totals in m_frNum and m_totals, which later filter the operations
// list and fill the correction dialog. Database changes are committed or rolled back here, in
// initOrSwitch and AddCorrection. The operations list stays empty until ShowOperations is called.
const QString &title()
{
    static const QString t = QStringLiteral("Внимание!");
    return t;
}

QString settingsGroup()
{
    return QStringLiteral("FormBaseSalesRegisterParams");
}

// A null time gives an empty string, so a row such as "Дата открытия смены" is left blank when
// there is no time to show.
QString stamp(const TDateTime &t)
{
    return t.isNull() ? QString() : t.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Fifteen significant digits are what a double holds reliably in decimal, so rounding noise stays
// hidden: 0.1 + 0.2 is shown as 0.3. Trailing zeros go too, and 1234.50 comes out as 1234.5.
QString number(double v)
{
    return QString::number(v, 'g', 15);
}

// An empty style sheet takes the red away again and gives the label back its inherited colour.
void red(QLabel *label, bool on)
{
    label->setStyleSheet(on ? QStringLiteral("color: red") : QString());
}

// The failure text of a connection: "Перезапустите сервер" when the server closed it.
QString failureText(const QString &what, const EFWError &e)
{
    if (dynamic_cast<const EIdConnClosedGracefully *>(&e))
        return what + QStringLiteral(" Перезапустите сервер\r\n") + e.message();
    return what + QStringLiteral(" \r\n") + e.message();
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QToolButton *sideItem(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return b;
}

} // namespace

// The file is read on every call. A missing file or key gives an empty string.
QString FiscalServerProgramPath()
{
    QSettings ini(QDir(ProgramFolder()).filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("Fr/FrServ")).toString();
}

TFormBaseSalesRegisterParams::TFormBaseSalesRegisterParams(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Параметры фискального регистратора"));
    // The list's own widgets become the operations page.
    auto *listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("tsOperations"));
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    // takeAt passes ownership of the layout item to this loop, so the item is deleted while its
    // widget lives on under listPage. The old layout has to be deleted before the constructor puts
    // a QHBoxLayout on ClientArea(), because a widget accepts only one layout at a time.
    QLayout *old = ClientArea()->layout();
    while (QLayoutItem *item = old->takeAt(0)) {
        // The splitter gets stretch 1 and takes the spare height; other widgets keep the height
        // they ask for. Items that hold no widget are not carried over.
        if (QWidget *w = item->widget())
            listLayout->addWidget(w, w->inherits("QSplitter") ? 1 : 0);
        delete item;
    }
    delete old;

    auto *paramsPage = new QWidget;
    paramsPage->setObjectName(QStringLiteral("tsParams"));
    auto *pl = new QVBoxLayout(paramsPage);
    m_connection = new QGroupBox(QStringLiteral("Параметры подключения"), paramsPage);
    m_connection->setObjectName(QStringLiteral("gbConnection"));
    auto *cl = new QFormLayout(m_connection);
    // Host and port are copied from FinFiscalServer() once, while the window is built, and are
    // read-only: the box shows the connection and does not change it.
    auto *host = new QLineEdit(FinFiscalServer().host, m_connection);
    host->setObjectName(QStringLiteral("edHost"));
    host->setReadOnly(true);
    auto *port = new QLineEdit(QString::number(FinFiscalServer().port), m_connection);
    port->setObjectName(QStringLiteral("edPort"));
    port->setReadOnly(true);
    cl->addRow(QStringLiteral("Сервер"), host);
    cl->addRow(QStringLiteral("Порт"), port);
    pl->addWidget(m_connection);

    auto *top = new QHBoxLayout;
    m_connected = new QLabel(paramsPage);
    m_connected->setObjectName(QStringLiteral("lbConnectedFr"));
    top->addWidget(new QLabel(QStringLiteral("Подключен ФР №"), paramsPage));
    top->addWidget(m_connected, 1);
    top->addWidget(new QLabel(QStringLiteral("COM-порт"), paramsPage));
    m_port = new QComboBox(paramsPage);
    m_port->setObjectName(QStringLiteral("cbPort"));
    // The items are the ports 1 to 4 in order, so the index is the port minus one. FormShow and
    // SavePort both convert on that basis, and a change to this list must be matched there.
    for (int i = 1; i <= 4; ++i)
        m_port->addItem(QString::number(i));
    top->addWidget(m_port);
    pl->addLayout(top);

    m_tree = new QTreeWidget(paramsPage);
    m_tree->setObjectName(QStringLiteral("tvParams"));
    m_tree->setHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    m_tree->setRootIsDecorated(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pl->addWidget(m_tree, 1);

    auto *modes = new QGroupBox(QStringLiteral("Режимы"), paramsPage);
    auto *ml = new QGridLayout(modes);
    m_btScs = button(modes, "btScsMode", QStringLiteral("СКС"));
    m_btDb = button(modes, "btDBMode", QStringLiteral("База"));
    m_btFr = button(modes, "btFrMode", QStringLiteral("ФР"));
    m_lbScs = new QLabel(modes);
    m_lbScs->setObjectName(QStringLiteral("lbScsMode"));
    m_lbDb = new QLabel(modes);
    m_lbDb->setObjectName(QStringLiteral("lbDBMode"));
    m_lbFr = new QLabel(modes);
    m_lbFr->setObjectName(QStringLiteral("lbFrMode"));
    ml->addWidget(m_btScs, 0, 0);
    ml->addWidget(m_lbScs, 0, 1);
    ml->addWidget(m_btDb, 1, 0);
    ml->addWidget(m_lbDb, 1, 1);
    ml->addWidget(m_btFr, 2, 0);
    ml->addWidget(m_lbFr, 2, 1);
    pl->addWidget(modes);
    // The mode buttons start disabled. They are enabled only where BrxAdminMode() holds, in
    // FormShow and, for m_btDb, in CheckFRParams.
    for (QPushButton *b : {m_btScs, m_btDb, m_btFr})
        b->setEnabled(false);

    auto *commands = new QHBoxLayout;
    QPushButton *check = button(paramsPage, "bCheckFRParams", QStringLiteral("Проверить"));
    QPushButton *restart = button(paramsPage, "btFrRestart", QStringLiteral("Перезапуск"));
    QPushButton *start = button(paramsPage, "brxButton1", QStringLiteral("Запустить"));
    QPushButton *save = button(paramsPage, "bSave", QStringLiteral("Применить"));
    for (QPushButton *b : {check, restart, start, save})
        commands->addWidget(b);
    pl->addLayout(commands);
    // This hidden field carries the server program's path: FormShow fills it from the settings and
    // FrStart launches whatever it contains.
    m_serverPath = new QLineEdit(paramsPage);
    m_serverPath->setObjectName(QStringLiteral("edFrServ"));
    m_serverPath->hide();
    pl->addWidget(m_serverPath);

    m_side = new QToolBox(ClientArea());
    m_side->setObjectName(QStringLiteral("SideBar"));
    m_side->setFixedWidth(150);
    auto *settingsGroupBox = new QWidget;
    auto *sl = new QVBoxLayout(settingsGroupBox);
    QToolButton *dateTime = sideItem(settingsGroupBox, "miDateTime", QStringLiteral("Дата/время"));
    QToolButton *paramsItem = sideItem(settingsGroupBox, "miParams", QStringLiteral("Параметры"));
    sl->addWidget(paramsItem);
    sl->addWidget(dateTime);
    sl->addStretch();
    auto *docsGroup = new QWidget;
    auto *dl = new QVBoxLayout(docsGroup);
    QToolButton *operations = sideItem(docsGroup, "miOperations", QStringLiteral("Список операций"));
    QToolButton *correction = sideItem(docsGroup, "miCorrection", QStringLiteral("Корректировка"));
    dl->addWidget(operations);
    dl->addWidget(correction);
    dl->addStretch();
    m_side->addItem(settingsGroupBox, QStringLiteral("Настройки"));
    m_side->addItem(docsGroup, QStringLiteral("Документы"));

    m_pages = new QStackedWidget(ClientArea());
    m_pages->setObjectName(QStringLiteral("Pages"));
    // The order fixes the page numbers used with setCurrentIndex: 0 is the parameters page, 1 the
    // operations page.
    m_pages->addWidget(paramsPage);
    m_pages->addWidget(listPage);
    auto *layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_side);
    layout->addWidget(m_pages, 1);

    connect(check, &QPushButton::clicked, this, &TFormBaseSalesRegisterParams::CheckFRParams);
    connect(restart, &QPushButton::clicked, this, &TFormBaseSalesRegisterParams::FrRestart);
    connect(start, &QPushButton::clicked, this, &TFormBaseSalesRegisterParams::FrStart);
    connect(save, &QPushButton::clicked, this, &TFormBaseSalesRegisterParams::SavePort);
    connect(m_btScs, &QPushButton::clicked, this, &TFormBaseSalesRegisterParams::ScsMode);
    connect(m_btDb, &QPushButton::clicked, this, &TFormBaseSalesRegisterParams::DBMode);
    connect(dateTime, &QToolButton::clicked, this, &TFormBaseSalesRegisterParams::SetDateTime);
    connect(paramsItem, &QToolButton::clicked, this, [this] { m_pages->setCurrentIndex(0); });
    connect(operations, &QToolButton::clicked, this, &TFormBaseSalesRegisterParams::ShowOperations);
    connect(correction, &QToolButton::clicked, this, &TFormBaseSalesRegisterParams::AddCorrection);
}

TFormBaseSalesRegisterParams::~TFormBaseSalesRegisterParams() = default;

void TFormBaseSalesRegisterParams::FormShow()
{
    QSettings settings;
    // Port 1 is used when nothing is stored, and a value outside 1 to 4 is moved to the nearest
    // end. A stored 7 becomes 4 and selects index 3; a 0, which text that is not a number also
    // yields, becomes 1 and selects index 0.
    const int port = settings.value(settingsGroup() + QStringLiteral("/Port"), 1).toInt();
    m_port->setCurrentIndex(qBound(1, port, 4) - 1);
    // An FR administrator sees both the side bar and the connection box, an FR power user the side
    // bar alone, and other users neither. The clock, operations and correction items sit on the
    // side bar and disappear with it.
    const bool frAdmin = IsFRAdministrator();
    const bool allowed = frAdmin || IsFRPowerUser();
    m_side->setVisible(allowed);
    m_connection->setVisible(frAdmin);
    m_pages->setCurrentIndex(0);
    m_serverPath->setText(FiscalServerProgramPath());
    CheckFRParams();
    if (BrxAdminMode())
        for (QPushButton *b : {m_btScs, m_btDb, m_btFr})
            b->setEnabled(true);
}

// The filter is set before the base class builds the list. There are three cases: no rows before
// the operations page is opened, the rows of one registrar once its number is known, and no
// restriction by registrar while m_frNum is still empty.
void TFormBaseSalesRegisterParams::CreateListByType()
{
    // Nothing is read until the operations page is asked for.
    if (!m_operationsShown) {
        SetParamsFilter(QStringLiteral("1 = 0"));
    } else if (!m_frNum.isEmpty()) {
        // The number becomes part of the condition's text, so a quote inside it is doubled to keep
        // it within the literal: A'1 gives register_num = 'A''1'.
        QString quoted = m_frNum;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        SetParamsFilter(QStringLiteral("register_num = '") + quoted + QLatin1Char('\''));
    } else {
        SetParamsFilter(QString());
    }
    TFormBaseDBGrid::CreateListByType();
}

// The caller owns the client and drops it when its command ends, so values read from the registrar
// do not carry over from one command to the next. Errors the client reports through ShowError
// appear as message boxes.
std::unique_ptr<TFormBaseSalesRegister> TFormBaseSalesRegisterParams::newClient()
{
    auto client = std::make_unique<TFormBaseSalesRegister>(GetSession());
    client->ShowError = [](const QString &text) { ShowMessage(text); };
    return client;
}

// Turns a failed ping into a tray hint and false, so callers can stop before their real requests.
// Only EFWError and its descendants are handled; other exceptions pass through.
bool TFormBaseSalesRegisterParams::ping(TFormBaseSalesRegister &client)
{
    try {
        client.Ping();
        return true;
    } catch (const EFWError &) {
        ShowTrayHint(title(), QStringLiteral("Нет ответа от сервера печати!"), TBalloonIcon::Error);
        return false;
    }
}

void TFormBaseSalesRegisterParams::CheckFRParams()
{
    auto client = newClient();
    if (!ping(*client))
        return;
    try {
        // These five reads finish before the tree, m_frNum and m_totals are touched. If one throws
        // an EFWError, the page keeps the values of the last successful check and only the tray
        // hint tells of the failure.
        client->GetStatus();
        client->GetFirmwareVersion();
        client->GetFrDateTime();
        client->GetCounters();
        client->GetDbCounters();
        // The position in the list is the user type, so the order matters: 2 gives "Кассир". A
        // type beyond the list is shown as its number, so 7 gives "7".
        static const QStringList userTypes {QStringLiteral("Нет зарегистрированного пользователя"),
                                            QStringLiteral("Налоговый инпектор"), QStringLiteral("Кассир"),
                                            QStringLiteral("Администратор (Z, X отчеты)"),
                                            QStringLiteral("Режим программирования")};
        const QList<std::pair<QString, QString>> rows {
            {QStringLiteral("Регистратор №"), client->FrNumber},
            {QStringLiteral("Номер следующего чека"), QString::number(client->NextCheckNum)},
            {QStringLiteral("Признак заблокированности ФР"), QString::number(client->FrBlocked)},
            {QStringLiteral("Режим включения ФР"), QString::number(client->PowerOnMode)},
            {QStringLiteral("Тип зарегистрированного пользователя"), userTypes.value(client->UserType, QString::number(client->UserType))},
            {QStringLiteral("Смена"), client->ShiftOpen ? QStringLiteral("ОТКРЫТА") : QStringLiteral("ЗАКРЫТА")},
            {QStringLiteral("Дата открытия смены"), stamp(client->ShiftOpenTime)},
            {QStringLiteral("Количество записей о регистрациях в фискальной памяти"), QString::number(client->RegistrationRecords)},
            {QStringLiteral("Регистрационный номер"), client->RegistrationNumber},
            {QStringLiteral("УНН"), client->TaxpayerNumber},
            {QStringLiteral("Кол-во закрытых смен"), QString::number(client->ClosedShifts)},
            {QStringLiteral("Номер чека"), QString::number(client->CheckNumber)},
            {QStringLiteral("Тип активного документа"), QString::number(client->ActiveDocumentType)},
            {QStringLiteral("Количество записей в чековой ленте"), QString::number(client->CheckTapeRecords)},
            {QStringLiteral("Признак того, что документ двухфазный"), QString::number(client->TwoPhaseDocument)},
            {QStringLiteral("Версия ПО ФР"), client->FirmwareVersion},
            {QStringLiteral("Дата/время ФР"), stamp(client->FrDateTime)},
            {QStringLiteral("Нарастающий итог по счетчику 1"), number(client->Counter1)},
            {QStringLiteral("Нарастающий итог по счетчику 2"), number(client->Counter2)},
            {QStringLiteral("Нарастающий итог по счетчику 1 (по данным СКС)"), number(std::fabs(client->DbCounter1))},
            {QStringLiteral("Нарастающий итог по счетчику 2 (по данным СКС)"), number(std::fabs(client->DbCounter2))},
        };
        m_tree->clear();
        for (const auto &row : rows)
            m_tree->addTopLevelItem(new QTreeWidgetItem(QStringList {row.first, row.second}));
        m_frNum = client->FrNumber;
        m_connected->setText(m_frNum);
        // The order follows the fields of TFiscalTotals: registrar's 1 and 2, then database's 1
        // and 2. The database counters lose their sign, as in the tree above, so -150.5 is passed
        // on as 150.5 and can be compared with the registrar's figure.
        m_totals = {client->Counter1, client->Counter2, std::fabs(client->DbCounter1), std::fabs(client->DbCounter2)};

        const bool initialised = client->HasFrSettings();
        m_lbScs->setText(initialised ? QStringLiteral("Инициализирован") : QStringLiteral("Неинициализирован"));
        red(m_lbScs, !initialised);
        // The button is only ever switched off here. This has to come before the line for m_btDb,
        // which reads the button's state.
        if (initialised)
            m_btScs->setEnabled(false);
        const bool fiscalDb = client->IsDbFiscalMode();
        m_lbDb->setText(fiscalDb ? QStringLiteral("Фискальный режим") : QStringLiteral("Нефискальный режим"));
        red(m_lbDb, !fiscalDb);
        // In admin mode this button becomes available when the database is not yet fiscal and
        // m_btScs is off. An enabled m_btScs therefore holds it back, which puts initialisation
        // ahead of the switch to fiscal mode.
        m_btDb->setEnabled(!fiscalDb && !m_btScs->isEnabled() && BrxAdminMode());
        // The registrar counts as fiscal once it reports a registration number; one made only of
        // spaces is treated as missing.
        const bool fiscalFr = !client->RegistrationNumber.trimmed().isEmpty();
        m_lbFr->setText(fiscalFr ? QStringLiteral("Фискальный режим") : QStringLiteral("Нефискальный режим"));
        red(m_lbFr, !fiscalFr);
        if (fiscalFr)
            m_btFr->setEnabled(false);
        ShowTrayHint(title(), QStringLiteral("Подключен фискальный регистратор № ") + m_frNum, TBalloonIcon::Info);
    } catch (const EFWError &e) {
        ShowTrayHint(title(), failureText(QStringLiteral("Ошибка соединения."), e), TBalloonIcon::Error);
    }
}

// Shared body of ScsMode and DBMode, which differ only in the one client call chosen by init.
// Without an answer to the ping it returns before anything is written, so there is nothing to
// commit or roll back.
void TFormBaseSalesRegisterParams::initOrSwitch(bool init)
{
    auto client = newClient();
    if (!ping(*client))
        return;
    TDMSession *session = GetSession();
    try {
        // This client is new and has none of the values CheckFRParams read through its own, so the
        // register number is requested again before the write.
        client->GetRegisterNum();
        if (init)
            client->InitFiscalRests();
        else
            client->MakeDbFiscal();
        ShowTrayHint(title(), QStringLiteral("Фискальный регистратор № ") + client->FrNumber + QStringLiteral(" инициализирован"),
                     TBalloonIcon::Info);
        // CheckFRParams handles EFWError itself, so a refresh that fails shows its own hint and
        // the commit below still takes place.
        CheckFRParams();
        session->Commit();
    } catch (const EFWError &e) {
        // An EFWError from the calls above lands here, and the rollback drops whatever part of the
        // work had reached the session.
        session->Rollback();
        ShowTrayHint(title(), failureText(QStringLiteral("Ошибка инициализации."), e), TBalloonIcon::Error);
    }
}

void TFormBaseSalesRegisterParams::ScsMode()
{
    initOrSwitch(true);
}

void TFormBaseSalesRegisterParams::DBMode()
{
    initOrSwitch(false);
}

// The hook has to run before exec(), which does not return until the dialog is closed.
int TFormBaseSalesRegisterParams::execModal(QDialog *dialog)
{
    if (BeforeModal)
        BeforeModal(dialog);
    return dialog->exec();
}

void TFormBaseSalesRegisterParams::SetDateTime()
{
    auto client = newClient();
    // The dialog keeps a plain pointer to the client for reading the registrar's clock. Being
    // declared after the client, it is destroyed first, so the pointer stays valid for its whole
    // life.
    TFormbaseSalesRegisterDateTimeDlg dialog(client.get(), this);
    if (execModal(&dialog) != QDialog::Accepted)
        return;
    // The server is pinged only now because the dialog may have been open for a while, and with
    // "Время ПЭВМ" chosen it never contacted the server at all.
    if (!ping(*client))
        return;
    try {
        client->SetFrDateTime(dialog.Value());
    } catch (const EFWError &e) {
        ShowTrayHint(title(), failureText(QStringLiteral("Ошибка соединения."), e), TBalloonIcon::Error);
        return;
    }
    CheckFRParams();
    ShowMessage(QStringLiteral("Время ФР успешно установлено!"));
}

void TFormBaseSalesRegisterParams::ShowOperations()
{
    // The flag must be set before the refresh, or CreateListByType would still apply its "1 = 0"
    // filter. It is never cleared, so the list goes on being read after a return to the parameters
    // page.
    m_operationsShown = true;
    m_pages->setCurrentIndex(1);
    RefreshList();
}

void TFormBaseSalesRegisterParams::AddCorrection()
{
    // Run first so that the dialog gets the current number and totals. If the registrar does not
    // answer, the dialog opens with those of the last successful check, or with an empty number
    // and zeros if there was none.
    CheckFRParams();
    ShowOperations();
    TDMSession *session = GetSession();
    TpdFiscalOperations record(session);
    // The dialog fills and saves the record in its accept(), but the transaction is ended here: OK
    // commits, any other way of closing rolls back. The record is declared before the dialog,
    // which holds a pointer to it.
    TFormFiscalOperationsDlg dialog(session, &record, m_frNum, m_totals, this);
    if (execModal(&dialog) == QDialog::Accepted)
        session->Commit();
    else
        session->Rollback();
    RefreshList();
}

void TFormBaseSalesRegisterParams::SavePort()
{
    QSettings settings;
    // The port number is stored, not the index: the third item has index 2 and is saved as 3,
    // which FormShow turns back into index 2.
    settings.setValue(settingsGroup() + QStringLiteral("/Port"), m_port->currentIndex() + 1);
    // QSettings may otherwise delay the write; sync() puts the new port into storage before the
    // server is restarted.
    settings.sync();
    FrRestart();
}

void TFormBaseSalesRegisterParams::FrRestart()
{
    RestartFiscalServer();
}

void TFormBaseSalesRegisterParams::FrStart()
{
    StartFiscalServer(m_serverPath->text());
}
