#include "presentationwindow.h"

#include "desktop/designfonts.h"
#include "desktop/designlook.h"
#include "desktop/exports.h"

#include "design/texts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <map>

namespace {

QFont fontOf(double pixels)
{
    QFont font = designFont(design::Face::Gothic, 10);
    font.setPixelSize(std::max(1, int(pixels)));
    return font;
}

std::optional<form::PresentationKey> keyOf(int key)
{
    static const std::map<int, form::PresentationKey> keys {
        { Qt::Key_Left, form::PresentationKey::Left },
        { Qt::Key_Right, form::PresentationKey::Right },
        { Qt::Key_Up, form::PresentationKey::Up },
        { Qt::Key_Down, form::PresentationKey::Down },
        { Qt::Key_PageUp, form::PresentationKey::PageUp },
        { Qt::Key_PageDown, form::PresentationKey::PageDown },
        { Qt::Key_Home, form::PresentationKey::Home },
        { Qt::Key_End, form::PresentationKey::End },
        { Qt::Key_Space, form::PresentationKey::Space },
        { Qt::Key_Return, form::PresentationKey::Enter },
        { Qt::Key_Enter, form::PresentationKey::Enter },
        { Qt::Key_F5, form::PresentationKey::F5 },
        { Qt::Key_Escape, form::PresentationKey::Escape },
    };
    const auto at = keys.find(key);
    return at == keys.end() ? std::nullopt : std::optional(at->second);
}

} // namespace

