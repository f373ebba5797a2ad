#include "classoverview.h"

#include "desktop/classfiles.h"
#include "desktop/designfonts.h"
#include "desktop/designlook.h"
#include "desktop/scorepainter.h"
#include "presentationwindow.h"

#include "design/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The staff in the list: under a third of the design's size.
constexpr double listScale = 0.3;
// Every row as tall: the list knows where each is without making it.
constexpr int rowHeight = 124;
// Rows made beyond those in view, above and below.
constexpr int spareRows = 4;

// Qt makes a dialog's push buttons auto-default, so that Enter in the dialog could press one of
// them; this is turned off here.
QPushButton *button(std::string_view text, QWidget *parent)
{
    auto *b = new QPushButton(toText(text), parent);
    b->setAutoDefault(false);
    return b;
}

// The names' column of a row.
constexpr int whoWidth = 260;

// A label that shows its text as it is, never as markup, cut with an ellipsis where too long.
QLabel *plainLabel(const QString &text, QWidget *parent, double size = 0)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (size > 0) {
        QFont font = label->font();
        font.setPixelSize(int(size));
        label->setFont(font);
    }
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, whoWidth);
    label->setText(shown);
    label->setToolTip(shown != text ? text : QString());
    return label;
}

// A row's staff, drawn only when it is seen and at the screen's resolution: a long list costs
// no pictures of the rows nobody scrolls to.
class StaffPreview : public QWidget {
public:
    StaffPreview(const melody::Choices &choices, QWidget *parent)
        : QWidget(parent)
        , m_choices(choices)
    {
        setFixedSize(int(design::staffWidth * listScale), int(design::staffHeight * listScale));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.scale(double(width()) / design::staffWidth, double(height()) / design::staffHeight);
        ScorePainter score(painter);
        design::RedrawScore(m_choices, score);
    }

private:
    melody::Choices m_choices;
};

} // namespace

