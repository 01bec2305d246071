// The form registry, the dialog-form registry and the class operations of the forms.
#include "forms_testing.h"

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

#include <core/model/fw.h>
#include <core/system/sys_pd_tree.h>

using zelmar::testing::failureText;

namespace {

// Carries its number, module and revision as class information, which can be read from the
// meta-object without making a form. The values are the ones AreReadFromTheClassWithoutAnInstance
// expects.
class TFormFinPay : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision: 1.7 $")
    Q_CLASSINFO("TreeNum", "12016")
    Q_CLASSINFO("ModuleName", "fin_.bpl")
public:
    // Qt can call a constructor through the meta-object only when it is marked Q_INVOKABLE.
    Q_INVOKABLE explicit TFormFinPay(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBase(owner, keySuffix)
    {
    }
};

// Shows its revision without the keyword markers; its descendant turns that off again.
class TFormPlainRevision : public TFormFinPay
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision: 1.7 $$Revision:1.0$")
    Q_CLASSINFO("RevisionPlain", "1")
public:
    Q_INVOKABLE explicit TFormPlainRevision(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormFinPay(owner, keySuffix)
    {
    }
};

// Qt looks up class information from the most derived class upwards, so the "0" here hides the "1"
// of the parent.
class TFormMarkedRevision : public TFormPlainRevision
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:2.0$")
    Q_CLASSINFO("RevisionPlain", "0")
public:
    Q_INVOKABLE explicit TFormMarkedRevision(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormPlainRevision(owner, keySuffix)
    {
    }
};

// Has no class information of its own, so its lookups end at the entries of its base classes.
class TFoo : public TFormBaseMDI
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFoo(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseMDI(owner, keySuffix)
    {
    }
};

// Another class of the same name: a copy of the meta-object is a different class to the registries.
const QMetaObject otherFoo = TFoo::staticMetaObject;

// Registers a form class for one test.
struct Registered
{
    // The form registry is shared by the whole program. Tying the registration to a scope frees
    // the name again when a test ends early, so the next test can register it.
    Registered(TFormClass c, const QString &description) : cls(c) { RegisterFormClass(c, description); }
    ~Registered() { UnregisterFormClass(cls); }
    TFormClass cls;
};

TEST(FormRegistry, ADuplicateNameIsRefusedAndTheFirstClassKept)
{
    Registered foo(&TFoo::staticMetaObject, QStringLiteral("Первая"));
    // The refusal goes by name, since the two meta-objects have different addresses. The checks
    // after it make sure that neither the list nor the description took anything from the refused
    // class.
    EXPECT_EQ(failureText([] { RegisterFormClass(&otherFoo, QStringLiteral("Вторая")); }),
        QStringLiteral("Класс TFoo уже зарегистрирован"));
    EXPECT_EQ(LookupFormClass(QStringLiteral("TFoo")), &TFoo::staticMetaObject);
    EXPECT_EQ(FormClassList().count(&otherFoo), 0);
    EXPECT_TRUE(FormClassDescriptions().contains(QStringLiteral("TFoo=Первая")));
}

TEST(FormRegistry, NamesAreFoundWithoutRegardToCase)
{
    Registered fin(&TFormFinPay::staticMetaObject, QStringLiteral("Оплата"));
    EXPECT_EQ(FindFormClass(QStringLiteral("TFORMFINPAY")), &TFormFinPay::staticMetaObject);
    EXPECT_EQ(LookupFormClass(QStringLiteral("tformfinpay")), &TFormFinPay::staticMetaObject);
    // The two searches differ on an unknown name: LookupFormClass returns null, while
    // FindFormClass raises an error with the name.
    EXPECT_EQ(LookupFormClass(QStringLiteral("TFormX")), nullptr);
    EXPECT_EQ(failureText([] { FindFormClass(QStringLiteral("TFormX")); }), QStringLiteral("Класс TFormX не найден"));
}

TEST(FormRegistry, AnUnregisteredClassIsGoneAndItsDescriptionStays)
{
    {
        Registered fin(&TFormFinPay::staticMetaObject, QStringLiteral("Оплата"));
    }
    EXPECT_EQ(LookupFormClass(QStringLiteral("TFormFinPay")), nullptr);
    EXPECT_TRUE(FormClassDescriptions().contains(QStringLiteral("TFormFinPay=Оплата")));
    // registered again, its one line takes the new description
    Registered again(&TFormFinPay::staticMetaObject, QStringLiteral("Платежи"));
    // Descriptions outlive their classes, so lines of other tests may be in the list. The filter
    // picks this class's lines, and comparing with a list of one shows that the line was replaced,
    // not added.
    EXPECT_EQ(FormClassDescriptions().filter(QStringLiteral("TFormFinPay=")),
        QStringList{QStringLiteral("TFormFinPay=Платежи")});
}

TEST(FormClassOperations, AreReadFromTheClassWithoutAnInstance)
{
    const TFormClass fin = &TFormFinPay::staticMetaObject;
    EXPECT_EQ(TFormBase::GetTreeNum(fin), 12016);
    EXPECT_EQ(TFormBase::GetModuleName(fin), QStringLiteral("fin_.bpl"));
    EXPECT_EQ(TFormBase::GetRevision(fin), QStringLiteral("$Revision: 1.7 $"));
    // The number is the revision without its markers and outer blanks: "$Revision: 1.7 $" gives
    // "1.7".
    EXPECT_EQ(TFormBase::RevisionNumber(fin), QStringLiteral("1.7"));
    EXPECT_EQ(TFormBase::GetFormPDClass(fin), &TPDObject::staticMetaObject);
    EXPECT_EQ(TFormBase::GetPDListClass(fin), &TPDList::staticMetaObject);
    const TFormClass base = &TFormBase::staticMetaObject;
    EXPECT_EQ(TFormBase::GetTreeNum(base), 0);
    EXPECT_EQ(TFormBase::GetModuleName(base), QString());
    EXPECT_EQ(TFormBase::GetRevision(base), QStringLiteral("$Revision:1.0$ "));
    EXPECT_EQ(TFormBase::GetTreeNum(&TFoo::staticMetaObject), 0); // inherited from the root form
    // Each "$Revision:" and "$" is dropped and the rest kept as it is: " 1.7 " followed by "1.0"
    // gives " 1.7 1.0". RevisionNumber also trims the leading blank.
    EXPECT_EQ(TFormBase::GetRevision(&TFormPlainRevision::staticMetaObject), QStringLiteral(" 1.7 1.0"));
    EXPECT_EQ(TFormBase::RevisionNumber(&TFormPlainRevision::staticMetaObject), QStringLiteral("1.7 1.0"));
    EXPECT_EQ(TFormBase::GetRevision(&TFormMarkedRevision::staticMetaObject), QStringLiteral("$Revision:2.0$"));
}

TEST(DialogFormRegistry, FindsRefusesAndForgets)
{
    // A registry of the test's own, so nothing has to be undone in the program's registry.
    TDialogFormRegistry registry;
    registry.Register(&TFoo::staticMetaObject, QStringLiteral("Диалог"));
    EXPECT_EQ(failureText([&] { registry.Register(&otherFoo, QString()); }), QStringLiteral("Класс TFoo уже зарегистрирован"));
    EXPECT_EQ(registry.Find(QStringLiteral("tfoo"), false), &TFoo::staticMetaObject);
    // With true as the second argument a missing form gives null; with false it raises, and an
    // empty name has a message different from that of an unknown one.
    EXPECT_EQ(registry.Find(QString(), true), nullptr);
    EXPECT_EQ(failureText([&] { registry.Find(QString(), false); }), QStringLiteral("Не подвязана диалоговая форма."));
    EXPECT_EQ(registry.Find(QStringLiteral("TFormNone"), true), nullptr);
    EXPECT_EQ(failureText([&] { registry.Find(QStringLiteral("TFormNone"), false); }),
        QStringLiteral("Форма TFormNone не найдена \r\nили не загружена соответствующая библиотека."));
    EXPECT_EQ(registry.Descriptions(), QStringList{QStringLiteral("TFoo=Диалог")});
    // the program's registry is another one
    EXPECT_EQ(FindDialogFormClass(QStringLiteral("TFoo"), true), nullptr);
    registry.Unregister(&TFoo::staticMetaObject);
    EXPECT_EQ(registry.Find(QStringLiteral("TFoo"), true), nullptr);
    EXPECT_TRUE(registry.Descriptions().isEmpty());
}

using FormClassForTree = zelmar::testing::FormsDbTest;

TEST_F(FormClassForTree, ARegisteredClassNeverLoadsTheNodesModule)
{
    // Counts the runs of the module's loader; it must stay 0 because the class is already
    // registered under the node's form name.
    int loads = 0;
    RegisterModule(QStringLiteral("counting_fin.bpl"), [&loads] { ++loads; });
    Registered fin(&TFormFinPay::staticMetaObject, QStringLiteral("Оплата"));
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Оплаты"), 12016, QStringLiteral("TFormFinPay"),
        QStringLiteral("counting_fin.bpl"));
    EXPECT_EQ(GetFormClassForTree(node), &TFormFinPay::staticMetaObject);
    EXPECT_EQ(loads, 0);
    // Handle 0 means not loaded: registering a module stores its loader without running it.
    EXPECT_EQ(FindLoadedModule(QStringLiteral("COUNTING_FIN.BPL")), TModuleHandle(0));
    EXPECT_EQ(GetFormClassForTree(nullptr), nullptr);
}

