// The root form.
#include "form_base.h"

#include <QMetaProperty>

#include <forms/controls/brx_controls.h>
#include <forms/controls/button_edit_keys.h>
#include "form_base_mdi.h"
#include "localization_res.h"
#include "window_host.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QMetaClassInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTextEdit>

QString &AppRegistryKey()
{
    // One key for the whole process, handed out by reference so that it can be replaced; forms
    // read it afresh on each access to their settings.
    static QString key = QStringLiteral("Software\\Marvint\\Зелмар 3\\");
    return key;
}

bool &IgnoreStoredSettings()
{
    // While true, FormShow erases the form's Config section instead of loading it.
    static bool ignore = false;
    return ignore;
}

QColor &GlobalFormColor()
{
    // An invalid colour until the first FormShow writes the form colour here.
    static QColor color;
    return color;
}

QColor ColorFromBGR(int bgr)
{
    // Red sits in the lowest byte: 14859373 gives red 109, green 188 and blue 226, that is
    // #6dbce2.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

namespace {

QString borderSheet(const QColor &border, const QString &extra = QString())
{
    return QStringLiteral("border: 1px solid %1;").arg(border.name()) + extra;
}

const TEditStyleController *controllers()
{
    // EditStyleForSetting uses the setting as the index, so the order of the entries is part of
    // the meaning of the stored setting. The table is static because forms keep pointers into it.
    static const TEditStyleController list[] = {
        {TEditStyleController::scStandart, "scStandart", ColorFromBGR(14859373),
         borderSheet(ColorFromBGR(14859373))},
        {TEditStyleController::scFlat, "scFlat", QColor(),
         QStringLiteral("border: 1px solid palette(dark); border-radius: 0px;")},
        {TEditStyleController::scGradient, "scGradient", QColor(),
         QStringLiteral("border: 1px solid palette(mid); background: qlineargradient(x1:0, y1:0, x2:0, "
                        "y2:1, stop:0 #ffffff, stop:1 #e4e8f0);")},
        {TEditStyleController::scReal, "scReal", ColorFromBGR(14925685),
         QStringLiteral("border: none; border-bottom: 1px solid %1;").arg(ColorFromBGR(14925685).name())},
        {TEditStyleController::scWeb, "scWeb", ColorFromBGR(14065456), borderSheet(ColorFromBGR(14065456))},
    };
    return list;
}

// One path of the platform's per-user store: organisation and application from the first two
// parts of the key after "Software", the rest as the group.
struct TStorePath
{
    QString organization;
    QString application;
    QString group;
};

TStorePath storePath(const QString &key)
{
    // "Software\A\B\C\D" gives organisation A, application B and group "C/D", the slash being the
    // group separator of QSettings. A key with fewer parts gets the default names and an empty
    // group.
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    TStorePath path;
    path.organization = parts.isEmpty() ? QStringLiteral("Marvint") : parts.takeFirst();
    path.application = parts.isEmpty() ? QStringLiteral("Зелмар 3") : parts.takeFirst();
    path.group = parts.join(QLatin1Char('/'));
    return path;
}

bool isMemo(QWidget *w)
{
    return qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w);
}

// A cell editor: a widget inside an item view's viewport (the view itself is not editing).
bool isCellEditor(QWidget *w)
{
    // The walk starts at the parent, so an item view that has the focus itself does not count as a
    // cell editor.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p))
            return true;
    return false;
}

const char *inheritedInfo(TFormClass cls, const char *name)
{
    // indexOfClassInfo looks through the base classes as well, so a form class inherits the
    // entries it does not declare. The result is null when no class in the chain has one.
    const int i = cls->indexOfClassInfo(name);
    return i >= 0 ? cls->classInfo(i).value() : nullptr;
}

} // namespace

const TEditStyleController &EditStyleForSetting(int value)
{
    // Settings outside 1 to 4, negative ones included, fall back to the first entry.
    if (value >= 1 && value <= 4)
        return controllers()[value];
    return controllers()[0];
}

QColor FormColorForSetting(int value)
{
    // Only settings 3 and 4 bring a colour of their own; the others take the application's button
    // colour.
    if (value == 3)
        return QColor(Qt::white);
    if (value == 4)
        return ColorFromBGR(15788249);
    return QApplication::palette().color(QPalette::Button);
}