ClassOverview::ClassOverview(QWidget *parent, form::FileService &files)
    : QDialog(parent)
    , m_class(*this, files)
{
    setObjectName(QStringLiteral("ClassOverview"));
    setWindowTitle(toText(design::overview::title));
    setAcceptDrops(true);
    setFont(designFont(design::Face::Gothic, 11));

    auto *layout = new QVBoxLayout(this);
    // Two rows of controls, so that the dialog fits a small screen.
    auto *adding = new QHBoxLayout;
    auto *tools = new QHBoxLayout;
    auto *listening = new QHBoxLayout;
    QPushButton *addFiles = button(design::overview::addFiles, this);
    QPushButton *addFolder = button(design::overview::addFolder, this);
    QPushButton *addCodes = button(design::overview::addCodes, this);
    QPushButton *classList = button(design::overview::classList, this);
    QPushButton *clear = button(design::overview::clear, this);
    clear->setObjectName(QStringLiteral("clear"));
    m_undo = button(design::overview::undo, this);
    m_undo->setObjectName(QStringLiteral("undo"));
    m_undo->setEnabled(false);
    m_perPage = new QComboBox(this);
    m_perPage->addItem(toText(design::overview::onePerPage), 1);
    m_perPage->addItem(toText(design::overview::sixPerPage), 6);
    QPushButton *print = button(design::overview::print, this);
    QPushButton *pdf = button(design::overview::pdf, this);
    QPushButton *close = button(design::overview::close, this);
    m_present = button(design::overview::present, this);
    m_present->setObjectName(QStringLiteral("present"));
    m_playJoined = button(design::overview::playJoined, this);
    m_playJoined->setObjectName(QStringLiteral("playJoined"));
    m_writeJoined = button(design::overview::writeJoined, this);
    m_writeJoined->setObjectName(QStringLiteral("writeJoined"));
    m_printJoined = button(design::overview::printJoined, this);
    m_printJoined->setObjectName(QStringLiteral("printJoined"));
    m_hideNames = new QCheckBox(toText(design::overview::hideNames), this);
    m_hideNames->setObjectName(QStringLiteral("hideNames"));
    for (QWidget *w : std::initializer_list<QWidget *> { addFiles, addFolder, addCodes, classList })
        adding->addWidget(w);
    adding->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *> { clear, m_undo })
        tools->addWidget(w);
    tools->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *> { m_perPage, print, pdf, close })
        tools->addWidget(w);
    listening->addWidget(m_present);
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_playJoined, m_writeJoined, m_printJoined, m_hideNames })
        listening->addWidget(w);
    listening->addStretch();
    layout->addLayout(adding);
    layout->addLayout(tools);
    layout->addLayout(listening);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inside = new QWidget(m_scroll);
    auto *list = new QVBoxLayout(inside);
    list->setAlignment(Qt::AlignTop);
    m_empty = new QLabel(toText(design::overview::empty), inside);
    m_empty->setWordWrap(true);
    m_rowsArea = new QWidget(inside);
    m_rowsArea->installEventFilter(this);
    // The missing pupils and the failed files as plain text, however many lines.
    const auto section
        = [&](std::string_view heading, QLabel *&label, QPlainTextEdit *&lines, const char *name) {
        label = new QLabel(toText(heading), inside);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        lines = new QPlainTextEdit(inside);
        lines->setObjectName(QString::fromLatin1(name));
        lines->setReadOnly(true);
        lines->setFrameShape(QFrame::NoFrame);
        lines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        list->addWidget(label);
        list->addWidget(lines);
    };
    list->addWidget(m_empty);
    list->addWidget(m_rowsArea);
    section(design::overview::missingHeading, m_missingHeading, m_missing, "missing");
    section(design::overview::failedHeading, m_failedHeading, m_failed, "failed");
    m_scroll->setWidget(inside);
    layout->addWidget(m_scroll);
    connect(
        m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRows(); });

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
            m_class.AddCodes(text.toStdString());
    });
    connect(classList, &QPushButton::clicked, this, [this] {
        QStringList lines;
        for (const form::ListedPupil &pupil : m_class.work().classList())
            lines << toText(form::listedLine(pupil));
        bool ok = false;
        const QString text = QInputDialog::getMultiLineText(this, toText(design::overview::title),
            toText(design::overview::classListPrompt), lines.join(QLatin1Char('\n')), &ok);
        if (ok)
            m_class.SetClassList(text.toStdString());
    });
    connect(clear, &QPushButton::clicked, this, [this] { m_class.Clear(); });
    connect(m_undo, &QPushButton::clicked, this, [this] { m_class.Undo(); });
    auto *undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] { m_class.Undo(); });
    connect(print, &QPushButton::clicked, this, [this] { m_class.Print(perPage()); });
    connect(pdf, &QPushButton::clicked, this, [this] { m_class.Write(perPage()); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_present, &QPushButton::clicked, this, [this] { present(); });
    // The row the keyboard was on last: clicking 発表 takes the keyboard to the button.
    m_focusWatch
        = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
              if (const int index = indexOf(now); index >= 0)
                  m_lastRow = index;
          });
    connect(m_playJoined, &QPushButton::clicked, this, [this] { m_class.PlayJoined(); });
    connect(m_writeJoined, &QPushButton::clicked, this,
        [this] { m_class.WriteJoined(form::PieceFile::Chosen); });
    connect(m_printJoined, &QPushButton::clicked, this, [this] { m_class.PrintJoined(); });
    connect(m_hideNames, &QCheckBox::clicked, this, [this](bool on) { m_class.HideNames(on); });
    showJoined({}, false);
}

ClassOverview::~ClassOverview()
{
    // Before the rows go: the widgets destroyed after them still move the keyboard.
    disconnect(m_focusWatch);
    // Before the class's form it watches goes, which the widget's own children would outlive.
    delete m_presentation;
}

void ClassOverview::present()
{
    if (m_class.work().melodies().empty())
        return;
    if (!m_presentation)
        m_presentation = new PresentationWindow(m_class, this);
    m_presentation->open(std::size_t(std::max(0, m_lastRow)), screen());
}

void ClassOverview::open(bool noteNames, design::Fingering fingering)
{
    m_class.setNoteNames(noteNames);
    m_class.setFingering(fingering);
    if (!isVisible()) {
        // As large as suits a class, never larger than the screen it opens on.
        const QScreen *on = parentWidget() ? parentWidget()->screen() : screen();
        const QRect room = on->availableGeometry();
        const QSize size(
            std::min(1200, room.width() * 9 / 10), std::min(800, room.height() * 9 / 10));
        resize(size);
        move(room.center() - QPoint(size.width() / 2, size.height() / 2));
        showClass(m_class.work());
    }
    QDialog::show();
    raise();
    activateWindow();
}

int ClassOverview::perPage() const
{
    return m_perPage->currentData().toInt();
}

void ClassOverview::setPerPage(int perPage)
{
    // findData gives -1 for a number not offered, and the first item is then chosen: 6 selects
    // index 1, while 4 falls back to index 0, one per page.
    m_perPage->setCurrentIndex(std::max(0, m_perPage->findData(perPage)));
}

