// The finance desk's settings form, balance table, contracts, rests and small books.
#include "fin_desk_forms.h"

#include "fin_desk_books.h"
#include "fin_list_checks.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_doc_reestr.h>
#include <finance/model/fin_ent_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_money_oborot.h>
#include <finance/model/fin_pd_small_books.h>
#include <finance/model/fin_primary_doc.h>
#include <finance/model/fin_settings.h>

#include <flow/exchange/flow_exchange_queue.h>
#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/windows/sprstd_grid_columns.h>

#include <forms/controls/brx_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/list_row_edit.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/dmsession.h>
#include <refbooks/sprstd_org.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Puts the list parameter into one shape so that callers can read it by position. A list passes
// through and a single value becomes a list of one, so 5 reads as value(0) == 5. Positions past
// the end give an invalid variant through QList::value, whose toInt is 0 and toBool false, so
// callers need no length checks.
QVariantList deskParams(const QVariant &param)
{
    return param.typeId() == QMetaType::QVariantList ? param.toList() : QVariantList {param};
}

TObjectID deskIdOf(const QVariant &value) { return VariantToObjectID(value); }

// A null id and one equal to the default-constructed id both mean "no reference". Callers test
// through here because an id may reach them in either form.
bool isSet(TObjectID id) { return !id.isNull() && id != TObjectID(); }

// Drops the time of day, so the comparisons built on it work by whole days. A null moment becomes
// an invalid QDate, which callers test with isValid.
QDate dateOf(TDateTime value) { return value.isNull() ? QDate() : value.toDate(); }

// The date editors show no date as their minimum.
QDateEdit *makeDateEdit(QWidget *parent)
{
    // Setting the date comes after setting the minimum, since it reads the minimum back; in the
    // other order the editor would start on Qt's own default minimum. The special text is a blank
    // and not an empty string because Qt switches the special text off when it is empty.
    auto *edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setMinimumDate(QDate(1899, 12, 30));
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(edit->minimumDate());
    return edit;
}

// The reverse of the convention in makeDateEdit: the minimum date reads back as an invalid QDate.
// Code that reads such an editor goes through here, otherwise "no date" would be taken for a real
// day in 1899.
QDate editDate(const QDateEdit *edit) { return edit->date() == edit->minimumDate() ? QDate() : edit->date(); }

} // namespace

// --- settings form ---------------------------------------------------------------------------

