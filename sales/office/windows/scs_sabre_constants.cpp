// The ticket-loading settings window.
#include "scs_sabre_constants.h"

#include <sales/model/scs_pd_common.h>

#include <refbooks/windows/sprstd_constants_forms.h>

#include <flow/flow_pd_process_in.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>

#include <core/model/dmsession.h>
#include <core/sql/sql_object.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Builds the settings window for ticket printing and loading, and copies its values between the
// session's stored settings and the fields. A static table indexed by the Process enum gives every
// process an edit name, a caption and a getter and setter, so the constructor, LoadConstants and
// SaveConstants can loop over it. The private state keeps one edit and one id per process, and
// setProcess writes both together so that the name shown matches the id that will be saved. User
// changes call SetModified; nothing reaches the session until SaveConstants runs.
struct ProcessSetting
{
    const char *name;
    const char *caption;
    TpdProcessIn *(*get)(TDMSession *);
    void (*set)(TDMSession *, TpdProcessIn *);
};

const std::array<ProcessSetting, TFormSabreConstants::ProcessCount> &processSettings()
{
    // Rows are found by index, so their order must follow the Process enum: FlowRko is 3 and must
    // be the fourth row, edFlowRko. A row left out would still compile, with null function
    // pointers at the end of the array that LoadConstants would then call. The last caption is
    // empty because the FlowSabre edit sits in a group box and gets no label.
    static const std::array<ProcessSetting, TFormSabreConstants::ProcessCount> settings {{
        {"edFlowKassir", "Отчёта кассира", GetScsFlowKassir, SetScsFlowKassir},
        {"edFlowAccount", "Исп. счёт", GetScsFlowAccount, SetScsFlowAccount},
        {"edFlowAn", "Аннулирование", GetScsFlowAn, SetScsFlowAn},
        {"edFlowRko", "РКО", GetScsFlowRko, SetScsFlowRko},
        {"edFlowShot", "Краткая форма", GetScsFlowShot, SetScsFlowShot},
        {"edFlowOut", "Передано кассиру", GetScsFlowOut, SetScsFlowOut},
        {"edFlowIn", "Получено от кассира", GetScsFlowIn, SetScsFlowIn},
        {"edFlowInc", "Инкасация(вал)", GetScsFlowInc, SetScsFlowInc},
        {"edFlowIncRub", "Инкасация(руб)", GetScsFlowIncRub, SetScsFlowIncRub},
        {"edFlowRefund", "Возврат", GetScsFlowRefund, SetScsFlowRefund},
        {"edFlowSabre", "", GetScsFlowSabre, SetScsFlowSabre},
    }};
    return settings;
}

// Turns both a null pointer and a process without an id into 0, which setProcess takes as "none",
// so LoadConstants needs no check of its own.
TObjectID processId(TpdProcessIn *process)
{
    return process && process->HasID() ? process->GetID() : TObjectID::fromInt(0);
}

} // namespace

struct TFormSabreConstants::Private
{
    // Filled by processEdit in the constructor; the widgets belong to their Qt parents and are
    // only pointed to here.
    std::array<TbrxButtonEdit *, ProcessCount> edits {};
    // Null and 0 both stand for no process; ProcessID hides the difference from callers.
    std::array<TObjectID, ProcessCount> ids {};
};

