#include "form1.h"

#include "accessibility.h"
#include "designfonts.h"
#include "designlook.h"
#include "melodyfiles.h"
#include "picturebutton.h"
#include "staffcanvas.h"

#include "design/access.h"
#include "design/fit.h"
#include "design/layout.h"
#include "design/pictures.h"
#include "design/score.h"
#include "design/texts.h"
#include "melody/playback.h"
#include "melody/startup.h"
#include "sound/module1.h"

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

QPixmap artwork(const QString &name)
{
    return QPixmap(QStringLiteral(":/artwork/%1").arg(name));
}

QPixmap builtInPicture(int row, melody::Look look)
{
    return artwork(QString::fromStdString(design::builtInPictureName(row, look)));
}

QLabel *makeLabel(QWidget *parent, const design::Control &c)
{
    auto *label = new QLabel(toText(c.text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (c.foreground) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, toColor(*c.foreground));
        label->setPalette(palette);
    }
    return label;
}

PictureButton *makeButton(QWidget *parent, const design::Control &c)
{
    auto *button = new PictureButton(parent);
    button->setBackgroundColor(toColor(c.background));
    if (!c.text.empty())
        button->setText(toText(c.text));
    if (c.picture == design::Picture::Play)
        button->setPicture(artwork(QStringLiteral("play.png")));
    else if (c.picture == design::Picture::NoteName)
        button->setPicture(builtInPicture(melody::rowOf(c.index), melody::Look::Normal));
    return button;
}

StaffCanvas *makeStaff(QWidget *parent)
{
    auto *staff = new StaffCanvas(parent);
    staff->setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
    return staff;
}

QPlainTextEdit *makeMarker(QWidget *parent, const design::Control &c)
{
    auto *marker = new QPlainTextEdit(parent);
    marker->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    marker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marker->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    QPalette palette = marker->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, toColor(c.background));
    // Disabled, it keeps the sunken edge of an enabled box; only its text turns grey.
    for (auto role :
        { QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid, QPalette::Shadow })
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    marker->setPalette(palette);
    // The box shows the lines; CR LF is how the text ends each of them.
    marker->setPlainText(toText(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    marker->setEnabled(c.enabled);
    return marker;
}

QWidget *makeControl(QWidget *parent, const design::Control &c)
{
    switch (c.kind) {
    case design::Kind::Label:
        return makeLabel(parent, c);
    case design::Kind::Button:
        return makeButton(parent, c);
    case design::Kind::PictureBox:
        return makeStaff(parent);
    case design::Kind::TextBox:
        break;
    }
    return makeMarker(parent, c);
}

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
    m_files = new MelodyFiles(*this);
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
    connect(Command1, &PictureButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &PictureButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &PictureButton::clicked, this, &Form1::Command3_Click);
    connect(Command5, &PictureButton::clicked, this, &Form1::Command5_Click);
    connect(Command6, &PictureButton::clicked, this, &Form1::Command6_Click);
    m_noteButtons = new QButtonGroup(this);
    m_noteButtons->setExclusive(false);
    for (int n = 0; n < melody::ButtonCount; ++n) {
        m_noteButtons->addButton(Command4[n], n);
        // The arrow keys move within the grid as a grid, not along the focus order.
        Command4[n]->installEventFilter(this);
    }
    connect(m_noteButtons, &QButtonGroup::idClicked, this, &Form1::Command4_Click);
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
    showMelodyText();
}

void Form1::applyScale(double scale)
{
    m_scale = scale;
    const auto &table = design::controls();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const design::Control &c = table[i];
        QWidget *control = m_controls[i];
        const QRect place = toRect(design::scaled(c.rect, scale));
        if (c.face != design::Face::None)
            control->setFont(designFont(c.face, c.points, scale));
        switch (c.kind) {
        case design::Kind::Label:
            // Sized to its text: the design's rectangle is what the design's fonts give.
            control->setGeometry(QRect(place.topLeft(), control->sizeHint()));
            continue;
        case design::Kind::Button:
            static_cast<PictureButton *>(control)->setScale(scale);
            break;
        case design::Kind::PictureBox:
            static_cast<StaffCanvas *>(control)->setScale(scale);
            break;
        case design::Kind::TextBox:
            static_cast<QPlainTextEdit *>(control)->document()->setDocumentMargin(2 * scale);
            break;
        }
        control->setGeometry(place);
    }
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

void Form1::Load()
{
    if (!Module1::OutputDeviceExists()) {
        QApplication::beep();
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
            toText(design::noDeviceMessage), QMessageBox::Ok, this);
        // In the design's typeface, which has the message's glyphs wherever the program runs.
        QFont font = box.font();
        font.setFamilies({ toText(design::gothicFamily) });
        box.setFont(font);
        box.exec();
        return;
    }
    melody::StartUp(m_model, *this);
}

void Form1::RedrawScore()
{
    design::RedrawScore(m_model.ColumnChoice, *Picture1);
    showMelodyText();
}

void Form1::showMelodyText()
{
    Picture1->setMelodyText(toText(design::staffText(m_model.ColumnChoice)));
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
    Command4[button]->setChosen(m_model.ButtonOn[button] != 0);
}

void Form1::Command1_Click()
{
    melody::ResetNoteGrid(m_model, *this);
    Picture1->clear();
    showMelodyText();
}

void Form1::Command4_Click(int index)
{
    melody::PressNoteButton(m_model, *this, index);
    RedrawScore();
}

void Form1::Command5_Click()
{
    // Nothing is lost by a click: the melody is kept for the menu's "last melody".
    m_files->keepLastMelody();
    Module1::CloseOutput();
    m_endProgram();
}

void Form1::Command6_Click()
{
    m_files->menu()->popup(Command6->mapToGlobal(QPoint(0, Command6->height())));
}

void Form1::OpenMelody(const melody::Choices &choices)
{
    melody::ChooseMelody(m_model, *this, choices);
    RedrawScore();
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    m_files->menu()->popup(event->globalPos());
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
    m_files->openPath(path);
}

void Form1::closeEvent(QCloseEvent *event)
{
    m_files->keepLastMelody();
    QWidget::closeEvent(event);
}

void Form1::Command2_Click()
{
    melody::PlayTwoBars(m_model);
}

void Form1::Command3_Click()
{
    melody::PlayFourBars(m_model);
}
