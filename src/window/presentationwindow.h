#pragma once

// The class's presentation in the window (the overview's 「発表」): a window of its own, full
// screen on the screen the overview is on, that shows what form::Presentation says as the
// design lays it out for that screen (design/presentation.h). The staff's systems are drawn
// afresh at the screen's resolution whenever the melody, the note names, the fingering or the
// size change, and only when the window is painted: a melody that follows another in a joined
// piece costs the playback nothing. The note sounding is marked over them. Keys go to the
// presentation (its buttons take no keyboard focus), so that a presenter's remote works
// whatever was clicked.

#include "form/presentation.h"

#include "design/presentation.h"

#include <QImage>
#include <QWidget>

#include <vector>

class QBoxLayout;
class QPushButton;

class PresentationWindow : public QWidget, private form::PresentationView {
    Q_OBJECT

public:
    PresentationWindow(form::ClassForm &classForm, QWidget *overview);

    form::Presentation &presentation() { return m_presentation; }
    // Shown from the melody of `row`, full screen on `screen`.
    void open(std::size_t row, QScreen *screen);

    const design::PresentationLayout &layout() const { return m_layout; }
    const form::Presented &presented() const { return m_presented; }
    std::optional<int> sounding() const { return m_sounding; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showPresented(const form::Presented &presented) override;
    void showSounding(std::optional<int> event) override;
    void endPresentation() override;
    void arrange();
    QPushButton *button(std::string_view text, const char *name);

    form::Presentation m_presentation;
    form::Presented m_presented;
    design::PresentationLayout m_layout;
    std::optional<int> m_sounding;
    // Each system as last drawn, at the resolution it was drawn at; empty to be drawn anew.
    std::vector<QImage> m_systems;
    QWidget *m_controls = nullptr;
    QBoxLayout *m_rows = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_play = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_joined = nullptr;
    // On or off, pressed in while on: as large as the other buttons, for a fingertip too.
    QPushButton *m_noteNames = nullptr;
    QPushButton *m_fingering = nullptr;
    QPushButton *m_hideNames = nullptr;
    QPushButton *m_close = nullptr;
};