TFormSabreConstants::TFormSabreConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstants(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Настройка печати и загрузки билетов из систем бронирования"));
    auto *outer = new QVBoxLayout(ClientPanel());
    outer->setContentsMargins(0, 0, 0, 0);
    Pages = new QTabWidget(ClientPanel());
    Pages->setObjectName(QStringLiteral("pcSabre"));
    outer->addWidget(Pages);
    auto *page = new QWidget(Pages);
    page->setObjectName(QStringLiteral("tsSabre"));
    Pages->addTab(page, QStringLiteral("Sabre"));
    auto *grid = new QGridLayout(page);
    int row = 0;
    // The counter is captured by reference and shared with the check boxes added below. The folder
    // takes row 0, the ten processes rows 1 to 10, and edKodAgenta starts at row 11.
    auto addRow = [&](const QString &caption, QWidget *field) {
        auto *label = new QLabel(caption, page);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    // Hooked to textEdited and clicked, which Qt emits for user input only, so the setText and
    // setChecked calls in LoadConstants do not mark the window modified through it.
    auto changed = [this] { SetModified(true); };
    auto lineEdit = [&](const char *name) {
        auto *edit = new TbrxEdit(page);
        edit->setObjectName(QLatin1String(name));
        connect(edit, &QLineEdit::textEdited, this, changed);
        return edit;
    };
    auto checkEdit = [&](const char *name, const QString &caption, QWidget *parent) {
        auto *check = new TbrxCheckEdit(parent);
        check->setObjectName(QLatin1String(name));
        check->setText(caption);
        connect(check, &QCheckBox::clicked, this, changed);
        return check;
    };
    // The line is read-only because its text is just the name behind an id; typing would let the
    // two drift apart. The process changes through the button or is cleared with the delete key.
    // Storing the edit in d->edits is what lets setProcess find it later.
    auto processEdit = [&](Process p, QWidget *parent) {
        auto *edit = new TbrxButtonEdit(parent);
        edit->setObjectName(QLatin1String(processSettings()[p].name));
        edit->lineEdit()->setReadOnly(true);
        edit->setMinimumWidth(300);
        connect(edit, &GridButtonEdit::buttonClicked, this, [this, p](int) { RunGuarded([this, p] { ChooseProcess(p); }); });
        edit->ClearOnDeleteKey([this, p] {
            setProcess(p, TObjectID());
            SetModified(true);
        });
        d->edits[p] = edit;
        return edit;
    };

    edDirectory = new TbrxButtonEdit(page);
    edDirectory->setObjectName(QStringLiteral("edDirectory"));
    connect(edDirectory->lineEdit(), &QLineEdit::textEdited, this, changed);
    connect(edDirectory, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { ChooseDirectory(); }); });
    addRow(QStringLiteral("Каталог"), edDirectory);
    // Stops before FlowSabre, whose edit is created in the old-blank group further down.
    for (int p = FlowKassir; p < FlowSabre; ++p)
        addRow(QString::fromUtf8(processSettings()[p].caption), processEdit(Process(p), page));
    edKodAgenta = lineEdit("edKodAgenta");
    addRow(QStringLiteral("Код агента"), edKodAgenta);
    edSabreKassir = lineEdit("edSabreKassir");
    addRow(QStringLiteral("Код кассира в Sabre"), edSabreKassir);
    edMaxIsp = lineEdit("edMaxIsp");
    addRow(QStringLiteral("Макс. кол-во линий в исполнительном счете"), edMaxIsp);
    edNumShift = lineEdit("edNumShift");
    addRow(QStringLiteral("Сдвиг номера SABRE при печати"), edNumShift);
    edSumSpCom = lineEdit("edSumSpCom");
    addRow(QStringLiteral("Сумма суперкомиссии"), edSumSpCom);
    cbDisableEdit = checkEdit("cbDisableEdit", QStringLiteral("Запретить редактирование полей в автоматич. билетах"), page);
    grid->addWidget(cbDisableEdit, row++, 0, 1, 2);
    cbFillValidator = checkEdit("cbFillValidator", QStringLiteral("При загрузке заполнять валидатор из справочника"), page);
    grid->addWidget(cbFillValidator, row++, 0, 1, 2);
    cbCanDeleteSale = checkEdit("cbCanDeleteSale", QStringLiteral("Запретить удаление билетов из отчета"), page);
    grid->addWidget(cbCanDeleteSale, row++, 0, 1, 2);

    auto *oldBlank = new QGroupBox(QStringLiteral("Загрузка бланков старого типа"), page);
    oldBlank->setObjectName(QStringLiteral("gbOldBlank"));
    auto *oldLayout = new QGridLayout(oldBlank);
    oldLayout->addWidget(processEdit(FlowSabre, oldBlank), 0, 0);
    cbOldBlank = checkEdit("cbOldBlank", QStringLiteral("Вкл./Выкл."), oldBlank);
    oldLayout->addWidget(cbOldBlank, 0, 1);
    grid->addWidget(oldBlank, row++, 0, 1, 2);
    // By now row is one past the last used row, so the empty space gathers below the fields.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    resize(720, 640);
}

TFormSabreConstants::~TFormSabreConstants() = default;

TbrxButtonEdit *TFormSabreConstants::ProcessEdit(Process p) const
{
    return d->edits[p];
}

TObjectID TFormSabreConstants::ProcessID(Process p) const
{
    return d->ids[p].isNull() ? TObjectID::fromInt(0) : d->ids[p];
}

