#include "form1.h"

#include "designfonts.h"
#include "picturebutton.h"
#include "staffcanvas.h"

#include "melody/playback.h"
#include "melody/startup.h"
#include "sound/module1.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <cstdlib>

namespace {

const QColor white(255, 255, 255);
const QColor lightCyan(0, 255, 255);

// Left edges of the note grid's columns; the staff's notes are placed from them too.
constexpr std::array<int, melody::ColumnCount> columnLeft { 256, 304, 632, 680, 920, 1032, 1080,
    1144, 1256, 1304, 1408, 1456, 1520, 1568 };
constexpr int gridTop = 696;
constexpr int rowPitch = 48;
constexpr int noteButtonSide = 49;

constexpr std::array<int, 5> fixedNoteLeft { 168, 368, 544, 744, 1632 };
constexpr std::array<int, 3> restLeft { 448, 824, 1720 };
constexpr QSize markerSize { 73, 289 };

// Four lines, each ended by CR LF, that bring ラ level with the ラ row of the grid.
// (U+3000 is the ideographic space.)
const QString fixedNoteText = QStringLiteral(" \r\n\u3000 \r\n\u3000\r\nラ\r\n");
const QString restText = QStringLiteral("\u3000\r\n\u3000\r\n\u3000\r\n●\r\n");

QPixmap artwork(const QString &name)
{
    return QPixmap(QStringLiteral(":/artwork/%1").arg(name));
}

QPixmap builtInPicture(int row, melody::Look look)
{
    return artwork(QStringLiteral("%1%2.png")
                       .arg(look == melody::Look::Chosen ? "chosen" : "notename")
                       .arg(row));
}

QLabel *makeLabel(
    QWidget *parent, const char *name, const QString &text, const QFont &font, const QRect &rect)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(rect);
    return label;
}

PictureButton *makeButton(
    QWidget *parent, const QString &name, const QRect &rect, const QColor &background)
{
    auto *button = new PictureButton(parent);
    button->setObjectName(name);
    button->setGeometry(rect);
    button->setBackgroundColor(background);
    return button;
}

QPlainTextEdit *makeMarker(QWidget *parent, const QString &name, const QString &text, int left)
{
    auto *marker = new QPlainTextEdit(parent);
    marker->setObjectName(name);
    marker->setGeometry(QRect(QPoint(left, gridTop), markerSize));
    marker->setFont(designFont(DesignFont::Gothic, 24));
    marker->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    marker->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marker->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    marker->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    marker->document()->setDocumentMargin(2);
    QPalette palette = marker->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Base, QColor(128, 255, 255));
    // Disabled, it keeps the sunken edge of an enabled box; only its text turns grey.
    for (auto role :
        { QPalette::Light, QPalette::Midlight, QPalette::Dark, QPalette::Mid, QPalette::Shadow })
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    marker->setPalette(palette);
    // The box shows the lines; CR LF is how the text ends each of them.
    marker->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    marker->setEnabled(false);
    return marker;
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
    , m_pictureDirectory(QCoreApplication::applicationDirPath())
    , m_endProgram([] { std::_Exit(0); })
{
    registerDesignFontSubstitutes();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tonvelo\u3000by Vaskeri"));
    setGeometry(QRect(clientTopLeft, clientSize));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(192, 255, 255));
    setPalette(background);
    setAutoFillBackground(true);

    setupTopRow();
    setupPlayButtons();
    setupStaff();
    setupMarkers();
    setupNoteGrid();
    setupFocusOrder();
}

void Form1::setupTopRow()
{
    Label1 = makeLabel(this, "Label1", QStringLiteral("日本の音階を使って旋律を作ろう。"),
        designFont(DesignFont::Gothic, 60), QRect(24, 16, 1170, 80));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);

    Command1 = makeButton(this, "Command1", QRect(1608, 48, 113, 49), lightCyan);
    Command1->setText(QStringLiteral("初期画面"));
    Command1->setFont(designFont(DesignFont::Gothic, 14.25));

    Command5 = makeButton(this, "Command5", QRect(1752, 16, 137, 81), QColor(255, 192, 255));
    Command5->setText(QStringLiteral("終了"));
    Command5->setFont(designFont(DesignFont::Gothic, 20.25));

    connect(Command1, &PictureButton::clicked, this, &Form1::Command1_Click);
    connect(Command5, &PictureButton::clicked, this, &Form1::Command5_Click);
}

void Form1::setupPlayButtons()
{
    const QColor playGround(255, 128, 255);
    Command2 = makeButton(this, "Command2", QRect(432, 184, 92, 88), playGround);
    Command2->setPicture(artwork("play.png"));
    Label2 = makeLabel(this, "Label2", QStringLiteral("２小節再生"),
        designFont(DesignFont::Mincho, 24), QRect(536, 240, 148, 33));

    Command3 = makeButton(this, "Command3", QRect(1104, 160, 132, 112), playGround);
    Command3->setPicture(artwork("play.png"));
    Label3 = makeLabel(this, "Label3", QStringLiteral("４小節再生"),
        designFont(DesignFont::Mincho, 24), QRect(1256, 240, 148, 33));

    connect(Command2, &PictureButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &PictureButton::clicked, this, &Form1::Command3_Click);
}

