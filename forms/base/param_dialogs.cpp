/*
 * Asks the user for one value in a small modal dialog, either typed into a line edit or picked
 * from a list. Each of the two functions creates its dialog through CreateWithParams, fills the
 * control, runs it and copies the text back to the caller. That copy is made whatever button
 * closed the dialog, so callers must check the returned code before using the value.
 */
#include "param_dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <QTimer>

#include <memory>

TFormBaseParameter::TFormBaseParameter(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Введите параметр"));
    // only the system menu: no minimise, maximise or help buttons
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
                   & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(8, 8, 8, 8);
    m_edit = new QLineEdit(ClientArea());
    m_edit->setObjectName(QStringLiteral("edParam"));
    m_edit->setMinimumWidth(260);
    layout->addWidget(m_edit);
    btnOk()->setDefault(true);
    btnOk()->setAutoDefault(true);
}

TFormBaseParameter::~TFormBaseParameter() = default;

TFormBaseParameterList::TFormBaseParameterList(QWidget *owner, const QString &keySuffix)
    : TFormBaseParameter(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Выберите значение"));
    // The inherited edit is only hidden, so edParam() still points to a live control.
    edParam()->hide();
    m_combo = new QComboBox(ClientArea());
    m_combo->setObjectName(QStringLiteral("cbParam"));
    // Editable, so a value outside the list can be typed too.
    m_combo->setEditable(true);
    m_combo->setMinimumWidth(260);
    ClientArea()->layout()->addWidget(m_combo);
}

TFormBaseParameterList::~TFormBaseParameterList() = default;

int InputParameterValue(const QString &caption, QString &value, bool decimal, bool password)
{
    std::unique_ptr<TFormBaseDB> form(TFormBaseDB::CreateWithParams(
        &TFormBaseParameter::staticMetaObject, nullptr, QLatin1String(TFormBase::TempForCaption)));
    // The cast relies on the metaobject passed above; the two must name the same class.
    auto *dialog = static_cast<TFormBaseParameter *>(form.get());
    if (password)
        dialog->edParam()->setEchoMode(QLineEdit::Password);
    dialog->edParam()->setText(value);
    dialog->setWindowTitle(caption);
    // once shown: the dialog active and the value typed into its edit at once
    QTimer::singleShot(0, dialog, [dialog] {
        // The zero timer fires only once exec() runs its event loop.
        dialog->activateWindow();
        dialog->edParam()->setFocus(Qt::ActiveWindowFocusReason);
        dialog->edParam()->selectAll();
    });
    const int result = dialog->exec();
    value = dialog->edParam()->text();
    if (decimal) {
        const QString separator = QLocale().decimalPoint();
        // Either sign is accepted: with a decimal comma "3.5" becomes "3,5".
        value.replace(u'.', separator);
        value.replace(u',', separator);
    }
    return result;
}

int SelectParameterFromList(const QString &caption, const QStringList &items, QString &value)
{
    std::unique_ptr<TFormBaseDB> form(TFormBaseDB::CreateWithParams(
        &TFormBaseParameterList::staticMetaObject, nullptr, QLatin1String(TFormBase::TempForCaption)));
    auto *dialog = static_cast<TFormBaseParameterList *>(form.get());
    dialog->setWindowTitle(caption);
    dialog->cbParam()->addItems(items);
    // Starts without a choice, so closing the dialog untouched gives an empty value.
    dialog->cbParam()->setCurrentIndex(-1);
    const int result = dialog->exec();
    value = dialog->cbParam()->currentText();
    return result;
}
