#pragma once

// The teacher's overview of a class's melodies in the window (the file menu's
// 「クラスの旋律を見る…」): the melodies in the class's order, each with its 組 and 番号, name,
// code, file, staff, a play button (停止 while it plays) and a button that takes the row out
// (or the Delete key on the row), then who on the class list is missing and the files that
// could not be read with the reason; files, folders and ZIPs added by the buttons or dropped
// on it, links and codes pasted, the class list given; the list emptied, and a removal taken
// back (元に戻す, Ctrl+Z); the class printed or written as a PDF, one or six to a page. For the
// class to hear them: 発表 shows them one at a time on the whole screen (presentationwindow.h),
// and a check box on each row chooses it to be joined, in the order chosen, into one piece that
// plays, is written (MIDI, sound or PDF) and printed; the names can be hidden. What it does is
// form::ClassForm's; this only draws it and reaches the files.

#include "form/classform.h"

#include <QDialog>

#include <map>
#include <optional>
#include <vector>

class PresentationWindow;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

class ClassOverview : public QDialog, private form::ClassView {
    Q_OBJECT

public:
    ClassOverview(QWidget *parent, form::FileService &files);
    ~ClassOverview() override;

    form::ClassForm &classForm() { return m_class; }
    // Shown, fitted to the screen it opens on, the note names and the fingering on its
    // printout as asked.
    void open(bool noteNames, design::Fingering fingering);
    // Files, folders (with what is in them, folders inside included) and ZIPs, as dropped.
    void addPaths(const QStringList &paths);
    // How many melodies a printed page holds, as chosen.
    int perPage() const;
    void setPerPage(int perPage);

    // The rows as shown, for the tests: how many, and one melody's row (with its play and
    // remove buttons), scrolled into view; the lines of who is missing and of the files failed.
    int rowCount() const { return int(m_melodies.size()); }
    QWidget *row(int index);
    QStringList missingLines() const { return m_missingLines; }
    QStringList failedLines() const { return m_failedLines; }
    // The rows that exist now: those in view, and a few around them.
    int rowsMade() const { return int(m_made.size()); }
    // The presentation, once 発表 has opened it; shown from the row the keyboard was on last,
    // or the first.
    PresentationWindow *presentationWindow() const { return m_presentation; }
    void present();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showClass(const form::ClassWork &work) override;
    void showPlaying(std::optional<std::size_t> row) override;
    void showUndoable(bool undoable) override;
    void showJoined(const std::vector<std::size_t> &rows, bool playing) override;
    void showNamesHidden(bool hidden) override;
    void markJoined(int index, QWidget *row);
    QWidget *makeRow(const form::ClassMelody &melody, std::size_t index);
    // Makes the rows in view (and a few around them), and lets the others go.
    void placeRows();
    void markPlaying(int index, QWidget *row);
    int indexOf(const QWidget *widget) const;

    form::ClassForm m_class;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_empty = nullptr;
    // The rows' room, as tall as all of them; only the rows in view are made.
    QWidget *m_rowsArea = nullptr;
    std::vector<form::ClassMelody> m_melodies;
    std::map<int, QWidget *> m_made;
    std::optional<std::size_t> m_playing;
    QLabel *m_missingHeading = nullptr;
    QPlainTextEdit *m_missing = nullptr;
    QLabel *m_failedHeading = nullptr;
    QPlainTextEdit *m_failed = nullptr;
    QComboBox *m_perPage = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_present = nullptr;
    QPushButton *m_playJoined = nullptr;
    QPushButton *m_writeJoined = nullptr;
    QPushButton *m_printJoined = nullptr;
    QCheckBox *m_hideNames = nullptr;
    std::vector<std::size_t> m_joined;
    int m_lastRow = -1;
    QMetaObject::Connection m_focusWatch;
    PresentationWindow *m_presentation = nullptr;
    QStringList m_missingLines;
    QStringList m_failedLines;
};
