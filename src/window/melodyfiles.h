#pragma once

// The window's way with files, for the program's file menu (form/form.h decides what each item
// does): the menu itself (button Command6, a right-click on the window, the usual shortcuts),
// built from the design's table; the file dialogs; writing the melody and its exports; the
// printer; the clipboard; and the melody kept in the user's data folder between sessions.

#include "desktop/exports.h"

#include "form/formview.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <future>
#include <optional>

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
    ~MelodyFiles() override;

    QMenu *menu() const { return m_menu; }

    // Opens a melody file; on failure the pupil is told why and nothing changes.
    void openPath(const QString &path);
    // Prints `melody` on `printer`, laid out as the PDF page in the printer's printable area.
    static bool printTo(QPrinter &printer, const form::Melody &melody);
    // Where the melodies of the sessions that ended are kept, a file each.
    static QString keptFolder();
    // The one melody file among dropped data, empty when there is none.
    static QString droppedFile(const QMimeData *data);

    // How the pupil answers the dialogs: a file (empty when cancelled) from `choices` of filters,
    // the filter chosen for an export, a save proposing a name (a path, for a melody that has a
    // file); a code typed after the prompt;
    // a kept melody from `choices`. Tests answer in place of a pupil; without an answer of
    // theirs, the dialogs ask.
    enum class Question {
        Open,
        Save,
        Export,
        TypeCode,
        ChooseKept,
        SaveClass,
        ChooseSound,
        SaveJoined
    };
    using Asking = std::function<QString(
        Question, const QString &proposed, const QStringList &choices, QString *chosenFilter)>;
    void setAsking(Asking ask) { m_ask = std::move(ask); }
    // The pupil's name, 組 and 番号, each a field of its own (a name pasted from a spreadsheet
    // may hold a tab); nothing when cancelled.
    using AskingPupil = std::function<std::optional<melody::Pupil>(const melody::Pupil &current)>;
    void setAskingPupil(AskingPupil ask) { m_askPupil = std::move(ask); }
    // Where the file dialogs start: the user's documents folder, unless set.
    void setDocumentsFolder(const QString &folder) { m_documents = folder; }

    // A kind of file offered in a dialog: its format and its filter.
    struct ExportKind {
        exports::Format format;
        QString filter;
    };

    void chooseFile() override;
    void write(design::MenuAction item, const form::Melody &melody) override;
    void print(const form::Melody &melody) override;
    void copyText(const std::string &text) override;
    void requestPaste() override;
    void requestCode() override;
    std::string link() override { return {}; }
    // A file each in keptFolder().
    std::vector<form::KeptMelody> keptMelodies() override;
    void keepMelody(const form::KeptMelody &melody) override;
    void keepNow() override;
    void chooseKept(const std::vector<form::KeptMelody> &melodies) override;
    // In the user's settings (QSettings).
    melody::Pupil pupil() override;
    void keepPupil(const melody::Pupil &pupil) override;
    bool sharedComputer() override;
    void keepSharedComputer(bool shared) override;
    void askPupil(const melody::Pupil &current) override;
    // In the user's settings too; chosen from a list, the current one proposed.
    std::string keptSound() override;
    void keepSound(std::string_view id) override;
    void askSound(std::size_t current) override;
    void printPages(const std::vector<form::PrintedPage> &pages, const std::string &title) override;
    void writePages(
        const std::vector<form::PrintedPage> &pages, const std::string &proposed) override;
    // As a MIDI file, a sound file or, where the user chooses, its score as a PDF.
    void writePiece(const form::JoinedPiece &piece, form::PieceFile file) override;
    // Prints `pages` on `printer`, in its printable area within the PDF's margins.
    static bool printTo(QPrinter &printer, const std::vector<form::PrintedPage> &pages);

private:
    void saveAs(const form::Melody &melody);
    void saveTo(const QString &path, const form::Melody &melody);
    void exportAs(const form::Melody &melody);
    // Asks where to write and in which of `kinds` (by the filter chosen, or the extension typed
    // of a format `writable`), and writes; a write that fails is told.
    void writeAsChosen(Question question, const std::string &title, const QList<ExportKind> &kinds,
        const QList<exports::Format> &writable,
        const std::function<QString(const QString &, exports::Format)> &write);
    QString ask(
        Question question, const QString &proposed, const QStringList &choices, QString *chosen);
    QString askWhereToSave(const QString &proposed, const QStringList &filters, QString *chosen);
    std::optional<melody::Pupil> askForPupil(const melody::Pupil &current);
    QString documents() const;
    void readKeptFolder();
    void writeKept();

    QWidget &m_window;
    form::Form &m_form;
    QMenu *m_menu = nullptr;
    Asking m_ask;
    AskingPupil m_askPupil;
    QString m_documents;
    // The kept melodies as last read, this session's file, and what is still to be written to
    // it once the second after the last write is up.
    struct KeptFile {
        QString path;
        form::KeptMelody melody;
    };
    QList<KeptFile> m_keptFiles;
    bool m_keptRead = false;
    QString m_ownFile;
    std::optional<std::pair<form::KeptMelody, melody::Pupil>> m_toKeep;
    QTimer m_keeping;
    std::future<void> m_writing;
};
