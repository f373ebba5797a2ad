#pragma once

// What keeps a pupil's melody: the file menu (button Command6, a right-click on the window, the
// usual shortcuts) with open, save, export, print, and copying or pasting the melody code; the
// melody kept in the user's data folder when the program ends, and opened again on request.

#include "exports.h"

#include <QObject>

#include <functional>

class Form1;
class QMenu;
class QMimeData;
class QPrinter;

class MelodyFiles : public QObject {
    Q_OBJECT

public:
    explicit MelodyFiles(Form1 &window);

    QMenu *menu() const { return m_menu; }

    void openWithDialog();
    void saveWithDialog();
    void exportWithDialog();
    void printWithDialog();
    void copyCode();
    void pasteCode();
    void openLast();

    // Opens a melody file; on failure the pupil is told why and nothing changes.
    bool openPath(const QString &path);
    // Prints the score on `printer`, laid out as the PDF page.
    bool printTo(QPrinter &printer);
    // Writes the melody to the user's data folder, for openLast().
    void keepLastMelody();
    static QString lastMelodyPath();
    // The one melody file among dropped data, empty when there is none.
    static QString droppedFile(const QMimeData *data);

    // How the file dialogs are answered: the path chosen (empty when cancelled), and for a
    // save the filter chosen. Tests answer in place of a pupil.
    enum class Question { Open, Save, Export };
    using FileQuestion
        = std::function<QString(Question, const QStringList &filters, QString *chosenFilter)>;
    void setFileQuestion(FileQuestion question) { m_askFile = std::move(question); }
    // Where messages to the pupil go; a message box by default.
    void setMessageSink(std::function<void(const QString &)> tell) { m_tell = std::move(tell); }

private:
    void addAction(std::string_view text, const QKeySequence &shortcut, void (MelodyFiles::*run)());
    exports::Melody current() const;
    QString documents() const;

    Form1 &m_window;
    QMenu *m_menu = nullptr;
    QString m_title;
    FileQuestion m_askFile;
    std::function<void(const QString &)> m_tell;
};
