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
// The window owns the melody model. Its handlers are the program's logic: Load at start-up, and
// the clicks of Command1 (reset), Command2 and Command3 (play two or four bars), Command4 (a
// note button, with its index), Command5 (exit) and Command6 (the file menu: keeping, sharing
// and handing in the melody, see melodyfiles.h).

#include "melody/melodycode.h"
#include "melody/melodymodel.h"
#include "melody/noteselection.h"

#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class MelodyFiles;
class PictureButton;
class QButtonGroup;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class StaffCanvas;

class Form1 : public QWidget, private melody::NoteButtons {
    Q_OBJECT

public:
    explicit Form1(QWidget *parent = nullptr);

    // Start-up: run once, before the window is first shown.
    void Load();

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click(int index);
    void Command5_Click();
    void Command6_Click();

    // The melody as if the pupil had pressed it into an empty grid, without a sound.
    void OpenMelody(const melody::Choices &choices);
    MelodyFiles &files() { return *m_files; }

    // Draws the melody on the staff afresh: heads and stems of the chosen columns, then a beam
    // for every pair of eighths both chosen and a flag for an eighth whose partner is empty.
    void RedrawScore();

    // Where the note buttons' picture files lie: the executable's directory.
    void setPictureDirectory(const QString &directory) { m_pictureDirectory = directory; }
    QString picturePath(int row, melody::Look look) const;
    // What the exit button does once the output is closed: end the process at once.
    void setProgramEnd(std::function<void()> end) { m_endProgram = std::move(end); }

    melody::MelodyModel &model() { return m_model; }
    const melody::MelodyModel &model() const { return m_model; }

    // The scale the design is shown at: 1 as designed, less where the room is smaller.
    double scale() const { return m_scale; }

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

    void setPicture(int button, melody::Look look) override;
    void setBackground(int button, melody::Look look) override;
    void showChosenState(int button);
    void showMelodyText();

    // The controls in the order of the design's table.
    std::vector<QWidget *> m_controls;
    QButtonGroup *m_noteButtons = nullptr;
    MelodyFiles *m_files = nullptr;
    melody::MelodyModel m_model;
    QString m_pictureDirectory;
    std::function<void()> m_endProgram;
    double m_scale = 1;
    // Until the window is first on the screen its frame is not known, and the design's own
    // stands in for it.
    bool m_frameKnown = false;
    bool m_watchingWindow = false;
    QScreen *m_screen = nullptr;
};