namespace {

// One row describes one object editor of the settings form. The row has no key of its own: its
// position in ObjectEditors is the Editor value, and the same index is used for m_edits and m_ids.
struct TObjectEditorInfo
{
    // Becomes the Qt object name of the edit.
    const char *name;
    const char *caption;
    // Number of the navigation-tree book that ChooseObject opens for this editor.
    int book;
    // the business-process editors clear at once on Delete; the others at the text's end
    bool process;
};

// The row order must follow the Editor enumeration, because rows are found by index. The
// constructor also relies on it for layout: rows before PDDocTypeLine go into the cash-order
// group, that row and the later ones into the group "НДС". A new editor needs a row here, an
// enumeration value at the same position and a branch in editorClass unless it is a balance
// article.
const TObjectEditorInfo ObjectEditors[TFormFinConstants::EditorCount] = {
    {"edpFinMoneyDocIn", "Поступление", fin_desk_books::ProcessIn, true},
    {"edpFinMoneyDocOut", "Выплаты", fin_desk_books::ProcessIn, true},
    {"edpFinMoneyDocSalary", "Зарплата", fin_desk_books::ProcessIn, true},
    {"EdPDDocTypeLine", "Соответствующие тип линии ПД", fin_desk_books::PrimaryDocArticle, false},
    {"EdFinArticleNDSin", "Выделять при поступлении", fin_desk_books::FinArticle, false},
    {"edFinBalanceNDSin", "на счет", fin_desk_books::WireBalanceArticle, false},
    {"EdFinArticleNDS", "Выделять при выплатах", fin_desk_books::FinArticle, false},
    {"edFinBalanceNDS", "на счет", fin_desk_books::WireBalanceArticle, false},
    {"edBankKom", "Учет комиссии банка", fin_desk_books::FinArticle, false},
    {"edBankArticle", "на счет", fin_desk_books::WireBalanceArticle, false},
};

// Tells which class setObject instantiates to show an editor's text. The result is also compared
// by address with the balance article's metaobject to choose between code and name.
TPDClass editorClass(int editor)
{
    switch (editor) {
    case TFormFinConstants::MoneyDocIn:
    case TFormFinConstants::MoneyDocOut:
    case TFormFinConstants::MoneyDocSalary:
        return &TpdProcessIn::staticMetaObject;
    case TFormFinConstants::PDDocTypeLine:
        return &TpdPrimaryDocArticle::staticMetaObject;
    case TFormFinConstants::ArticleNdsIn:
    case TFormFinConstants::ArticleNds:
    case TFormFinConstants::BankKom:
        return &TpdArticle::staticMetaObject;
    // The remaining editors, BalanceNdsIn, BalanceNds and BankArticle, hold balance articles. An
    // editor added to the enumeration without its own case lands here too.
    default:
        return &TpdBalanceArticle::staticMetaObject;
    }
}

// The box belongs to its Qt parent, so the returned pointer is for access and must not be deleted
// by the caller.
QCheckBox *addCheck(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

// Turns a missing object, or one without an id, into the default id. That is the same value m_ids
// holds for an empty editor, so SaveConstants can compare the two directly.
TObjectID objectIdOf(TPDObject *object) { return object && object->HasID() ? object->GetID() : TObjectID(); }

} // namespace

// Builds the groups, then connects the change signals last. Values are not read here:
// LoadConstants fills the controls and SaveConstants writes them back, with m_ids holding the
// chosen objects between the two.
TFormFinConstants::TFormFinConstants(QWidget *owner, const QString &keySuffix)
    : TFormBaseConstants(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Константы финансового учёта"));
    auto *main = new QGridLayout(ClientPanel());
    auto *group1 = new QGroupBox(QStringLiteral("Показывать закладку \"Ответственность\""), ClientPanel());
    group1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1 = group1;
    auto *g1 = new QVBoxLayout(group1);
    chDog = addCheck(group1, g1, "chDog", QStringLiteral("В договорах"));
    chPril = addCheck(group1, g1, "chPril", QStringLiteral("В приложениях"));
    auto *kassa = new QGroupBox(QStringLiteral("Касса"), ClientPanel());
    auto *gk = new QVBoxLayout(kassa);
    chOstByStatus = addCheck(kassa, gk, "chOstByStatus", QStringLiteral("Cчитать остаток по статусу \"Завершено\""));
    chUseDifNum = addCheck(kassa, gk, "chUseDifNum", QStringLiteral("Вести раздельные нумераторы по валютам"));
    chAutoDistrib = addCheck(kassa, gk, "chAutoDistrib", QStringLiteral("Разноска по умолчанию"));
    auto *docs = new QGroupBox(QStringLiteral("Создаваемые КО при операциях"), ClientPanel());
    auto *gd = new QFormLayout(docs);
    auto *nds = new QGroupBox(QStringLiteral("НДС"), ClientPanel());
    auto *gn = new QFormLayout(nds);
    // One pass creates the object editors from the table. The index i is captured by value in the
    // click handler, so each button keeps its own editor after the loop has ended.
    for (int i = 0; i < EditorCount; ++i) {
        auto *edit = new TbrxButtonEdit(i < PDDocTypeLine ? static_cast<QWidget *>(docs) : nds);
        edit->setObjectName(QLatin1String(ObjectEditors[i].name));
        // The text is only a label for the id in m_ids, so typing is blocked. A value changes
        // through the button or through the Delete key, which the event filter on the inner line
        // edit catches.
        edit->lineEdit()->setReadOnly(true);
        edit->lineEdit()->installEventFilter(this);
        (i < PDDocTypeLine ? gd : gn)->addRow(QString::fromUtf8(ObjectEditors[i].caption), edit);
        // The selection runs inside RunGuarded because it opens a book and reads the database,
        // where exceptions can arise that should not escape into Qt's signal delivery.
        connect(edit, &GridButtonEdit::buttonClicked, this,
                [this, i](int) { RunGuarded([this, i] { ChooseObject(Editor(i)); }); });
        m_edits[i] = edit;
    }
    auto *book = new QGroupBox(QStringLiteral("Кассовая книга"), ClientPanel());
    auto *gb = new QFormLayout(book);
    edpKassirDate = makeDateEdit(book);
    edpKassirDate->setObjectName(QStringLiteral("edpKassirDate"));
    gb->addRow(QStringLiteral("Начало операций"), edpKassirDate);
    cbKassirPeriod = new QComboBox(book);
    cbKassirPeriod->setObjectName(QStringLiteral("cbKassirPeriod"));
    // The position in this list is the stored value: day 0, week 1, decade 2, month 3. Reordering
    // or inserting items would change the meaning of periods already saved.
    cbKassirPeriod->addItems({QStringLiteral("день"), QStringLiteral("неделя"), QStringLiteral("декада"),
                              QStringLiteral("месяц")});
    gb->addRow(QStringLiteral("Период формирования"), cbKassirPeriod);
    cbKassirUseMol = new QCheckBox(QStringLiteral("Учет по МОЛам"), book);
    cbKassirUseMol->setObjectName(QStringLiteral("cbKassirUseMol"));
    gb->addRow(cbKassirUseMol);
    // shown as it stands: the form neither loads nor stores it
    cbKassirUseAcc = new QCheckBox(QStringLiteral("Учет по Р/сч"), book);
    cbKassirUseAcc->setObjectName(QStringLiteral("cbKassirUseAcc"));
    gb->addRow(cbKassirUseAcc);
    auto *other = new QFormLayout;
    cbBankByOrg = new QCheckBox(QStringLiteral("KodExp=TypeOrg"), ClientPanel());
    cbBankByOrg->setObjectName(QStringLiteral("cbBankByOrg"));
    other->addRow(cbBankByOrg);
    edPatternNum = new QLineEdit(ClientPanel());
    edPatternNum->setObjectName(QStringLiteral("edPatternNum"));
    other->addRow(QStringLiteral("№ бизнес процесса - шаблона для банковской выписки"), edPatternNum);
    edTaxCirculating = new QLineEdit(ClientPanel());
    edTaxCirculating->setObjectName(QStringLiteral("edTaxCirculating"));
    other->addRow(QStringLiteral("%оборотных налогов"), edTaxCirculating);
    main->addWidget(group1, 0, 0);
    main->addWidget(kassa, 0, 1);
    main->addWidget(docs, 1, 0);
    main->addWidget(book, 1, 1);
    main->addWidget(nds, 2, 0, 1, 2);
    main->addLayout(other, 3, 0, 1, 2);
    main->setRowStretch(4, 1);

    // Shared by the controls below. The m_loading test is needed because toggled,
    // currentIndexChanged and dateChanged also fire when LoadConstants sets values from code;
    // without it, opening the form would already count as an edit.
    auto changed = [this] {
        if (!m_loading)
            SetModified(true);
    };
    for (QCheckBox *box : {chDog, chPril, chOstByStatus, chUseDifNum, chAutoDistrib, cbKassirUseMol, cbBankByOrg})
        connect(box, &QCheckBox::toggled, this, changed);
    connect(cbKassirPeriod, &QComboBox::currentIndexChanged, this, changed);
    connect(edpKassirDate, &QDateEdit::dateChanged, this, changed);
    // textEdited reports typing by the user and stays silent on setText, unlike the signals
    // connected above.
    connect(edPatternNum, &QLineEdit::textEdited, this, changed);
    connect(edTaxCirculating, &QLineEdit::textEdited, this, changed);
    resize(820, 620);
}

TFormFinConstants::~TFormFinConstants() = default;

// The single place where an object editor changes, so the id in m_ids and the visible text stay in
// step. LoadConstants passes changed as false; choosing and clearing pass true, which marks the
// form modified.
void TFormFinConstants::setObject(Editor editor, TObjectID id, bool changed)
{
    // Stores one form of "none", the default id, so that the comparisons in SaveConstants do not
    // see a null id and a default id as different values.
    m_ids[editor] = isSet(id) ? id : TObjectID();
    QString text;
    if (isSet(id)) {
        // The object is needed just long enough to read its caption and is freed at the end of the
        // block. If it comes back without an id, the text stays empty while m_ids still keeps the
        // id that was given.
        std::unique_ptr<TPDObject> object(TPDObject::CreateById(editorClass(editor), MainSession(), id));
        if (object->HasID()) {
            // balance articles by code, the others by name
            const bool byKod = editorClass(editor) == &TpdBalanceArticle::staticMetaObject;
            text = object->property(byKod ? "Kod" : "Name").toString();
        }
    }
    m_edits[editor]->setText(text);
    if (changed && !m_loading)
        SetModified(true);
}

// Opens the editor's book with the current id preselected in value. When the selection returns
// false the method leaves before setObject, so the old id, the text and the modified mark stay as
// they were.
void TFormFinConstants::ChooseObject(Editor editor)
{
    const TObjectEditorInfo &info = ObjectEditors[editor];
    QVariant value = QVariant::fromValue(m_ids[editor]);
    // This editor asks for two columns, so the answer is a list of id and name, and the id is
    // taken from its first position. The other editors ask for the id alone and use the answer as
    // it is.
    if (editor == PDDocTypeLine) {
        if (!SelectFromNsi(QStringLiteral("id;name"), value, info.book))
            return;
        value = deskParams(value).value(0);
    } else if (!SelectFromNsi(QStringLiteral("ID"), value, info.book)) {
        return;
    }
    setObject(editor, deskIdOf(value), true);
}

// Gives Delete a meaning in the read-only editors: it clears the reference. The watched object is
// matched against the inner line edits, since the filter is installed on them and not on the
// button edits around them.
bool TFormFinConstants::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        for (int i = 0; i < EditorCount; ++i) {
            QLineEdit *line = m_edits[i]->lineEdit();
            if (watched != line)
                continue;
            // For a non-process editor the caret must stand after the last character. With a text
            // of 8 characters, Delete at position 8 clears and at position 3 does nothing. An
            // empty text has caret 0 and size 0, so it passes the test as well.
            if (ObjectEditors[i].process || line->cursorPosition() == line->text().size())
                setObject(Editor(i), TObjectID(), true);
            // The key is consumed even when nothing was cleared, so the line edit does not handle
            // it a second time.
            return true;
        }
    }
    return TFormBaseConstants::eventFilter(watched, event);
}

