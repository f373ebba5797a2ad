#include "classoverview.h"

#include "desktop/designfonts.h"
#include "desktop/designlook.h"
#include "desktop/exports.h"

#include "design/texts.h"

#include <QComboBox>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The staff in the list: a quarter of the design's size, as sharp as the screen allows.
constexpr double listScale = 0.3;

QPushButton *button(std::string_view text, QWidget *parent)
{
    auto *b = new QPushButton(toText(text), parent);
    b->setAutoDefault(false);
    return b;
}

bool isInput(const QFileInfo &file)
{
    const QString suffix = file.suffix().toLower();
    return file.isFile()
        && (suffix == QLatin1String("mid") || suffix == QLatin1String("midi")
            || suffix == QLatin1String("zip"));
}

} // namespace

ClassOverview::ClassOverview(QWidget *parent, form::Form &form)
    : QDialog(parent)
    , m_form(form)
{
    setObjectName(QStringLiteral("ClassOverview"));
    setWindowTitle(toText(design::overview::title));
    setAcceptDrops(true);
    setFont(designFont(design::Face::Gothic, 11));
    resize(1200, 800);

    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    QPushButton *addFiles = button(design::overview::addFiles, this);
    QPushButton *addFolder = button(design::overview::addFolder, this);
    QPushButton *addCodes = button(design::overview::addCodes, this);
    QPushButton *clear = button(design::overview::clear, this);
    m_perPage = new QComboBox(this);
    m_perPage->addItem(toText(design::overview::onePerPage), 1);
    m_perPage->addItem(toText(design::overview::sixPerPage), 6);
    QPushButton *print = button(design::overview::print, this);
    QPushButton *pdf = button(design::overview::pdf, this);
    QPushButton *close = button(design::overview::close, this);
    for (QWidget *w : { static_cast<QWidget *>(addFiles), static_cast<QWidget *>(addFolder),
             static_cast<QWidget *>(addCodes), static_cast<QWidget *>(clear) })
        tools->addWidget(w);
    tools->addStretch();
    for (QWidget *w : { static_cast<QWidget *>(m_perPage), static_cast<QWidget *>(print),
             static_cast<QWidget *>(pdf), static_cast<QWidget *>(close) })
        tools->addWidget(w);
    layout->addLayout(tools);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *inside = new QWidget(scroll);
    m_list = new QVBoxLayout(inside);
    m_list->setAlignment(Qt::AlignTop);
    m_empty = new QLabel(toText(design::overview::empty), inside);
    m_empty->setWordWrap(true);
    m_list->addWidget(m_empty);
    scroll->setWidget(inside);
    layout->addWidget(scroll);

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    connect(addFiles, &QPushButton::clicked, this, [this, documents] {
        addPaths(QFileDialog::getOpenFileNames(this, QString(), documents,
            QStringLiteral("%1 (*.mid *.midi *.zip)").arg(toText(design::files::midi))));
    });
    connect(addFolder, &QPushButton::clicked, this, [this, documents] {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), documents);
        if (!folder.isEmpty())
            addPaths({ folder });
    });
    connect(addCodes, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QString text = QInputDialog::getMultiLineText(
            this, toText(design::overview::title), toText(design::overview::codesPrompt), {}, &ok);
        if (ok)
            m_form.AddClassCodes(text.toStdString());
    });
    connect(clear, &QPushButton::clicked, this, [this] { m_form.ClearClass(); });
    connect(print, &QPushButton::clicked, this, [this] { m_form.PrintClass(perPage()); });
    connect(pdf, &QPushButton::clicked, this, [this] { m_form.WriteClass(perPage()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

int ClassOverview::perPage() const
{
    return m_perPage->currentData().toInt();
}

void ClassOverview::setPerPage(int perPage)
{
    m_perPage->setCurrentIndex(std::max(0, m_perPage->findData(perPage)));
}

QList<QWidget *> ClassOverview::rows() const
{
    return m_rows;
}

QStringList ClassOverview::failedLines() const
{
    return m_failedLines;
}

QWidget *ClassOverview::makeRow(const form::ClassMelody &melody, std::size_t index)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("classMelody"));
    auto *layout = new QHBoxLayout(row);
    auto *who = new QLabel;
    const QString group = toText(melody.pupil.group);
    const QString number = melody.pupil.number.empty()
        ? QString()
        : toText(melody.pupil.number) + toText(design::pupil::numberSuffix);
    who->setText(QStringLiteral("<small>%1　%2</small><br><big>%3</big><br><small>%4</small>")
                     .arg(group.toHtmlEscaped(), number.toHtmlEscaped(),
                         toText(melody.shownName()).toHtmlEscaped(),
                         QString::fromStdString(melody::melodyCode(melody.choices))));
    who->setObjectName(QStringLiteral("who"));
    who->setMinimumWidth(220);
    layout->addWidget(who);
    auto *staff = new QLabel;
    const double ratio = devicePixelRatioF();
    QPixmap picture = QPixmap::fromImage(exports::scoreImage(melody.choices)
                                             .scaled(int(design::staffWidth * listScale * ratio),
                                                 int(design::staffHeight * listScale * ratio),
                                                 Qt::KeepAspectRatio, Qt::SmoothTransformation));
    picture.setDevicePixelRatio(ratio);
    staff->setPixmap(picture);
    layout->addWidget(staff);
    QPushButton *play = button(design::overview::play, row);
    play->setObjectName(QStringLiteral("play"));
    play->setAccessibleName(
        toText(design::overview::play) + QStringLiteral(" ") + toText(melody.shownName()));
    connect(play, &QPushButton::clicked, this, [this, index] { m_form.PlayClassMelody(index); });
    layout->addWidget(play);
    layout->addStretch();
    return row;
}

void ClassOverview::show(const form::ClassWork &work)
{
    // Drawn afresh: a row's index is its place in the class's order.
    m_rows.clear();
    m_failedLines.clear();
    while (m_list->count() > 1) {
        // The layout's item and its widget both go.
        QLayoutItem *item = m_list->takeAt(1);
        delete item->widget();
        delete item;
    }
    m_empty->setVisible(work.empty());
    for (std::size_t i = 0; i < work.melodies().size(); ++i) {
        QWidget *row = makeRow(work.melodies()[i], i);
        m_rows << row;
        m_list->addWidget(row);
    }
    if (!work.failed().empty()) {
        auto *heading
            = new QLabel(QStringLiteral("<b>%1</b>").arg(toText(design::overview::failedHeading)));
        m_list->addWidget(heading);
        for (const form::FailedInput &failed : work.failed()) {
            const QString line = toText(failed.name) + QStringLiteral("　") + toText(failed.reason);
            m_failedLines << line;
            auto *label = new QLabel(line);
            label->setObjectName(QStringLiteral("failed"));
            m_list->addWidget(label);
        }
    }
    QDialog::show();
    raise();
}

void ClassOverview::addPaths(const QStringList &paths)
{
    // A path at a time, so that the failed ones are listed in the order given.
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            m_form.AddClassFiles({ exports::readFile(path) });
            continue;
        }
        std::vector<form::FileRead> files;
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!isInput(QFileInfo(file)))
                continue;
            form::FileRead read = exports::readFile(file);
            // Named within the folder given, as the teacher knows it.
            read.name = (info.fileName() + QLatin1Char('/') + QDir(path).relativeFilePath(file))
                            .toStdString();
            files.push_back(std::move(read));
        }
        if (files.empty())
            m_form.AddClassFailure(
                info.fileName().toStdString(), std::string(design::overview::emptyFolderMessage));
        else
            m_form.AddClassFiles(files);
    }
}

void ClassOverview::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ClassOverview::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    addPaths(paths);
}
