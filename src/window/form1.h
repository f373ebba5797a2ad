#pragma once

// The program's one window: the instruction line, the reset, exit and play buttons, the staff
// the melody is drawn on, and the note grid of 14 columns by 6 rows with the fixed notes and
// rests of the rhythm standing between its columns as inert markers. The window builds itself
// from the design's table of controls (design/layout.h) and draws the score through the
// design's painter interface (design/score.h).
//
// It shows the whole design at one scale (design/fit.h): as designed where the screen has room
// for it, frame included, and smaller, never larger, where it has not. It follows the screen it
// is moved to, and the size it is given: everything, the texts, the pictures and the score
// included, is drawn at that scale.
//
// It is the Qt front end of the program's behaviour (form/form.h): every click goes to its Form,
// and the Form shows what it does through this window (FormView) and its file menu
// (melodyfiles.h).

#include "melodyfiles.h"

#include "form/form.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class ClassOverview;
class PictureButton;
class QButtonGroup;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class StaffCanvas;

class Form1 : public QWidget, private form::FormView {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    form::Form &form() { return m_form; }
    MelodyFiles &files() { return m_files; }

    // Where the note buttons' picture files lie: the executable's directory.
    void setPictureDirectory(const QString &directory) { m_pictureDirectory = directory; }
    QString picturePath(int row, melody::Look look) const;
    // What the exit button does once the output is closed: end the process at once.
    void setProgramEnd(std::function<void()> end) { m_endProgram = std::move(end); }
    // Where messages to the pupil go; a message box by default.
    void setMessageSink(std::function<void(const QString &)> tell) { m_tell = std::move(tell); }

    // The scale the design is shown at: 1 as designed, less where the room is smaller.
    double scale() const { return m_scale; }
    // The class's overview, once the menu opened it.
    ClassOverview *classOverview() const { return m_overview; }

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    PictureButton *Command1 = nullptr;
    PictureButton *Command2 = nullptr;
    PictureButton *Command3 = nullptr;
    PictureButton *Command5 = nullptr;
    PictureButton *Command6 = nullptr;
    StaffCanvas *Picture1 = nullptr;
    std::array<PictureButton *, melody::ButtonCount> Command4 {};
    std::array<QPlainTextEdit *, 5> Text1 {};
    std::array<QPlainTextEdit *, 3> Text2 {};

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupControls();
    void findControls();
    void connectHandlers();
    void setupFocusOrder();
    void setupAccessibility();

    void applyScale(double scale);
    void fitToScreen(QScreen *screen, QPoint place);
    void followScreen(QScreen *screen);
    QMargins frameExtents() const;
    bool moveInGrid(int button, const QKeyEvent &key);

    // What the Form shows.
    void setPicture(int button, melody::Look look) override;
    void setBackground(int button, melody::Look look) override;
    design::Painter &staff() override;
    void showStaffText(const std::string &text) override;
    void tell(std::string_view message) override;
    void showStartUpMessage(std::string_view message) override;
    void showMenu() override;
    void endProgram() override;
    void melodyChanged() override { }
    void showFileName(const std::string &name, bool changed, const std::string &pupil) override;
    void showClassOverview(bool noteNames, design::Fingering fingering) override;
    // The window keeps the designed arrangement: its menu offers no other.
    void chooseArrangement(design::ArrangementChoice) override { }
    void showChosenState(int button);

    // The controls in the order of the design's table.
    std::vector<QWidget *> m_controls;
    QButtonGroup *m_noteButtons = nullptr;
    QString m_pictureDirectory;
    std::function<void()> m_endProgram;
    std::function<void(const QString &)> m_tell;
    // Each knows the other: the Form runs the menu's items, the menu hands back what it read.
    MelodyFiles m_files;
    form::Form m_form;
    double m_scale = 1;
    // Until the window is first on the screen its frame is not known, and the design's own
    // stands in for it.
    bool m_frameKnown = false;
    bool m_watchingWindow = false;
    QScreen *m_screen = nullptr;
    ClassOverview *m_overview = nullptr;
};
