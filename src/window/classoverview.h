#pragma once

// The teacher's overview of a class's melodies in the window (the file menu's
// 「クラスの旋律を見る…」): the melodies in the class's order, each with its 組 and 番号, name,
// code, file, staff, a play button (停止 while it plays) and a button that takes the row out
// (or the Delete key on the row), then who on the class list is missing and the files that
// could not be read with the reason; files, folders and ZIPs added by the buttons or dropped
// on it, links and codes pasted, the class list given; the list emptied, and a removal taken
// back (元に戻す, Ctrl+Z); the class printed or written as a PDF, one or six to a page. What it
// does is form::ClassForm's; this only draws it and reaches the files.

#include "form/classform.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

class ClassOverview : public QDialog, private form::ClassView {
    Q_OBJECT

public:
    ClassOverview(QWidget *parent, form::FileService &files);

    form::ClassForm &classForm() { return m_class; }
    // Shown, fitted to the screen it opens on, the note names on its printout as asked.
    void open(bool noteNames);
    // Files, folders (with what is in them, folders inside included) and ZIPs, as dropped.
    void addPaths(const QStringList &paths);
    // How many melodies a printed page holds, as chosen.
    int perPage() const;
    void setPerPage(int perPage);

    // The rows as shown, for the tests: each melody's row (with its play and remove buttons),
    // the lines of who is missing, and the failed files' lines.
    QList<QWidget *> rows() const { return m_rows; }
    QStringList missingLines() const { return m_missingLines; }
    QStringList failedLines() const { return m_failedLines; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showClass(const form::ClassWork &work) override;
    void showPlaying(std::optional<std::size_t> row) override;
    void showUndoable(bool undoable) override;
    QWidget *makeRow(const form::ClassMelody &melody, std::size_t index);
    void addLine(const QString &text, const QString &name);

    form::ClassForm m_class;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QComboBox *m_perPage = nullptr;
    QPushButton *m_undo = nullptr;
    QList<QWidget *> m_rows;
    QStringList m_missingLines;
    QStringList m_failedLines;
};
