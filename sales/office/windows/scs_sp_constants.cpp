// The ticket printing settings window and its fiscal server panel.
#include "scs_sp_constants.h"

#include <sales/model/scs_pd_common.h>

#include <fiscal/fiscal_server_process.h>
#include <fiscal/form_base_sales_register.h>
#include <fiscal/windows/form_base_sales_register_params.h>

#include <finance/model/fin_check_fiscal.h>

#include <refbooks/sprstd_pd_sequences.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Both choosers, for the ticket numerator and for the cashier report numerator, open this book.
constexpr int SequencesBook = 6040;
// Membership of this group, like administration of the form's tree node, lifts the read-only lock
// in applyRights.
const TObjectID SettingsGroupId = TObjectID::fromInt(-2);

const QString &hintTitle()
{
    static const QString t = QStringLiteral("Внимание!");
    return t;
}

// One row per printer ties the names and caption of its controls to the functions that read and
// write its setting, so the constructor, LoadConstants, SaveConstants and ClearPrinter can share a
// single index.
struct PrinterSetting
{
    const char *edit;
    const char *clear;
    const char *caption;
    // Called by LoadConstants to fill the printer's field.
    QString (*get)(TDMSession *);
    // Called by SaveConstants with the field's text and by ClearPrinter with an empty string,
    // which stands for no printer.
    void (*set)(TDMSession *, QString);
};

// The row order must follow the Printer enum, because the constructor casts the row index to
// Printer. A missing row would compile, but leave null function pointers that LoadConstants then
// calls.
const std::array<PrinterSetting, TScsSpConstants::PrinterCount> &printerSettings()
{
    static const std::array<PrinterSetting, TScsSpConstants::PrinterCount> settings {{
        {"edPrinter", "btClearPrinter", "Принтер", GetScsSabrePrinter, SetScsSabrePrinter},
        {"edEtktPrinter", "btClearEtktPrinter", "Принтер E-TKT", GetScsSabreEtktPrinter, SetScsSabreEtktPrinter},
        {"edTicketPrinter", "btClearTicketPrinter", "Доп. принтер", GetScsTicketPrinter, SetScsTicketPrinter},
    }};
    return settings;
}

// Answers false when there is no active user or no group list; the null list is tested in the loop
// condition.
bool activeUserInGroup(TObjectID groupId)
{
    TpdUserGroup *user = ActiveUser();
    TpdUserGroupList *groups = user ? user->AllGroups() : nullptr;
    for (int i = 0; groups && i < groups->Count(); ++i)
        if (groups->Item(i)->GetID() == groupId)
            return true;
    return false;
}

// The chooser's value may be a list or a single id. From a list the first entry counts, so 7 and 9
// give 7; a value that is no list converts as it is.
TObjectID chosenId(const QVariant &value)
{
    const QVariantList list = value.toList();
    return VariantToObjectID(list.isEmpty() ? value : list.first());
}

} // namespace

// State behind the controls: the loaded numerators and the flags that tell SaveConstants which of
// the numerator and port values the user really touched.
struct TScsSpConstants::Private
{
    // Plain pointers, since the client panel is the Qt parent of these controls and deletes them.
    std::array<TbrxButtonEdit *, PrinterCount> printers {};
    std::array<QPushButton *, PrinterCount> clears {};
    // the numerators shown, copies of their rows
    std::unique_ptr<TpdSequences> sequence;
    // An object without an id stands for no numerator; the pointer itself is set by the first
    // LoadConstants.
    std::unique_ptr<TpdSequences> kassirSequence;
    // Set by ChooseSequence only. It makes the save write both the numerator setting and the end
    // number.
    bool sequenceChosen = false;
    // Set by typing in the start field, not by setText, so filling the field from code never
    // rewrites the numerator's counter.
    bool startEdited = false;
    bool endEdited = false;
    bool portChanged = false;
    // The name last put into the cashier field by code; a different text there means the user
    // typed something that still has to be looked up.
    QString kassirText;
};