// Fills the controls from the store with m_loading set, so the signals raised on the way do not
// mark the form modified. The flag is dropped before the final SetModified(false), which leaves
// the form in the unmodified state.
void TFormFinConstants::LoadConstants(TDMSession *session)
{
    m_loading = true;
    chDog->setChecked(GetAddParamDog(session));
    chPril->setChecked(GetAddParamPril(session));
    chOstByStatus->setChecked(GetOstByStatus(session));
    chUseDifNum->setChecked(GetUseDifNum(session));
    chAutoDistrib->setChecked(GetAutoDistrib(session));
    setObject(MoneyDocIn, GetFinMoneyDocIn(session), false);
    setObject(MoneyDocOut, GetFinMoneyDocOut(session), false);
    setObject(MoneyDocSalary, GetFinMoneyDocSalary(session), false);
    setObject(PDDocTypeLine, GetNdsTypeLinePd(session), false);
    // From here the getters return an object where the ones above return an id. objectIdOf reduces
    // them to ids, so both sorts go through the same setObject.
    setObject(ArticleNdsIn, objectIdOf(GetFinArticleNdsIn(session)), false);
    setObject(BalanceNdsIn, objectIdOf(GetFinBalanceNdsIn(session)), false);
    setObject(ArticleNds, objectIdOf(GetFinArticleNds(session)), false);
    setObject(BalanceNds, objectIdOf(GetFinBalanceNds(session)), false);
    setObject(BankKom, objectIdOf(GetArticleBankKom(session)), false);
    setObject(BankArticle, objectIdOf(GetBankBuchAccount(session)), false);
    const QDate kassirDate = dateOf(GetKassirData(session));
    // An unset date is shown as the editor's minimum, which editDate turns back into "no date" on
    // saving.
    edpKassirDate->setDate(kassirDate.isValid() ? kassirDate : edpKassirDate->minimumDate());
    // The clamp keeps the index inside the four periods. A stored 7 would select 3, the month, and
    // a stored -1 would select 0, the day, where an index out of range would leave the box without
    // a selection.
    cbKassirPeriod->setCurrentIndex(qBound(0, GetKassirPeriod(session), 3));
    cbKassirUseMol->setChecked(GetKassirUseMol(session));
    cbBankByOrg->setChecked(GetBankByOrg(session));
    edPatternNum->setText(QString::number(GetPatternNum(session)));
    edTaxCirculating->setText(QString::number(GetTaxCirculating(session)));
    m_loading = false;
    SetModified(false);
}

// Writes the controls back through three small helpers, one for flags, one for plain ids and one
// for object keys. Each compares the store with the control first, so an unchanged setting causes
// no write.
void TFormFinConstants::SaveConstants(TDMSession *session)
{
    // each key is written only when its control says something else than the store
    auto flag = [session](QCheckBox *box, bool (*get)(TDMSession *), void (*set)(TDMSession *, bool)) {
        if (get(session) != box->isChecked())
            set(session, box->isChecked());
    };
    flag(chDog, GetAddParamDog, SetAddParamDog);
    flag(chPril, GetAddParamPril, SetAddParamPril);
    flag(chOstByStatus, GetOstByStatus, SetOstByStatus);
    flag(chUseDifNum, GetUseDifNum, SetUseDifNum);
    flag(chAutoDistrib, GetAutoDistrib, SetAutoDistrib);
    flag(cbKassirUseMol, GetKassirUseMol, SetKassirUseMol);
    flag(cbBankByOrg, GetBankByOrg, SetBankByOrg);
    // Works on plain ids; m_ids already holds the default id for an empty editor, so clearing a
    // field writes that default id.
    auto id = [session](TObjectID value, TObjectID (*get)(TDMSession *), void (*set)(TDMSession *, TObjectID)) {
        if (get(session) != value)
            set(session, value);
    };
    id(m_ids[MoneyDocIn], GetFinMoneyDocIn, SetFinMoneyDocIn);
    id(m_ids[MoneyDocOut], GetFinMoneyDocOut, SetFinMoneyDocOut);
    id(m_ids[MoneyDocSalary], GetFinMoneyDocSalary, SetFinMoneyDocSalary);
    id(m_ids[PDDocTypeLine], GetNdsTypeLinePd, SetNdsTypeLinePd);
    // the object keys: a working object of the chosen id (id 0 for none)
    auto object = [session, this](Editor editor, auto get, auto set, TPDClass cls) {
        if (objectIdOf(get(session)) == m_ids[editor])
            return;
        // The object exists only for the duration of the setter call. The cast takes its target
        // type from the getter's return type and is not checked at run time, so the class passed
        // in must agree with that getter and setter.
        std::unique_ptr<TPDObject> chosen(TPDObject::CreateById(cls, session, m_ids[editor]));
        set(session, static_cast<std::remove_pointer_t<decltype(get(session))> *>(chosen.get()));
    };
    object(ArticleNdsIn, GetFinArticleNdsIn, SetFinArticleNdsIn, &TpdArticle::staticMetaObject);
    object(ArticleNds, GetFinArticleNds, SetFinArticleNds, &TpdArticle::staticMetaObject);
    object(BankKom, GetArticleBankKom, SetArticleBankKom, &TpdArticle::staticMetaObject);
    object(BalanceNdsIn, GetFinBalanceNdsIn, SetFinBalanceNdsIn, &TpdBalanceArticle::staticMetaObject);
    object(BalanceNds, GetFinBalanceNds, SetFinBalanceNds, &TpdBalanceArticle::staticMetaObject);
    object(BankArticle, GetBankBuchAccount, SetBankBuchAccount, &TpdBalanceArticle::staticMetaObject);
    // Both sides are plain dates here, with "none" as an invalid QDate on each, so two empty dates
    // compare equal and are not rewritten. An emptied date is stored as a null TDateTime.
    const QDate kassirDate = editDate(edpKassirDate);
    if (dateOf(GetKassirData(session)) != kassirDate)
        SetKassirData(session, kassirDate.isValid() ? TDateTime::fromDate(kassirDate) : TDateTime());
    if (GetKassirPeriod(session) != cbKassirPeriod->currentIndex())
        SetKassirPeriod(session, cbKassirPeriod->currentIndex());
    bool ok = false;
    // Text that is not a whole number counts as 0: " 15 " gives 15 after trimming, while "15a", an
    // empty field or a number too large for int give 0.
    int pattern = edPatternNum->text().trimmed().toInt(&ok);
    if (!ok)
        pattern = 0;
    if (GetPatternNum(session) != pattern)
        SetPatternNum(session, pattern);
    const double tax = edTaxCirculating->text().trimmed().replace(u',', u'.').toDouble();
    if (GetTaxCirculating(session) != tax)
        SetTaxCirculating(session, tax);
}

// --- balance table ---------------------------------------------------------------------------

