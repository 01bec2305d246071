// The settings windows of the sales module.
#include "scs_constants_forms.h"

#include "scs_office_books.h"

#include <sales/model/scs_agent_pd_common.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_reestr_proverka.h>
#include <sales/model/scs_pd_type_operation.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_list_params.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_pd_process_in.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Each book number is paired with the class that loads ids chosen from it: TpdProcessIn,
// TpdScsReestrProverka and TpdScsTypeOperation, in this order. When a number changes, the class
// given to recordText and storeRecord has to change with it, or an id of one book would be loaded
// as a record of another.
constexpr int SettingsProcessInBook = 6032;
constexpr int SettingsReestrProverkaBook = 10111;
constexpr int SettingsTypeOperationBook = 6030;

// A null id and the id 0 both mean "no record". Null is tested first, so toInt() is asked only of
// an id that has a value.
bool isNone(TObjectID id)
{
    return id.isNull() || id.toInt() == 0;
}

// The text of a record of the class loaded by id; empty for none.
template <typename T, typename Text>
std::function<QString(TDMSession *, TObjectID)> recordText(Text text)
{
    // The accessor is captured by value, because the returned function is kept in
    // TScsChosenRecord::text and is called long after recordText has returned.
    return [text](TDMSession *session, TObjectID id) {
        if (isNone(id))
            return QString();
        // The record is loaded afresh for each call and dies with it, so the accessor has to give
        // back a QString of its own.
        T record(session);
        record.Load(id);
        return text(record);
    };
}

// Stores the record of the class through the setter of its key; none changes nothing.
template <typename T>
void storeRecord(TDMSession *session, TObjectID id, void (*set)(TDMSession *, T *))
{
    if (isNone(id))
        return;
    // The record lives on this stack frame and set gets its address, so a setter passed here has
    // to take what it needs before it returns.
    T record(session);
    record.Load(id);
    set(session, &record);
}