int StyleControllerSetting()
{
    // The constant is asked for only with a session present. Without one, or with text that is no
    // number, the answer is 0, the standard style.
    if (!MainSession())
        return 0;
    return GetConstStr(QStringLiteral("STYLE_CONTROLLER")).trimmed().toInt();
}

// `saved` starts as true so that a form that was never shown writes nothing; FormShow lowers it
// once the stored values have been dealt with. `node` turns null by itself when the tree node is
// deleted.
struct TFormBase::Private
{
    QString keySuffix;
    QPointer<TpdTree> node;
    const TEditStyleController *style = nullptr;
    QStringList storedProperties;
    bool saved = true;
    bool bare = false;
};

namespace {
// Set while CreateBare runs the constructors of its form.
bool &creatingBare()
{
    // The form constructors called through the meta-object take only an owner and a suffix, so
    // this flag carries the wish past them to the TFormBase constructor.
    static bool on = false;
    return on;
}
} // namespace

TFormBase::TFormBase(QWidget *owner, const QString &keySuffix)
    : QDialog(owner)
    , d(std::make_unique<Private>())
{
    d->keySuffix = keySuffix;
    // Has to be read here, as the flag is lowered again as soon as CreateBare returns.
    d->bare = creatingBare();
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    // key preview: the form sees the keys of its controls before they do
    qApp->installEventFilter(this);
}

TFormBase::~TFormBase() = default;

TFormBase *TFormBase::CreateWithKey(TFormClass cls, QWidget *owner, const QString &keySuffix)
{
    // newInstance finds only a Q_INVOKABLE constructor with exactly these two arguments and
    // answers null otherwise. An object that is no form is deleted before the error is raised.
    QObject *made = cls->newInstance(Q_ARG(QWidget *, owner), Q_ARG(QString, keySuffix));
    auto *form = qobject_cast<TFormBase *>(made);
    if (!form) {
        delete made;
        throw EFWError(QString::fromLatin1(cls->className()) + QStringLiteral(".CreateWithKey: no form constructor"));
    }
    return form;
}

TFormBase *TFormBase::CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node)
{
    // The suffix "MDI" gives the window settings apart from those of the same class opened as a
    // dialog.
    TFormBase *form = CreateWithKey(cls, WindowHostOwner(owner), QStringLiteral("MDI"));
    form->InitMDI(node);
    return form;
}

TFormBase *TFormBase::CreateBare(TFormClass cls, QWidget *owner)
{
    struct Flag
    {
        Flag() { creatingBare() = true; }
        // Lowered in a destructor so that a constructor that throws does not leave later forms
        // bare.
        ~Flag() { creatingBare() = false; }
    } flag;
    return CreateWithKey(cls, owner, QString());
}

bool TFormBase::IsBare() const
{
    return d->bare;
}

void TFormBase::InitMDI(TpdTree *node)
{
    d->node = node;
    // The form deletes itself when closed, and so does its window, so a caller must not delete it
    // or keep the pointer past that.
    setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea *area = WindowHostArea()) {
        QMdiSubWindow *sub = area->addSubWindow(this);
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
}

void TFormBase::SaveSettings(const QString &) {}
void TFormBase::LoadSettings(const QString &) {}
QString TFormBase::GetSheetName() const { return QString(); }
bool TFormBase::NoEnterAsTab() const { return false; }
void TFormBase::AfterOpenForNode() {}
void TFormBase::Localize() {}
void TFormBase::rsPropSaverAfterLoad() {}

QString TFormBase::GetHelpURL() const
{
    TpdTree *root = GetTreeRoot();
    // Without a tree root the address is just the page name, for instance "FormAskType.html" for
    // an unnamed TFormAskType.
    return (root ? root->HelpURL() : QString()) + ComponentName() + QStringLiteral(".html");
}

TPDClass TFormBase::GetPDClass(TFormClass cls)
{
    const QString name = QString::fromLatin1(inheritedInfo(cls, "PDClass"));
    // The root class is answered directly; other names go to the registry. GetPDListClass works
    // the same way.
    if (name == QLatin1String("TPDObject"))
        return &TPDObject::staticMetaObject;
    return FindPDClass(name);
}

TPDClass TFormBase::GetPDListClass(TFormClass cls)
{
    const QString name = QString::fromLatin1(inheritedInfo(cls, "PDListClass"));
    if (name == QLatin1String("TPDList"))
        return &TPDList::staticMetaObject;
    return FindPDClass(name);
}