TFormFinDebt::TFormFinDebt(QWidget *owner, const QString &keySuffix)
    : TFormBaseCxGrid(owner, keySuffix)
{
    // Bands are created first because the columns below refer to them by the numbers addBand
    // returns.
    setWindowTitle(QStringLiteral("Таблица баланса"));
    DataGrid *grid = DBGrid();
    const int saldo = grid->addBand(QStringLiteral("Сальдо"));
    const int operation = grid->addBand(QStringLiteral("Бизнес операция"));
    const int paid = grid->addBand(QStringLiteral("Оплачено"));
    const int ground = grid->addBand(QStringLiteral("Основание"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    grid->setBandFixedLeft(saldo, true);
    // The whole band is hidden although its columns are marked visible, so the id, change time and
    // owner appear together once the band is shown.
    grid->setBandVisible(other, false);
    // Column order on screen follows this table. Two columns titled "Дата" and two titled "Сумма"
    // differ only by band, so the band is what tells the operation's figures from the payment's.
    const struct
    {
        const char *field;
        const char *caption;
        GridColumnKind kind;
        int band;
        bool visible;
    } columns[] = {
        {"SaldoDCur", "Д-т", GridColumnKind::Number, saldo, true},
        {"SaldoKCur", "К-т", GridColumnKind::Number, saldo, true},
        {"Currency.Kod", "Валюта", GridColumnKind::Text, operation, true},
        {"NumDoc", "№", GridColumnKind::Text, operation, true},
        {"Org.Name", "Контрагент", GridColumnKind::Text, operation, true},
        {"DatInvoice", "Дата", GridColumnKind::Date, operation, true},
        {"PsumOpl", "Сумма", GridColumnKind::Number, operation, true},
        {"PsumOst", "Остаток", GridColumnKind::Number, operation, false},
        {"DatOpl", "Дата", GridColumnKind::Date, paid, true},
        {"PsumAccount", "Сумма", GridColumnKind::Number, paid, true},
        {"ContractInfo", "Договор", GridColumnKind::Text, ground, true},
        {"Info", "Примечание", GridColumnKind::Text, ground, true},
        {"FlowProcessIn.Name", "Бизнес процесс", GridColumnKind::Text, ground, true},
        {"ID", "ID", GridColumnKind::Number, other, true},
        {"ChangeTime", "Время изменения", GridColumnKind::DateTime, other, true},
        {"Owner", "Вдаделец", GridColumnKind::Text, other, true},
    };
    for (const auto &c : columns) {
        GridColumn column = ListColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 90, true, c.visible);
        column.band = c.band;
        // The footer total is attached by the index addColumn returns. It is set for the paid sum
        // alone, so inserting columns into the table does not move the total to another one.
        const int index = grid->addColumn(column);
        if (QLatin1String(c.field) == QLatin1String("PsumAccount"))
            grid->setFooterSummary(index, GridSummaryKind::Sum, QStringLiteral(",0.##"));
    }
    // An empty handler takes the place of insertion: the action does nothing in this table.
    SetActionHandler(QStringLiteral("aInsert"), [] {});
}

// The read-only state is set after the base class has run its own show steps.
void TFormFinDebt::FormShow()
{
    TFormBaseCxGrid::FormShow();
    SetListReadOnly(true);
}

// ListType selects the query and the list parameter supplies its arguments by position. The
// meaning of a position depends on the type: the debit/credit side, for example, is parameter 3 in
// types 5 and 8 but parameter 4 in type 7. A caller must therefore build its list for the exact
// type it asks for.
void TFormFinDebt::CreateListByType()
{
    TFWObject *session = GetSession();
    const QVariantList p = deskParams(GetListParam());
    auto id = [&p](int i) { return deskIdOf(p.value(i)); };
    switch (ListType) {
    case 1:
        SetList(TpdMoneyControlList::CreateOpenByOrg(session, nullptr, id(0), id(1), p.value(2).toInt()));
        return;
    // The two types share one query and differ in the last flag. Type 2 always passes false, even
    // if a fourth parameter is present; type 3 takes it from parameter 3.
    case 2:
    case 3:
        SetList(TpdMoneyControlList::CreateForMoneyDoc(session, id(0), id(1), p.value(2).toInt(),
                                                       ListType == 3 && p.value(3).toBool()));
        return;
    // Values and names are matched by position, so the two lists must be changed together. The
    // period is left wide, from a null date to the year 3000, the task id is the empty one, and
    // OrgTreeId comes from parameter 3; parameter 2 is not used by this type.
    case 4: {
        const QVariantList values {QVariant::fromValue(id(0)), QVariant::fromValue(id(1)),
                                   QVariant::fromValue(TDateTime()), QVariant::fromValue(TDateTime::fromDate(QDate(3000, 1, 1))),
                                   QVariant::fromValue(TObjectID()), QVariant::fromValue(id(3))};
        const QStringList names {QStringLiteral("OrgId"),  QStringLiteral("ContractId"), QStringLiteral("DatBeg"),
                                 QStringLiteral("DatEnd"), QStringLiteral("TaskID"),     QStringLiteral("OrgTreeId")};
        SetList(TPDList::CreateBySQLFile(&TpdMoneyControlList::staticMetaObject, session,
                                         &TpdMoneyControl::staticMetaObject, values, names,
                                         QStringLiteral("CreateToAct")));
        return;
    }
    // Uses the same query as type 8 but passes the marker and its sign from parameters 4 and 5,
    // and an empty id in the place where type 8 puts its parameter 4.
    case 5:
        SetList(TpdMoneyControlList::CreateOpenFiltered(session, TypeDKFromInt(p.value(3).toInt()), id(0), id(1), id(2),
                                                        TObjectID(), p.value(4).toInt(), p.value(5).toInt()));
        return;
    // The longest parameter list, positions 0 to 7: four ids, the debit/credit side, two texts and
    // a number.
    case 7:
        SetList(TpdMoneyControlList::CreateByFlowProcIn(session, TypeDKFromInt(p.value(4).toInt()), id(0), id(1), id(2),
                                                        id(3), p.value(5).toString(), p.value(6).toString(),
                                                        p.value(7).toInt()));
        return;
    case 8:
        // every marker and sign: a negative marker leaves it out
        SetList(TpdMoneyControlList::CreateOpenFiltered(session, TypeDKFromInt(p.value(3).toInt()), id(0), id(1), id(2),
                                                        id(4), -1, 0));
        return;
    // Types without a case here, 6 among them, are left to the base grid.
    default:
        TFormBaseCxGrid::CreateListByType();
    }
}

// --- discount types --------------------------------------------------------------------------

TFormFinDiscountType::TFormFinDiscountType(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Типы скидок"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
    AddListColumn(grid, QStringLiteral("LinkID"), QStringLiteral("Связь"), GridColumnKind::Number, 60, true);
    // The type is edited as text chosen from a fixed set, whereas the check below and list type 4
    // look at its index.
    GridColumn kind = ListColumn(QStringLiteral("DiscountType.Name"), QStringLiteral("Тип"), GridColumnKind::PickList, 100);
    kind.editor.items = {QStringLiteral("Клиентам"), QStringLiteral("На заказ"), QStringLiteral("На тираж"),
                         QStringLiteral("Наценка")};
    grid->addColumn(kind);
    AddListColumn(grid, QStringLiteral("Description"), QStringLiteral("Описание"), GridColumnKind::Text, 200);
    AddListColumn(grid, QStringLiteral("PSum"), QStringLiteral("Сумма"), GridColumnKind::Number, 80);
    AddListColumn(grid, QStringLiteral("Percent"), QStringLiteral("%"), GridColumnKind::Number, 60);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);
    // Index 0 of the type means that none was chosen. The check throws for such a changed row,
    // with the message the user is to see.
    FinCheckChangedRow<TpdFinDiscountType>(this, [](TpdFinDiscountType *row) {
        if (row->DiscountType()->ValueIndex() == 0)
            throw EFWError(QStringLiteral("Поле тип не может быть пустым"));
    });
}