// Returns a reference to the one shared function, so a caller can replace the printer dialog for
// every window of this class. The function gets the current printer name and answers with the
// chosen one, or with an empty string for a cancel.
std::function<QString(QWidget *, const QString &)> &TScsSpConstants::ChoosePrinterHook()
{
    static std::function<QString(QWidget *, const QString &)> hook = [](QWidget *parent, const QString &current) {
        QPrinter printer;
        // Qt switches a QPrinter to PDF output when it is given an empty name, so with no current
        // printer the default one stays selected.
        if (!current.isEmpty())
            printer.setPrinterName(current);
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted ? printer.printerName() : QString();
    };
    return hook;
}

// Builds the controls empty. LoadConstants fills the settings later, and FormShow decides about
// the fiscal group.
TScsSpConstants::TScsSpConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstants(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Настройка билетопечати"));
    auto *outer = new QVBoxLayout(ClientPanel());
    outer->setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // Each call takes the next grid row through the captured counter, so the order of the calls is
    // the order on screen.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        auto *label = new QLabel(caption, ClientPanel());
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    // Hooked to textEdited, which Qt emits for typing but not for setText; loading values
    // therefore does not mark the form as modified.
    auto changed = [this] { SetModified(true); };
    auto lineEdit = [&](const char *name) {
        auto *edit = new TbrxEdit(ClientPanel());
        edit->setObjectName(QLatin1String(name));
        connect(edit, &QLineEdit::textEdited, this, changed);
        return edit;
    };

    // Both p and the Printer value made from it index the same arrays, so the controls and the
    // settings table stay in step.
    for (int p = 0; p < PrinterCount; ++p) {
        const PrinterSetting &s = printerSettings()[p];
        auto *edit = new TbrxButtonEdit(ClientPanel());
        edit->setObjectName(QLatin1String(s.edit));
        // A printer name can only come from the dialog, never from typing.
        edit->lineEdit()->setReadOnly(true);
        edit->setMinimumWidth(260);
        connect(edit, &GridButtonEdit::buttonClicked, this,
                [this, p](int) { RunGuarded([this, p] { ChoosePrinter(Printer(p)); }); });
        auto *clear = new QPushButton(QStringLiteral("Очистить"), ClientPanel());
        clear->setObjectName(QLatin1String(s.clear));
        // Keeps Enter in a field from pressing this button when the form is shown inside a dialog.
        clear->setAutoDefault(false);
        connect(clear, &QPushButton::clicked, this, [this, p] { RunGuarded([this, p] { ClearPrinter(Printer(p)); }); });
        d->printers[p] = edit;
        d->clears[p] = clear;
        addRow(QString::fromUtf8(s.caption), edit, clear);
    }

    edSequence = new TbrxButtonEdit(ClientPanel());
    edSequence->setObjectName(QStringLiteral("edSequence"));
    edSequence->lineEdit()->setReadOnly(true);
    connect(edSequence, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseSequence(); }); });
    addRow(QStringLiteral("Нумератор"), edSequence);
    edNumStart = lineEdit("edNumStart");
    // A second connection next to the one made by lineEdit: that one marks the form modified, this
    // one records that the counter itself has to be written.
    connect(edNumStart, &QLineEdit::textEdited, this, [this] { d->startEdited = true; });
    addRow(QStringLiteral("Начальный номер"), edNumStart);
    edNumEnd = lineEdit("edNumEnd");
    connect(edNumEnd, &QLineEdit::textEdited, this, [this] { d->endEdited = true; });
    addRow(QStringLiteral("Конечный номер"), edNumEnd);
    edLeft = lineEdit("edLeft");
    addRow(QStringLiteral("Левый отступ"), edLeft);
    edTop = lineEdit("edTop");
    addRow(QStringLiteral("Верхний отступ"), edTop);
    edKassirNum = new TbrxButtonEdit(ClientPanel());
    edKassirNum->setObjectName(QStringLiteral("edKassirNum"));
    connect(edKassirNum->lineEdit(), &QLineEdit::textEdited, this, changed);
    // Qt emits editingFinished on Enter and on loss of focus even if nothing was typed; the
    // comparison with kassirText avoids a needless lookup then.
    connect(edKassirNum->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            if (edKassirNum->text() != d->kassirText)
                loadKassirSequence(edKassirNum->text());
        });
    });
    connect(edKassirNum, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseKassirSequence(); }); });
    addRow(QStringLiteral("Номер отчета кассира"), edKassirNum);
    edKodOperator = lineEdit("edKodOperator");
    addRow(QStringLiteral("Код кассира"), edKodOperator);

    gbFiscal = new QGroupBox(QStringLiteral("Фискальный регистратор"), ClientPanel());
    gbFiscal->setObjectName(QStringLiteral("gbFiscal"));
    auto *fl = new QGridLayout(gbFiscal);
    fl->addWidget(new QLabel(QStringLiteral("Порт ФР"), gbFiscal), 0, 0);
    cbPort = new QComboBox(gbFiscal);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    // The items run from 1 to 4, so a port is the item index plus one, both in FormShow and in
    // SaveConstants.
    for (int i = 1; i <= 4; ++i)
        cbPort->addItem(QString::number(i));
    fl->addWidget(cbPort, 0, 1);
    fl->addWidget(new QLabel(QStringLiteral("Подключен ФР №"), gbFiscal), 1, 0);
    lbConnectedFr = new QLabel(gbFiscal);
    lbConnectedFr->setObjectName(QStringLiteral("lbConnectedFr"));
    fl->addWidget(lbConnectedFr, 1, 1);
    auto *buttons = new QHBoxLayout;
    btCheck = new QPushButton(QStringLiteral("Проверить"), gbFiscal);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btRestart = new QPushButton(QStringLiteral("Перезапуск"), gbFiscal);
    btRestart->setObjectName(QStringLiteral("btFrRestart"));
    btStart = new QPushButton(QStringLiteral("Запустить"), gbFiscal);
    btStart->setObjectName(QStringLiteral("btFrStart"));
    for (QPushButton *b : {btCheck, btRestart, btStart}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    fl->addLayout(buttons, 2, 0, 1, 2);
    // Never shown: it carries the server program's path from FormShow to StartServer.
    edFrServ = new QLineEdit(gbFiscal);
    edFrServ->setObjectName(QStringLiteral("edFrServ"));
    edFrServ->hide();
    fl->addWidget(edFrServ, 3, 0, 1, 2);
    outer->addWidget(gbFiscal);
    outer->addStretch(1);
    // Stays hidden until FormShow finds fiscal mode on.
    gbFiscal->hide();
    connect(btCheck, &QPushButton::clicked, this, &TScsSpConstants::CheckRegistrar);
    connect(btRestart, &QPushButton::clicked, this, &TScsSpConstants::RestartServer);
    connect(btStart, &QPushButton::clicked, this, &TScsSpConstants::StartServer);
    // The activated signal comes only from the user's choice, so setting the index in FormShow
    // does not count as a port change.
    connect(cbPort, &QComboBox::activated, this, [this] {
        d->portChanged = true;
        SetModified(true);
    });
    grid->setColumnStretch(1, 1);
    resize(640, 520);
}