// A text typed into a quantity: an integer, else the standard conversion error.
int strictInteger(const QString &text)
{
    bool ok = false;
    // The whole trimmed text must be a decimal int: " 12 " gives 12, while "", "12a", "1.5" and a
    // value too large for int clear ok and end in the exception. The message quotes the text as
    // typed, spaces included.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EFWError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// A typed number with "." or "," as decimal separator; 0 when it is none.
double lenientNumber(const QString &text)
{
    return ScsNumber::Read(text.trimmed());
}

// The line is read-only, so its text changes through TScsChosenRecord::Show and not by typing;
// that keeps the visible text and the stored id in step.
TbrxButtonEdit *recordEdit(QWidget *parent, const char *name)
{
    auto *edit = new TbrxButtonEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->lineEdit()->setReadOnly(true);
    edit->setMinimumWidth(220);
    return edit;
}

QCheckBox *box(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QCheckBox(QString::fromUtf8(caption), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit *line(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// A row of a caption and a control in a grid.
void addRow(QGridLayout *grid, const QString &caption, QWidget *control)
{
    // A new QGridLayout already reports one row, so the first pair lands in row 1 and the next in
    // row 2. Row 0 stays free for a control placed by hand, as cbMultiSelect is.
    const int row = grid->rowCount();
    // The label has no parent here. The grid's widget adopts it, which for the nested grids top
    // and checks happens only when addLayout hooks them into a column.
    auto *label = new QLabel(caption);
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
}

// The layout handed back through grid belongs to the new box. The box itself has no parent until
// it is added to a column, so a caller that drops it would leak it.
QGroupBox *group(const char *caption, QGridLayout **grid)
{
    auto *g = new QGroupBox(QString::fromUtf8(caption));
    *grid = new QGridLayout(g);
    return g;
}

// An organisation by its whole name, by its name when it has none.
QString orgText(TpdOrg &org)
{
    const QString whole = org.WholeName();
    return whole.isEmpty() ? org.Name() : whole;
}

// Russian formatting gives a decimal comma, two decimals and a no-break space between thousands:
// 18 becomes "18,00" and 1234.5 becomes "1 234,50". SaveConstants strips those spaces again before
// it reads the number, so the two have to change together.
QString ndsText(double value)
{
    return QLocale(QLocale::Russian).toString(value, 'f', 2);
}

} // namespace

// --- a chosen record -------------------------------------------------------------------------------

bool TScsChosenRecord::HasRecord() const
{
    return !isNone(id);
}

// Every change of the record goes through here, so the id and the text cannot drift apart. A null
// value is stored as 0, and without a text function the edit is just emptied.
void TScsChosenRecord::Show(TDMSession *session, TObjectID value)
{
    id = isNone(value) ? TObjectID::fromInt(0) : value;
    edit->setText(text ? text(session, id) : QString());
}

bool TScsChosenRecord::Choose(TDMSession *session)
{
    // The variant works both ways: it carries the current id into the chooser and the chosen one
    // out.
    QVariant value = QVariant::fromValue(id);
    // When nothing is chosen, the id and the text stay as they were, and the false result keeps
    // the window from being marked as changed.
    if (!SelectFromNsi(QStringLiteral("ID"), value, book))
        return false;
    Show(session, ChosenId(value));
    return true;
}

// --- "Настройка продаж" ------------------------------------------------------------------------------

TFormScsConstants::TFormScsConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstants(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка продаж"));
    QWidget *panel = ClientPanel();
    auto *columns = new QGridLayout(panel);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    // Both columns are hooked into the panel's layout before they are filled, so the group boxes,
    // created without a parent, get the panel as parent as soon as they are added.
    columns->addLayout(left, 0, 0);
    columns->addLayout(right, 0, 1);

    auto *top = new QGridLayout;
    cbBspFormat = new QComboBox(panel);
    cbBspFormat->setObjectName(QStringLiteral("cbBspFormat"));
    // The order of the items is part of the stored value: LoadConstants and SaveConstants take the
    // format as index + 1, so WIN is 1 and DOS is 2. A new format can only go at the end.
    cbBspFormat->addItems({QStringLiteral("WIN"), QStringLiteral("DOS")});
    addRow(top, QStringLiteral("BSP-формат"), cbBspFormat);
    left->addLayout(top);
    cbCanLoadBsp = box(panel, "cbCanLoadBsp", "Разрешить загрузку из файла BSP");
    cbOnlyAdminSaveBsp = box(panel, "cbOnlyAdminSaveBsp", "Сохранить в BSP с ошибками может только администратор");
    cbAsiaSaveBsp = box(panel, "cbAsiaSaveBsp", "Сохранение в BSP формате для азии");
    for (QWidget *w : {cbCanLoadBsp, cbOnlyAdminSaveBsp, cbAsiaSaveBsp})
        left->addWidget(w);
    // One pointer serves all the boxes: each call of group() redirects it to the new box's grid,
    // so the rows of a box have to be added before the next group() call.
    QGridLayout *g = nullptr;
    QGroupBox *kol = group("Кол-во бланков группировки по реестру для БСП", &g);
    edKolFirst = line(kol, "edKolFirst");
    edKolSecond = line(kol, "edKolSecond");
    addRow(g, QStringLiteral("Для первой"), edKolFirst);
    addRow(g, QStringLiteral("Для последующих"), edKolSecond);
    left->addWidget(kol);
    QGroupBox *kods = group("Коды типов бизнес процессов для операций без бланка", &g);
    edKodIn = line(kods, "edKodIn");
    edKodOut = line(kods, "edKodOut");
    addRow(g, QStringLiteral("Приход"), edKodIn);
    addRow(g, QStringLiteral("Расход"), edKodOut);
    left->addWidget(kods);
    cbSabreLocal = box(panel, "cbSabreLocal", "Использовать локальные настройки билетопечати");
    cbChangeMol = box(panel, "cbChangeMol", "Изменение МОЛа в отчёте кассира");
    cbKassirOperation = box(panel, "cbKassirOperation", "Подставлять контр. разряд");
    for (QWidget *w : {cbSabreLocal, cbChangeMol, cbKassirOperation})
        left->addWidget(w);
    QGroupBox *nds = group("НДС", &g);
    edNds = line(nds, "edNds");
    g->addWidget(edNds, 0, 0);
    left->addWidget(nds);
    left->addStretch(1);

    // The rows must follow the Record enum, since row i fills m_records[i] and the enum names are
    // used as indexes everywhere else. A forgotten row at the end would still compile and leave a
    // record with book 0 and no text function.
    const struct
    {
        const char *name;
        int book;
        std::function<QString(TDMSession *, TObjectID)> text;
    } records[RecordCount] = {
        {"edOrgCash", ScsOfficeBooks::Org, recordText<TpdOrg>(orgText)},
        {"edOrgAccount", ScsOfficeBooks::Org, recordText<TpdOrg>(orgText)},
        {"edBankCheck", ScsOfficeBooks::TypePay, recordText<TpdTypePay>([](TpdTypePay &t) { return t.ShortName(); })},
        {"edCredCheck", ScsOfficeBooks::TypePay, recordText<TpdTypePay>([](TpdTypePay &t) { return t.ShortName(); })},
        {"edReestrProv", SettingsReestrProverkaBook,
         recordText<TpdScsReestrProverka>([](TpdScsReestrProverka &r) { return r.ShortName(); })},
        {"edTypePayProv", ScsOfficeBooks::TypePay, recordText<TpdTypePay>([](TpdTypePay &t) { return t.ShortName(); })},
        {"edTypeOperation", SettingsTypeOperationBook,
         recordText<TpdScsTypeOperation>([](TpdScsTypeOperation &t) { return t.Name(); })},
        {"edRoundProcess", SettingsProcessInBook, recordText<TpdProcessIn>([](TpdProcessIn &p) { return p.Kod(); })},
    };
    for (int i = 0; i < RecordCount; ++i) {
        TScsChosenRecord &r = m_records[i];
        // The edits start as children of the panel; those shown in a group box move to it when
        // they are laid out below.
        r.edit = recordEdit(panel, records[i].name);
        r.book = records[i].book;
        r.text = records[i].text;
        r.id = TObjectID::fromInt(0);
        // The handler keeps the index and not the table row, because the local table is gone once
        // the constructor ends.
        connect(r.edit, &GridButtonEdit::buttonClicked, this, [this, i](int) { RunGuarded([this, i] { ChooseRecord(i); }); });
    }
    // Only the two organisations can be emptied with the Delete key. SaveConstants writes their
    // ids even when they are 0, whereas the other records pass through storeRecord, which skips an
    // empty one.
    for (int org : {OrgCash, OrgAccount})
        m_records[org].edit->ClearOnDeleteKey([this, org] { ClearOrg(org); });

    QGroupBox *orgs = group("Организации-плательщики", &g);
    addRow(g, QStringLiteral("наличный расчет"), m_records[OrgCash].edit);
    addRow(g, QStringLiteral("кредитными картами"), m_records[OrgAccount].edit);
    right->addWidget(orgs);
    auto *checks = new QGridLayout;
    addRow(checks, QStringLiteral("Банковский чек"), m_records[BankCheck].edit);
    addRow(checks, QStringLiteral("Кредитный чек"), m_records[CredCheck].edit);
    right->addLayout(checks);
    cbTwoNumbersCheck = box(panel, "cbTwoNumbersCheck", "Проверка двух номеров у проверяющего");
    cbRecalcOstAll = box(panel, "cbRecalcOstAll", "Пересчет остатков по отчетам");
    right->addWidget(cbTwoNumbersCheck);
    right->addWidget(cbRecalcOstAll);
    QGroupBox *prov = group("Отчет проверяющего", &g);
    cbMultiSelect = box(prov, "cbMultiSelect", "Разрешить множественный выбор");
    g->addWidget(cbMultiSelect, 0, 0, 1, 2);
    addRow(g, QStringLiteral("Присваивать реестр"), m_records[ReestrProv].edit);
    addRow(g, QStringLiteral("Для типа оплаты"), m_records[TypePayProv].edit);
    addRow(g, QStringLiteral("Тип"), m_records[TypeOperation].edit);
    right->addWidget(prov);
    QGroupBox *round = group("Процесс для округления", &g);
    g->addWidget(m_records[RoundProcess].edit, 0, 0);
    right->addWidget(round);
    cbPrintFrOtherText = box(panel, "cbPrintFrOtherText", "Не печатать Х");
    right->addWidget(cbPrintFrOtherText);
    right->addStretch(1);

    // what marks the window changed; the local-settings box and the four number fields do not
    connect(cbBspFormat, &QComboBox::activated, this, [this](int) { SetModified(true); });
    // clicked, like activated and textEdited, is emitted for the user's actions and not for
    // setChecked, so filling the controls in LoadConstants does not mark the window as changed.
    for (QCheckBox *b : {cbCanLoadBsp, cbOnlyAdminSaveBsp, cbAsiaSaveBsp, cbChangeMol, cbKassirOperation,
                         cbTwoNumbersCheck, cbRecalcOstAll, cbMultiSelect, cbPrintFrOtherText})
        connect(b, &QCheckBox::clicked, this, [this] { SetModified(true); });
    connect(edNds, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    resize(900, 560);
}

TFormScsConstants::~TFormScsConstants() = default;

// The mark is reset after the base class has shown the form, so anything that sets it during that
// step does not count as the user's change.
void TFormScsConstants::FormShow()
{
    TFormBaseConstants::FormShow();
    SetModified(false);
}

void TFormScsConstants::ChooseRecord(int record)
{
    if (m_records[record].Choose(MainSession()))
        SetModified(true);
}

// Show with 0 empties both the id and the text, and SaveConstants later writes that 0 as the
// organisation. The window is marked even if the field was empty already.
void TFormScsConstants::ClearOrg(int record)
{
    m_records[record].Show(MainSession(), TObjectID::fromInt(0));
    SetModified(true);
}

void TFormScsConstants::LoadConstants(TDMSession *session)
{
    const int format = GetScsBspFormat(session);
    // The stored format counts from 1 and the combo box from 0: 1 selects WIN, 2 selects DOS,
    // while 0 or 3 gives -1, which leaves nothing selected.
    cbBspFormat->setCurrentIndex(format != 0 && format <= cbBspFormat->count() ? format - 1 : -1);
    cbCanLoadBsp->setChecked(GetScsIsCanLoadBsp(session));
    cbOnlyAdminSaveBsp->setChecked(GetScsOnlyAdminSaveBsp(session));
    cbAsiaSaveBsp->setChecked(GetScsIsAsiaSaveBsp(session));
    edKolFirst->setText(QString::number(GetScsKolFirstBsp(session)));
    edKolSecond->setText(QString::number(GetScsKolSecondBsp(session)));
    edKodIn->setText(QString::number(GetScsKodInType(session)));
    edKodOut->setText(QString::number(GetScsKodOutType(session)));
    cbSabreLocal->setChecked(GetScsIsSabreLocal(session));
    cbChangeMol->setChecked(GetScsChangeMol(session));
    cbKassirOperation->setChecked(GetScsIsKassirOperation(session));
    edNds->setText(ndsText(GetScsPercentNds(session)));
    m_records[OrgCash].Show(session, GetScsOrgCash(session));
    m_records[OrgAccount].Show(session, GetScsOrgAccount(session));
    // The pay type, register, operation and process getters return an object that is dereferenced
    // at once, so they must give one even when no record is set. The organisation getters above
    // return the id itself.
    m_records[BankCheck].Show(session, GetScsTypePayBankCheck(session)->GetID());
    m_records[CredCheck].Show(session, GetScsTypePayCredCheck(session)->GetID());
    cbTwoNumbersCheck->setChecked(GetScsTwoNumbersCheck(session));
    cbRecalcOstAll->setChecked(GetScsRecalcOstAll(session));
    cbMultiSelect->setChecked(GetScsCanMultiSelect(session));
    m_records[ReestrProv].Show(session, GetScsReestrProv(session)->GetID());
    m_records[TypePayProv].Show(session, GetScsTypePayProv(session)->GetID());
    m_records[TypeOperation].Show(session, GetScsProvTypeOperation(session)->GetID());
    m_records[RoundProcess].Show(session, GetScsRoundProcess(session)->GetID());
    cbPrintFrOtherText->setChecked(GetPrintFrOtherText(session));
}

void TFormScsConstants::SaveConstants(TDMSession *session)
{
    // the quantities are read before any key is written: a refusal leaves the store untouched
    const int kolFirst = strictInteger(edKolFirst->text());
    const int kolSecond = strictInteger(edKolSecond->text());
    // This reverses the shift made in LoadConstants: no selection is index -1 and is stored as 0,
    // and DOS at index 1 is stored as 2.
    SetScsBspFormat(session, cbBspFormat->currentIndex() + 1 > 0 ? cbBspFormat->currentIndex() + 1 : 0);
    SetScsIsCanLoadBsp(session, cbCanLoadBsp->isChecked());
    SetScsOnlyAdminSaveBsp(session, cbOnlyAdminSaveBsp->isChecked());
    SetScsIsAsiaSaveBsp(session, cbAsiaSaveBsp->isChecked());
    SetScsKolFirstBsp(session, kolFirst);
    SetScsKolSecondBsp(session, kolSecond);
    // Unlike the quantities, the codes cannot refuse the save: a text that is no number is stored
    // as 0.
    SetScsKodInType(session, lenientNumber(edKodIn->text()));
    SetScsKodOutType(session, lenientNumber(edKodOut->text()));
    // drops the numerator kept for the other scope
    SetScsIsSabreLocal(session, cbSabreLocal->isChecked());
    SetScsChangeMol(session, cbChangeMol->isChecked());
    SetScsIsKassirOperation(session, cbKassirOperation->isChecked());
    // Both the no-break space put in by ndsText and a typed plain space are removed from a copy of
    // the text: "1 234,50" is read as "1234,50", which gives 1234.5. The field itself keeps its
    // look.
    SetScsPercentNds(session, lenientNumber(edNds->text().remove(QChar(0x00A0)).remove(u' ')));
    // The organisations are stored as bare ids, without loading a record, so a cleared field
    // reaches the store as 0.
    SetScsOrgCash(session, m_records[OrgCash].id);
    SetScsOrgAccount(session, m_records[OrgAccount].id);
    // These keys are set from a loaded record, so an empty field writes nothing and the key keeps
    // its stored value.
    storeRecord<TpdTypePay>(session, m_records[BankCheck].id, SetScsTypePayBankCheck);
    storeRecord<TpdTypePay>(session, m_records[CredCheck].id, SetScsTypePayCredCheck);
    SetScsTwoNumbersCheck(session, cbTwoNumbersCheck->isChecked());
    SetScsRecalcOstAll(session, cbRecalcOstAll->isChecked());
    SetScsCanMultiSelect(session, cbMultiSelect->isChecked());
    storeRecord<TpdScsReestrProverka>(session, m_records[ReestrProv].id, SetScsReestrProv);
    storeRecord<TpdTypePay>(session, m_records[TypePayProv].id, SetScsTypePayProv);
    storeRecord<TpdScsTypeOperation>(session, m_records[TypeOperation].id, SetScsProvTypeOperation);
    storeRecord<TpdProcessIn>(session, m_records[RoundProcess].id, SetScsRoundProcess);
    SetPrintFrOtherText(session, cbPrintFrOtherText->isChecked());
}

// --- "Константы" of the agent desk -------------------------------------------------------------------

namespace {

using TProcessGetter = TpdProcessIn *(*)(TDMSession *);
using TProcessSetter = void (*)(TDMSession *, TpdProcessIn *);

// The position in this table is also the index in m_records and the order of the rows in the
// window. The getter and setter of a row must belong to the same key, or saving would copy one
// process over another.
const struct
{
    const char *caption;
    TProcessGetter get;
    TProcessSetter set;
} AgentProcesses[TFormAgentConstants::ProcessCount] = {
    {"Суперкомиссия", GetScsFlowSpKomis, SetScsFlowSpKomis},
    {"Доп. услуги", GetScsFlowDopUslugi, SetScsFlowDopUslugi},
    {"Корректировка", GetScsFlowKorrect, SetScsFlowKorrect},
    {"Продажа по инвойсу", GetScsSaleInvoice, SetScsSaleInvoice},
    {"Возврат по инвойсу", GetScsRefundInvoice, SetScsRefundInvoice},
};

} // namespace

TFormAgentConstants::TFormAgentConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstants(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Константы"));
    auto *grid = new QGridLayout(ClientPanel());
    for (int i = 0; i < ProcessCount; ++i) {
        TScsChosenRecord &r = m_records[i];
        r.edit = recordEdit(ClientPanel(), "edProcess");
        // The shared name given by recordEdit is replaced at once, so that each edit can be found
        // by its own: edProcess1 to edProcess5, counted from 1 while i counts from 0.
        r.edit->setObjectName(QStringLiteral("edProcess%1").arg(i + 1));
        r.book = SettingsProcessInBook;
        // Processes are shown by name here, while the rounding process of the other window is
        // shown by its Kod.
        r.text = recordText<TpdProcessIn>([](TpdProcessIn &p) { return p.Name(); });
        r.id = TObjectID::fromInt(0);
        addRow(grid, QString::fromUtf8(AgentProcesses[i].caption), r.edit);
        connect(r.edit, &GridButtonEdit::buttonClicked, this, [this, i](int) { RunGuarded([this, i] { ChooseRecord(i); }); });
    }
    grid->setRowStretch(ProcessCount, 1);
    // The edits take all the extra width and the captions keep their natural one.
    grid->setColumnStretch(1, 1);
    resize(760, 480);
}

TFormAgentConstants::~TFormAgentConstants() = default;

void TFormAgentConstants::FormShow()
{
    TFormBaseConstants::FormShow();
    SetModified(false);
}

// Only a completed choice marks the window, so leaving the chooser without one keeps it unchanged.
void TFormAgentConstants::ChooseRecord(int index)
{
    if (m_records[index].Choose(MainSession()))
        SetModified(true);
}

void TFormAgentConstants::LoadConstants(TDMSession *session)
{
    // As in the other window, each getter has to return an object even when its process is not
    // set, because GetID() is called on the result directly.
    for (int i = 0; i < ProcessCount; ++i)
        m_records[i].Show(session, AgentProcesses[i].get(session)->GetID());
}

void TFormAgentConstants::SaveConstants(TDMSession *session)
{
    // Each process is loaded again by its id and handed to its setter; a row without a record is
    // skipped and its key stays as stored.
    for (int i = 0; i < ProcessCount; ++i)
        storeRecord<TpdProcessIn>(session, m_records[i].id, AgentProcesses[i].set);
}

void RegisterScsConstantsForms()
{
    // The class name from the meta-object is the lookup key. Each window is tested on its own, so
    // one that is registered already does not keep the other from being added.
    if (!LookupFormClass(QLatin1String(TFormScsConstants::staticMetaObject.className())))
        RegisterFormClass(&TFormScsConstants::staticMetaObject, QStringLiteral("Настройка продаж"));
    if (!LookupFormClass(QLatin1String(TFormAgentConstants::staticMetaObject.className())))
        RegisterFormClass(&TFormAgentConstants::staticMetaObject, QStringLiteral("Константы"));
}