// Owner and change time are service columns, shown to an administrator of this tree node and
// hidden from others. Visibility is set both ways, so it follows the rights found at this showing
// and not an earlier state.
void TFormFinDiscountType::FormShow()
{
    TFormBaseEQGrid::FormShow();
    const bool admin = IsTreeAdmin(TreeNode());
    DataGrid *grid = DBGrid();
    for (const char *field : {"Owner", "ChangeTime"}) {
        // A negative index means the grid has no such column, and the field is passed over.
        const int c = grid->columnByField(QLatin1String(field));
        if (c >= 0)
            grid->setColumnVisible(c, admin);
    }
}

// Types 2 and 3 run named queries with bound values, and type 4 filters on a property of the
// discount type.
void TFormFinDiscountType::CreateListByType()
{
    const QVariantList p = deskParams(GetListParam());
    switch (ListType) {
    case 2:
        SetList(TPDList::CreateBySQLFile(&TpdFinDiscountTypeList::staticMetaObject, GetSession(),
                                         &TpdFinDiscountType::staticMetaObject,
                                         QVariantList {QVariant::fromValue(deskIdOf(p.value(0)))},
                                         QStringList {QStringLiteral("aOrgID")}, QStringLiteral("CreateByOrgID")));
        return;
    // Parameter 0 is a plain number and parameter 1 an id, in the same order as the names below.
    case 3:
        SetList(TPDList::CreateBySQLFile(&TpdFinDiscountTypeList::staticMetaObject, GetSession(),
                                         &TpdFinDiscountType::staticMetaObject,
                                         QVariantList {p.value(0).toInt(), QVariant::fromValue(deskIdOf(p.value(1)))},
                                         QStringList {QStringLiteral("TypeID"), QStringLiteral("RabotyID")},
                                         QStringLiteral("CreateByRaboty")));
        return;
    case 4:
        SetList(TPDList::CreateByFilter(GetSession(), {p.value(0).toInt()}, {QStringLiteral("DiscountType.ValueIndex")},
                                        &TpdFinDiscountType::staticMetaObject,
                                        &TpdFinDiscountTypeList::staticMetaObject));
        return;
    default:
        TFormBaseEQGrid::CreateListByType();
    }
}

// --- enterprise contracts, grounds, analytics ------------------------------------------------

TFormFinEntContract::TFormFinEntContract(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Договоры"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Num"), QStringLiteral("№"), GridColumnKind::Number, 60, true);
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 220, true);
    AddListColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Организация"), GridColumnKind::Text, 200, true);
}

void TFormFinEntContract::CreateListByType()
{
    // Type 2 lists the contracts of one organisation, whose id is the first or the only list
    // parameter. Other types fall through to the filter.
    if (ListType == 2) {
        SetList(TPDList::CreateBySQLFile(&TpdFinEntContractList::staticMetaObject, GetSession(),
                                         &TpdFinEntContract::staticMetaObject,
                                         QVariantList {QVariant::fromValue(deskIdOf(deskParams(GetListParam()).value(0)))},
                                         QStringList {QStringLiteral("OrgID")}, QStringLiteral("CreateParentByOrgID")));
        return;
    }
    CreateListByFilter();
}

TFormFinFoundation::TFormFinFoundation(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Основания"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Название"), GridColumnKind::Text, 260);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);
}

TFormFinAnalitica::TFormFinAnalitica(QWidget *owner, const QString &keySuffix)
    : TFormBaseEQGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Дополнительные аналитики"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 260);
    AddListColumn(grid, QStringLiteral("Ftype"), QStringLiteral("Тип"), GridColumnKind::Text, 80);
    AddListColumn(grid, QStringLiteral("ChangeTime"), QStringLiteral("Изменен"), GridColumnKind::DateTime, 110, true);
    AddListColumn(grid, QStringLiteral("Owner"), QStringLiteral("Владелец"), GridColumnKind::Text, 80, true);
}

// --- registers of exported documents ---------------------------------------------------------

TFormFinDocReestr::TFormFinDocReestr(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDat(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Экспорт финансовых документов"));
    DataGrid *grid = DBGrid();
    AddListColumn(grid, QStringLiteral("Month"), QStringLiteral("Месяц"), GridColumnKind::Text, 80, true);
    AddListColumn(grid, QStringLiteral("Year"), QStringLiteral("Год"), GridColumnKind::Number, 60, true);
    AddListColumn(grid, QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 200, true);
    // Replaces the standard close action, so the menu and toolbar command also runs the export
    // that belongs to closing a register.
    SetActionHandler(QStringLiteral("ActCloseDoc"), [this] { CloseRegister(); });
}

// Closes the current register through the ordinary document command, then runs the export queue if
// the stored status calls for it, and refreshes the list at the end. The steps depend on this
// order, since the status is read after the close has taken effect.
void TFormFinDocReestr::CloseRegister()
{
    ShowWaitForm();
    // A local guard whose destructor hides the wait window on any exit, including an exception
    // from the close or the export. It lives to the end of the method, so the window stays up
    // during the refresh too.
    struct Hide
    {
        ~Hide() { HideWaitForm(); }
    } hide;
    Commands()->ActCloseDocExecute();
    // Null when the list has no current row or the row is of another class; the export is then
    // skipped and the list is still refreshed.
    auto *doc = qobject_cast<TpdFinDocReestr *>(Dataset()->GetCurrentObject());
    if (doc) {
        // Reads the document again from the store, because the object in the list may still carry
        // the status it had before the close.
        doc->Load(doc->GetID());
        if (doc->ProcessStatusID() != TObjectID::fromInt(1)) {
            // Runs when the status id is anything but 1. The second load afterwards picks up what
            // the queue changed in the document.
            RunExportQueue(nullptr);
            doc->Load(doc->GetID());
        }
    }
    RefreshExecute(false);
}

TFormFinDocReestrDlg::TFormFinDocReestrDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Экспорт финансовых документов"));
    auto *form = new QFormLayout(ClientArea());
    edDat = makeDateEdit(ClientArea());
    edDat->setObjectName(QStringLiteral("edDat"));
    form->addRow(QStringLiteral("Дата"), edDat);
    cbMonth = new QComboBox(ClientArea());
    cbMonth->setObjectName(QStringLiteral("cbMonth"));
    // The items run from January to December, so the index is the month number minus one: March is
    // index 2. LoadDetails and ApplyChanges both convert by that one.
    cbMonth->addItems(MonthNames());
    form->addRow(QStringLiteral("Месяц"), cbMonth);
    edYear = new QSpinBox(ClientArea());
    edYear->setObjectName(QStringLiteral("edYear"));
    edYear->setRange(1900, 3000);
    form->addRow(QStringLiteral("Год"), edYear);
    // Month and year are plain controls that are not bound to the document, so a change in them
    // marks the working copy by hand. LoadDetails blocks these signals while it fills the
    // controls.
    auto modified = [this] {
        if (auto *doc = qobject_cast<TpdFinDocReestr *>(WorkingCopy()))
            doc->SetModified(true);
    };
    connect(cbMonth, &QComboBox::currentIndexChanged, this, modified);
    connect(edYear, &QSpinBox::valueChanged, this, modified);
}

