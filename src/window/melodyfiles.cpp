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

#include <chrono>

namespace {

// Qt's file dialogs read the patterns out of the parentheses, separated by spaces, so "Sound" and
// "*.wav" become "Sound (*.wav)".
QString filter(std::string_view name, const QString &pattern)
{
    return QStringLiteral("%1 (%2)").arg(toText(name), pattern);
}

const QString midiFilter = filter(design::files::midi, QStringLiteral("*.mid *.midi"));

using ExportKind = MelodyFiles::ExportKind;

// The first kind is the one the export dialog starts with. Both pictures end in .png, so the
// filter, not the extension, tells them apart.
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

// Looks at the last suffix only and ignores case: with "mid", "tune.MID" stays as it is and
// "tune.v2" becomes "tune.v2.mid". Applying it twice changes nothing more.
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
    m_keeping.setSingleShot(true);
    m_keeping.setInterval(1000);
    connect(&m_keeping, &QTimer::timeout, this, &MelodyFiles::writeKept);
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

// However the window goes, its last change is kept.
MelodyFiles::~MelodyFiles()
{
    keepNow();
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
    case Question::SaveClass:
    case Question::SaveJoined:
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

// A folder set in m_documents wins. Otherwise it is the system's documents folder, or the home
// directory where that folder does not exist.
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
    const QString proposed = melody.path.empty()
        ? withExtension(toText(form::fileNameOf(melody.title)), extension)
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
    writeAsChosen(Question::Export, melody.title, exportKinds(),
        { exports::Format::Midi, exports::Format::Sound, exports::Format::Picture,
            exports::Format::Pdf },
        [&](const QString &path, exports::Format format) {
        return exports::write(path, format, { melody });
    });
}

void MelodyFiles::writePiece(const form::JoinedPiece &piece, form::PieceFile file)
{
    QList<ExportKind> kinds;
    if (file != form::PieceFile::Sound)
        kinds << ExportKind { exports::Format::Midi, midiFilter };
    if (file != form::PieceFile::Midi)
        kinds << ExportKind { exports::Format::Sound,
            filter(design::files::sound, QStringLiteral("*.wav")) };
    if (file == form::PieceFile::Chosen)
        kinds << ExportKind { exports::Format::Pdf,
            filter(design::files::pdf, QStringLiteral("*.pdf")) };
    writeAsChosen(Question::SaveJoined, piece.title, kinds,
        { exports::Format::Midi, exports::Format::Sound, exports::Format::Pdf },
        [&](const QString &path, exports::Format format) {
        return exports::writePiece(path, format, piece);
    });
}

void MelodyFiles::writeAsChosen(Question question, const std::string &title,
    const QList<ExportKind> &kinds, const QList<exports::Format> &writable,
    const std::function<QString(const QString &, exports::Format)> &write)
{
    QStringList filters;
    for (const ExportKind &kind : kinds)
        filters << kind.filter;
    QString chosen = filters.front();
    const QString path = ask(question,
        withExtension(toText(form::fileNameOf(title)), exports::extensionOf(kinds.front().format)),
        filters, &chosen);
    if (path.isEmpty())
        return;
    exports::Format format = kinds.front().format;
    for (const ExportKind &kind : kinds)
        if (kind.filter == chosen)
            format = kind.format;
    // A name typed with another extension of what can be written says what the user wants.
    if (const auto byName = exports::formatFor(path); byName && writable.contains(*byName)
        && exports::extensionOf(*byName) != exports::extensionOf(format))
        format = *byName;
    const QString target = withExtension(path, exports::extensionOf(format));
    if (!write(target, format).isEmpty())
        m_form.WriteFailed(readableName(QFileInfo(target).fileName()).toStdString());
}

void MelodyFiles::print(const form::Melody &melody)
{
    printPages({ form::pageOf(melody) }, melody.title);
}

void MelodyFiles::printPages(const std::vector<form::PrintedPage> &pages, const std::string &title)
{
    QPrinter printer;
    // Orientation and name are set before the dialog opens, so that it starts from them and the
    // user can still change the paper.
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
    const QString path
        = ask(Question::SaveClass, withExtension(toText(form::fileNameOf(proposed)), extension),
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
    // The least margins come back in the layout's units, so these must be millimetres before they
    // are compared with the PDF's margin.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    const double margin = exports::pageMarginMillimetres;
    // Each side takes the larger value: were the PDF's margin 10 and the printer's least 12 on the
    // left, the left would get 12. This comes before painting begins, so that the first page has
    // it too.
    printer.setPageMargins(QMarginsF(std::max(margin, least.left()), std::max(margin, least.top()),
                               std::max(margin, least.right()), std::max(margin, least.bottom())),
        QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Beginning to paint already opens the first page, so a new one is started only between
        // pages and none is left blank at the end.
        if (i > 0)
            printer.newPage();
        exports::paintPage(painter, QRectF(painter.viewport()), pages[i]);
    }
    return painter.end();
}

namespace {

// Prefix of the three settings entries. pupil() and keepPupil() must use the same names under it;
// an entry not yet stored reads as an empty text.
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

void MelodyFiles::askPupil(const melody::Pupil &current)
{
    if (const auto answer = m_askPupil ? m_askPupil(current) : askForPupil(current))
        m_form.SetPupil(*answer);
}

std::optional<melody::Pupil> MelodyFiles::askForPupil(const melody::Pupil &current)
{
    QDialog dialog(&m_window);
    dialog.setWindowTitle(toText(design::pupil::title));
    auto *layout = new QFormLayout(&dialog);
    const auto field = [&](const std::string &text) {
        auto *edit = new QLineEdit(toText(text), &dialog);
        edit->setMaxLength(40);
        return edit;
    };
    QLineEdit *name = field(current.name);
    QComboBox *group[2] {};
    QLineEdit *number = field(current.number);
    layout->addRow(toText(design::pupil::name), name);
    layout->addRow(toText(design::pupil::group), groupRow(toText(current.group), group));
    layout->addRow(toText(design::pupil::number), number);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return melody::Pupil { name->text().toStdString(),
        melody::groupOf(
            group[0]->currentText().toStdString(), group[1]->currentText().toStdString()),
        number->text().toStdString() };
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

void setKeptTime(const QString &path, std::int64_t time)
{
    QFile file(path);
    if (file.open(QIODevice::Append))
        file.setFileTime(QDateTime::fromSecsSinceEpoch(time), QFileDevice::FileModificationTime);
}

} // namespace

// Newest first, by the time each was kept: its file's modification time, which the session set
// to it. A time still to come (a clock that once ran ahead) counts as now, and is made now, so
// that the file grows old from here as the others do and never stays newer than the sessions
// after it. A file that is no melody (damaged, cut short, another's) is removed.
void MelodyFiles::readKeptFolder()
{
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    m_keptFiles.clear();
    QFileInfoList files
        = QDir(keptFolder()).entryInfoList({ QStringLiteral("*.mid") }, QDir::Files);
    if (const QFileInfo former(formerLastMelody()); former.isFile())
        files << former;
    for (const QFileInfo &file : files) {
        const auto opened = form::openMelodyFile(exports::readFile(file.filePath()));
        const auto *melody = std::get_if<form::Opened>(&opened);
        if (!melody) {
            QFile::remove(file.filePath());
            continue;
        }
        std::int64_t time = file.lastModified().toSecsSinceEpoch();
        if (time > now) {
            time = now;
            setKeptTime(file.filePath(), now);
        }
        m_keptFiles.push_back({ file.filePath(), { melody->choices, time } });
    }
    std::stable_sort(m_keptFiles.begin(), m_keptFiles.end(),
        [](const KeptFile &a, const KeptFile &b) { return a.melody.time > b.melody.time; });
    m_keptRead = true;
}

std::vector<form::KeptMelody> MelodyFiles::keptMelodies()
{
    readKeptFolder();
    std::vector<form::KeptMelody> kept;
    for (const KeptFile &file : m_keptFiles)
        if (file.path != m_ownFile && kept.size() < form::keptMelodyCount)
            kept.push_back(file.melody);
    return kept;
}

// The first change is written at once; those in the second after a write wait for its end,
// so that a burst of presses costs one write a second. The writing itself (its file made to
// last: written through to the disk before it is renamed into place, which can take long on a
// busy disk) is done beside the window's thread, so that no preview or playback waits for it.
void MelodyFiles::keepMelody(const form::KeptMelody &melody)
{
    // On a shared computer the name goes with the session.
    const bool shared = m_form.isChecked(design::MenuAction::SharedComputer);
    m_toKeep = { melody, shared ? melody::Pupil {} : m_form.pupil() };
    if (!m_keeping.isActive())
        writeKept();
}

void MelodyFiles::keepNow()
{
    if (m_writing.valid())
        m_writing.wait();
    writeKept();
    if (m_writing.valid())
        m_writing.wait();
}

// The session's own file, named when it is first written by the time and the process, so that
// sessions beside each other each keep their own; written whole in place of its last version.
void MelodyFiles::writeKept()
{
    if (!m_toKeep)
        return;
    m_keeping.start();
    // One write at a time: a change meanwhile waits for the next turn.
    if (m_writing.valid()
        && m_writing.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const auto [melody, pupil] = *std::exchange(m_toKeep, std::nullopt);
    QStringList pruned;
    if (m_ownFile.isEmpty()) {
        const QDir folder(keptFolder());
        QDir().mkpath(folder.path());
        const QString name
            = QStringLiteral("%1-%2").arg(melody.time).arg(QCoreApplication::applicationPid());
        m_ownFile = folder.filePath(name + QStringLiteral(".mid"));
        for (int n = 2; QFileInfo::exists(m_ownFile); ++n)
            m_ownFile = folder.filePath(QStringLiteral("%1-%2.mid").arg(name).arg(n));
        // A new session's file: the oldest of the others go once it is written, as far as the
        // folder was read.
        if (!m_keptRead)
            readKeptFolder();
        std::size_t others = 0;
        for (qsizetype i = 0; i < m_keptFiles.size();) {
            if (m_keptFiles[i].path != m_ownFile && ++others >= form::keptMelodyCount)
                pruned << m_keptFiles.takeAt(i).path;
            else
                ++i;
        }
    }
    m_writing = std::async(std::launch::async, [path = m_ownFile, melody, pupil, pruned] {
        // Nobody is told of a failure (at the end there is nobody left to tell); what was kept
        // before stays as it was.
        if (!exports::write(path, exports::Format::Midi, { { {}, melody.choices, pupil } })
                 .isEmpty())
            return;
        setKeptTime(path, melody.time);
        for (const QString &old : pruned)
            QFile::remove(old);
    });
}

void MelodyFiles::chooseKept(const std::vector<form::KeptMelody> &melodies)
{
    QStringList items;
    for (const form::KeptMelody &kept : melodies)
        items << QDateTime::fromSecsSinceEpoch(kept.time).toString(QStringLiteral("M月d日 H:mm"))
                + QStringLiteral("　") + QString::fromStdString(melody::melodyCode(kept.choices));
    const QString chosen
        = ask(Question::ChooseKept, toText(design::earlierMelodiesTitle), items, nullptr);
    // The answer is the entry's text, and its place in the list is the melody's place in the
    // vector. Each entry holds at least a date, so a cancelled question matches none; of two
    // entries with equal text the first is opened.
    if (const qsizetype at = items.indexOf(chosen); at >= 0)
        m_form.OpenMelody(melodies[std::size_t(at)].choices);
}

// The path of a drop the window can take, else empty. The drag and the drop both ask here, so what
// is accepted while dragging is also what gets opened. Exactly one local file is taken, judged as
// MIDI by its name alone; its content is first read in openPath.
QString MelodyFiles::droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    if (!url.isLocalFile() || exports::formatFor(url.toLocalFile()) != exports::Format::Midi)
        return {};
    return url.toLocalFile();
}