PresentationWindow::PresentationWindow(form::ClassForm &classForm, QWidget *overview)
    : QWidget(overview, Qt::Window)
    , m_presentation(classForm, *this)
{
    setObjectName(QStringLiteral("Presentation"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFocusPolicy(Qt::StrongFocus);

    // The controls in one row, or on a narrow screen the playing ones above the others.
    m_controls = new QWidget(this);
    m_rows = new QBoxLayout(QBoxLayout::LeftToRight, m_controls);
    m_rows->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *other = new QHBoxLayout;
    m_rows->addLayout(row);
    m_rows->addLayout(other);
    m_previous = button(design::presentation::previous, "previous");
    m_play = button(design::overview::play, "play");
    m_next = button(design::presentation::next, "next");
    m_joined = button(design::overview::playJoined, "playJoined");
    m_noteNames = button(design::presentation::noteNames, "noteNames");
    m_fingering = button(design::presentation::fingering, "fingering");
    m_hideNames = button(design::overview::hideNames, "hideNames");
    for (QPushButton *b : { m_noteNames, m_fingering, m_hideNames })
        b->setCheckable(true);
    m_close = button(design::overview::close, "close");
    for (QWidget *w : std::initializer_list<QWidget *> { m_previous, m_play, m_next, m_joined })
        row->addWidget(w);
    row->addStretch();
    other->addStretch();
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_noteNames, m_fingering, m_hideNames, m_close })
        other->addWidget(w);

    connect(m_previous, &QPushButton::clicked, this, [this] { m_presentation.Previous(); });
    connect(m_play, &QPushButton::clicked, this, [this] { m_presentation.Play(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_presentation.Next(); });
    connect(m_joined, &QPushButton::clicked, this, [this] { m_presentation.PlayJoined(); });
    connect(m_noteNames, &QPushButton::clicked, this,
        [this](bool on) { m_presentation.ShowNoteNames(on); });
    connect(m_fingering, &QPushButton::clicked, this,
        [this](bool on) { m_presentation.ShowFingering(on); });
    connect(m_hideNames, &QPushButton::clicked, this,
        [this](bool on) { m_presentation.HideNames(on); });
    connect(m_close, &QPushButton::clicked, this, [this] { m_presentation.Leave(); });
}

QPushButton *PresentationWindow::button(std::string_view text, const char *name)
{
    auto *b = new QPushButton(toText(text), m_controls);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

void PresentationWindow::open(std::size_t row, QScreen *screen)
{
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
    setFocus();
    m_presentation.Open(row);
}

void PresentationWindow::arrange()
{
    m_layout = design::presentationLayout(
        { double(width()), double(height()) }, m_presented.noteNames, m_presented.fingering);
    m_systems.assign(m_layout.systems.size(), QImage());
    m_controls->setGeometry(toRect(m_layout.controls));
    m_rows->setDirection(
        m_layout.controlRows > 1 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    const int spacing = m_layout.controls.left;
    m_rows->setSpacing(spacing);
    const QFont font = fontOf(m_layout.controlSize);
    const int rowHeight
        = (m_layout.controls.height - (m_layout.controlRows - 1) * spacing) / m_layout.controlRows;
    for (QWidget *w : m_controls->findChildren<QWidget *>()) {
        w->setFont(font);
        w->setFixedHeight(rowHeight);
    }
    update();
}

void PresentationWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void PresentationWindow::showPresented(const form::Presented &presented)
{
    const bool relaid = presented.noteNames != m_presented.noteNames
        || presented.fingering != m_presented.fingering || m_layout.systems.empty();
    const bool redrawn = relaid || presented.choices != m_presented.choices;
    m_presented = presented;
    setWindowTitle(toText(presented.title));
    setAccessibleName(toText(presented.who.empty() ? presented.position : presented.who));
    setAccessibleDescription(toText(presented.staffText));
    m_play->setText(toText(presented.playing && !presented.joinedPlaying ? design::overview::stop
                                                                         : design::overview::play));
    m_joined->setText(
        toText(presented.joinedPlaying ? design::overview::stop : design::overview::playJoined));
    m_joined->setVisible(presented.joinable);
    m_previous->setEnabled(!presented.first);
    m_next->setEnabled(!presented.last);
    m_noteNames->setChecked(presented.noteNames);
    m_fingering->setChecked(presented.fingering != design::Fingering::None);
    m_fingering->setVisible(presented.fingerable);
    m_hideNames->setChecked(presented.namesHidden);
    if (relaid)
        arrange();
    else if (redrawn)
        m_systems.assign(m_layout.systems.size(), QImage());
    update();
}

void PresentationWindow::showSounding(std::optional<int> event)
{
    if (event == m_sounding)
        return;
    for (const std::optional<int> &mark : { m_sounding, event })
        if (mark)
            update(toRect(design::soundingBox(m_layout, *mark)));
    m_sounding = event;
}

void PresentationWindow::endPresentation()
{
    m_sounding.reset();
    hide();
    if (parentWidget())
        parentWidget()->activateWindow();
}

void PresentationWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(fontOf(m_layout.whoSize));
    const QRect who = toRect(m_layout.who);
    painter.drawText(who, Qt::AlignLeft | Qt::AlignVCenter,
        painter.fontMetrics().elidedText(toText(m_presented.who), Qt::ElideRight, who.width()));
    painter.setFont(fontOf(m_layout.positionSize));
    painter.drawText(
        toRect(m_layout.position), Qt::AlignRight | Qt::AlignVCenter, toText(m_presented.position));

    const double ratio = devicePixelRatioF();
    for (std::size_t i = 0; i < m_layout.systems.size(); ++i) {
        const design::StaffSystem &system = m_layout.systems[i];
        QImage &image = m_systems[i];
        if (image.isNull() || image.devicePixelRatio() != ratio)
            image = exports::systemImage(
                system, m_presented.choices, m_presented.noteNames, ratio, m_presented.fingering);
        painter.drawImage(QPointF(system.place.left + design::staffBorder,
                              system.place.top + design::staffBorder),
            image);
    }
    // Marked as with a highlighter: the white under the mark takes its colour, the ink stays.
    if (m_sounding) {
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(
            toRect(design::soundingBox(m_layout, *m_sounding)), toColor(design::soundingColor));
    }
}

void PresentationWindow::keyPressEvent(QKeyEvent *event)
{
    const auto key = keyOf(event->key());
    if (key && !event->isAutoRepeat() && m_presentation.Key(*key))
        return;
    QWidget::keyPressEvent(event);
}

void PresentationWindow::closeEvent(QCloseEvent *event)
{
    m_presentation.Leave();
    QWidget::closeEvent(event);
}