// Defined here because the unique_ptr needs the complete Private type to delete it, and that type
// is known only in this file.
TScsSpConstants::~TScsSpConstants() = default;

TbrxButtonEdit *TScsSpConstants::PrinterEdit(Printer p) const
{
    return d->printers[p];
}

QPushButton *TScsSpConstants::ClearButton(Printer p) const
{
    return d->clears[p];
}

// A cancelled dialog or an unset hook gives an empty name and leaves the field alone. The choice
// is stored only by the later save.
void TScsSpConstants::ChoosePrinter(Printer p)
{
    const QString name = ChoosePrinterHook() ? ChoosePrinterHook()(this, d->printers[p]->text()) : QString();
    if (name.isEmpty())
        return;
    d->printers[p]->setText(name);
    SetModified(true);
}

// Unlike a choice, clearing is written and committed at once, without the Save button, and does
// not mark the form as modified.
void TScsSpConstants::ClearPrinter(Printer p)
{
    d->printers[p]->setText(QString());
    TDMSession *session = MainSession();
    session->BeforeExecute();
    try {
        printerSettings()[p].set(session, QString());
        session->Commit();
    } catch (...) {
        // the cache would keep what the store no longer holds
        session->Rollback();
        session->ConstantsCache().Clear();
        throw;
    }
}