QStringList TFormFinDocReestrDlg::MonthNames()
{
    return {QStringLiteral("Январь"), QStringLiteral("Февраль"), QStringLiteral("Март"),    QStringLiteral("Апрель"),
            QStringLiteral("Май"),    QStringLiteral("Июнь"),    QStringLiteral("Июль"),    QStringLiteral("Август"),
            QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
}

// Moves the document into the controls. A null working copy, or one of another class, leaves the
// controls as they are.
void TFormFinDocReestrDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    auto *doc = qobject_cast<TpdFinDocReestr *>(WorkingCopy());
    if (!doc)
        return;
    // Edit mode 0 is a new document: it gets the next number and the working date as the start of
    // its period. The document's own date is filled just when it is still null, so a date set
    // beforehand survives.
    if (GetEditMode() == 0) {
        doc->SetNum(doc->GetNextNum());
        doc->SetDatBegin(GetDateWork(GetSession()));
        if (doc->Dat().isNull())
            doc->SetDat(GetDateWork(GetSession()));
    }
    const QDate dat = dateOf(doc->Dat());
    edDat->setDate(dat.isValid() ? dat : edDat->minimumDate());
    // The controls show a month and a year, not a day, so any day within the period gives the same
    // result. Without a start date the current month is offered.
    const QDate begin = dateOf(doc->DatBegin()).isValid() ? dateOf(doc->DatBegin()) : QDate::currentDate();
    // The blockers last until the end of the method and keep the two assignments below from
    // marking the document modified just by being opened.
    const QSignalBlocker b1(cbMonth), b2(edYear);
    cbMonth->setCurrentIndex(begin.month() - 1);
    edYear->setValue(begin.year());
}

// An empty date is refused here, before the base checks, and ApplyChanges counts on this when it
// converts the editor's date without a test of its own.
bool TFormFinDocReestrDlg::Validate()
{
    if (!editDate(edDat).isValid()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Не заполнена дата документа."));
        return false;
    }
    return TFormBaseDB::Validate();
}

bool TFormFinDocReestrDlg::ApplyChanges()
{
    if (auto *doc = qobject_cast<TpdFinDocReestr *>(WorkingCopy())) {
        // The period is always one whole calendar month. Adding the month's length minus one to
        // its first day gives the last: February of a leap year has 29 days, so day 1 plus 28 is
        // the 29th; a month of 30 days ends at day 1 plus 29.
        const QDate first(edYear->value(), cbMonth->currentIndex() + 1, 1);
        doc->SetDat(TDateTime::fromDate(editDate(edDat)));
        doc->SetDatBegin(TDateTime::fromDate(first));
        doc->SetDatEnd(TDateTime::fromDate(first.addDays(first.daysInMonth() - 1)));
    }
    return TFormBaseDB::ApplyChanges();
}

// --- formula ---------------------------------------------------------------------------------

TFormFormulaSum::TFormFormulaSum(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Формула"));
    auto *box = new QVBoxLayout(this);
    edFormula = new QLineEdit(this);
    edFormula->setObjectName(QStringLiteral("edFormula"));
    cbVariables = new QComboBox(this);
    cbVariables->setObjectName(QStringLiteral("cbVariables"));
    // The blank first item is the resting state of the list; index 0 is ignored in the handler
    // below.
    cbVariables->addItem(QString());
    cbVariables->addItems(Variables());
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    box->addWidget(edFormula);
    box->addWidget(cbVariables);
    box->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Keeps m_formula equal to the field on every change, whether typed or set from code.
    connect(edFormula, &QLineEdit::textChanged, this, [this](const QString &text) { m_formula = text; });
    // The activated signal fires on each choice by the user, even of the item already selected, so
    // the same variable can be inserted twice in a row.
    connect(cbVariables, &QComboBox::activated, this, [this](int index) {
        if (index > 0)
            InsertVariable(cbVariables->itemText(index));
    });
}

QStringList TFormFormulaSum::Variables()
{
    return {QStringLiteral("Сум"),  QStringLiteral("СумУч"), QStringLiteral("СумНДС"), QStringLiteral("Tax1"),
            QStringLiteral("Tax2"), QStringLiteral("Tax3"),  QStringLiteral("Tax4")};
}

// m_formula is also set directly because textChanged stays silent when the new text equals the one
// already in the field.
void TFormFormulaSum::SetFormula(const QString &text)
{
    edFormula->setText(text);
    m_formula = text;
}

// Inserts the name at the caret and leaves the caret behind it so that typing can go on. With
// "2*+1" and the caret at 2, "Tax1" gives "2*Tax1+1" and the caret lands at 6.
void TFormFormulaSum::InsertVariable(const QString &name)
{
    // Must be read before setText, which moves the caret to the end of the new text.
    const int caret = edFormula->cursorPosition();
    const QString text = edFormula->text();
    edFormula->setText(text.left(caret) + name + text.mid(caret));
    edFormula->setFocus();
    edFormula->setCursorPosition(caret + name.size());
}

// --- contracts -------------------------------------------------------------------------------

TFormFinContractParented::TFormFinContractParented(QWidget *owner, const QString &keySuffix)
    : TFormBaseDBGrid(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Основания"));
    DataGrid *grid = DBGrid();
    const struct
    {
        const char *field;
        const char *caption;
        GridColumnKind kind;
    } columns[] = {{"ID", "Код", GridColumnKind::Number},
                   {"Name", "Наименование", GridColumnKind::Text},
                   {"OrgKontr.Name", "Клиент", GridColumnKind::Text},
                   {"Rem", "Тип", GridColumnKind::Text},
                   {"NumContract", "Номер", GridColumnKind::Text},
                   {"Dat", "Дата", GridColumnKind::Date},
                   {"Currency.Kod", "Валюта", GridColumnKind::Text},
                   {"PSum", "Сумма", GridColumnKind::Number},
                   {"DatEnd", "Окончание", GridColumnKind::Date},
                   {"DatClose", "Закрытие", GridColumnKind::Date},
                   {"FinArticle.Name", "Фин. статья", GridColumnKind::Text}};
    for (const auto &c : columns)
        AddListColumn(grid, QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, 100, true);
    for (const char *action : {"aInsert", "aEdit", "aCopy", "aForm"}) {
        // Translates the action into the dialog's edit mode: insert 0, edit 1, form 2, copy 3. The
        // number is captured by the handler, and OpenDialog passes it on; mode 0 alone makes it
        // create a new object.
        const int mode = QLatin1String(action) == QLatin1String("aInsert") ? 0
            : QLatin1String(action) == QLatin1String("aEdit")              ? 1
            : QLatin1String(action) == QLatin1String("aCopy")              ? 3
                                                                           : 2;
        SetActionHandler(QLatin1String(action), [this, mode] { OpenDialog(mode); });
    }
    SetListReadOnly(false);
}

