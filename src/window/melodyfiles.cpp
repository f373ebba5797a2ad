#include "melodyfiles.h"

#include "designlook.h"
#include "form1.h"

#include "design/texts.h"
#include "melody/midifile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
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

QString withExtension(QString path, const QString &extension)
{
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + extension;
    return path;
}

} // namespace

MelodyFiles::MelodyFiles(Form1 &window)
    : QObject(&window)
    , m_window(window)
    , m_menu(new QMenu(&window))
    , m_title(toText(design::files::untitled))
{
    m_askFile = [this](Question question, const QStringList &filters, QString *chosen) {
        const QString start = QDir(documents()).filePath(m_title);
        if (question == Question::Open)
            return QFileDialog::getOpenFileName(
                &m_window, QString(), documents(), filters.join(QStringLiteral(";;")), chosen);
        return QFileDialog::getSaveFileName(
            &m_window, QString(), start, filters.join(QStringLiteral(";;")), chosen);
    };
    m_tell = [this](const QString &message) {
        QMessageBox::warning(&m_window, QGuiApplication::applicationDisplayName(), message);
    };
    addAction(design::menu::open, QKeySequence::Open, &MelodyFiles::openWithDialog);
    addAction(design::menu::save, QKeySequence::Save, &MelodyFiles::saveWithDialog);
    addAction(
        design::menu::exportAs, QKeySequence(Qt::CTRL | Qt::Key_E), &MelodyFiles::exportWithDialog);
    addAction(design::menu::print, QKeySequence::Print, &MelodyFiles::printWithDialog);
    m_menu->addSeparator();
    addAction(design::menu::copyCode, QKeySequence::Copy, &MelodyFiles::copyCode);
    addAction(design::menu::pasteCode, QKeySequence::Paste, &MelodyFiles::pasteCode);
    m_menu->addSeparator();
    addAction(design::menu::openLast, QKeySequence(), &MelodyFiles::openLast);
}

void MelodyFiles::addAction(
    std::string_view text, const QKeySequence &shortcut, void (MelodyFiles::*run)())
{
    auto *action = m_menu->addAction(toText(text));
    action->setShortcut(shortcut);
    // The shortcuts work wherever the focus is in the window, menu shown or not.
    action->setShortcutContext(Qt::WindowShortcut);
    m_window.addAction(action);
    connect(action, &QAction::triggered, this, run);
}

exports::Melody MelodyFiles::current() const
{
    return { m_title, m_window.model().ColumnChoice };
}

QString MelodyFiles::documents() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void MelodyFiles::openWithDialog()
{
    const QString path = m_askFile(Question::Open, { midiFilter }, nullptr);
    if (!path.isEmpty())
        openPath(path);
}

bool MelodyFiles::openPath(const QString &path)
{
    const auto read = exports::readMelodyFile(path);
    if (const auto *message = std::get_if<QString>(&read)) {
        m_tell(*message);
        return false;
    }
    m_window.OpenMelody(std::get<melody::Choices>(read));
    m_title = QFileInfo(path).completeBaseName();
    return true;
}

void MelodyFiles::saveWithDialog()
{
    const QString path = m_askFile(Question::Save, { midiFilter }, nullptr);
    if (path.isEmpty())
        return;
    const QString target = withExtension(path, exports::extensionOf(exports::Format::Midi));
    if (const QString error = exports::write(target, exports::Format::Midi, { current() });
        !error.isEmpty()) {
        m_tell(error);
        return;
    }
    m_title = QFileInfo(target).completeBaseName();
}

void MelodyFiles::exportWithDialog()
{
    const QList<ExportKind> kinds = exportKinds();
    QStringList filters;
    for (const ExportKind &kind : kinds)
        filters << kind.filter;
    QString chosen = filters.front();
    const QString path = m_askFile(Question::Export, filters, &chosen);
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
    const QString error
        = exports::write(withExtension(path, exports::extensionOf(format)), format, { current() });
    if (!error.isEmpty())
        m_tell(error);
}

void MelodyFiles::printWithDialog()
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(m_title);
    QPrintDialog dialog(&printer, &m_window);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
}

bool MelodyFiles::printTo(QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    exports::paintPage(painter, QRectF(painter.viewport()), current());
    return painter.end();
}

void MelodyFiles::copyCode()
{
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(melody::melodyCode(m_window.model().ColumnChoice)));
}

void MelodyFiles::pasteCode()
{
    const auto choices
        = melody::parseMelodyCode(QGuiApplication::clipboard()->text().toStdString());
    if (!choices) {
        m_tell(toText(design::notACodeMessage));
        return;
    }
    m_window.OpenMelody(*choices);
}

QString MelodyFiles::lastMelodyPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("last.mid"));
}

void MelodyFiles::keepLastMelody()
{
    const QString path = lastMelodyPath();
    QDir().mkpath(QFileInfo(path).path());
    // At exit there is nobody left to tell; a failure only loses what a click could not keep.
    exports::write(path, exports::Format::Midi, { current() });
}

void MelodyFiles::openLast()
{
    if (!QFileInfo::exists(lastMelodyPath())) {
        m_tell(toText(design::noLastMelodyMessage));
        return;
    }
    const QString title = m_title;
    if (openPath(lastMelodyPath()))
        m_title = title;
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
