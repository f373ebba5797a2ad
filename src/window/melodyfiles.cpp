#include "melodyfiles.h"

#include "desktop/designlook.h"
#include "desktop/filenames.h"
#include "desktop/keptsound.h"
#include "settings.h"

#include "form/form.h"

#include "design/menu.h"
#include "design/sounds.h"
#include "design/texts.h"
#include "melody/midifile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString filter(std::string_view name, const QString &pattern)
{
    return QStringLiteral("%1 (%2)").arg(toText(name), pattern);
}

const QString midiFilter = filter(design::files::midi, QStringLiteral("*.mid *.midi"));

struct ExportKind {
    exports::Format format;
    QString filter;
};

QList<ExportKind> exportKinds()
{
    return {
        { exports::Format::Sound, filter(design::files::sound, QStringLiteral("*.wav")) },
        { exports::Format::Picture, filter(design::files::picture, QStringLiteral("*.png")) },
        { exports::Format::LargePicture,
            filter(design::files::largePicture, QStringLiteral("*.png")) },
        { exports::Format::Pdf, filter(design::files::pdf, QStringLiteral("*.pdf")) },
    };
}

// A path as the program's behaviour keeps it for a melody's file (form::FileRead::path): the
// system's own, byte for byte, so that a name that is no UTF-8 is written to again as it is.
std::string placeOf(const QString &path)
{
#ifdef _WIN32
    return path.toStdString();
#else
    return nativePath(path).string();
#endif
}

QString pathOf(const std::string &place)
{
    return nameFromBytes(QByteArray::fromStdString(place));
}

QString withExtension(QString path, const QString &extension)
{
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;
    return path;
}

} // namespace

MelodyFiles::MelodyFiles(QWidget &window, form::Form &form)
    : m_window(window)
    , m_form(form)
    , m_menu(new QMenu(&window))
{
    const std::vector<design::MenuItem> items = design::menuItems(design::FrontEnd::Window);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (design::startsGroup(design::FrontEnd::Window, i))
            m_menu->addSeparator();
        QAction *action = m_menu->addAction(toText(items[i].text));
        action->setCheckable(items[i].checkable);
        QList<QKeySequence> shortcuts;
        for (const design::Shortcut &shortcut : items[i].shortcuts)
            if (shortcut.key)
                shortcuts << QKeySequence(QKeyCombination(
                    Qt::ControlModifier | (shortcut.shift ? Qt::ShiftModifier : Qt::NoModifier),
                    Qt::Key(shortcut.key)));
        action->setShortcuts(shortcuts);
        // The shortcuts work wherever the focus is in the window, menu shown or not.
        action->setShortcutContext(Qt::WindowShortcut);
        m_window.addAction(action);
        connect(action, &QAction::triggered, this, [this, action, item = items[i].action] {
            m_form.Menu(item);
            if (action->isCheckable())
                action->setChecked(m_form.isChecked(item));
        });
        if (action->isCheckable())
            connect(m_menu, &QMenu::aboutToShow, action, [this, action, item = items[i].action] {
                action->setChecked(m_form.isChecked(item));
            });
    }
}

QString MelodyFiles::ask(
    Question question, const QString &proposed, const QStringList &choices, QString *chosen)
{
    if (m_ask)
        return m_ask(question, proposed, choices, chosen);
    switch (question) {
    case Question::Open:
        return QFileDialog::getOpenFileName(
            &m_window, QString(), documents(), choices.join(QStringLiteral(";;")), chosen);
    case Question::Save:
    case Question::Export:
        return askWhereToSave(proposed, choices, chosen);
    case Question::TypeCode: {
        bool ok = false;
        const QString code = QInputDialog::getText(&m_window,
            QGuiApplication::applicationDisplayName(), proposed, QLineEdit::Normal, {}, &ok);
        return ok ? code : QString();
    }
    case Question::Pupil:
        return askForPupil(proposed);
    case Question::SaveClass:
        return askWhereToSave(proposed, choices, chosen);
    case Question::ChooseSound: {
        bool ok = false;
        const QString item = QInputDialog::getItem(&m_window, proposed, proposed, choices,
            chosen ? std::max<qsizetype>(0, choices.indexOf(*chosen)) : 0, false, &ok);
        return ok ? item : QString();
    }
    case Question::ChooseKept:
        break;
    }
    bool ok = false;
    const QString item
        = QInputDialog::getItem(&m_window, proposed, proposed, choices, 0, false, &ok);
    return ok ? item : QString();
}