// A null numerator and one without an id both show as an empty field.
void TScsSpConstants::showSequence(TpdSequences *sequence)
{
    edSequence->setText(sequence && sequence->HasID() ? sequence->Name() : QString());
}

// Picks another ticket numerator and resets the number range to it. Nothing is stored until
// SaveConstants.
void TScsSpConstants::ChooseSequence()
{
    QVariant value = QVariant::fromValue(d->sequence && d->sequence->HasID() ? d->sequence->GetID() : TObjectID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, SequencesBook))
        return;
    // Loaded into a separate object and swapped in only once the row is found, so a cancel or a
    // vanished row keeps the former numerator.
    auto sequence = std::make_unique<TpdSequences>(MainSession());
    sequence->Load(chosenId(value));
    if (!sequence->HasID())
        return;
    // Both ends of the range start from the numerator's current counter: with a counter of 1500
    // both fields show 1500. As setText does not raise startEdited, the save leaves the counter
    // alone unless the user types a start number, yet it does store the end number because of
    // sequenceChosen.
    const QString current = ScsNumber::Write(sequence->Val());
    edNumStart->setText(current);
    edNumEnd->setText(current);
    d->sequence = std::move(sequence);
    showSequence(d->sequence.get());
    d->sequenceChosen = true;
    SetModified(true);
}

// Resolves the typed text to a numerator and shows its name instead. Blank or unmatched text
// leaves a numerator without an id and empties the field, which the next save stores as no
// numerator. The modified mark is already set by the typing.
void TScsSpConstants::loadKassirSequence(const QString &name)
{
    auto sequence = std::make_unique<TpdSequences>(MainSession());
    if (!name.trimmed().isEmpty())
        sequence->LoadByKodValue(name.trimmed());
    d->kassirSequence = std::move(sequence);
    d->kassirText = d->kassirSequence->HasID() ? d->kassirSequence->Name() : QString();
    edKassirNum->setText(d->kassirText);
}

void TScsSpConstants::ChooseKassirSequence()
{
    QVariant value = QVariant::fromValue(d->kassirSequence && d->kassirSequence->HasID() ? d->kassirSequence->GetID()
                                                                                        : TObjectID());
    if (!SelectFromNsi(QStringLiteral("ID"), value, SequencesBook))
        return;
    auto sequence = std::make_unique<TpdSequences>(MainSession());
    sequence->Load(chosenId(value));
    if (!sequence->HasID())
        return;
    d->kassirSequence = std::move(sequence);
    // kassirText is updated together with the field, or the next editingFinished would look the
    // name up again.
    d->kassirText = d->kassirSequence->Name();
    edKassirNum->setText(d->kassirText);
    // Needed here because setText does not emit textEdited.
    SetModified(true);
}

// Fills the controls from the session's settings and then sets the rights. The numerators are
// loaded again by id into the form's own objects, so a choice in the form does not alter the ones
// the getters return.
void TScsSpConstants::LoadConstants(TDMSession *session)
{
    for (int p = 0; p < PrinterCount; ++p)
        d->printers[p]->setText(printerSettings()[p].get(session));
    TpdSequences *kept = GetScsSabreSequence(session);
    d->sequence = std::make_unique<TpdSequences>(session);
    if (kept && kept->HasID())
        d->sequence->Load(kept->GetID());
    showSequence(d->sequence.get());
    // The start field shows the numerator's counter, while the end number is a setting of its own;
    // that is why the save treats them differently.
    edNumStart->setText(ScsNumber::Write(GetScsSabreSequenceValue(session)));
    edNumEnd->setText(ScsNumber::Write(GetScsSabreNumEnd(session)));
    edLeft->setText(ScsNumber::Write(GetScsLeftSabre(session)));
    // The top field is paired with the ScsRightSabre setting here and in SaveConstants; the two
    // must change together.
    edTop->setText(ScsNumber::Write(GetScsRightSabre(session)));
    TpdSequences *kassir = GetScsKassirNumSequence(session);
    d->kassirSequence = std::make_unique<TpdSequences>(session);
    if (kassir && kassir->HasID())
        d->kassirSequence->Load(kassir->GetID());
    d->kassirText = d->kassirSequence->HasID() ? d->kassirSequence->Name() : QString();
    edKassirNum->setText(d->kassirText);
    edKodOperator->setText(GetScsKodOperator(session));
    // The fields now match the store, so nothing counts as touched by the user.
    d->sequenceChosen = d->startEdited = d->endEdited = false;
    applyRights(session);
}

