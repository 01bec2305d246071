// The administration and maintenance commands of the main window.
#include "admin_commands.h"

#include "main_bars.h"
#include "main_form.h"
#include "shell_timers.h"
#include "task_tree.h"
#include "zelmar_init.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fwobject.h>
#include <core/model/zelmar_bin.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <flow/exchange/flow_service_xml.h>
#include <forms/base/form_base.h>
#include <forms/base/form_style_controller.h>
#include <forms/base/param_dialogs.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>

#include <algorithm>

namespace {

// The plain data types of the data-set parameters (numbers, texts, dates and times), whose
// values the monitor line lists; memo, picture and large-object values stay out.
bool adminPlainParamType(TFieldType type)
{
    // The range test rests on the order in which TFieldType declares its values: everything from
    // Integer to Time passes. A type inserted between those two would start to appear in the
    // monitor line.
    return type >= TFieldType::Integer && type <= TFieldType::Time;
}

// The two framework types are recognised by their exact metatype before the fallback, because
// QVariant::toString gives an empty text for a custom type that has no registered converter. An
// invalid variant also ends as empty text.
QString adminParamText(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<TObjectID>())
        return IDToStr(value.value<TObjectID>());
    // Goes through QDateTime to get a fixed format that does not depend on the locale: 5 March
    // 2024, 14:07:09 becomes "05.03.2024 14:07:09".
    if (value.metaType() == QMetaType::fromType<TDateTime>())
        return value.value<TDateTime>().toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    return value.toString();
}

void adminOpenNode(TMainForm *main, int number)
{
    // The search needs a root. Without one it is skipped and OpenTreeForm receives a null node.
    TpdTree *node = TreeRoot() ? FindTreeNodeByNum(number, QString()) : nullptr;
    OpenTreeForm(main, node);
}

} // namespace

QString AdminModePassword(const QString &folder)
{
    // The folder and the file name are joined as they stand, so the folder must end with a
    // separator. TZelmarInit::FilePath() is joined to "debug.log" in SendDebugLine the same way.
    QSettings ini(folder + QStringLiteral("zelmar3x.key"), QSettings::IniFormat);
    return ini.value(QStringLiteral("Admin/Password"), QStringLiteral("vub418")).toString();
}

QString SqlMonitorLine(QObject *sender, const QString &text, const QString &extra, const TSQLParams *params,
                       TPDObject *object)
{
    // The place stays 0 for a null sender, a sender that is no TFWObject and one without a parent,
    // so 0 does not always mean the first child. The std::max below turns a negative answer of
    // IndexOfChild into 0 as well.
    int index = 0;
    if (auto *fw = qobject_cast<TFWObject *>(sender); fw && fw->Parent())
        index = std::max(0, fw->Parent()->IndexOfChild(fw));
    QStringList lines;
    // The object's three entries come before the parameters in the same field. With neither an
    // object nor a plain parameter the field is empty, but its tabs remain, so the number of
    // fields stays the same.
    if (object) {
        lines << QStringLiteral("ID =") + IDToStr(object->GetID())
              << QStringLiteral("Changetime =")
                     + object->ChangeTime().toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
              << QStringLiteral("Owner =") + object->Owner();
    }
    if (params) {
        for (int i = 0; i < params->Count(); ++i) {
            const TSQLParam *p = params->Item(i);
            // Secrets never reach the listeners; a parameter marked so is left out here too.
            if (p->Secret || !adminPlainParamType(p->DataType))
                continue;
            lines << p->Name + QStringLiteral(" = ") + adminParamText(p->Value);
        }
    }
    // The name comes from the Qt meta-object, so a class declared without Q_OBJECT reports its
    // nearest base that has one. A null sender leaves the name empty and the field reads " 0".
    const QString who = sender ? QString::fromLatin1(sender->metaObject()->className()) : QString();
    // One arg call with all four texts fills the places in a single pass. Chained calls would take
    // a "%2" inside the SQL text, as in a LIKE pattern, for a placeholder of their own.
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(text, who + QLatin1Char(' ') + QString::number(index), lines.join(QStringLiteral("; ")), extra);
}

