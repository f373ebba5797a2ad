#pragma once

// The teacher's overview of a class's melodies in the window (the file menu's
// 「クラスの旋律を見る…」): the melodies in the class's order, each with its 組 and 番号, name,
// code, staff and a play button, then the files that could not be read with the reason; files,
// folders and ZIPs added by the buttons or dropped on it, links and codes pasted; the class
// printed or written as a PDF, one or six to a page. What it shows and does is the Form's
// (form/classwork.h); this only draws the list and reads the files.

#include "form/form.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QVBoxLayout;
class QWidget;

class ClassOverview : public QDialog {
    Q_OBJECT

public:
    ClassOverview(QWidget *parent, form::Form &form);

    void show(const form::ClassWork &work);
    // Files, folders (with what is in them, folders inside included) and ZIPs, as dropped.
    void addPaths(const QStringList &paths);
    // How many melodies a printed page holds, as chosen.
    int perPage() const;
    void setPerPage(int perPage);

    // The rows as shown, for the tests: each melody's play button, and the failed files' lines.
    QList<QWidget *> rows() const;
    QStringList failedLines() const;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QWidget *makeRow(const form::ClassMelody &melody, std::size_t index);

    form::Form &m_form;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QComboBox *m_perPage = nullptr;
    QList<QWidget *> m_rows;
    QStringList m_failedLines;
};
