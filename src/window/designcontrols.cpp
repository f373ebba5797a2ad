#include "designcontrols.h"

#include "desktop/designfonts.h"
#include "desktop/designlook.h"
#include "picturebutton.h"
#include "staffcanvas.h"

#include "design/fit.h"
#include "design/pictures.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

QPixmap artwork(const QString &name)
{
    return QPixmap(QStringLiteral(":/artwork/%1").arg(name));
}

QLabel *makeLabel(QWidget *parent, const design::Control &c)
{
    auto *label = new QLabel(toText(c.text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Only a row that names a text colour changes the palette; the others keep the inherited one.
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
    // A row with neither of these pictures keeps a button with its text alone. A note name button
    // starts in the Normal look.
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
    // The text edit has no alignment setter of its own, so the centring goes in as the document's
    // default option.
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

} // namespace

QPixmap builtInPicture(int row, melody::Look look)
{
    return artwork(QString::fromStdString(design::builtInPictureName(row, look)));
}

QWidget *makeControl(QWidget *parent, const design::Control &c)
{
    // Without a default, the compiler can point out a kind added later, which would otherwise
    // silently become a marker.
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

void placeControl(QWidget *control, const design::Control &c, double scale)
{
    const QRect place = toRect(design::scaled(c.rect, scale));
    // The font goes in before the switch because a label's sizeHint is measured with it; set
    // afterwards, the label would keep the size of its old font.
    if (c.face != design::Face::None)
        control->setFont(designFont(c.face, c.points, scale));
    switch (c.kind) {
    case design::Kind::Label:
        // Sized to its text: the design's rectangle is what the design's fonts give.
        control->setGeometry(QRect(place.topLeft(), control->sizeHint()));
        return;
    case design::Kind::Button:
        static_cast<PictureButton *>(control)->setScale(scale);
        break;
    case design::Kind::PictureBox:
        static_cast<StaffCanvas *>(control)->setScale(scale);
        break;
    case design::Kind::TextBox:
        // The margin grows with the font: 2 pixels at scale 1, 3 at scale 1.5.
        static_cast<QPlainTextEdit *>(control)->document()->setDocumentMargin(2 * scale);
        break;
    }
    control->setGeometry(place);
}
