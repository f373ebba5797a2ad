#pragma once

#include <QAbstractButton>
#include <QPixmap>

// A push button of the graphical kind: a flat background colour, a picture centred on it (cut
// off where the button is narrower), an optional caption, and the classic raised edge. Without
// a background colour of its own it shows the platform's button face.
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

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    QPixmap m_picture;
    QColor m_background;
};
