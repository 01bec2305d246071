// The settings windows: the installation-wide settings and those of the current user.
#include "sprstd_constants_forms.h"
#include "sprstd_book_numbers.h"

#include "sprstd_list_params.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_controls.h>
#include <forms/params/form_base_constants.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Two settings windows share one cycle: the constructor fills the edits from the main session,
// user changes call SetChanged, and Save runs the window's own SaveSettings and then commits.
// SaveSettings only checks and sets values; it returns false or throws to refuse, and then nothing
// is committed. Referenced objects such as the organisation are held as the window's own copies,
// replaced on each choice and handed to the session on saving. Closing a modified window asks
// first and goes through the same Save. Initial values must be set before the change signals are
// connected, or followed by ResetModified.
constexpr int SettingsCurrencyBook = 6009;
constexpr int SettingsKursTypeBook = 6065;
constexpr int SettingsEmployeesBook = 6039;
constexpr int SettingsOrgGroupsBook = 6004;
// the user group whose members may change the installation-wide settings
const TObjectID SettingsGroupId = TObjectID::fromInt(-2);

// The handler lives in a function-local static, created at the first call, and is returned by
// reference so that SetChooseFolderHandler can replace it in place. While it is empty, the
// standard folder dialog is used.
TChooseFolderHandler &chooseFolderHandler()
{
    static TChooseFolderHandler handler;
    return handler;
}

TAskSaveChangesHandler &askSaveChangesHandler()
{
    static TAskSaveChangesHandler handler;
    return handler;
}

