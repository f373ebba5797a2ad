#include "form1.h"

#include "accessibility.h"
#include "classoverview.h"
#include "designcontrols.h"
#include "desktop/designfonts.h"
#include "desktop/designlook.h"
#include "picturebutton.h"
#include "staffcanvas.h"

#include "design/access.h"
#include "design/fit.h"
#include "design/layout.h"
#include "design/pictures.h"
#include "design/score.h"
#include "design/texts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

std::optional<design::GridMove> gridMove(const QKeyEvent &key)
{
    if (key.modifiers() & ~Qt::KeypadModifier)
        return std::nullopt;
    switch (key.key()) {
    case Qt::Key_Left:
        return design::GridMove::Left;
    case Qt::Key_Right:
        return design::GridMove::Right;
    case Qt::Key_Up:
        return design::GridMove::Up;
    case Qt::Key_Down:
        return design::GridMove::Down;
    case Qt::Key_Home:
        return design::GridMove::First;
    case Qt::Key_End:
        return design::GridMove::Last;
    default:
        return std::nullopt;
    }
}

QSize clientSize(double scale)
{
    const design::Size size = design::scaledClient(scale);
    return QSize(int(size.width), int(size.height));
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
    , m_pictureDirectory(QCoreApplication::applicationDirPath())
    , m_endProgram([] { std::_Exit(0); })
    , m_tell([this](const QString &message) {
        QMessageBox::warning(this, QGuiApplication::applicationDisplayName(), message);
    })
    , m_files(*this, m_form)
    , m_form(*this, m_files)
{
    registerDesignFontSubstitutes();
    installAccessibleInterfaces();
    const design::Window &designed = design::window();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(toText(designed.caption));
    QPalette background = palette();
    background.setColor(QPalette::Window, toColor(designed.background));
    setPalette(background);
    setAutoFillBackground(true);

    setupControls();
    findControls();
    connectHandlers();
    setupFocusOrder();
    setAcceptDrops(true);
    setupAccessibility();

    const QPoint place(designed.client.left, designed.client.top);
    QScreen *screen = QGuiApplication::screenAt(place);
    fitToScreen(screen ? screen : QGuiApplication::primaryScreen(), place);
}

void Form1::setupControls()
{
    for (const design::Control &c : design::controls()) {
        QWidget *control = makeControl(this, c);
        control->setObjectName(QString::fromStdString(c.name));
        m_controls.push_back(control);
    }
}

void Form1::findControls()
{
    auto named = [this]<typename T>(T *&member, const QString &name) {
        member = findChild<T *>(name, Qt::FindDirectChildrenOnly);
        Q_ASSERT(member);
    };
    named(Label1, QStringLiteral("Label1"));
    named(Label2, QStringLiteral("Label2"));
    named(Label3, QStringLiteral("Label3"));
    named(Command1, QStringLiteral("Command1"));
    named(Command2, QStringLiteral("Command2"));
    named(Command3, QStringLiteral("Command3"));
    named(Command5, QStringLiteral("Command5"));
    named(Command6, QStringLiteral("Command6"));
    named(Picture1, QStringLiteral("Picture1"));
    for (int n = 0; n < melody::ButtonCount; ++n)
        named(Command4[n], QString::fromStdString(design::noteButtonName(n)));
    for (std::size_t i = 0; i < Text1.size(); ++i)
        named(Text1[i], QStringLiteral("Text1(%1)").arg(i));
    for (std::size_t i = 0; i < Text2.size(); ++i)
        named(Text2[i], QStringLiteral("Text2(%1)").arg(i));
}

void Form1::connectHandlers()
{
    connect(Command1, &PictureButton::clicked, this, [this] { m_form.Command1_Click(); });
    connect(Command2, &PictureButton::clicked, this, [this] { m_form.Command2_Click(); });
    connect(Command3, &PictureButton::clicked, this, [this] { m_form.Command3_Click(); });
    connect(Command5, &PictureButton::clicked, this, [this] { m_form.Command5_Click(); });
    connect(Command6, &PictureButton::clicked, this, [this] { m_form.Command6_Click(); });
    m_noteButtons = new QButtonGroup(this);
    m_noteButtons->setExclusive(false);
    for (int n = 0; n < melody::ButtonCount; ++n) {
        m_noteButtons->addButton(Command4[n], n);
        // The arrow keys move within the grid as a grid, not along the focus order.
        Command4[n]->installEventFilter(this);
    }
    connect(m_noteButtons, &QButtonGroup::idClicked, this,
        [this](int index) { m_form.Command4_Click(index); });
}

void Form1::setupFocusOrder()
{
    QWidget *previous = nullptr;
    for (const std::string &name : design::focusOrder()) {
        auto *next = findChild<QWidget *>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
        if (previous)
            setTabOrder(previous, next);
        else
            next->setFocus();
        previous = next;
    }
}

void Form1::setupAccessibility()
{
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        const design::Accessible a = design::accessibleFor(design::controls()[i].name);
        m_controls[i]->setAccessibleName(toText(a.name));
        m_controls[i]->setAccessibleDescription(toText(a.description));
    }
    for (PictureButton *button : Command4)
        button->setChoosable(true);
    m_form.RedrawScore();
}

void Form1::applyScale(double scale)
{
    m_scale = scale;
    const auto &table = design::controls();
    for (std::size_t i = 0; i < table.size(); ++i)
        placeControl(m_controls[i], table[i], scale);
}