// Loads the process to get its name, and drops an id that no longer loads. If 57 is not found, the
// stored id becomes null, the text is empty and ProcessID returns 0, so the next save stores an
// empty process. It does not mark the window modified; callers acting for the user do that.
void TFormSabreConstants::setProcess(Process p, TObjectID id)
{
    QString name;
    if (!id.isNull() && id.toInt() != 0) {
        TpdProcessIn process(MainSession());
        process.Load(id);
        if (process.HasID())
            name = process.Name();
        else
            id = TObjectID();
    }
    d->ids[p] = id;
    d->edits[p]->setText(name);
}

void TFormSabreConstants::ChooseProcess(Process p)
{
    // Carries the current id into the chooser and the choice back out; on false, nothing is
    // changed.
    QVariant value = QVariant::fromValue(ProcessID(p));
    if (!SelectFromNsi(QStringLiteral("ID"), value, TpdProcessIn::RefBookNumber))
        return;
    // The choice may come back as a list or as a single value; only the first entry of a list
    // counts.
    const QVariantList list = value.toList();
    setProcess(p, VariantToObjectID(list.isEmpty() ? value : list.first()));
    SetModified(true);
}

void TFormSabreConstants::ChooseDirectory()
{
    // An empty result keeps the folder already shown.
    const QString folder = ChooseSettingsFolder(this, edDirectory->text());
    if (folder.isEmpty())
        return;
    edDirectory->setText(folder);
    SetModified(true);
}

void TFormSabreConstants::LoadConstants(TDMSession *session)
{
    edDirectory->setText(GetScsSabreDirectory(session));
    // Runs to ProcessCount, so FlowSabre is loaded too although its edit stands apart from the
    // others.
    for (int p = 0; p < ProcessCount; ++p)
        setProcess(Process(p), processId(processSettings()[p].get(session)));
    edKodAgenta->setText(GetScsKodAgenta(session));
    edSabreKassir->setText(GetScsSabreKassir(session));
    edMaxIsp->setText(ScsNumber::Write(GetScsMaxIsp(session)));
    edNumShift->setText(QString::number(GetScsSabreNumShift(session)));
    edSumSpCom->setText(QString::number(GetScsSabreSumSpCom(session)));
    cbDisableEdit->setChecked(GetScsIsDisableEdit(session));
    cbFillValidator->setChecked(GetScsIsFillValidator(session));
    cbCanDeleteSale->setChecked(GetScsCanDeleteSale(session));
    cbOldBlank->setChecked(GetScsIsOldBlank(session));
}

void TFormSabreConstants::SaveConstants(TDMSession *session)
{
    SetScsSabreDirectory(session, edDirectory->text());
    for (int p = 0; p < ProcessCount; ++p) {
        // an empty process stores no id
        TpdProcessIn process(session);
        const TObjectID id = ProcessID(Process(p));
        if (id.toInt() != 0)
            process.Load(id);
        // The setter gets the address of a local object that dies at the end of this pass, so it
        // must take what it needs during the call.
        processSettings()[p].set(session, &process);
    }
    SetScsKodAgenta(session, edKodAgenta->text());
    SetScsSabreKassir(session, edSabreKassir->text());
    SetScsMaxIsp(session, ScsNumber::Read(edMaxIsp->text()));
    // whole numbers typed as "3.0" or "3,0" count as 3; anything unreadable as 0
    SetScsSabreNumShift(session, int(ScsNumber::Read(edNumShift->text())));
    // The cast drops a fraction, so "2.7" is stored as 2; the maximum above is passed on without a
    // cast.
    SetScsSabreSumSpCom(session, int(ScsNumber::Read(edSumSpCom->text())));
    SetScsIsDisableEdit(session, cbDisableEdit->isChecked());
    SetScsIsFillValidator(session, cbFillValidator->isChecked());
    SetScsCanDeleteSale(session, cbCanDeleteSale->isChecked());
    SetScsIsOldBlank(session, cbOldBlank->isChecked());
}

void RegisterSabreConstantsForms()
{
    // The lookup by class name makes a repeated call harmless.
    if (!LookupFormClass(QLatin1String(TFormSabreConstants::staticMetaObject.className())))
        RegisterFormClass(&TFormSabreConstants::staticMetaObject, QString());
}

void UnregisterSabreConstantsForms()
{
    UnregisterFormClass(&TFormSabreConstants::staticMetaObject);
}