int TFormBase::GetTreeNum(TFormClass cls)
{
    // A class without the entry gives 0, as a null text converts to 0.
    return QByteArray(inheritedInfo(cls, "TreeNum")).toInt();
}

QString TFormBase::GetModuleName(TFormClass cls)
{
    return QString::fromUtf8(inheritedInfo(cls, "ModuleName"));
}

namespace {

QString strippedRevision(QString text)
{
    // "$Revision: 12 $" becomes " 12 " here; RevisionNumber trims it to "12".
    static const QRegularExpression revision(QStringLiteral("revision:"), QRegularExpression::CaseInsensitiveOption);
    text.remove(revision);
    text.remove(QLatin1Char('$'));
    return text;
}

} // namespace

QString TFormBase::GetRevision(TFormClass cls)
{
    const QString text = QString::fromUtf8(inheritedInfo(cls, "Revision"));
    // A class that declares "RevisionPlain" shows its revision without the keyword markers.
    const char *plain = inheritedInfo(cls, "RevisionPlain");
    // The entry counts as set unless it is absent, empty or "0".
    return plain && *plain && qstrcmp(plain, "0") != 0 ? strippedRevision(text) : text;
}

QString TFormBase::RevisionNumber(TFormClass cls)
{
    return strippedRevision(GetRevision(cls)).trimmed();
}

void TFormBase::FocusNextControl()
{
    focusNextPrevChild(true);
}

void TFormBase::FocusPrevControl()
{
    focusNextPrevChild(false);
}

void TFormBase::SetEditStyleController(const TEditStyleController *controller)
{
    d->style = controller;
}

const TEditStyleController *TFormBase::EditStyleController() const
{
    return d->style;
}

TpdTree *TFormBase::TreeNode() const
{
    return d->node;
}

void TFormBase::SetTreeNode(TpdTree *node)
{
    d->node = node;
}

QString TFormBase::KeySuffix() const
{
    return d->keySuffix;
}

bool TFormBase::HasStorage() const
{
    // Forms made with the TempForCaption suffix neither read nor write settings; the accessors
    // below and FormShow all ask this first.
    return d->keySuffix != QLatin1String(TempForCaption);
}

std::unique_ptr<QSettings> OpenRegistryStore(const QString &key, QString *group)
{
    // The store is opened at the application level, not inside the group, so a caller has to put
    // the returned group before its keys.
    const TStorePath path = storePath(key);
    if (group)
        *group = path.group;
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, path.organization,
                                       path.application);
}

QString TFormBase::StorageKey() const
{
    QString key = AppRegistryKey();
    if (!key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    // metaObject() names the class actually running, so a call from a base constructor would yield
    // the base's key. A TFormAskType opened through CreateMDI ends in "TFormAskTypeMDI".
    return key + QString::fromLatin1(metaObject()->className()) + d->keySuffix;
}

QStringList &TFormBase::StoredProperties()
{
    return d->storedProperties;
}

QVariant TFormBase::StoredValue(const QString &key, const QVariant &defaultValue) const
{
    // Without storage the caller gets its default back, the same as for a key that was never
    // written.
    if (!HasStorage())
        return defaultValue;
    const TStorePath path = storePath(StorageKey());
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, path.organization, path.application);
    return store.value(path.group + QLatin1Char('/') + key, defaultValue);
}

void TFormBase::SetStoredValue(const QString &key, const QVariant &value)
{
    if (!HasStorage())
        return;
    const TStorePath path = storePath(StorageKey());
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, path.organization, path.application);
    store.setValue(path.group + QLatin1Char('/') + key, value);
}

void TFormBase::EraseStoredSection(const QString &section)
{
    if (!HasStorage())
        return;
    const TStorePath path = storePath(StorageKey());
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, path.organization, path.application);
    // Removing a group in QSettings removes all keys beneath it.
    store.remove(path.group + QLatin1Char('/') + section);
}

QString TFormBase::ComponentName() const
{
    if (!objectName().isEmpty())
        return objectName();
    QString name = QString::fromLatin1(metaObject()->className());
    if (name.startsWith(QLatin1Char('T')))
        name.remove(0, 1);
    return name;
}