void Form1::setupStaff()
{
    Picture1 = new StaffCanvas(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(16, 312, 1852, 353);
    Picture1->setBackgroundPicture(QImage(QStringLiteral(":/artwork/staff.png")));
}

void Form1::setupNoteGrid()
{
    // Made in index order: where neighbours overlap by their shared pixel, the later one lies
    // on top.
    for (int n = 0; n < melody::ButtonCount; ++n) {
        const int column = melody::columnOf(n);
        const int row = melody::rowOf(n);
        const int width = melody::isQuarterColumn(column) ? 2 * noteButtonSide : noteButtonSide;
        auto *button = makeButton(this, QStringLiteral("Command4(%1)").arg(n),
            QRect(columnLeft[column], gridTop + rowPitch * row, width, noteButtonSide), QColor());
        button->setPicture(builtInPicture(row, melody::Look::Normal));
        connect(button, &PictureButton::clicked, this, [this, n] { Command4_Click(n); });
        Command4[n] = button;
    }
}

void Form1::setupMarkers()
{
    for (std::size_t i = 0; i < Text1.size(); ++i)
        Text1[i]
            = makeMarker(this, QStringLiteral("Text1(%1)").arg(i), fixedNoteText, fixedNoteLeft[i]);
    for (std::size_t i = 0; i < Text2.size(); ++i)
        Text2[i] = makeMarker(this, QStringLiteral("Text2(%1)").arg(i), restText, restLeft[i]);
}

void Form1::setupFocusOrder()
{
    QWidget *previous = Picture1;
    auto chain = [&](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    chain(Command1);
    chain(Command2);
    chain(Command3);
    for (auto *button : Command4)
        chain(button);
    chain(Command5);
    Picture1->setFocus();
}

void Form1::Load()
{
    if (!melody::OutputDeviceExists()) {
        QApplication::beep();
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
            QStringLiteral("ご使用の環境では、MIDI音源を使用できません。"), QMessageBox::Ok, this);
        box.exec();
        return;
    }
    melody::StartUp(m_model, *this);
}

int Form1::StemX(int column) const
{
    int x = Command4[melody::buttonAt(column, 0)]->x();
    if (column < 2)
        x += 20;
    if (column < 4)
        x += 10;
    if (column > 3)
        x += 30;
    return x;
}

int Form1::HeadY(int choice)
{
    // Even steps of 10 would miss the staff's lines and spaces; these bring each head onto its
    // own: D5 C5 A4 G4 E4 D4.
    constexpr std::array<int, melody::PitchTableSize> correction { 0, -15, -12, 1, 1, 16, 16 };
    return 10 * choice + 152 + correction[choice];
}

void Form1::drawFlag(int column, int choice)
{
    Picture1->drawArc(QPointF(StemX(column) + 2, HeadY(choice) - 20), 55, 4, 0, 1.57, Qt::black);
}

void Form1::RedrawScore()
{
    const auto &choice = m_model.ColumnChoice;
    Picture1->clear();
    Picture1->setDrawWidth(4);
    Picture1->setFillColor(Qt::black);
    for (int i = 0; i < melody::ColumnCount; ++i) {
        const int v = choice[i];
        if (v == 0)
            continue;
        Picture1->drawLine(
            QPointF(StemX(i), HeadY(v)), QPointF(StemX(i), HeadY(v) - 80), Qt::black);
        Picture1->drawEllipse(QPointF(StemX(i) - 13, HeadY(v)), 13, 0.7, Qt::black);
    }
    for (int i = 0; i < melody::ColumnCount; ++i) {
        const int v = choice[i];
        if (melody::isFirstOfPair(i) && v > 0) {
            if (const int w = choice[i + 1]; w > 0) {
                Picture1->setDrawWidth(10);
                Picture1->drawLine(QPointF(StemX(i) + 2, HeadY(v) - 80),
                    QPointF(StemX(i + 1) - 4, HeadY(w) - 80), Qt::black);
            } else {
                Picture1->setDrawWidth(6);
                drawFlag(i, v);
            }
        }
        if (melody::isSecondOfPair(i) && choice[i - 1] == 0 && v > 0) {
            Picture1->setDrawWidth(5);
            drawFlag(i, v);
        }
    }
}

QString Form1::picturePath(int row, melody::Look look) const
{
    const int number = (look == melody::Look::Chosen ? 30 : 20) + row;
    return QStringLiteral("%1/%2.jpg").arg(m_pictureDirectory).arg(number);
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
    Command4[button]->setBackgroundColor(look == melody::Look::Chosen ? lightCyan : white);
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
    platform::midiOutClose(Module1::hMidiOut);
    m_endProgram();
}

void Form1::Command2_Click()
{
    melody::PlayTwoBars(m_model);
}

void Form1::Command3_Click()
{
    melody::PlayFourBars(m_model);
}