// A name proposed with its extension, and the extension added to a name typed without one, so
// that a file of that name is never replaced without the dialog asking first.
QString MelodyFiles::askWhereToSave(
    const QString &proposed, const QStringList &filters, QString *chosen)
{
    QFileDialog dialog(&m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    if (chosen)
        dialog.selectNameFilter(*chosen);
    const auto suffixOf = [](const QString &filter) {
        const qsizetype at = filter.indexOf(QStringLiteral("*."));
        return filter.mid(at + 2).section(QRegularExpression(QStringLiteral("[ )]")), 0, 0);
    };
    dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
        [&](const QString &filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    const QFileInfo file(proposed);
    dialog.setDirectory(file.isAbsolute() ? file.absolutePath() : documents());
    dialog.selectFile(file.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    if (chosen)
        *chosen = dialog.selectedNameFilter();
    return dialog.selectedFiles().front();
}

QString MelodyFiles::documents() const
{
    if (!m_documents.isEmpty())
        return m_documents;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void MelodyFiles::chooseFile()
{
    const QString path = ask(Question::Open, {}, { midiFilter }, nullptr);
    if (!path.isEmpty())
        openPath(path);
}

void MelodyFiles::openPath(const QString &path)
{
    form::FileRead read = exports::readFile(path);
    read.path = placeOf(path);
    m_form.OpenFile(read);
}

void MelodyFiles::write(design::MenuAction item, const form::Melody &melody)
{
    switch (item) {
    case design::MenuAction::Export:
        exportAs(melody);
        break;
    case design::MenuAction::Save:
        saveTo(pathOf(melody.path), melody);
        break;
    default:
        saveAs(melody);
        break;
    }
}

// Proposed in the folder of the melody's file under its name, or in the documents folder under
// the melody's.
void MelodyFiles::saveAs(const form::Melody &melody)
{
    const QString extension = exports::extensionOf(exports::Format::Midi);
    const QString proposed = melody.path.empty() ? withExtension(toText(melody.title), extension)
                                                 : pathOf(melody.path);
    const QString path = ask(Question::Save, proposed, { midiFilter }, nullptr);
    if (!path.isEmpty())
        saveTo(withExtension(path, extension), melody);
}

void MelodyFiles::saveTo(const QString &path, const form::Melody &melody)
{
    const std::string name = readableName(QFileInfo(path).fileName()).toStdString();
    if (!exports::write(path, exports::Format::Midi, { melody }).isEmpty()) {
        m_form.WriteFailed(name);
        return;
    }
    m_form.Saved(name, placeOf(path));
}

void MelodyFiles::exportAs(const form::Melody &melody)
{
    const QList<ExportKind> kinds = exportKinds();
    QStringList filters;
    for (const ExportKind &kind : kinds)
        filters << kind.filter;
    QString chosen = filters.front();
    const QString path = ask(Question::Export,
        withExtension(toText(melody.title), exports::extensionOf(kinds.front().format)), filters,
        &chosen);
    if (path.isEmpty())
        return;
    exports::Format format = kinds.front().format;
    for (const ExportKind &kind : kinds)
        if (kind.filter == chosen)
            format = kind.format;
    // A name typed with another known extension says what the pupil wants.
    if (const auto byName = exports::formatFor(path);
        byName && exports::extensionOf(*byName) != exports::extensionOf(format))
        format = *byName;
    const QString target = withExtension(path, exports::extensionOf(format));
    if (!exports::write(target, format, { melody }).isEmpty())
        m_form.WriteFailed(readableName(QFileInfo(target).fileName()).toStdString());
}

void MelodyFiles::print(const form::Melody &melody)
{
    printPages({ form::pageOf(melody) }, melody.title);
}

void MelodyFiles::printPages(const std::vector<form::PrintedPage> &pages, const std::string &title)
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(toText(title));
    QPrintDialog dialog(&printer, &m_window);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer, pages);
}

void MelodyFiles::writePages(
    const std::vector<form::PrintedPage> &pages, const std::string &proposed)
{
    const QString extension = exports::extensionOf(exports::Format::Pdf);
    const QString path = ask(Question::SaveClass, withExtension(toText(proposed), extension),
        { filter(design::files::pdf, QStringLiteral("*.pdf")) }, nullptr);
    if (path.isEmpty())
        return;
    const QString target = withExtension(path, extension);
    if (!exports::writePdf(target, pages, toText(proposed)).isEmpty())
        m_form.WriteFailed(readableName(QFileInfo(target).fileName()).toStdString());
}

bool MelodyFiles::printTo(QPrinter &printer, const form::Melody &melody)
{
    return printTo(printer, { form::pageOf(melody) });
}

bool MelodyFiles::printTo(QPrinter &printer, const std::vector<form::PrintedPage> &pages)
{
    // Inside what the printer can print, and no nearer the paper's edge than the PDF's margins,
    // so that the printed page looks as the exported one.
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    const double margin = exports::pageMarginMillimetres;
    printer.setPageMargins(QMarginsF(std::max(margin, least.left()), std::max(margin, least.top()),
                               std::max(margin, least.right()), std::max(margin, least.bottom())),
        QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            printer.newPage();
        exports::paintPage(painter, QRectF(painter.viewport()), pages[i]);
    }
    return painter.end();
}

namespace {

const QString pupilKey = QStringLiteral("pupil/");

// 組 as a grade and a class, each offered from a list or written freely: two boxes side by
// side, filled from `current`, into `boxes`.
QWidget *groupRow(const QString &current, QComboBox *(&boxes)[2])
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    const auto [grade, schoolClass] = melody::gradeAndClassOf(current.toStdString());
    const std::vector<std::string> offered[2]
        = { melody::offeredGrades(), melody::offeredClasses() };
    const std::string shown[2] = { grade, schoolClass };
    const std::string_view names[2] = { design::pupil::gradeName, design::pupil::className };
    for (int i = 0; i < 2; ++i) {
        boxes[i] = new QComboBox(row);
        boxes[i]->setEditable(true);
        boxes[i]->addItem(QString());
        for (const std::string &choice : offered[i])
            boxes[i]->addItem(toText(choice));
        boxes[i]->setCurrentText(toText(shown[i]));
        boxes[i]->lineEdit()->setMaxLength(40);
        boxes[i]->setAccessibleName(toText(names[i]));
        layout->addWidget(boxes[i], 1);
    }
    return row;
}

} // namespace

melody::Pupil MelodyFiles::pupil()
{
    const QSettings settings;
    return { settings.value(pupilKey + QStringLiteral("name")).toString().toStdString(),
        settings.value(pupilKey + QStringLiteral("group")).toString().toStdString(),
        settings.value(pupilKey + QStringLiteral("number")).toString().toStdString() };
}

void MelodyFiles::keepPupil(const melody::Pupil &pupil)
{
    QSettings settings;
    if (pupil.empty()) {
        settings.remove(pupilKey.chopped(1));
        return;
    }
    settings.setValue(pupilKey + QStringLiteral("name"), toText(pupil.name));
    settings.setValue(pupilKey + QStringLiteral("group"), toText(pupil.group));
    settings.setValue(pupilKey + QStringLiteral("number"), toText(pupil.number));
}

std::string MelodyFiles::keptSound()
{
    return ::keptSound();
}

void MelodyFiles::keepSound(std::string_view id)
{
    ::keepSound(id);
}

void MelodyFiles::askSound(std::size_t current)
{
    QStringList names;
    for (const design::Sound &sound : design::sounds)
        names << toText(sound.name);
    QString chosen = names.value(qsizetype(current));
    const QString answer = ask(Question::ChooseSound, toText(design::soundTitle), names, &chosen);
    if (const qsizetype at = names.indexOf(answer); at >= 0)
        m_form.ChooseSound(std::size_t(at));
}

bool MelodyFiles::sharedComputer()
{
    return QSettings().value(QStringLiteral("sharedComputer"), false).toBool();
}

void MelodyFiles::keepSharedComputer(bool shared)
{
    QSettings().setValue(QStringLiteral("sharedComputer"), shared);
}

QString MelodyFiles::pupilText(const melody::Pupil &pupil)
{
    return toText(pupil.name) + QLatin1Char('\t') + toText(pupil.group) + QLatin1Char('\t')
        + toText(pupil.number);
}

void MelodyFiles::askPupil(const melody::Pupil &current)
{
    const QString answer = ask(Question::Pupil, pupilText(current), {}, nullptr);
    if (answer.isNull())
        return;
    const QStringList fields = answer.split(QLatin1Char('\t'));
    m_form.SetPupil({ fields.value(0).toStdString(), fields.value(1).toStdString(),
        fields.value(2).toStdString() });
}

QString MelodyFiles::askForPupil(const QString &current)
{
    QDialog dialog(&m_window);
    dialog.setWindowTitle(toText(design::pupil::title));
    auto *layout = new QFormLayout(&dialog);
    const QStringList fields = current.split(QLatin1Char('\t'));
    const auto field = [&](const QString &text) {
        auto *edit = new QLineEdit(text, &dialog);
        edit->setMaxLength(40);
        return edit;
    };
    QLineEdit *name = field(fields.value(0));
    QComboBox *group[2] {};
    QLineEdit *number = field(fields.value(2));
    layout->addRow(toText(design::pupil::name), name);
    layout->addRow(toText(design::pupil::group), groupRow(fields.value(1), group));
    layout->addRow(toText(design::pupil::number), number);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const std::string chosenGroup = melody::groupOf(
        group[0]->currentText().toStdString(), group[1]->currentText().toStdString());
    return name->text() + QLatin1Char('\t') + toText(chosenGroup) + QLatin1Char('\t')
        + number->text();
}

void MelodyFiles::copyText(const std::string &text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void MelodyFiles::requestPaste()
{
    m_form.PasteCode(QGuiApplication::clipboard()->text().toStdString());
}

void MelodyFiles::requestCode()
{
    const QString code = ask(Question::TypeCode, toText(design::typeCodePrompt), {}, nullptr);
    if (!code.isEmpty())
        m_form.PasteCode(code.toStdString());
}

QString MelodyFiles::keptFolder()
{
    return QDir(dataFolder()).filePath(QStringLiteral("kept"));
}

namespace {

// What an earlier version kept: one melody, the last.
QString formerLastMelody()
{
    return QDir(dataFolder()).filePath(QStringLiteral("last.mid"));
}

struct KeptFile {
    QString path;
    form::KeptMelody melody;
};

// Newest first. A file's name is the time it was kept and the process that kept it, so that
// sessions ending together each keep their own.
QList<KeptFile> keptFiles()
{
    QList<KeptFile> files;
    const auto add = [&](const QString &path, std::int64_t time) {
        const auto opened = form::openMelodyFile(exports::readFile(path));
        if (const auto *melody = std::get_if<form::Opened>(&opened))
            files.push_back({ path, { melody->choices, time } });
    };
    const QDir folder(MelodyFiles::keptFolder());
    for (const QFileInfo &file : folder.entryInfoList({ QStringLiteral("*.mid") }, QDir::Files)) {
        bool number = false;
        const std::int64_t time
            = file.baseName().section(QLatin1Char('-'), 0, 0).toLongLong(&number);
        add(file.filePath(), number ? time : file.lastModified().toSecsSinceEpoch());
    }
    if (const QFileInfo former(formerLastMelody()); former.isFile())
        add(former.filePath(), former.lastModified().toSecsSinceEpoch());
    std::stable_sort(files.begin(), files.end(),
        [](const KeptFile &a, const KeptFile &b) { return a.melody.time > b.melody.time; });
    return files;
}

} // namespace

std::vector<form::KeptMelody> MelodyFiles::keptMelodies()
{
    std::vector<form::KeptMelody> kept;
    for (const KeptFile &file : keptFiles())
        if (kept.size() < form::keptMelodyCount)
            kept.push_back(file.melody);
    return kept;
}

void MelodyFiles::keepMelody(const form::KeptMelody &melody)
{
    const QDir folder(keptFolder());
    QDir().mkpath(folder.path());
    const QString name
        = QStringLiteral("%1-%2").arg(melody.time).arg(QCoreApplication::applicationPid());
    QString path = folder.filePath(name + QStringLiteral(".mid"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = folder.filePath(QStringLiteral("%1-%2.mid").arg(name).arg(n));
    // At exit there is nobody left to tell; a failure leaves what was kept before as it was.
    // On a shared computer the name goes with the session.
    const bool shared = m_form.isChecked(design::MenuAction::SharedComputer);
    if (!exports::write(path, exports::Format::Midi,
            { { {}, melody.choices, shared ? melody::Pupil {} : m_form.pupil() } })
             .isEmpty())
        return;
    const QList<KeptFile> files = keptFiles();
    for (qsizetype i = qsizetype(form::keptMelodyCount); i < files.size(); ++i)
        QFile::remove(files[i].path);
}

void MelodyFiles::chooseKept(const std::vector<form::KeptMelody> &melodies)
{
    QStringList items;
    for (const form::KeptMelody &kept : melodies)
        items << QDateTime::fromSecsSinceEpoch(kept.time).toString(QStringLiteral("M月d日 H:mm"))
                + QStringLiteral("　") + QString::fromStdString(melody::melodyCode(kept.choices));
    const QString chosen
        = ask(Question::ChooseKept, toText(design::earlierMelodiesTitle), items, nullptr);
    if (const qsizetype at = items.indexOf(chosen); at >= 0)
        m_form.OpenMelody(melodies[std::size_t(at)].choices);
}

QString MelodyFiles::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile() || exports::formatFor(url.toLocalFile()) != exports::Format::Midi)
        return {};
    return url.toLocalFile();
}