// Gives the answer as a QMessageBox button value, so an installed handler must return Yes, No or
// another value; closeEvent takes anything but Yes and No as a cancel.
int askSaveChanges(QWidget *parent)
{
    const QString text = QStringLiteral("Документ был изменён.\r\nСохранить изменения?");
    if (askSaveChangesHandler())
        return askSaveChangesHandler()(parent, text);
    return QMessageBox::question(parent, QStringLiteral("Подтверждение"), text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

// Zero and negative values count as no date, which matches the empty TDateTime that DateEditValue
// gives for a blank edit.
bool isDateSet(TDateTime d)
{
    return d.value > 0;
}

// The whole trimmed text must be an int: " 12 " gives 12, while an empty text, "12a" or a number
// too large for int gives the fallback. The range is not checked, so "-5" gives -5.
int numberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Whether the current user belongs to the group, directly or through nested groups.
bool activeUserInGroup(TObjectID groupId)
{
    // Without an active user, or without a group list, the answer is false, so the settings stay
    // locked.
    TpdUserGroup *user = ActiveUser();
    if (!user)
        return false;
    TpdUserGroupList *groups = user->AllGroups();
    for (int i = 0; groups && i < groups->Count(); ++i)
        if (groups->Item(i)->GetID() == groupId)
            return true;
    return false;
}

// Puts the caption in column 0 and the edit in column 1 of the given row. With textReadOnly only
// typing is blocked: the button still works, which suits edits whose text is the name of a chosen
// object.
TbrxButtonEdit *addButtonEdit(QGridLayout *grid, int row, const QString &label, bool textReadOnly, QWidget *parent)
{
    auto *edit = new TbrxButtonEdit(parent);
    edit->lineEdit()->setReadOnly(textReadOnly);
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

TbrxDateEdit *makeDateEdit(QWidget *parent)
{
    auto *edit = new TbrxDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // the least date stands for "no date" and shows no text
    edit->setMinimumDate(QDate(1899, 12, 30));
    // A single space is used because Qt treats an empty special text as none and would then show
    // 30.12.1899.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(edit->minimumDate());
    return edit;
}

} // namespace

// Hands back the previous handler so that the caller can restore it later; passing an empty one
// brings back the standard dialog.
TChooseFolderHandler SetChooseFolderHandler(TChooseFolderHandler handler)
{
    return std::exchange(chooseFolderHandler(), std::move(handler));
}

QString ChooseSettingsFolder(QWidget *parent, const QString &current)
{
    QString folder = chooseFolderHandler() ? chooseFolderHandler()(parent, current)
                                           : QFileDialog::getExistingDirectory(parent, QString(), current);
    // A chosen folder always ends with a separator, so a file name can be appended directly:
    // "/srv/reports" becomes "/srv/reports/" where the separator is a slash. Either kind of slash
    // already at the end is kept. An empty result means nothing was chosen and stays empty, since
    // callers test for that.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QDir::separator();
    return folder;
}

TAskSaveChangesHandler SetAskSaveChangesHandler(TAskSaveChangesHandler handler)
{
    return std::exchange(askSaveChangesHandler(), std::move(handler));
}

// The reverse of SetDateEditValue: the least date of the edit turns back into an empty TDateTime,
// so a blank edit survives reading and writing.
TDateTime DateEditValue(const TbrxDateEdit *edit)
{
    if (edit->date() == edit->minimumDate())
        return TDateTime();
    return TDateTime::fromDate(edit->date());
}

// May emit dateChanged, so the constructors call it before they connect that signal to SetChanged.
void SetDateEditValue(TbrxDateEdit *edit, TDateTime value)
{
    edit->setDate(isDateSet(value) ? value.toDate() : edit->minimumDate());
}

// --- the common part -----------------------------------------------------------------------------

TFormConstantsBase::TFormConstantsBase(QWidget *owner, const QString &keySuffix)
    : TFormBaseFMdi(owner, keySuffix)
{
    // The base only creates the two buttons and wires them; each derived window places them in its
    // own layout. Save stays disabled until SetChanged is called.
    btSave = new QPushButton(QStringLiteral("Сохранить"), this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btExit = new QPushButton(QStringLiteral("Выход"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btSave->setEnabled(false);
    connect(btSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btExit, &QPushButton::clicked, this, [this] { close(); });
}

TFormConstantsBase::~TFormConstantsBase() = default;

// The flag and the button change together here and in ResetModified. The flag decides whether Save
// commits and whether closing asks.
void TFormConstantsBase::SetChanged()
{
    m_modified = true;
    btSave->setEnabled(true);
}

void TFormConstantsBase::ResetModified()
{
    m_modified = false;
    btSave->setEnabled(false);
}

bool TFormConstantsBase::Save()
{
    // Turns true only as the last step of the guarded block, so a refusal by SaveSettings or an
    // exception leaves it false and closeEvent keeps the window open.
    bool saved = false;
    RunGuarded([&] {
        TDMSession *session = MainSession();
        if (!SaveSettings(session))
            return;
        btSave->setEnabled(false);
        if (m_modified)
            session->Commit();
        // Cleared only after Commit has returned. If the commit throws, the window still counts as
        // modified and closing it asks again.
        m_modified = false;
        saved = true;
    });
    return saved;
}

void TFormConstantsBase::closeEvent(QCloseEvent *event)
{
    // Yes closes only if Save succeeded, No drops the flag and closes, and any other answer keeps
    // the window open. The Exit button calls close(), so it passes through here as well.
    if (m_modified) {
        const int answer = askSaveChanges(this);
        if (answer == QMessageBox::Yes) {
            if (!Save()) {
                event->ignore();
                return;
            }
        } else if (answer == QMessageBox::No) {
            // what other windows have pending in the session stays as it is
            ResetModified();
        } else {
            event->ignore();
            return;
        }
    }
    TFormBaseFMdi::closeEvent(event);
}

// --- the installation-wide settings ------------------------------------------------------------------

struct TFormConstantsGlobal::Private
{
    // Copies owned by the window. The constructor fills all six, so none is null afterwards; an
    // empty choice is an object without an ID, which is what showHeld tests.
    std::unique_ptr<TpdOrg> org;
    std::unique_ptr<TpdCurrency> currency;
    std::unique_ptr<TpdCurrency> baseCurrency;
    std::unique_ptr<TpdKursType> kursType;
    std::unique_ptr<TpdMol> boss;
    std::unique_ptr<TpdMol> bookKeeper;
};

namespace {

template <typename T>
void holdCopy(std::unique_ptr<T> &held, TDMSession *session, TObjectID id)
{
    // The old copy is replaced, not reloaded, so nothing of the previous choice remains. With a
    // null ID the new object is left unloaded and stands for "nothing chosen".
    held = std::make_unique<T>(session);
    if (!id.isNull())
        held->Load(id);
}

// Lets the constructor pass on a getter's null result: null becomes a null ID, and holdCopy then
// makes an empty object.
TObjectID idOf(TPDObject *object)
{
    return object ? object->GetID() : TObjectID();
}

} // namespace

TFormConstantsGlobal::TFormConstantsGlobal(QWidget *owner, const QString &keySuffix)
    : TFormConstantsBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Общие настройки"));
    auto *area = new QWidget(this);
    auto *grid = new QGridLayout(area);
    // Each added line advances the counter itself. Where a caption and an edit are added
    // separately, only the second call increments it, so both land in the same row.
    int row = 0;
    edOrg = addButtonEdit(grid, row++, QStringLiteral("Название организации"), true, area);
    edCurrency = addButtonEdit(grid, row++, QStringLiteral("Валюты Национальная"), true, area);
    edBaseCurrency = addButtonEdit(grid, row++, QStringLiteral("Базовая"), true, area);
    edKursType = addButtonEdit(grid, row++, QStringLiteral("Тип курса по умолчанию"), true, area);
    edBoss = addButtonEdit(grid, row++, QStringLiteral("Директор"), true, area);
    edBookKeeper = addButtonEdit(grid, row++, QStringLiteral("Главный бухгалтер"), true, area);
    deClose = makeDateEdit(area);
    grid->addWidget(new QLabel(QStringLiteral("Дата закрытия операций в базе"), area), row, 0);
    grid->addWidget(deClose, row++, 1);
    edMaxWindows = new TbrxEdit(area);
    grid->addWidget(new QLabel(QStringLiteral("Макс. число открытых окон"), area), row, 0);
    grid->addWidget(edMaxWindows, row++, 1);
    edReportsFolder = addButtonEdit(grid, row++, QStringLiteral("Директория с отчетами"), false, area);
    edReportsList = addButtonEdit(grid, row++, QStringLiteral("Файл с отчетами"), false, area);
    edReportsFolderSave = addButtonEdit(grid, row++, QStringLiteral("Дир. для сохранения отчетов"), false, area);
    edIncId = new TbrxEdit(area);
    grid->addWidget(new QLabel(QStringLiteral("Шаг приращения идентификатора"), area), row, 0);
    grid->addWidget(edIncId, row++, 1);
    edCurrentId = new TbrxEdit(area);
    edCurrentId->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Текущее значение идентификатора"), area), row, 0);
    grid->addWidget(edCurrentId, row++, 1);
    cbReverseCourse = new TbrxCheckEdit(area);
    cbReverseCourse->setText(QStringLiteral("Использовать обратный курс"));
    // Hidden and disabled, yet the stored value is loaded into this box and written back by
    // SaveSettings, so saving the other settings does not change it.
    cbReverseCourse->setVisible(false);
    cbReverseCourse->setEnabled(false);
    cbFinances = new TbrxCheckEdit(area);
    cbFinances->setText(QStringLiteral("Использование финансов в бизнес процесах"));
    cbFinances->setVisible(false);
    cbFinances->setEnabled(false);
    cbOpenForms = new TbrxCheckEdit(area);
    cbOpenForms->setText(QStringLiteral("Восстанавливать формы при открытии"));
    grid->addWidget(cbOpenForms, row++, 0, 1, 2);
    cmbIdKind = new QComboBox(area);
    // The position in this list is the stored value, 0 to 2, so reordering the items would change
    // the meaning of settings already saved.
    cmbIdKind->addItems({QStringLiteral("Стандарт"), QStringLiteral("Раздельные"), QStringLiteral("Автоматические")});
    grid->addWidget(new QLabel(QStringLiteral("Тип ИД"), area), row, 0);
    grid->addWidget(cmbIdKind, row++, 1);
    cmbOptimizer = new QComboBox(area);
    cmbOptimizer->setEditable(true);
    cmbOptimizer->addItems({QString(), QStringLiteral("rule"), QStringLiteral("all rows"), QStringLiteral("default"),
                            QStringLiteral("first rows"), QStringLiteral("choose")});
    grid->addWidget(cmbOptimizer, row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    auto *main = new QVBoxLayout(this);
    main->addWidget(area);
    main->addLayout(buttons);

    TDMSession *session = MainSession();
    // Only the ID is taken from the session's current object and a separate copy is loaded, so
    // choosing or clearing in this window leaves the session's settings alone until SaveSettings.
    holdCopy(d->org, session, idOf(GetCurrentOrg(session)));
    holdCopy(d->currency, session, GetNdeCurrencyID(session));
    holdCopy(d->baseCurrency, session, GetBaseCurrencyID(session));
    holdCopy(d->kursType, session, idOf(GetDefaultKursType(session)));
    holdCopy(d->boss, session, idOf(GetBoss(session)));
    holdCopy(d->bookKeeper, session, idOf(GetBookKeeper(session)));
    // Rewrites all six texts from the held copies, so one function serves every choice and every
    // clearing. It captures only this, which lets the handlers below keep their own copy of it.
    auto showHeld = [this] {
        edOrg->setText(d->org->HasID() ? d->org->Name() : QString());
        edCurrency->setText(d->currency->HasID() ? d->currency->FullName() : QString());
        edBaseCurrency->setText(d->baseCurrency->HasID() ? d->baseCurrency->FullName() : QString());
        edKursType->setText(d->kursType->HasID() ? d->kursType->Name() : QString());
        edBoss->setText(d->boss->HasID() ? d->boss->GetName() : QString());
        edBookKeeper->setText(d->bookKeeper->HasID() ? d->bookKeeper->GetName() : QString());
    };
    showHeld();
    SetDateEditValue(deClose, GetDateClose(session));
    edMaxWindows->setText(QString::number(GetMaxMDIWindows()));
    edIncId->setText(QString::number(GetIncObjectID(session)));
    edReportsFolder->setText(GetReportsFolder(session));
    edReportsList->setText(GetReportsList(session));
    edReportsFolderSave->setText(GetReportsFolderSave(session));
    cbReverseCourse->setChecked(GetUseReverseCourse(session));
    cbOpenForms->setChecked(GetOpenForms(session));
    // Keeps the index within the three items: a stored 5 selects item 2 and a stored -1 selects
    // item 0, instead of leaving the box with no selection.
    cmbIdKind->setCurrentIndex(qBound(0, GetUseSeparateID(session), 2));
    edCurrentId->setText(IDToStr(session->GetGeneratorValue(QStringLiteral("OBJECTID"), 0)));

    // the held objects: chosen from their books, emptied with Delete
    struct Held
    {
        TbrxButtonEdit *edit;
        int book;
        std::function<void(TObjectID)> take;
    };
    // One row per edit: the book to choose from and the action that replaces its copy. The button
    // passes the chosen ID and the Delete key passes a null one, so both use the same take.
    const QList<Held> held = {
        {edOrg, book_numbers::Org, [this, session](TObjectID id) { holdCopy(d->org, session, id); }},
        {edCurrency, SettingsCurrencyBook, [this, session](TObjectID id) { holdCopy(d->currency, session, id); }},
        {edBaseCurrency, SettingsCurrencyBook, [this, session](TObjectID id) { holdCopy(d->baseCurrency, session, id); }},
        {edKursType, SettingsKursTypeBook, [this, session](TObjectID id) { holdCopy(d->kursType, session, id); }},
        {edBoss, SettingsEmployeesBook, [this, session](TObjectID id) { holdCopy(d->boss, session, id); }},
        {edBookKeeper, SettingsEmployeesBook, [this, session](TObjectID id) { holdCopy(d->bookKeeper, session, id); }},
    };
    for (const Held &h : held) {
        // h and showHeld are captured by value because they are locals of the constructor and the
        // click comes long after it has ended.
        connect(h.edit, &GridButtonEdit::buttonClicked, this, [this, h, showHeld](int) {
            RunGuarded([&] {
                // Tested at the click, since FormShow sets the right only after this connection is
                // made. A read-only line edit does not stop its button, so this test is what keeps
                // other users from choosing.
                if (!m_canChange)
                    return;
                // Only the organisations book is looked up in the tree beforehand; if its node is
                // absent, the user gets this message instead of a selection window.
                if (h.book == book_numbers::Org && !FindTreeNodeByNum(book_numbers::Org, QString()))
                    throw EFWError(QStringLiteral("Не могу найти справочник организаций - 6001"));
                QVariant chosen;
                // False means no choice was made, so the held copy and the modified flag stay as
                // they were.
                if (!SelectFromNsi(QStringLiteral("ID"), chosen, h.book))
                    return;
                // The copy must be replaced before showHeld runs, because the texts are read from
                // the copies.
                h.take(ChosenId(chosen));
                showHeld();
                SetChanged();
            });
        });
        // Clearing needs the same right as choosing. The null ID makes take put an empty object in
        // place, and showHeld then blanks the text.
        h.edit->ClearOnDeleteKey([this, h, showHeld] {
            if (!m_canChange)
                return;
            h.take(TObjectID());
            showHeld();
            SetChanged();
        });
    }
    for (TbrxButtonEdit *folder : {edReportsFolder, edReportsFolderSave})
        connect(folder, &GridButtonEdit::buttonClicked, this, [this, folder](int) {
            if (!m_canChange)
                return;
            const QString chosen = ChooseSettingsFolder(this, folder->text());
            if (chosen.isEmpty())
                return;
            // Setting the text from code does not emit textEdited, so SetChanged has to be called
            // explicitly. The same holds for the report list below.
            folder->setText(chosen);
            SetChanged();
        });
    connect(edReportsList, &GridButtonEdit::buttonClicked, this, [this](int) {
        if (!m_canChange)
            return;
        const QString file = QFileDialog::getOpenFileName(this, QString(), edReportsList->text(), QStringLiteral("*.list"));
        if (file.isEmpty())
            return;
        edReportsList->setText(file);
        SetChanged();
    });
    // textEdited reports typing only, so these edits can be filled from code without marking the
    // window modified. clicked and activated behave the same way for the check box and the ID
    // kind.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(edMaxWindows), static_cast<QLineEdit *>(edIncId),
                            edReportsFolder->lineEdit(), edReportsList->lineEdit(), edReportsFolderSave->lineEdit()})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetChanged(); });
    // Unlike textEdited, this signal also fires when code changes the date, so it is connected
    // after the stored closing date has been set.
    connect(deClose, &QDateEdit::dateChanged, this, [this] { SetChanged(); });
    connect(cbOpenForms, &QCheckBox::clicked, this, [this] { SetChanged(); });
    connect(cmbIdKind, &QComboBox::activated, this, [this] { SetChanged(); });
    connect(cmbOptimizer, &QComboBox::currentTextChanged, this, [this] { SetChanged(); });
}

TFormConstantsGlobal::~TFormConstantsGlobal() = default;

void TFormConstantsGlobal::FormShow()
{
    TFormConstantsBase::FormShow();
    // currentTextChanged also fires for changes made by code; without the blocker, showing the
    // stored mode would call SetChanged.
    const QSignalBlocker blocker(cmbOptimizer);
    cmbOptimizer->setCurrentText(GetOptimizerMode(MainSession()));
    // Worked out on showing, not in the constructor. The click handlers and SaveSettings read the
    // flag later, so they all follow this one result.
    m_canChange = activeUserInGroup(SettingsGroupId);
    if (!m_canChange) {
        TReadOnlyLook look;
        for (QWidget *w : std::initializer_list<QWidget *>{edOrg, edCurrency, edBaseCurrency, edKursType, edBoss,
                                                           edBookKeeper, edReportsFolder, edReportsList,
                                                           edReportsFolderSave})
        {
            // Also covers the folder and report list edits, which were created open for typing.
            // Their buttons stay enabled and rely on the m_canChange test in the handlers.
            static_cast<TbrxButtonEdit *>(w)->lineEdit()->setReadOnly(true);
            ApplyReadOnlyLook(static_cast<TbrxButtonEdit *>(w)->lineEdit(), true, look);
        }
        for (QLineEdit *edit : {static_cast<QLineEdit *>(edMaxWindows), static_cast<QLineEdit *>(edIncId)}) {
            edit->setReadOnly(true);
            ApplyReadOnlyLook(edit, true, look);
        }
        // These have no read-only state set here; they are disabled as a whole, so neither the
        // keyboard nor the mouse can change them.
        for (QWidget *w : std::initializer_list<QWidget *>{deClose, cbOpenForms, cmbIdKind, cmbOptimizer})
            w->setEnabled(false);
    }
    // Comes last so that the window opens unmodified with Save disabled, whatever the filling
    // above has triggered.
    ResetModified();
}

bool TFormConstantsGlobal::SaveSettings(TDMSession *session)
{
    // A second barrier behind the locked controls: without the right nothing is set, and Save
    // reports failure without committing.
    if (!m_canChange)
        return false;
    const TDateTime close = DateEditValue(deClose);
    // Checked before the first setter, so a refusal leaves every setting as it was. Only the days
    // are compared and equality is allowed: with the working date 15.03, closing on 15.03 passes
    // and 16.03 throws. An empty closing date skips the check.
    if (isDateSet(close) && close.toDate() > GetDateWork(session).toDate())
        throw EFWError(QStringLiteral("Дата закрытия операций в базе не может быть больше рабочей даты!"));
    SetDateClose(session, close);
    SetCurrentOrg(session, d->org.get());
    SetNdeCurrencyID(session, d->currency->GetID());
    SetBaseCurrencyID(session, d->baseCurrency->GetID());
    SetBoss(session, d->boss.get());
    SetBookKeeper(session, d->bookKeeper.get());
    SetDefaultKursType(session, d->kursType.get());
    // Text that is not a number is saved as 10, here and for the ID step below, instead of
    // stopping the save.
    SetMaxMDIWindows(numberOr(edMaxWindows->text(), 10));
    SetIncObjectID(session, numberOr(edIncId->text(), 10));
    SetReportsFolder(session, edReportsFolder->text());
    SetReportsFolderSave(session, edReportsFolderSave->text());
    SetReportsList(session, edReportsList->text());
    // the report framework reads its folders from the process-wide copies
    ReportsFolder() = edReportsFolder->text();
    ReportsSaveFolder() = edReportsFolderSave->text();
    SetUseReverseCourse(session, cbReverseCourse->isChecked());
    SetOpenForms(session, cbOpenForms->isChecked());
    SetUseSeparateID(session, cmbIdKind->currentIndex());
    SetOptimizerMode(session, cmbOptimizer->currentText());
    return true;
}

// --- the user's settings -------------------------------------------------------------------------------

struct TFormConstantsBso::Private
{
    // The chosen group of organisations, never null after the constructor; an object without an ID
    // means no group.
    std::unique_ptr<TpdOrgTree> orgTree;
};

TFormConstantsBso::TFormConstantsBso(QWidget *owner, const QString &keySuffix)
    : TFormConstantsBase(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Настройки пользователя"));
    pcMain = new QTabWidget(this);
    auto *page = new QWidget(pcMain);
    auto *grid = new QGridLayout(page);
    deBegin = makeDateEdit(page);
    deEnd = makeDateEdit(page);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("С"), page));
    period->addWidget(deBegin);
    period->addWidget(new QLabel(QStringLiteral("По"), page));
    period->addWidget(deEnd);
    grid->addWidget(new QLabel(QStringLiteral("Рабочий период"), page), 0, 0);
    grid->addLayout(period, 0, 1);
    deWork = makeDateEdit(page);
    grid->addWidget(new QLabel(QStringLiteral("Рабочая дата"), page), 1, 0);
    grid->addWidget(deWork, 1, 1);
    edMol = addButtonEdit(grid, 2, QStringLiteral("Сотрудник"), true, page);
    // The employee is shown for information only. Neither the edit nor its inner line edit takes
    // focus, and no handler is connected to its button.
    edMol->setFocusPolicy(Qt::NoFocus);
    edMol->lineEdit()->setFocusPolicy(Qt::NoFocus);
    edOrgTree = addButtonEdit(grid, 3, QStringLiteral("Группа организаций"), true, page);
    edFormFolder = addButtonEdit(grid, 4, QStringLiteral("Директория с настройками"), false, page);
    edFont = new TbrxEdit(page);
    grid->addWidget(new QLabel(QStringLiteral("Размер шрифта"), page), 5, 0);
    grid->addWidget(edFont, 5, 1);
    pcMain->addTab(page, QStringLiteral("Основные"));
    // the sales page is kept hidden: nothing reads or writes it
    auto *sales = new QWidget(pcMain);
    auto *salesGrid = new QGridLayout(sales);
    cmbBspFormat = new QComboBox(sales);
    cmbBspFormat->addItems({QStringLiteral("WIN"), QStringLiteral("DOS")});
    cmbKursKind = new QComboBox(sales);
    cmbKursKind->addItems({QStringLiteral("Курсы валют ТКП"), QStringLiteral("Курсы валют нацбанка")});
    salesGrid->addWidget(new QLabel(QStringLiteral("BSP-формат"), sales), 0, 0);
    salesGrid->addWidget(cmbBspFormat, 0, 1);
    salesGrid->addWidget(new QLabel(QStringLiteral("Выбор типа курсов валют"), sales), 1, 0);
    salesGrid->addWidget(cmbKursKind, 1, 1);
    // addTab returns the index of the new page, which setTabVisible needs to hide it at once.
    pcMain->setTabVisible(pcMain->addTab(sales, QStringLiteral("Продажи")), false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btExit);
    // Escape acts as the Exit button and so still leads through the question about unsaved
    // changes.
    btExit->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *main = new QVBoxLayout(this);
    main->addWidget(pcMain);
    main->addLayout(buttons);

    TDMSession *session = MainSession();
    SetDateEditValue(deWork, GetDateWork(session));
    SetDateEditValue(deBegin, GetDateWPeriodBegin(session));
    SetDateEditValue(deEnd, GetDateWPeriodEnd(session));
    TpdMol *mol = GetCurrentMol(session);
    edMol->setText(mol && mol->HasID() ? mol->GetName() : QString());
    // Starts with an empty group and loads it only if the session has one with an ID. The window
    // thus works on its own copy and does not touch the session's group before saving.
    d->orgTree = std::make_unique<TpdOrgTree>(session);
    if (TpdOrgTree *group = GetOrgTree(session); group && group->HasID())
        d->orgTree->Load(group->GetID());
    edOrgTree->setText(d->orgTree->HasID() ? d->orgTree->Name() : QString());
    edFormFolder->setText(GetFormFolder(session));
    edFont->setText(QString::number(GetDefaultFont(session)));

    connect(edOrgTree, &GridButtonEdit::buttonClicked, this, [this, session](int) {
        RunGuarded([&] {
            QVariant chosen;
            if (!SelectFromNsi(QStringLiteral("ID"), chosen, SettingsOrgGroupsBook))
                return;
            // A new object is made for each choice, so no data of the former group is left over.
            // Unlike the installation-wide window, this one asks for no group membership: these
            // settings belong to the user.
            d->orgTree = std::make_unique<TpdOrgTree>(session);
            d->orgTree->Load(ChosenId(chosen));
            edOrgTree->setText(d->orgTree->Name());
            SetChanged();
        });
    });
    edOrgTree->ClearOnDeleteKey([this, session] {
        d->orgTree = std::make_unique<TpdOrgTree>(session);
        edOrgTree->setText(QString());
        SetChanged();
    });
    // An empty action, so pressing Delete would neither blank the employee's name nor mark the
    // window modified.
    edMol->ClearOnDeleteKey([] {});
    connect(edFormFolder, &GridButtonEdit::buttonClicked, this, [this](int) {
        const QString chosen = ChooseSettingsFolder(this, edFormFolder->text());
        if (chosen.isEmpty())
            return;
        edFormFolder->setText(chosen);
        SetChanged();
    });
    for (QLineEdit *edit : {edFormFolder->lineEdit(), static_cast<QLineEdit *>(edFont)})
        connect(edit, &QLineEdit::textEdited, this, [this] { SetChanged(); });
    // Connected after the three dates were loaded above, because dateChanged also fires when code
    // sets them.
    for (TbrxDateEdit *date : {deBegin, deEnd, deWork})
        connect(date, &QDateEdit::dateChanged, this, [this] { SetChanged(); });
    ResetModified();
}