// A local setup leaves the fields editable for everyone; otherwise the user must be rightful, by
// group or by tree node. So an ordinary user of a local setup may edit and save, but still does
// not see the first two clear buttons.
void TScsSpConstants::applyRights(TDMSession *session)
{
    const bool rightful = activeUserInGroup(SettingsGroupId) || IsTreeAdmin(TreeNode());
    m_readOnly = !GetScsIsSabreLocal(session) && !rightful;
    // One look object is reused, so its button list is replaced for each button edit and emptied
    // before the plain edits; otherwise they would be passed the button of edSequence.
    TReadOnlyLook look;
    for (TbrxButtonEdit *edit : d->printers) {
        look.buttons = {edit->button(0)};
        ApplyReadOnlyLook(edit, m_readOnly, look);
    }
    look.buttons = {edSequence->button(0)};
    ApplyReadOnlyLook(edSequence, m_readOnly, look);
    look.buttons.clear();
    for (TbrxEdit *edit : {edNumStart, edNumEnd, edLeft, edTop}) {
        // The button edits above are closed to typing since the constructor; these plain edits
        // take typing and need the lock itself as well as the look.
        edit->setReadOnly(m_readOnly);
        ApplyReadOnlyLook(edit, m_readOnly, look);
    }
    BtnSave()->setVisible(!m_readOnly);
    d->clears[BlankPrinter]->setVisible(rightful);
    d->clears[EtktPrinter]->setVisible(rightful);
}

// Writes the port, the printers, the numerators and the offsets. Values with a flag are written
// only when touched, the others on each save.
void TScsSpConstants::SaveConstants(TDMSession *session)
{
    if (d->portChanged) {
        // Index 2 is stored as port 3, which FormShow turns back into index 2. The value is stored
        // before the restart, and the flag falls only after both calls have returned.
        SetStoredValue(QStringLiteral("Port"), cbPort->currentIndex() + 1);
        RestartServer();
        d->portChanged = false;
    }
    for (int p = 0; p < PrinterCount; ++p)
        printerSettings()[p].set(session, d->printers[p]->text());
    const bool hasSequence = d->sequence && d->sequence->HasID();
    // Without a new choice the stored numerator setting is left as it is.
    if (d->sequenceChosen && hasSequence)
        SetScsSabreSequence(session, d->sequence.get());
    // The start number has no setting of its own: it becomes the counter of the numerator. With no
    // numerator there is no row to take it, and the typed value is passed over.
    if (d->startEdited && hasSequence) {
        // the numerator's own row: locked before its counter is written
        TpdSequences row(session);
        // Read again from the store, since the form's copy may date from when the window was
        // loaded.
        row.Load(d->sequence->GetID());
        CheckLockState(row.Lock());
        row.SetVal(ScsNumber::Read(edNumStart->text()));
        row.Save();
    }
    // A new numerator brings a new end number into the field without any typing, so either flag is
    // reason enough to store it.
    if (d->endEdited || d->sequenceChosen)
        SetScsSabreNumEnd(session, ScsNumber::Read(edNumEnd->text()));
    SetScsLeftSabre(session, ScsNumber::Read(edLeft->text()));
    SetScsRightSabre(session, ScsNumber::Read(edTop->text()));
    // An object without an id, passed when the form holds no cashier numerator at all.
    TpdSequences none(session);
    SetScsKassirNumSequence(session, d->kassirSequence ? d->kassirSequence.get() : &none);
    SetScsKodOperator(session, edKodOperator->text());
    // Reached only if nothing above threw, so after a failure the next save tries the touched
    // values again.
    d->sequenceChosen = d->startEdited = d->endEdited = false;
}