void SendDebugLine(const QString &line)
{
    // The variable is read for each line and nothing is cached, so a change within the process
    // applies from the next line on.
    const QString sink = qEnvironmentVariable("ZELMAR_DEBUG_SINK");
    if (!sink.isEmpty()) {
        // The split is at the last colon, which leaves the colons of an IPv6 address in the host
        // part. QHostAddress parses numeric addresses and does not resolve names, so a host name
        // gives a null address and the line goes to the file instead.
        const qsizetype colon = sink.lastIndexOf(QLatin1Char(':'));
        const QHostAddress host(colon > 0 ? sink.left(colon) : sink);
        // toUShort answers 0 for text that is no number or does not fit 16 bits: "70000" gives 0,
        // and the line then goes to the file, as it does when the port is absent.
        const quint16 port = colon > 0 ? sink.mid(colon + 1).toUShort() : 0;
        if (!host.isNull() && port != 0) {
            QUdpSocket socket;
            socket.writeDatagram(line.toUtf8(), host, port);
            return;
        }
    }
    QFile file(TZelmarInit::FilePath() + QStringLiteral("debug.log"));
    // Append mode keeps the earlier lines. When the file cannot be opened the line is dropped and
    // no error reaches the caller.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

QString GetFormSettingsFolder()
{
    // The form folder is read on each call, so after ReloadFolderCache has refilled it the next
    // call already works with the new place.
    const QString base = FormFolder().isEmpty() ? TZelmarInit::FilePath() : FormFolder();
    return NamedTextLocalPath(EnsureSubFolder(base, QStringLiteral("Form")));
}

void ClearFormSettings(const QString &folder)
{
    const QDir dir(folder);
    // The list is complete before the loop starts, so removing folders does not disturb the walk.
    // Symbolic links are left out, which keeps the recursion from leaving the folder through one.
    // A missing folder gives an empty list and nothing happens.
    const QFileInfoList subs = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &sub : subs) {
        const QString path = sub.absoluteFilePath();
        // The inner folders go first, and the tests below then see what is left. In "A/TList/TSub"
        // the folder TSub is removed first, after which TList holds no folders and can be removed
        // too, while A stays.
        ClearFormSettings(path);
        // The test is case-sensitive: "TList" passes and "templates" does not, though the folders
        // inside "templates" have been walked by now.
        if (!sub.fileName().startsWith(QLatin1Char('T')))
            continue;
        QDir form(path);
        // A folder of form settings still holding folders of its own is no form's folder.
        if (!form.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            continue;
        // Hidden grid files are listed too, since one left behind would keep the folder from being
        // removed.
        for (const QString &name : form.entryList({QStringLiteral("*.grid")}, QDir::Files | QDir::Hidden)) {
            const QString file = form.filePath(name);
            if (!QFile::remove(file))
                throw EFWError(QStringLiteral("Ошибка при удалении файла ") + file);
        }
        // rmdir removes only an empty directory, so a file of another kind in the folder ends the
        // run with this error. The folders handled before it are already gone by then.
        if (!dir.rmdir(sub.fileName()))
            throw EFWError(QStringLiteral("Ошибка при удалении директории ") + path);
    }
}

// The window's administrator menu, bars, mail action and module-settings action must exist before
// this runs. The window is the Qt parent of this object, of the actions made here and of the
// scheduler button and deletes them; the public fields only point to them.
TAdminCommands::TAdminCommands(TMainForm *main)
    : QObject(main)
    , m_main(main)
{
    // InstallAdminCommands finds the existing object by this name. If the two names differed, a
    // second call would build all the menus again.
    setObjectName(QStringLiteral("AdminCommands"));
    // "Администратор": "Отладка", "Обновления" and "Настройка", each with its commands.
    QMenu *admin = main->AdminMenu();
    auto add = [this](QMenu *menu, const char *name, const QString &caption) {
        auto *action = new QAction(caption, m_main);
        action->setObjectName(QLatin1String(name));
        menu->addAction(action);
        return action;
    };
    const auto subMenu = [admin](const char *name, const QString &caption) {
        QMenu *menu = admin->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        return menu;
    };
    QMenu *debug = subMenu("AdminDebugMenu", QStringLiteral("Отладка"));
    Monitor = add(debug, "dxBarButtonMonitor", QStringLiteral("Монитор"));
    Monitor->setCheckable(true);
    ObjectCounter = add(debug, "dxBarButtonObjectCounter", QStringLiteral("Счетчик объектов"));
    ObjectCounter->setCheckable(true);
    // The counting switch is global and may be on already, so the item takes its state from there
    // and the list item follows it.
    ObjectCounter->setChecked(TPDObject::InstanceCounting());
    ObjectList = add(debug, "dxBarButtonObjectList", QStringLiteral("Список объектов"));
    ObjectList->setEnabled(ObjectCounter->isChecked());
    QMenu *updates = subMenu("AdminUpdatesMenu", QStringLiteral("Обновления"));
    DatabasesManual = add(updates, "dxBarButtonDBManual", QStringLiteral("Базы руч."));
    BrxAdmin = add(updates, "dxBarButtonBRXAdmin", QStringLiteral("BRX Admin"));
    BrxAdmin->setCheckable(true);
    BrxAdmin->setChecked(BrxAdminMode());
    QMenu *setup = subMenu("AdminSetupMenu", QStringLiteral("Настройка"));
    LoadSettings = add(setup, "dxBarButtonLoadSettings", QStringLiteral("Загрузить настройки"));
    SaveSettings = add(setup, "dxBarButtonSaveSettings", QStringLiteral("Сохранить настройки"));
    Styles = add(setup, "dxBarButtonStyles", QStringLiteral("Стили"));
    Timer = add(setup, "dxBarButtonTimer", QStringLiteral("Таймер"));
    // This action belongs to the window. It is only shown in this menu as well, and its handler is
    // connected below.
    setup->addAction(main->ModuleSettingsAction());

    SchedulerItem = new QToolButton(main);
    SchedulerItem->setObjectName(QStringLiteral("SchedulerItem"));
    SchedulerItem->setText(QStringLiteral("Планировщик"));
    SchedulerItem->setToolTip(QStringLiteral("Процедуры таймера"));
    SchedulerItem->setAutoRaise(true);
    main->Bars()->AddStatusItem(SchedulerItem);

    // Wraps a method without arguments into a slot that runs through RunGuarded, so an EFWError
    // thrown by a command passes there before it could reach Qt's event dispatch. The checkable
    // items are connected by hand because their methods need the on flag.
    auto guarded = [this](auto step) { return [this, step] { RunGuarded([this, step] { (this->*step)(); }); }; };
    // The signal is triggered and not toggled because the handlers call setChecked themselves:
    // setChecked emits toggled but not triggered, so they are not entered a second time.
    connect(BrxAdmin, &QAction::triggered, this,
            [this](bool on) { RunGuarded([this, on] { dxBarButtonBRXAdminClick(on); }); });
    connect(Monitor, &QAction::triggered, this, [this](bool on) { RunGuarded([this, on] { MonitorClick(on); }); });
    connect(ObjectCounter, &QAction::triggered, this,
            [this](bool on) { RunGuarded([this, on] { ObjectCounterClick(on); }); });
    connect(ObjectList, &QAction::triggered, this, guarded(&TAdminCommands::ObjectListClick));
    connect(SaveSettings, &QAction::triggered, this, guarded(&TAdminCommands::SaveSettingsClick));
    connect(LoadSettings, &QAction::triggered, this, guarded(&TAdminCommands::LoadSettingsClick));
    connect(Styles, &QAction::triggered, this, guarded(&TAdminCommands::StylesClick));
    connect(Timer, &QAction::triggered, this, guarded(&TAdminCommands::TimerClick));
    connect(main->MailAction(), &QAction::triggered, this, guarded(&TAdminCommands::TimerClick));
    connect(SchedulerItem, &QToolButton::clicked, this, guarded(&TAdminCommands::TimerClick));
    connect(DatabasesManual, &QAction::triggered, this, guarded(&TAdminCommands::DatabasesManualClick));
    connect(main->ModuleSettingsAction(), &QAction::triggered, this, guarded(&TAdminCommands::ModuleSettingsClick));
}

TAdminCommands::~TAdminCommands() = default;

// A cancelled dialog and a wrong password both leave before the last line, so BrxAdminMode keeps
// its value and the item stays released. Only the right password or a release of the item gets as
// far as writing the mode.
void TAdminCommands::dxBarButtonBRXAdminClick(bool on)
{
    if (on) {
        // The item shows pressed only once the password is right.
        BrxAdmin->setChecked(false);
        QString typed;
        if (InputParameterValue(QStringLiteral("Введите пароль"), typed, false, true) != TFormBase::mrOk)
            return;
        // The password is fetched at the moment of comparison and must match exactly, upper and
        // lower case included.
        if (typed != AdminModePassword(TZelmarInit::FilePath()))
            throw EFWError(QStringLiteral("Неверный пароль."));
        BrxAdmin->setChecked(true);
    } else {
        BrxAdmin->setChecked(false);
    }
    BrxAdminMode() = BrxAdmin->isChecked();
}

void TAdminCommands::MonitorClick(bool on)
{
    // A click has already set the item; this line keeps it right when the method is called from
    // code.
    Monitor->setChecked(on);
    if (on) {
        // The callback captures nothing, so it holds no pointer to this object or to the window.
        m_monitor.Listen([](QObject *sender, const QString &text, const QString &extra, const TSQLParams *params,
                            TPDObject *object) { SendDebugLine(SqlMonitorLine(sender, text, extra, params, object)); });
    } else {
        m_monitor.Stop();
    }
}

void TAdminCommands::ObjectCounterClick(bool on)
{
    ObjectCounter->setChecked(on);
    TPDObject::SetInstanceCounting(on);
    ObjectList->setEnabled(on);
}

void TAdminCommands::ObjectListClick()
{
    // SetInstanceCounting is static and can be called elsewhere, so the state is asked again here
    // instead of relying on the item being disabled.
    if (!TPDObject::InstanceCounting())
        return;
    ShowMessage(TPDObject::InstanceCounts().join(QLatin1Char('\n')));
}

void TAdminCommands::SaveSettingsClick()
{
    // A save hook that is not set counts as a cancelled dialog. InstallClientHooks sets it, and
    // its cancel answer is an empty path too.
    const QString path = FileDialogs().save
        ? FileDialogs().save(QString(), QStringLiteral("zip"), QStringLiteral("Zip файлы (*.zip)"), QString())
        : QString();
    if (path.isEmpty())
        return;
    // The folder is found before the old archive is touched, so an error here leaves that archive
    // in place.
    const QString folder = GetFormSettingsFolder();
    // Removing the old file first means the new archive cannot keep entries of an earlier set.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw EFWError(QStringLiteral("Ошибка при удалении файла ") + path);
    ZipFiles(path, folder, QStringLiteral("*"), QString(), true);
}

void TAdminCommands::LoadSettingsClick()
{
    const QString folder = GetFormSettingsFolder();
    // The current set stays beside the folder, whatever happens next.
    const QString backup = QDir::cleanPath(folder) + QStringLiteral(".tmp.zip");
    // cleanPath has dropped a trailing slash, so "app/Form/" gives "app/Form.tmp.zip". That is
    // beside the folder and not in it, and so the backup neither packs itself nor is touched by
    // the clearing. It is renewed before the dialog opens, so even a cancelled load replaces the
    // previous backup.
    if (QFileInfo::exists(backup) && !QFile::remove(backup))
        throw EFWError(QStringLiteral("Ошибка при удалении файла ") + backup);
    ZipFiles(backup, folder, QStringLiteral("*"), QString(), true);
    const QString archive = FileDialogs().open ? FileDialogs().open(QStringLiteral("Zip файлы (*.zip)")) : QString();
    if (archive.isEmpty())
        return;
    // A file that is gone by now loads nothing rather than an empty set.
    if (!QFileInfo(archive).isFile())
        throw EFWError(QStringLiteral("Не могу открыть архив ") + archive);
    // The archive is checked by unpacking it aside first, under the caps of archives from
    // outside: a refused or broken one leaves the settings as they are.
    const qint64 limit = OutsideArchiveLimitBytes(MainSession());
    {
        // The trial directory and its contents are deleted when this block ends, before the real
        // folder is changed. An exception from UnzipFiles leaves the block the same way.
        QTemporaryDir trial;
        if (!trial.isValid())
            throw EFWError(QStringLiteral("Невозможно создать директорию ") + trial.path());
        UnzipFiles(archive, trial.path(), QStringLiteral("*"), QString(), limit);
    }
    // Unpacking only adds or replaces files, so grid settings absent from the archive would
    // survive without this step. If the clearing throws, nothing is unpacked and the backup still
    // holds the previous set.
    if (QFileInfo(folder).isDir())
        ClearFormSettings(folder);
    UnzipFiles(archive, folder, QStringLiteral("*"), QString(), limit);
}

void TAdminCommands::StylesClick()
{
    TFormStyleConroller dialog(m_main, MainSession());
    dialog.exec();
}

void TAdminCommands::TimerClick()
{
    // The window opens first. If that throws, the scheduler timer is not stopped.
    adminOpenNode(m_main, 6112);
    if (TShellTimers *timers = m_main->Timers())
        timers->StopTimerProcs();
}

void TAdminCommands::DatabasesManualClick()
{
    adminOpenNode(m_main, 6116);
}

void TAdminCommands::ModuleSettingsClick()
{
    adminOpenNode(m_main, 6122);
}

TAdminCommands *InstallAdminCommands(TMainForm *main)
{
    // Only the window's direct children are searched, which is where the constructor puts the
    // object. A repeated call returns the first one and adds nothing to the menus.
    if (auto *made = main->findChild<TAdminCommands *>(QStringLiteral("AdminCommands"), Qt::FindDirectChildrenOnly))
        return made;
    return new TAdminCommands(main);
}
