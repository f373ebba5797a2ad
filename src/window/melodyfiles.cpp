#include "melodyfiles.h"

#include "designlook.h"

#include "form/form.h"

#include "design/menu.h"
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

MelodyFiles::MelodyFiles(QWidget &window, form::Form &form)
    : m_window(window)
    , m_form(form)
    , m_menu(new QMenu(&window))
{
    m_askFile = [this](Question question, const QString &proposed, const QStringList &filters,
                    QString *chosen) {
        if (question == Question::Open)
            return QFileDialog::getOpenFileName(
                &m_window, QString(), documents(), filters.join(QStringLiteral(";;")), chosen);
        return QFileDialog::getSaveFileName(&m_window, QString(),
            QDir(documents()).filePath(proposed), filters.join(QStringLiteral(";;")), chosen);
    };
    const std::vector<design::MenuItem> items = design::menuItems(design::FrontEnd::Window);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (design::startsGroup(design::FrontEnd::Window, i))
            m_menu->addSeparator();
        QAction *action = m_menu->addAction(toText(items[i].text));
        if (items[i].key)
            action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(items[i].key)));
        // The shortcuts work wherever the focus is in the window, menu shown or not.
        action->setShortcutContext(Qt::WindowShortcut);
        m_window.addAction(action);
        connect(action, &QAction::triggered, this,
            [this, item = items[i].action] { m_form.Menu(item); });
    }
}

QString MelodyFiles::documents() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void MelodyFiles::chooseFile()
{
    const QString path = m_askFile(Question::Open, {}, { midiFilter }, nullptr);
    if (!path.isEmpty())
        openPath(path);
}

void MelodyFiles::openPath(const QString &path)
{
    m_form.OpenFile(exports::readFile(path));
}

void MelodyFiles::write(design::MenuAction item, const form::Melody &melody)
{
    if (item == design::MenuAction::Export)
        exportAs(melody);
    else
        save(melody);
}

void MelodyFiles::save(const form::Melody &melody)
{
    const QString path = m_askFile(Question::Save, toText(melody.title), { midiFilter }, nullptr);
    if (path.isEmpty())
        return;
    const QString target = withExtension(path, exports::extensionOf(exports::Format::Midi));
    if (!exports::write(target, exports::Format::Midi, { melody }).isEmpty()) {
        m_form.WriteFailed();
        return;
    }
    m_form.Saved(QFileInfo(target).fileName().toStdString());
}

void MelodyFiles::exportAs(const form::Melody &melody)
{
    const QList<ExportKind> kinds = exportKinds();
    QStringList filters;
    for (const ExportKind &kind : kinds)
        filters << kind.filter;
    QString chosen = filters.front();
    const QString path = m_askFile(Question::Export, toText(melody.title), filters, &chosen);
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
    if (!exports::write(withExtension(path, exports::extensionOf(format)), format, { melody })
             .isEmpty())
        m_form.WriteFailed();
}

void MelodyFiles::print(const form::Melody &melody)
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(toText(melody.title));
    QPrintDialog dialog(&printer, &m_window);
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer, melody);
}

bool MelodyFiles::printTo(QPrinter &printer, const form::Melody &melody)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    exports::paintPage(painter, QRectF(painter.viewport()), melody);
    return painter.end();
}

void MelodyFiles::copyText(const std::string &text)
{
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

void MelodyFiles::requestPaste()
{
    m_form.PasteCode(QGuiApplication::clipboard()->text().toStdString());
}

QString MelodyFiles::lastMelodyPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("last.mid"));
}

void MelodyFiles::keepMelody(const melody::Choices &choices)
{
    const QString path = lastMelodyPath();
    QDir().mkpath(QFileInfo(path).path());
    // At exit there is nobody left to tell; a failure only loses what a click could not keep.
    exports::write(path, exports::Format::Midi, { { {}, choices } });
}

std::optional<form::FileRead> MelodyFiles::keptMelody()
{
    if (!QFileInfo::exists(lastMelodyPath()))
        return std::nullopt;
    return exports::readFile(lastMelodyPath());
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