// The node is set before the base class goes on, because applyRights asks IsTreeAdmin about it.
void TScsSpConstants::InitMDI(TpdTree *node)
{
    SetTreeNode(node);
    TFormBaseConstants::InitMDI(node);
}

// The fiscal group is filled only in fiscal mode, and then each showing of the form also checks
// the connection to the server.
void TScsSpConstants::FormShow()
{
    TFormBaseConstants::FormShow();
    gbFiscal->setVisible(FiscalMode());
    if (!FiscalMode())
        return;
    const int port = StoredValue(QStringLiteral("Port"), 1).toInt();
    // A stored port outside the list is pulled to its nearest end: 0, or text that is no number,
    // selects port 1, and 9 selects port 4.
    cbPort->setCurrentIndex(qBound(1, port, 4) - 1);
    btCheck->setToolTip(QStringLiteral("Проверить подключение к серверу фискального регистратора"));
    btRestart->setToolTip(QStringLiteral("Перезапустить сервер фискального регистратора"));
    btStart->setToolTip(QStringLiteral("Запустить сервер фискального регистратора"));
    edFrServ->setText(FiscalServerProgramPath());
    CheckRegistrar();
}

// Pings the server first, then asks for the register number and shows it in the label and in a
// notice.
void TScsSpConstants::CheckRegistrar()
{
    // the panel reports every outcome as a tray notice and raises nothing
    try {
        TFormBaseSalesRegister client(MainSession());
        client.ShowError = [](const QString &text) { ShowTrayHint(hintTitle(), text, TBalloonIcon::Error); };
        // The inner try gives a failed ping its own message and ends the check; failures of the
        // later calls go to the outer handlers.
        try {
            client.Ping();
        } catch (const EFWError &) {
            ShowTrayHint(hintTitle(), QStringLiteral("Нет ответа от сервера печати!"), TBalloonIcon::Error);
            return;
        }
        // Must come before FrNumber is read, as the number is taken from the client after this
        // request.
        client.GetRegisterNum();
        lbConnectedFr->setText(client.FrNumber);
        ShowTrayHint(hintTitle(), QStringLiteral("Подключен фискальный регистратор № ") + client.FrNumber,
                     TBalloonIcon::Info);
    } catch (const EIdConnClosedGracefully &e) {
        // This handler stands before the general one so that a closed connection gets the advice
        // to restart the server.
        ShowTrayHint(hintTitle(), QStringLiteral("Ошибка соединения. Перезапустите сервер\r\n") + e.message(),
                     TBalloonIcon::Error);
    } catch (const EFWError &e) {
        ShowTrayHint(hintTitle(), QStringLiteral("Ошибка соединения. \r\n") + e.message(), TBalloonIcon::Error);
    } catch (const std::exception &e) {
        // what() gives plain bytes, read here in the local encoding, whereas the framework's
        // exceptions above carry their own message text.
        ShowTrayHint(hintTitle(), QStringLiteral("Ошибка соединения. \r\n") + QString::fromLocal8Bit(e.what()),
                     TBalloonIcon::Error);
    }
}

// Serves both the restart button and SaveConstants after a port change.
void TScsSpConstants::RestartServer()
{
    RestartFiscalServer();
}

// Takes the path from the hidden field, which FormShow fills in fiscal mode, the only mode that
// shows the button.
void TScsSpConstants::StartServer()
{
    StartFiscalServer(edFrServ->text());
}

// The lookup by class name makes a repeated call harmless: a class already registered is not added
// again.
void RegisterScsSpConstantsForms()
{
    if (!LookupFormClass(QLatin1String(TScsSpConstants::staticMetaObject.className())))
        RegisterFormClass(&TScsSpConstants::staticMetaObject, QString());
}

// Counterpart of the registration above, for the same meta-object.
void UnregisterScsSpConstantsForms()
{
    UnregisterFormClass(&TScsSpConstants::staticMetaObject);
}