QWidget *ClassOverview::makeRow(const form::ClassMelody &melody, std::size_t index)
{
    auto *row = new QFrame(m_rowsArea);
    row->setObjectName(QStringLiteral("classMelody"));
    row->setProperty("index", int(index));
    row->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(row);
    auto *who = new QWidget(row);
    who->setObjectName(QStringLiteral("who"));
    who->setFixedWidth(whoWidth);
    auto *lines = new QVBoxLayout(who);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(plainLabel(toText(form::groupAndNumber(melody.pupil)), who, 12));
    QLabel *name = plainLabel(toText(melody.shownName()), who, 18);
    name->setObjectName(QStringLiteral("name"));
    lines->addWidget(name);
    lines->addWidget(
        plainLabel(QString::fromStdString(melody::melodyCode(melody.choices)), who, 12));
    QLabel *source = plainLabel(toText(melody.source), who, 11);
    source->setObjectName(QStringLiteral("source"));
    lines->addWidget(source);
    if (melody.samePupil) {
        QLabel *same = plainLabel(toText(design::overview::samePupil) + QStringLiteral("　")
                + toText(form::savedText(melody.saved)),
            who, 11);
        same->setObjectName(QStringLiteral("samePupil"));
        same->setStyleSheet(QStringLiteral("color: #b00000"));
        lines->addWidget(same);
    }
    layout->addWidget(who);
    layout->addWidget(new StaffPreview(melody.choices, row));
    auto *join = new QCheckBox(toText(design::overview::join), row);
    join->setObjectName(QStringLiteral("join"));
    join->setAccessibleName(
        toText(design::overview::join) + QStringLiteral(" ") + toText(melody.shownName()));
    connect(join, &QCheckBox::clicked, this, [this, index](bool on) { m_class.Join(index, on); });
    layout->addWidget(join);
    QPushButton *play = button(design::overview::play, row);
    play->setObjectName(QStringLiteral("play"));
    play->setAccessibleName(
        toText(design::overview::play) + QStringLiteral(" ") + toText(melody.shownName()));
    connect(play, &QPushButton::clicked, this, [this, index] { m_class.Play(index); });
    layout->addWidget(play);
    QPushButton *remove = button(design::overview::remove, row);
    remove->setObjectName(QStringLiteral("remove"));
    remove->setAccessibleName(
        toText(design::overview::remove) + QStringLiteral(" ") + toText(melody.shownName()));
    connect(remove, &QPushButton::clicked, this, [this, index] { m_class.Remove(index); });
    layout->addWidget(remove);
    layout->addStretch();
    return row;
}

int ClassOverview::indexOf(const QWidget *widget) const
{
    for (const auto &[index, row] : m_made)
        if (row == widget || row->isAncestorOf(widget))
            return index;
    return -1;
}

void ClassOverview::placeRows()
{
    const int count = int(m_melodies.size());
    const int top = m_scroll->verticalScrollBar()->value() - m_rowsArea->y();
    const int first = std::max(0, top / rowHeight - spareRows);
    const int last
        = std::min(count, (top + m_scroll->viewport()->height()) / rowHeight + spareRows + 1);
    for (auto at = m_made.begin(); at != m_made.end();) {
        // The row with the keyboard stays, so that the keyboard is not lost.
        if ((at->first < first || at->first >= last) && !at->second->isAncestorOf(focusWidget())) {
            at->second->hide();
            at->second->deleteLater();
            at = m_made.erase(at);
        } else {
            ++at;
        }
    }
    for (int i = first; i < last; ++i) {
        QWidget *&row = m_made[i];
        if (!row) {
            row = makeRow(m_melodies[std::size_t(i)], std::size_t(i));
            markPlaying(i, row);
            markJoined(i, row);
            row->show();
        }
        row->setGeometry(0, i * rowHeight, m_rowsArea->width(), rowHeight);
    }
}

QWidget *ClassOverview::row(int index)
{
    if (index < 0 || index >= rowCount())
        return nullptr;
    // The rows' room is as tall as the list only once the layouts have run: a list just grown
    // would not scroll that far yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_scroll->ensureVisible(0, m_rowsArea->y() + index * rowHeight + rowHeight / 2, 0, rowHeight);
    placeRows();
    const auto made = m_made.find(index);
    return made == m_made.end() ? nullptr : made->second;
}

bool ClassOverview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rowsArea && event->type() == QEvent::Resize)
        placeRows();
    return QDialog::eventFilter(watched, event);
}