TFormConstantsBso::~TFormConstantsBso() = default;

void TFormConstantsBso::FormShow()
{
    TFormConstantsBase::FormShow();
    // Repeats the reset from the constructor, so the window starts unmodified even if the
    // inherited showing touched an edit.
    ResetModified();
}

bool TFormConstantsBso::SaveSettings(TDMSession *session)
{
    const TDateTime begin = DateEditValue(deBegin);
    const TDateTime end = DateEditValue(deEnd);
    const TDateTime work = DateEditValue(deWork);
    // Compared only when both ends are set; a period may be open on either side, and one of a
    // single day is accepted.
    if (isDateSet(begin) && isDateSet(end) && begin.toDate() > end.toDate()) {
        ShowMessage(QStringLiteral("Начальная дата периода не может быть больше конечной"));
        return false;
    }
    const TDateTime close = GetDateClose(session);
    // Only a message: saving goes on, whereas the installation-wide window refuses the same
    // relation by throwing.
    if (isDateSet(close) && close.toDate() > work.toDate())
        ShowMessage(QStringLiteral("Дата закрытия операций в базе не может быть больше рабочей даты"));
    const bool afterBegin = !isDateSet(begin) || work.toDate() >= begin.toDate();
    // The working date must be set here, because an empty one would compare as earlier than the
    // end and pass. For the period 01.03 to 31.03 and the working date 05.04, afterBegin is true
    // and beforeEnd false, so saving is refused. With no period at all, even an empty working date
    // is accepted.
    const bool beforeEnd = !isDateSet(end) || (isDateSet(work) && work.toDate() <= end.toDate());
    if (!afterBegin || !beforeEnd) {
        ShowMessage(QStringLiteral("Рабочая дата должна попадать в рабочий период"));
        return false;
    }
    // All the checks that can refuse lie above, so the settings are written together or not at
    // all; Save commits them afterwards.
    SetDateWork(session, work);
    SetDateWPeriod(session, begin, end);
    SetOrgTree(session, d->orgTree.get());
    SetFormFolder(session, edFormFolder->text());
    // A font size that is not a number is saved as 0.
    SetDefaultFont(session, numberOr(edFont->text(), 0));
    return true;
}