QMargins Form1::frameExtents() const
{
    if (m_frameKnown) {
        const QRect frame = frameGeometry(), client = geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    // The design's own: its client area's place is that of a window whose frame and caption
    // start at the screen's top-left corner, with the side frame as wide at the bottom.
    const design::Rect &client = design::window().client;
    return QMargins(client.left, client.top, client.left, client.left);
}

void Form1::fitToScreen(QScreen *screen, QPoint place)
{
    if (!screen || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QMargins frame = frameExtents();
    const QRect available = screen->availableGeometry();
    const double scale = design::fitScale({ double(available.width()), double(available.height()) },
        { double(frame.left() + frame.right()), double(frame.top() + frame.bottom()) });
    // Where the designed place would put the frame outside the room, the window moves in.
    QRect framed = QRect(place, clientSize(scale)).marginsAdded(frame);
    framed.moveLeft(std::max(
        available.left(), std::min(framed.left(), available.right() + 1 - framed.width())));
    framed.moveTop(std::max(
        available.top(), std::min(framed.top(), available.bottom() + 1 - framed.height())));
    applyScale(scale);
    setGeometry(framed.marginsRemoved(frame));
    followScreen(screen);
}

// A change of the room the screen has (a panel added, another resolution) fits the window anew.
void Form1::followScreen(QScreen *screen)
{
    if (screen == m_screen)
        return;
    if (m_screen)
        disconnect(m_screen, nullptr, this, nullptr);
    m_screen = screen;
    connect(screen, &QScreen::availableGeometryChanged, this,
        [this] { fitToScreen(m_screen, geometry().topLeft()); });
}

void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QWindow *window = windowHandle();
    if (!window || m_watchingWindow)
        return;
    m_watchingWindow = true;
    window->installEventFilter(this);
    connect(window, &QWindow::screenChanged, this,
        [this](QScreen *screen) { fitToScreen(screen, geometry().topLeft()); });
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A size the window was not fitted to, by the user or the window manager: the design
    // follows it, still whole and never above its own size.
    if (size() == clientSize(m_scale))
        return;
    const double scale = design::fitScale({ double(width()), double(height()) });
    if (scale != m_scale)
        applyScale(scale);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !m_frameKnown
        && windowHandle()->isExposed()) {
        // On the screen at last, the window manager's frame is known: fit with it.
        m_frameKnown = true;
        fitToScreen(screen(), geometry().topLeft());
    } else if (event->type() == QEvent::KeyPress) {
        const int button = m_noteButtons->id(qobject_cast<QAbstractButton *>(watched));
        if (button >= 0 && moveInGrid(button, *static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool Form1::moveInGrid(int button, const QKeyEvent &key)
{
    const std::optional<design::GridMove> move = gridMove(key);
    if (!move)
        return false;
    Command4[design::gridNeighbour(button, *move)]->setFocus(Qt::TabFocusReason);
    return true;
}

void Form1::showStartUpMessage(std::string_view message)
{
    QApplication::beep();
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), toText(message),
        QMessageBox::Ok, this);
    // In the design's typeface, which has the message's glyphs wherever the program runs.
    QFont font = box.font();
    font.setFamilies({ toText(design::gothicFamily) });
    box.setFont(font);
    box.exec();
}

void Form1::tell(std::string_view message)
{
    m_tell(toText(message));
}

design::Painter &Form1::staff()
{
    return *Picture1;
}

void Form1::showStaffText(const std::string &text)
{
    Picture1->setMelodyText(toText(text));
}

void Form1::showMenu()
{
    m_files.menu()->popup(Command6->mapToGlobal(QPoint(0, Command6->height())));
}

void Form1::endProgram()
{
    m_endProgram();
}

// The designed caption alone until the melody belongs to a file or a pupil; then the file's
// name before it, marked while the melody differs from the file, and whose the melody is.
void Form1::showFileName(const std::string &name, bool changed, const std::string &pupil)
{
    QString title = toText(design::window().caption);
    if (!pupil.empty())
        title = toText(pupil) + QStringLiteral(" — ") + title;
    if (!name.empty())
        title = toText(name) + QStringLiteral("[*] — ") + title;
    setWindowTitle(title);
    setWindowModified(changed);
}

void Form1::showClassOverview(bool noteNames, design::Fingering fingering)
{
    if (!m_overview)
        m_overview = new ClassOverview(this, m_files);
    m_overview->open(noteNames, fingering);
}

QString Form1::picturePath(int row, melody::Look look) const
{
    return QStringLiteral("%1/%2").arg(
        m_pictureDirectory, QString::fromStdString(design::pictureFileName(row, look)));
}

void Form1::setPicture(int button, melody::Look look)
{
    // Read afresh on every change of look: through QImage, since QPixmap::load would answer
    // from its cache for a file replaced within the same second. A missing or unreadable file
    // leaves the button with the built-in picture of the same look.
    const int row = melody::rowOf(button);
    QImage picture;
    if (picture.load(picturePath(row, look)))
        Command4[button]->setPicture(QPixmap::fromImage(picture));
    else
        Command4[button]->setPicture(builtInPicture(row, look));
    showChosenState(button);
}

void Form1::setBackground(int button, melody::Look look)
{
    Command4[button]->setBackgroundColor(toColor(design::noteBackground(look)));
    showChosenState(button);
}

// Every change of ButtonOn is followed by a change of the button's look: what assistive
// technology is told follows with it.
void Form1::showChosenState(int button)
{
    Command4[button]->setChosen(m_form.model().ButtonOn[button] != 0);
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    m_files.menu()->popup(event->globalPos());
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (!MelodyFiles::droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QString path = MelodyFiles::droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    m_files.openPath(path);
}

void Form1::closeEvent(QCloseEvent *event)
{
    m_form.Closing();
    QWidget::closeEvent(event);
}