void ClassOverview::showClass(const form::ClassWork &work)
{
    // Made afresh: a row's index is its place in the class's order. Later: the row's own
    // button may be the one whose click is being handled.
    for (const auto &[index, row] : m_made) {
        row->hide();
        row->deleteLater();
    }
    m_made.clear();
    m_melodies = work.melodies();
    m_empty->setVisible(work.empty());
    m_rowsArea->setFixedHeight(int(m_melodies.size()) * rowHeight);
    m_present->setEnabled(!m_melodies.empty());
    const auto fill = [](QPlainTextEdit *lines, QLabel *heading, const QStringList &text) {
        lines->setPlainText(text.join(QLatin1Char('\n')));
        const int shown = std::min<int>(int(text.size()), 15);
        lines->setFixedHeight(lines->fontMetrics().lineSpacing() * shown + 12);
        lines->setVisible(!text.isEmpty());
        heading->setVisible(!text.isEmpty());
    };
    m_missingLines.clear();
    for (const form::ListedPupil &pupil : work.missing())
        m_missingLines << toText(form::listedLine(pupil));
    fill(m_missing, m_missingHeading,
        m_missingLines.isEmpty() && !work.classList().empty()
            ? QStringList { toText(design::overview::allHandedIn) }
            : m_missingLines);
    m_failedLines.clear();
    for (const form::FailedInput &failed : work.failed())
        m_failedLines << toText(failed.name) + QStringLiteral("　") + toText(failed.reason);
    fill(m_failed, m_failedHeading, m_failedLines);
    placeRows();
}

void ClassOverview::markPlaying(int index, QWidget *row)
{
    const bool playing = m_playing && int(*m_playing) == index;
    auto *play = row->findChild<QPushButton *>(QStringLiteral("play"));
    play->setText(toText(playing ? design::overview::stop : design::overview::play));
    QPalette palette = row->palette();
    palette.setColor(QPalette::Window,
        playing ? toColor(design::noteBackground(melody::Look::Chosen))
                : this->palette().color(QPalette::Window));
    row->setPalette(palette);
}

void ClassOverview::showPlaying(std::optional<std::size_t> row)
{
    m_playing = row;
    for (const auto &[index, made] : m_made)
        markPlaying(index, made);
}

void ClassOverview::showUndoable(bool undoable)
{
    m_undo->setEnabled(undoable);
}

// A row chosen to be joined says where it stands in the piece: 「つなげる　2」.
void ClassOverview::markJoined(int index, QWidget *row)
{
    auto *join = row->findChild<QCheckBox *>(QStringLiteral("join"));
    const auto at = std::find(m_joined.begin(), m_joined.end(), std::size_t(index));
    join->setChecked(at != m_joined.end());
    join->setText(toText(design::overview::join)
        + (at != m_joined.end() ? QStringLiteral("　%1").arg(at - m_joined.begin() + 1)
                                : QString()));
}

void ClassOverview::showJoined(const std::vector<std::size_t> &rows, bool playing)
{
    m_joined = rows;
    for (const auto &[index, made] : m_made)
        markJoined(index, made);
    for (QPushButton *b : { m_playJoined, m_writeJoined, m_printJoined })
        b->setEnabled(!rows.empty());
    m_playJoined->setText(toText(playing ? design::overview::stop : design::overview::playJoined));
}

void ClassOverview::showNamesHidden(bool hidden)
{
    m_hideNames->setChecked(hidden);
}

void ClassOverview::addPaths(const QStringList &paths)
{
    DiskFiles files;
    std::vector<form::ClassFiles::Item> items;
    for (const QString &path : paths)
        items.push_back(files.itemOf(path));
    m_class.Add(files, items);
}

void ClassOverview::keyPressEvent(QKeyEvent *event)
{
    // Delete on a row (its play or remove button has the keyboard) takes it out; the keyboard
    // goes on to the row that takes its place.
    if (const int index = indexOf(focusWidget()); event->key() == Qt::Key_Delete && index >= 0) {
        m_class.Remove(std::size_t(index));
        if (QWidget *next = row(std::min(index, rowCount() - 1)))
            next->findChild<QPushButton *>(QStringLiteral("play"))->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ClassOverview::closeEvent(QCloseEvent *event)
{
    m_class.Stop();
    QDialog::closeEvent(event);
}

void ClassOverview::dragEnterEvent(QDragEnterEvent *event)
{
    // Qt sends no drop for a drag that was not accepted on entering.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void ClassOverview::dropEvent(QDropEvent *event)
{
    // Links to the web are left out; a drop of nothing else gives an empty list and adds nothing.
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    addPaths(paths);
}