QMdiSubWindow *TFormBase::MdiSubWindow() const
{
    // Null for a form that does not sit directly in a window of the area.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

// The object and property of a kept name: "child.Property" or "Property" of the form.
// The object and property a stored name ("object.Property") stands for. Stored names keep the
// spelling of the settings ("pmMultiSelect.Checked"); the property is the holder's own one of that
// name, case ignored ("checked"), so a name spelt with a capital is kept too.
static QObject *propertyHolder(TFormBase *form, const QString &name, QByteArray &property)
{
    // Split at the last dot, so the part before it may contain dots itself. Without a dot the
    // whole text is a property of the form.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    property = name.mid(dot + 1).toLatin1();
    QObject *holder = dot < 0 ? form : form->findChild<QObject *>(name.left(dot));
    if (holder && holder->metaObject()->indexOfProperty(property.constData()) < 0) {
        const QMetaObject *meta = holder->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            if (qstricmp(meta->property(i).name(), property.constData()) == 0) {
                property = meta->property(i).name();
                break;
            }
        }
    }
    return holder;
}

void TFormBase::loadStoredProperties()
{
    for (const QString &name : std::as_const(d->storedProperties)) {
        QByteArray property;
        QObject *holder = propertyHolder(this, name, property);
        // A value never stored comes back invalid and leaves the control as it was built.
        const QVariant value = StoredValue(QStringLiteral("Config/") + name);
        if (holder && value.isValid())
            holder->setProperty(property.constData(), value);
    }
    // Called even when nothing was stored, but not when FormShow erased the section instead.
    rsPropSaverAfterLoad();
}

void TFormBase::rsPropSaverBeforeSave()
{
    const QString sheet = GetSheetName();
    if (!sheet.isEmpty())
        SaveSettings(sheet);
}

void TFormBase::saveStoredProperties()
{
    // One closing can come through both closeEvent and done(); the flag lets only the first of
    // them write.
    if (d->saved || !HasStorage())
        return;
    // Raised before the writing, so a failure halfway is not tried again by the second call.
    d->saved = true;
    rsPropSaverBeforeSave();
    for (const QString &name : std::as_const(d->storedProperties)) {
        QByteArray property;
        if (QObject *holder = propertyHolder(this, name, property))
            SetStoredValue(QStringLiteral("Config/") + name, holder->property(property.constData()));
    }
}

void TFormBase::FormShow()
{
    if (HasStorage()) {
        const QString revision = RevisionNumber(metaObject());
        const QString stored = StoredValue(QStringLiteral("Config/Version"), QStringLiteral("noversion")).toString();
        // Settings kept under another revision of the form are dropped as a whole. On the first
        // show "noversion" stands in for the stored number, so the section is erased then too.
        if (stored != revision || IgnoreStoredSettings())
            EraseStoredSection(QStringLiteral("Config"));
        else
            loadStoredProperties();
        SetStoredValue(QStringLiteral("Config/Version"), revision);
        // From here on a closing saves, and showing the form again arms it anew; lowering it
        // earlier would let a failed load be followed by a save.
        d->saved = false;
    }
    if (LangResourceExists())
        Localize();
    const int setting = StyleControllerSetting();
    const TEditStyleController &style = EditStyleForSetting(setting);
    SetEditStyleController(&style);
    const QColor color = FormColorForSetting(setting);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
    GlobalFormColor() = color;
    const auto edits = findChildren<QWidget *>();
    for (QWidget *w : edits) {
        const bool edit = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w)
            || qobject_cast<QComboBox *>(w) || isMemo(w);
        // Combo and spin boxes hold a line edit inside; only the outer control gets the frame, or
        // it would be drawn twice. Cell editors are left to their grid.
        if (edit && !isCellEditor(w) && !qobject_cast<QComboBox *>(w->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            SetEditStyleSheet(w, style.styleSheet);
    }
}

void TFormBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and must not load the settings over the user's changes. Bare forms skip FormShow and so also
    // never save.
    if (!event->spontaneous() && !d->bare)
        RunGuarded([this] { FormShow(); });
}

// A form in a window of the main window's area that closes (Escape, its own exit button) takes
// its window with it: the window would stay open and empty otherwise.
static void closeMdiWindowOf(TFormBase *form)
{
    // later, once the closing runs no more; a window that closed meanwhile (its own close
    // closes the form) is left alone
    if (QMdiSubWindow *sub = form->MdiSubWindow())
        QTimer::singleShot(0, sub, [sub] {
            // Closes the window only if it is still open around a hidden form. The window is also
            // the timer's context object, so the call is dropped if the window is destroyed first.
            if (!sub->isHidden() && sub->widget() && sub->widget()->isHidden())
                sub->close();
        });
}

