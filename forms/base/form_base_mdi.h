// The registries of form classes and dialog-form classes, and the MDI base forms.
#pragma once

#include "form_base.h"

#include <core/base/fw_exceptions.h>

#include <QList>
#include <QStringList>

#include <memory>

class TpdTree;

// A duplicate registration ("Класс %s уже зарегистрирован") and a repeated module load.
class EFilerError : public EFWError
{
public:
    using EFWError::EFWError;
};

// A class that is not registered ("Класс %s не найден").
class EClassNotFound : public EFWError
{
public:
    using EFWError::EFWError;
};

// The form registry: every form class in registration order, behind a lock, and the
// description of each ("Настройка отчетов"). The description line stays when a class goes.
void RegisterFormClass(TFormClass cls, const QString &description);
void UnregisterFormClass(TFormClass cls);
// The registered class of the name (without regard to case); none when there is none.
TFormClass LookupFormClass(const QString &className);
// As LookupFormClass, raising EClassNotFound when there is none.
TFormClass FindFormClass(const QString &className);
// The class of a node's Form; when none is registered and the node names a module (Dll), the
// module is loaded and the class looked up again. None for no node.
TFormClass GetFormClassForTree(TpdTree *node);
QList<TFormClass> FormClassList();
// Lines "class name=description".
QStringList FormClassDescriptions();

// A registry of dialog-form classes that code opens by class name. The program keeps one
// (DialogFormRegistry); the document flow makes another.
class TDialogFormRegistry
{
public:
    TDialogFormRegistry();
    ~TDialogFormRegistry();
    TDialogFormRegistry(const TDialogFormRegistry &) = delete;
    TDialogFormRegistry &operator=(const TDialogFormRegistry &) = delete;

    // EFilerError "Класс %s уже зарегистрирован" for a name registered already.
    void Register(TFormClass cls, const QString &description);
    void Unregister(TFormClass cls);
    // The class of the name (without regard to case). An empty name: none when quiet, else
    // "Не подвязана диалоговая форма."; an unknown one: none when quiet, else
    // "Форма <name> не найдена \r\nили не загружена соответствующая библиотека.".
    TFormClass Find(const QString &className, bool quiet) const;
    QList<TFormClass> Classes() const;
    // Lines "class name=description".
    QStringList Descriptions() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

TDialogFormRegistry &DialogFormRegistry();
void RegisterDialogFormClass(TFormClass cls, const QString &description);
void UnregisterDialogFormClass(TFormClass cls);
TFormClass FindDialogFormClass(const QString &className, bool quiet);

// The MDI base form: a root form with a hint style of its own and no code of its own.
class TFormBaseMDI : public TFormBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseMDI(QWidget *owner = nullptr, const QString &keySuffix = QString());
};

// Its variant, also without code of its own.
class TFormBaseFMdi : public TFormBaseMDI
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormBaseFMdi(QWidget *owner = nullptr, const QString &keySuffix = QString());
};