// Supplies the parent id for the parented list. Types 2 and 5 receive it as the whole parameter,
// types 3, 4 and 14 as the first element of a list that may carry a date second. Other types have
// no parent and get an invalid variant.
QVariant TFormFinContractParented::ParentValue() const
{
    const QVariant param = GetListParam();
    if (ListType == 2 || ListType == 5)
        return param;
    if (ListType == 3 || ListType == 4 || ListType == 14)
        return deskParams(param).value(0);
    return QVariant();
}

// The value handed to the dialog for a new contract. For types 2 and 16 it is the list parameter,
// which the dialog takes as the client id when it is a double. The list returned for other types
// is not a double, so the dialog leaves the client empty.
QVariant TFormFinContractParented::DialogExtraValue() const
{
    if (ListType == 2 || ListType == 16)
        return GetListParam();
    return QVariantList {0, QString()};
}

// Chooses among three sources: a condition built as text for type 13, one named query for the
// parented types, and the base filter for the rest.
void TFormFinContractParented::CreateListByFilter()
{
    // Keeps the rows whose type_zap is above zero, and joins the parameter filter to that
    // condition when there is one.
    if (ListType == 13) {
        QString where;
        GetFilterStr(where);
        where += QStringLiteral(" and (type_zap > 0) ");
        if (!GetParamsFilter().isEmpty())
            where += QStringLiteral(" and ") + GetParamsFilter();
        SetList(TPDList::CreateWhere(GetSession(), where.isEmpty() ? QStringLiteral("1 = 1") : where, GetPDClass(),
                                     &TPDList::staticMetaObject));
        return;
    }
    // These five types share one query, which tells them apart by the bound Kind. A type added
    // here also needs its branch in ParentValue, otherwise it would be bound without a parent.
    if (ListType == 2 || ListType == 3 || ListType == 4 || ListType == 5 || ListType == 14) {
        // the ids and the date are bound, never written into the text
        const QVariant p = ParentValue();
        // The order must match the names below. The date is the second element of the list
        // parameter; a parameter that is a single value has no second element and so gives an
        // invalid date. The last value is the same day the date editors use for "no date".
        const QVariantList values {ListType, QVariant::fromValue(deskIdOf(p)),
                                   QVariant::fromValue(TDateTime::fromDate(deskParams(GetListParam()).value(1).toDate())),
                                   QDateTime(QDate(1899, 12, 30), QTime(0, 0))};
        const QStringList names {QStringLiteral("Kind"), QStringLiteral("p"), QStringLiteral("d"), QStringLiteral("z")};
        SetList(TPDList::CreateBySQLFile(&TPDList::staticMetaObject, GetSession(), GetPDClass(), values, names,
                                         QStringLiteral("CreateParentedByKind")));
        return;
    }
    TFormBaseDBGrid::CreateListByFilter();
}

// Sends list types through the filter method, so opening by type and applying a filter build the
// list by the same rules.
void TFormFinContractParented::CreateListByType() { CreateListByFilter(); }

// Opens the contract dialog for the current row or, in mode 0, for a new object. The list changes
// only after the dialog is accepted.
void TFormFinContractParented::OpenDialog(int mode)
{
    TPDListDataset *ds = Dataset();
    // Owns the new object until the method ends, which is after the dialog has closed. For the
    // other modes it stays empty, as the object belongs to the dataset.
    std::unique_ptr<TPDObject> created;
    TPDObject *object = ds->GetCurrentObject();
    if (mode == 0) {
        created.reset(TPDObject::Create(GetPDClass(), GetSession()));
        object = created.get();
    }
    // With an empty list there is no current row, so edit, copy and form do nothing, while
    // insertion still works because its object was made above.
    if (!object)
        return;
    if (TFormBaseDB::ExecuteInSession(&TFormFinContractParentedDlg::staticMetaObject, object, mode, GetSession(),
                                      DialogExtraValue(), nullptr)
        == 1) {
        // The commit belongs here only when the grid runs its own transactions. The refresh
        // follows it and brings in the saved row.
        if (UseTransactions())
            GetSession()->Commit();
        RefreshExecute(false);
    }
}

TFormFinContractParentedDlg::TFormFinContractParentedDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Основание"));
    auto *form = new QFormLayout(ClientArea());
    edName = new QLineEdit(ClientArea());
    edName->setObjectName(QStringLiteral("edName"));
    form->addRow(QStringLiteral("Название"), edName);
    edNumContract = new QLineEdit(ClientArea());
    edNumContract->setObjectName(QStringLiteral("edNumContract"));
    form->addRow(QStringLiteral("Номер"), edNumContract);
    cbFormulaOrg = new QComboBox(ClientArea());
    cbFormulaOrg->setObjectName(QStringLiteral("cbFormulaOrg"));
    cbFormulaOrg->addItems(ClientKinds());
    form->addRow(QStringLiteral("Тип клиента"), cbFormulaOrg);
    edOrgKontr = new TbrxButtonEdit(ClientArea());
    edOrgKontr->setObjectName(QStringLiteral("edOrgKontr"));
    edOrgKontr->lineEdit()->setReadOnly(true);
    form->addRow(QStringLiteral("Клиент"), edOrgKontr);
    // The chosen client goes straight into the working copy, while the name, number and client
    // kind wait for ApplyChanges. Without a contract the handler stops before the book is opened.
    connect(edOrgKontr, &GridButtonEdit::buttonClicked, this, [this](int) {
        RunGuarded([this] {
            auto *contract = qobject_cast<TpdContract *>(WorkingCopy());
            QVariant value = contract ? QVariant::fromValue(contract->OrgKontrID()) : QVariant();
            if (!contract || !SelectFromNsi(QStringLiteral("ID"), value, fin_desk_books::Org))
                return;
            contract->SetOrgKontrID(deskIdOf(value));
            LoadDetails();
        });
    });
}

// The words themselves are stored in the contract and looked up again by text, so changing one
// here would stop existing contracts from matching it.
QStringList TFormFinContractParentedDlg::ClientKinds()
{
    return {QString(), QStringLiteral("Поставщик"), QStringLiteral("Покупатель")};
}

void TFormFinContractParentedDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    auto *contract = qobject_cast<TpdContract *>(WorkingCopy());
    if (!contract)
        return;
    const QVariant extra = GetExtraValue();
    // The client passed by the caller is a default for a new contract: it needs edit mode 0, a
    // numeric value and a client that is still empty. A client chosen later is therefore not
    // overwritten when LoadDetails runs again.
    if (GetEditMode() == 0 && extra.typeId() == QMetaType::Double && !isSet(contract->OrgKontrID()))
        contract->SetOrgKontrID(deskIdOf(extra));
    edName->setText(contract->Name());
    edNumContract->setText(contract->NumContract());
    // A stored text that is not among the kinds gives indexOf -1, and qMax turns it into 0, the
    // blank item.
    cbFormulaOrg->setCurrentIndex(qMax(0, ClientKinds().indexOf(contract->FormulaOrg())));
    QString org;
    // The contract holds only the client's id, so the organisation is loaded briefly to show its
    // name.
    if (isSet(contract->OrgKontrID())) {
        std::unique_ptr<TPDObject> o(TPDObject::CreateById(&TpdOrg::staticMetaObject, GetSession(), contract->OrgKontrID()));
        org = o->property("Name").toString();
    }
    edOrgKontr->setText(org);
    // A contract with a parent does not let its client be changed here; the field is disabled but
    // still shows the name.
    const bool child = isSet(contract->GetParentId());
    edOrgKontr->setEnabled(!child);
}

// The client is read from the working copy and not from the field, because the selection handler
// has already put it there.
bool TFormFinContractParentedDlg::Validate()
{
    auto *contract = qobject_cast<TpdContract *>(WorkingCopy());
    if (contract && !isSet(contract->OrgKontrID())) {
        ShowMessage(QStringLiteral("Организация не заполнена."));
        return false;
    }
    return TFormBaseDB::Validate();
}

// Moves the three plain fields into the working copy before the base class applies the changes, so
// the base sees the new values. The client needs no step here.
bool TFormFinContractParentedDlg::ApplyChanges()
{
    if (auto *contract = qobject_cast<TpdContract *>(WorkingCopy())) {
        contract->SetName(edName->text());
        contract->SetNumContract(edNumContract->text());
        contract->SetFormulaOrg(cbFormulaOrg->currentText());
    }
    return TFormBaseDB::ApplyChanges();
}

// Enter confirms the dialog whichever field passed the key on. It goes through the button's click,
// so a disabled OK also stops Enter, and the key is not handed to the base class.
void TFormFinContractParentedDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOk()->click();
        return;
    }
    TFormBaseDB::keyPressEvent(event);
}

TFinFrameContract::TFinFrameContract(QWidget *parent)
    : TFrameBaseFilter(parent)
{
    setTitle(QStringLiteral("Договоры"));
}

// Contracts use the general list class; RecordClass is what ties this filter frame to contracts.
TPDClass TFinFrameContract::ListClass() const { return &TPDList::staticMetaObject; }

TPDClass TFinFrameContract::RecordClass() const { return &TpdContract::staticMetaObject; }

QString TFinFrameContract::DisplayText(TPDObject *record) const
{
    // The cast yields null for a null record or one of another class, and the text is then empty.
    auto *contract = qobject_cast<TpdContract *>(record);
    return contract ? contract->Name() : QString();
}

// --- bank/cash rests -------------------------------------------------------------------------

TFormConstBankKassa::TFormConstBankKassa(QWidget *owner, const QString &keySuffix)
    : TFormBaseFMdi(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Настройка Банк/Касса"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Дата последних расчитанных остатков по Банк/Касса"), this), 0, 0);
    lbLast = new QLabel(this);
    lbLast->setObjectName(QStringLiteral("lbLast"));
    grid->addWidget(lbLast, 0, 1);
    edDate = makeDateEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    grid->addWidget(edDate, 1, 0);
    btnCalc = new QPushButton(QStringLiteral("Расчитать новые остатки"), this);
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    grid->addWidget(btnCalc, 1, 1);
    btnDelete = new QPushButton(QStringLiteral("Удаление последних остатков"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    grid->addWidget(btnDelete, 2, 1);
    grid->setRowStretch(3, 1);
    // Calculation is offered for a date that is set and differs from the last one. An earlier date
    // leaves the button enabled on purpose of the message in CalcClick, which explains the
    // refusal.
    connect(edDate, &QDateEdit::dateChanged, this, [this] {
        const QDate last = dateOf(GetLastRestDate(session()));
        const QDate chosen = editDate(edDate);
        btnCalc->setEnabled(chosen.isValid() && chosen != last);
    });
    // CalcClick and DeleteClick rethrow after a rollback, so both are started inside RunGuarded.
    connect(btnCalc, &QPushButton::clicked, this, [this] { RunGuarded([this] { CalcClick(); }); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { RunGuarded([this] { DeleteClick(); }); });
    resize(560, 180);
}

// The form works in the main session, so its commit and rollback act on that session's
// transaction.
TDMSession *TFormConstBankKassa::session() const { return MainSession(); }

void TFormConstBankKassa::FormShow()
{
    TFormBaseFMdi::FormShow();
    UpdateState();
}

// Reads the last calculated date again and sets the label, the date field and both buttons by it.
// It runs on show and after each calculation or deletion, whether that succeeded or failed. With
// no rests calculated yet, the label is blank and deletion is disabled.
void TFormConstBankKassa::UpdateState()
{
    const QDate last = dateOf(GetLastRestDate(session()));
    lbLast->setText(last.isValid() ? last.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    edDate->setDate(last.isValid() ? last : edDate->minimumDate());
    btnDelete->setEnabled(last.isValid());
    // Set explicitly because setDate emits no signal when the date is unchanged, so the handler
    // that would disable the button may not run.
    btnCalc->setEnabled(false);
}

void TFormConstBankKassa::CalcClick()
{
    const QDate last = dateOf(GetLastRestDate(session()));
    const QDate chosen = editDate(edDate);
    // Repeats the button's condition against a freshly read last date, as the rests may have
    // changed since the button was enabled.
    if (!chosen.isValid() || chosen == last)
        return;
    // Rests are calculated forward: if the last date is the 20th, the 15th of that month is
    // refused and the 25th accepted. When there is no last date, any chosen date is accepted.
    if (last.isValid() && chosen < last) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Введенная дата меньше даты последних расчитанных остатков: ")
                                  + last.toString(QStringLiteral("dd.MM.yyyy")));
        return;
    }
    TDMSession *s = session();
    // Recalculation and commit succeed or fail together. On an exception the rollback comes first,
    // so that UpdateState reads the state before the attempt, and then the exception goes on to
    // the caller.
    try {
        RecalcRestsAt(s, TDateTime::fromDate(chosen));
        s->Commit();
    } catch (...) {
        s->Rollback();
        UpdateState();
        throw;
    }
    UpdateState();
}

// Removes the most recently calculated rests after a confirmation that names their date. Without
// any rests it returns before asking.
void TFormConstBankKassa::DeleteClick()
{
    const QDate last = dateOf(GetLastRestDate(session()));
    if (!last.isValid())
        return;
    if (!AskYesNo(QStringLiteral("Удалить остатки на дату: ") + last.toString(QStringLiteral("dd.MM.yyyy")),
                  TQuestionKind::Confirmation))
        return;
    TDMSession *s = session();
    try {
        // The last date is passed as the starting point of the deletion. After the commit
        // UpdateState shows the date that is then the last, if one remains, so a further click
        // offers that one.
        DeleteRestRowsFrom(s, TDateTime::fromDate(last));
        s->Commit();
    } catch (...) {
        s->Rollback();
        UpdateState();
        throw;
    }
    UpdateState();
}
