#include "form1.h"

#include "designfonts.h"
#include "melodyfiles.h"
#include "picturebutton.h"
#include "staffcanvas.h"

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
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>

#include <cstdlib>

namespace {

QColor toColor(design::Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QColor toColor(const std::optional<design::Rgb> &rgb)
{
    return rgb ? toColor(*rgb) : QColor();
}

QRect toRect(const design::Rect &r)
{
    return QRect(r.left, r.top, r.width, r.height);
}

QString toText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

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
    label->setFont(designFont(c.face, c.points));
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
    if (!c.text.empty()) {
        button->setText(toText(c.text));
        button->setFont(designFont(c.face, c.points));
    }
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
    marker->setFont(designFont(c.face, c.points));
    marker->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    marker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marker->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    marker->document()->setDocumentMargin(2);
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

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
    , m_pictureDirectory(QCoreApplication::applicationDirPath())
    , m_endProgram([] { std::_Exit(0); })
{
    registerDesignFontSubstitutes();
    const design::Window &designed = design::window();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(toText(designed.caption));
    setGeometry(toRect(designed.client));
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
}

void Form1::setupControls()
{
    for (const design::Control &c : design::controls()) {
        QWidget *control = makeControl(this, c);
        control->setObjectName(QString::fromStdString(c.name));
        control->setGeometry(toRect(c.rect));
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
    for (int n = 0; n < melody::ButtonCount; ++n)
        m_noteButtons->addButton(Command4[n], n);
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

void Form1::Load()
{
    if (!Module1::OutputDeviceExists()) {
        QApplication::beep();
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
            toText(design::noDeviceMessage), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    melody::StartUp(m_model, *this);
}

void Form1::RedrawScore()
{
    design::RedrawScore(m_model.ColumnChoice, *Picture1);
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
}

void Form1::setBackground(int button, melody::Look look)
{
    Command4[button]->setBackgroundColor(toColor(design::noteBackground(look)));
}

void Form1::Command1_Click()
{
    melody::ResetNoteGrid(m_model, *this);
    Picture1->clear();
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
    melody::SetMelody(m_model, *this, choices);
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