void TFormBase::done(int result)
{
    // Guarded apart from the closing, so that a failed save does not keep the form open.
    RunGuarded([this] { saveStoredProperties(); });
    QDialog::done(result);
    closeMdiWindowOf(this);
}

void TFormBase::reject()
{
    done(mrCancel);
}

void TFormBase::closeEvent(QCloseEvent *event)
{
    RunGuarded([this] { saveStoredProperties(); });
    // For a visible form QDialog::closeEvent calls reject(), which comes back through done(); the
    // save there finds its work done.
    QDialog::closeEvent(event);
    if (event->isAccepted())
        closeMdiWindowOf(this);
}

bool TFormBase::event(QEvent *event)
{
    bool handled = false;
    // Exceptions must not travel through Qt's event loop, so they stop here; the event then counts
    // as not handled.
    RunGuarded([&] { handled = QDialog::event(event); });
    return handled;
}

bool TFormBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *w = static_cast<QWidget *>(watched);
    // The filter sits on the application and sees the key again as Qt offers it to one parent
    // after another; widgets between the focus and the form are passed over.
    if (w != QApplication::focusWidget() && w != this)
        return false;
    // the nearest form up the chain handles the key
    TFormBase *form = nullptr;
    for (QWidget *p = w; p && !form; p = p->parentWidget())
        form = qobject_cast<TFormBase *>(p);
    // Each form has its own filter on the application, so with one form owning another both are
    // asked, and only the nearest to the widget answers.
    if (form != this)
        return false;
    bool taken = false;
    // a key whose handling failed was reported already and goes no further
    const bool completed = RunGuarded([&] {
        auto *key = static_cast<QKeyEvent *>(event);
        // FormKeyPress runs only when FormKeyDown left the key alone.
        taken = FormKeyDown(key) || FormKeyPress(key);
    });
    return taken || !completed;
}

bool TFormBase::FormKeyDown(QKeyEvent *event)
{
    QWidget *focus = QApplication::focusWidget();
    // Button edits come first, so their shortcut wins over the help key. Delete is handed to the
    // edit and goes no further, whatever the edit does with it.
    if (IButtonEditKeys *buttonEdit = FocusedButtonEdit(focus, this)) {
        if (IsButtonEditShortcut(buttonEdit, event)) {
            buttonEdit->PressEditButton();
            return true;
        }
        if (event->key() == Qt::Key_Delete) {
            buttonEdit->EditKeyDown(event);
            return true;
        }
    }
    if (event->key() == Qt::Key_F1 || event->key() == Qt::Key_Help) {
        ShowHelp();
        return true;
    }
    return false;
}

bool TFormBase::FormKeyPress(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (NoEnterAsTab())
        return false;
    QWidget *focus = QApplication::focusWidget();
    // These need Enter themselves: a button is pressed by it, a memo breaks the line, a cell
    // editor ends its edit.
    if (focus && (qobject_cast<QAbstractButton *>(focus) || isMemo(focus) || isCellEditor(focus)))
        return false;
    if (event->modifiers() & Qt::ShiftModifier)
        FocusPrevControl();
    else
        FocusNextControl();
    // Taking the key also keeps QDialog from pressing its default button on Enter.
    return true;
}

void TFormBase::ShowHelp()
{
    TpdTree *node = FindTreeNodeByNum(220012, QString());
    if (!node) {
        ShowMessage(QStringLiteral("Не могу найти WebBrowser"));
        return;
    }
    const QString kept = node->FilterName();
    // The node's filter name carries the help address to the browser form, which gets the node
    // below. The node is shared, so its former filter is kept and put back.
    node->SetFilterName(GetHelpURL());
    struct Restore
    {
        TpdTree *node;
        QString filter;
        // Runs on every way out, an exception included. As `restore` is declared before `browser`,
        // the browser is destroyed first and does not see the filter change back.
        ~Restore() { node->SetFilterName(filter); }
    } restore{node, kept};
    std::unique_ptr<TFormBase> browser(
        CreateWithKey(FindFormClass(QStringLiteral("TFormBrowser")), this, QLatin1String(TempForCaption)));
    browser->SetTreeNode(node);
    browser->setWindowTitle(QStringLiteral("Справка - ") + windowTitle());
    browser->exec();
}