TEST_F(FormClassForTree, AMissingClassLoadsTheModuleThatRegistersIt)
{
    int loads = 0;
    // The class becomes known only while the loader runs, so the form class has to be looked up
    // again after the module is loaded.
    RegisterModule(QStringLiteral("foo_.bpl"), [&loads] {
        ++loads;
        RegisterFormClass(&TFoo::staticMetaObject, QStringLiteral("Модульная"));
    });
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Фу"), 12017, QStringLiteral("TFoo"),
        QStringLiteral("foo_.bpl"));
    EXPECT_EQ(GetFormClassForTree(node), &TFoo::staticMetaObject);
    EXPECT_EQ(loads, 1);
    EXPECT_NE(FindLoadedModule(QStringLiteral("FOO_.BPL")), TModuleHandle(0));
    // The loader registered the class, so no Registered object removes it. Left in place, it would
    // be found by name for the node below, and the last check would fail.
    UnregisterFormClass(&TFoo::staticMetaObject);
    // a node without a module stays without a class
    TpdTree *bare = env->addNode(env->testFolderId(), QStringLiteral("Пусто"), 12018, QStringLiteral("TFoo"));
    // The module foo_.bpl is loaded by now, but this node names no module and the class is gone,
    // so the answer is null.
    EXPECT_EQ(GetFormClassForTree(bare), nullptr);
}

} // namespace

#include "test_form_registry.moc"
