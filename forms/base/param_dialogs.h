// The small modal dialogs that ask one value: typed into an edit or chosen from a list.
#pragma once

#include "form_base_db.h"

#include <QStringList>

class QComboBox;
class QLineEdit;

// "Введите параметр": one value in a single edit, optionally hidden as a password.
class TFormBaseParameter : public TFormBaseDB
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseParameter(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseParameter() override;

    QLineEdit *edParam() const { return m_edit; }

private:
    QLineEdit *m_edit = nullptr;
};

// "Выберите значение": the edit hidden, one value chosen from a combo box instead.
class TFormBaseParameterList : public TFormBaseParameter
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseParameterList(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseParameterList() override;

    QComboBox *cbParam() const { return m_combo; }

private:
    QComboBox *m_combo = nullptr;
};

// Shows the value in an edit under the caption and answers the modal result. The value
// becomes the edited text whatever closed the dialog; with `decimal` every "." and "," of it
// turns into the decimal separator of the user's locale.
int InputParameterValue(const QString &caption, QString &value, bool decimal = false, bool password = false);
// The items in a combo box (none preselected); the value becomes the combo box's text
// whatever closed the dialog. Answers the modal result.
int SelectParameterFromList(const QString &caption, const QStringList &items, QString &value);
