#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A push button of the graphical kind: a flat background colour, a picture centred on it (cut
// off where the button is narrower), an optional caption, and the classic raised edge. Without
// a background colour of its own it shows the platform's button face.
//
// Shown at a scale, the picture is drawn that much smaller from its full-size pixels at the
// screen's own resolution.
//
// A button that stands for a choice tells assistive technology whether it is chosen, as a check
// box would. Its owner sets that; a click does not (Qt's own checkable buttons would toggle, and
// in a button group would take all but one out of the tab order).
class PictureButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit PictureButton(QWidget *parent = nullptr);

    void setPicture(const QPixmap &picture);
    const QPixmap &picture() const { return m_picture; }
    // An invalid colour puts back the platform's button face.
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    QColor faceColor() const;
    void setScale(double scale);
    double scale() const { return m_scale; }
    void setChoosable(bool choosable) { m_choosable = choosable; }
    bool isChoosable() const { return m_choosable; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // At the resolution painted at: the screen's, or that of a picture the button is rendered
    // into.
    const QPixmap &shownPicture(double ratio);

    QPixmap m_picture;
    QPixmap m_shown; // m_picture at the scale and resolution it was last drawn at
    QColor m_background;
    double m_scale = 1;
    bool m_choosable = false;
    bool m_chosen = false;
};
