// The five-answer question of the imports.
#include "form_base_choose.h"

#include "form_progress.h"

#include <core/base/fw_exceptions.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Asks a modal question with five answers and hands back the choice and a record id. Execute makes
// the dialog from a meta-object, fills it, runs it and reads both results. Four buttons answer at
// once; the "Справочник" button closes the dialog only after a record was picked, through the
// function that other code puts into BaseChooseSelector().
struct TFormBaseChoose::Private
{
    QLabel *message = nullptr;
    QPushButton *buttons[5] = {};
    int choice = TFormBaseChoose::chNone;
    int bookNum = 0;
    TObjectID id;
};

// Made empty on the first call and handed out by reference so that it can be assigned; while it is
// empty, the book button does nothing.
TBaseChooseSelector &BaseChooseSelector()
{
    static TBaseChooseSelector selector;
    return selector;
}

TFormBaseChoose::TFormBaseChoose(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Сообщение"));
    auto *layout = new QVBoxLayout(this);
    d->message = new QLabel(this);
    d->message->setObjectName(QStringLiteral("lbMessage"));
    d->message->setWordWrap(true);
    d->message->setMinimumWidth(420);
    layout->addWidget(d->message, 1);
    auto *row = new QHBoxLayout;
    // The position of a caption is the answer's number, so this order must match the enum:
    // captions[3] "Завести новый" is chNew = 3.
    const QString captions[5] = {QStringLiteral("Пропустить"), QStringLiteral("Пропустить все"),
                                 QStringLiteral("Справочник"), QStringLiteral("Завести новый"),
                                 QStringLiteral("Отменить импорт")};
    for (int i = 0; i < 5; ++i) {
        d->buttons[i] = new QPushButton(captions[i], this);
        d->buttons[i]->setObjectName(QStringLiteral("btnN") + QString::number(i));
        // Otherwise Enter could press an answer by accident.
        d->buttons[i]->setAutoDefault(false);
        row->addWidget(d->buttons[i]);
    }
    layout->addLayout(row);
    for (int i : {chSkip, chSkipAll, chNew, chCancelImport})
        connect(d->buttons[i], &QPushButton::clicked, this, [this, i] { answer(i); });
    // A pick may fail or be given up, so this button has no direct answer; ChooseFromBook can
    // throw, hence the guard around it.
    connect(d->buttons[2], &QPushButton::clicked, this, [this] { RunGuarded([this] { ChooseFromBook(); }); });
}

TFormBaseChoose::~TFormBaseChoose() = default;

QLabel *TFormBaseChoose::lbMessage() const { return d->message; }
QPushButton *TFormBaseChoose::btnN(int index) const { return d->buttons[index]; }
int TFormBaseChoose::Choice() const { return d->choice; }
int TFormBaseChoose::BookNum() const { return d->bookNum; }
void TFormBaseChoose::SetBookNum(int number) { d->bookNum = number; }
TObjectID TFormBaseChoose::RecordId() const { return d->id; }
void TFormBaseChoose::SetRecordId(TObjectID id) { d->id = id; }

void TFormBaseChoose::answer(int choice)
{
    // Set before done, which ends exec() in Execute and lets it read the choice.
    d->choice = choice;
    done(QDialog::Accepted);
}

void TFormBaseChoose::ChooseFromBook()
{
    if (d->bookNum == 0)
        return;
    TpdTree *node = FindTreeNodeByNum(d->bookNum, QString());
    if (!node)
        throw EFWError(QStringLiteral("Недоступен справочник №") + QString::number(d->bookNum));
    QVariant value = QVariant::fromValue(d->id);
    if (!BaseChooseSelector() || !BaseChooseSelector()(node, value))
        return;
    // The selector may give a list of key values instead of a single one; the first element is
    // then the id.
    const TObjectID chosen = VariantToObjectID(value.typeId() == QMetaType::QVariantList && !value.toList().isEmpty()
                                                   ? value.toList().constFirst()
                                                   : value);
    // Without a usable id the dialog stays open and the earlier id is kept.
    if (chosen.isNull())
        return;
    d->id = chosen;
    answer(chChosen);
}

int TFormBaseChoose::Execute(const QMetaObject *formClass, const QString &message, int bookNum, TObjectID &id)
{
    const QMetaObject *cls = formClass ? formClass : &TFormBaseChoose::staticMetaObject;
    // newInstance gives null for a class without a matching invokable constructor; the cast below
    // then fails too, so both cases end in the same error.
    std::unique_ptr<QObject> made(cls->newInstance(Q_ARG(QWidget *, nullptr)));
    auto *form = qobject_cast<TFormBaseChoose *>(made.get());
    if (!form)
        throw EFWError(QStringLiteral("TFormBaseChoose: ") + QLatin1String(cls->className())
                       + QStringLiteral(" is no choice dialog"));
    form->lbMessage()->setText(message);
    form->SetRecordId(id);
    form->SetBookNum(bookNum);
    {
        TProgressWindowAside aside;
        form->exec();
    }
    id = form->RecordId();
    return form->Choice();
}
