#pragma once

// The window's way with files, for the program's file menu (form/form.h decides what each item
// does): the menu itself (button Command6, a right-click on the window, the usual shortcuts),
// built from the design's table; the file dialogs; writing the melody and its exports; the
// printer; the clipboard; and the melody kept in the user's data folder between sessions.

#include "exports.h"

#include "form/formview.h"

#include <QObject>

#include <functional>

namespace form {
class Form;
}
class QMenu;
class QMimeData;
class QPrinter;
class QWidget;

class MelodyFiles : public QObject, public form::FileService {
    Q_OBJECT

public:
    // `form` is only used once the window is up: the two are made together.
    MelodyFiles(QWidget &window, form::Form &form);

    QMenu *menu() const { return m_menu; }

    // Opens a melody file; on failure the pupil is told why and nothing changes.
    void openPath(const QString &path);
    // Prints `melody` on `printer`, laid out as the PDF page.
    static bool printTo(QPrinter &printer, const form::Melody &melody);
    static QString lastMelodyPath();
    // The one melody file among dropped data, empty when there is none.
    static QString droppedFile(const QMimeData *data);

    // How the file dialogs are answered: the path chosen (empty when cancelled), and for an
    // export the filter chosen. A save proposes a name. Tests answer in place of a pupil.
    enum class Question { Open, Save, Export };
    using FileQuestion = std::function<QString(
        Question, const QString &proposedName, const QStringList &filters, QString *chosenFilter)>;
    void setFileQuestion(FileQuestion question) { m_askFile = std::move(question); }

    void chooseFile() override;
    void write(design::MenuAction item, const form::Melody &melody) override;
    void print(const form::Melody &melody) override;
    void copyText(const std::string &text) override;
    void requestPaste() override;
    std::string link() override { return {}; }
    std::optional<form::FileRead> keptMelody() override;
    void keepMelody(const melody::Choices &choices) override;

private:
    void save(const form::Melody &melody);
    void exportAs(const form::Melody &melody);
    QString documents() const;

    QWidget &m_window;
    form::Form &m_form;
    QMenu *m_menu = nullptr;
    FileQuestion m_askFile;
};
