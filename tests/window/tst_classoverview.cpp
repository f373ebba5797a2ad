// The pupil's name and the teacher's class overview in the window: the name entered from the
// menu, kept in the settings, in the title, the saved file and the printed page; the class
// read from folders within folders, ZIPs (one inside a folder, one with a Shift-JIS name) and
// pasted codes, in the class's order, the broken files listed as plain text with their
// reasons, a melody played from its row; a playback stopped, rows taken out and taken back;
// its PDF one and six to a page with the missing pupils, read back with poppler; the note
// names on the exported picture.

#include "fakeclock.h"
#include "recordedoutputs.h"
#include "testfiles.h"
#include "testzip.h"
#include "words.h"
#include "writtencodes.h"

#include "design/drawing.h"
#include "design/fingering.h"
#include "design/menu.h"
#include "design/score.h"
#include "design/texts.h"
#include "desktop/exports.h"
#include "melody/midifile.h"
#include "window/classoverview.h"
#include "window/form1.h"
#include "window/melodyfiles.h"
#include "window/program.h"
#include "window/settings.h"
#include "window/staffcanvas.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtMath>

#include <memory>

namespace {

const melody::Choices chosen { 1, 6, 2, 5, 3, 4, 1, 6, 2, 5, 3, 4, 1, 6 };

QByteArray midiFile(const char *code, const melody::Pupil &pupil = {})
{
    return bytesOf(melody::WriteMidiFile(*melody::parseMelodyCode(code), pupil));
}

} // namespace

class tst_ClassOverview : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void thePupilsNameEverywhere();
    void aComputerThePupilsShare();
    void theClassFromAFolderAZipAndCodes();
    void hostileArchivesAndPastes_data();
    void hostileArchivesAndPastes();
    void stopRemoveAndTakeBack();
    void codesAsPeopleWriteThem();
    void thePdfOneAndSixToAPage();
    void noteNamesOnTheExportedPicture();
    void fingeringOnTheExportedPictureAndPages();

private:
    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<ScriptedPump> m_pump;
    std::unique_ptr<Form1> m_form;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_answer;
    QStringList m_messages;
};

void tst_ClassOverview::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is needed to read the pages (poppler-utils)");
}

void tst_ClassOverview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The settings of a test run, not the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir->filePath("settings"));
    QSettings().clear();
    m_outputs = std::make_unique<RecordedOutputs>();
    m_clock = std::make_unique<FakeClock>();
    m_pump = std::make_unique<ScriptedPump>(*m_clock);
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
    m_messages.clear();
    m_form->setMessageSink([this](const QString &m) { m_messages << m; });
    m_form->files().setAsking([this](MelodyFiles::Question, const QString &, const QStringList &,
                                  QString *) { return m_answer; });
}

void tst_ClassOverview::cleanup()
{
    m_form.reset();
    m_pump.reset();
    m_clock.reset();
    m_outputs.reset();
}

void tst_ClassOverview::thePupilsNameEverywhere()
{
    // Entered from the menu: the window's title says whose the melody is.
    m_form->files().setAskingPupil([](const melody::Pupil &) {
        return melody::Pupil { "山田たろう", "3年1組", "7" };
    });
    m_form->form().Menu(design::MenuAction::Pupil);
    QCOMPARE(
        m_form->windowTitle(), QStringLiteral("3年1組 7番 山田たろう — Tonvelo\u3000by Vaskeri"));

    // The save proposes the number and name, and the file carries them.
    m_form->form().OpenMelody(chosen);
    QStringList proposed;
    m_form->files().setAsking(
        [&](MelodyFiles::Question, const QString &p, const QStringList &, QString *) {
        proposed << p;
        return m_dir->filePath("saved.mid");
    });
    m_form->form().Menu(design::MenuAction::Save);
    QCOMPARE(proposed, QStringList { "7 山田たろう.mid" });
    const QByteArray saved = readAll(m_dir->filePath("saved.mid"));
    const auto read = melody::ReadMidiFile(std::span(
        reinterpret_cast<const std::uint8_t *>(saved.constData()), std::size_t(saved.size())));
    QVERIFY(std::holds_alternative<melody::MelodyFile>(read));
    QCOMPARE(std::get<melody::MelodyFile>(read).pupil.name, std::string("山田たろう"));
    QCOMPARE(m_form->windowTitle(),
        QStringLiteral("saved[*] — 3年1組 7番 山田たろう — Tonvelo\u3000by Vaskeri"));

    // The picture of the score names the pupil at its top-left, above the staff.
    const QString png = m_dir->filePath("score.png");
    QVERIFY(exports::write(png, exports::Format::Picture, { m_form->form().melody() }).isEmpty());
    const QImage picture(png);
    int ink = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 400; ++x)
            ink += qGray(picture.pixel(x, y)) < 128;
    QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
    QCOMPARE(picture.copy(0, 60, 1848, 289), m_form->Picture1->image().copy(0, 60, 1848, 289));

    // The printed page names the pupil.
    const QString pdf = m_dir->filePath("page.pdf");
    QVERIFY(exports::write(pdf, exports::Format::Pdf, { m_form->form().melody() }).isEmpty());
    const QStringList pages = pdfText(pdf);
    QCOMPARE(pages.size(), 1);
    for (const char *expected : { "山田たろう", "3年1組", "7番", "先生から", "16253416253416" })
        QVERIFY2(pages[0].contains(QString::fromUtf8(expected)), qPrintable(pages[0]));

    // The next session has it again, from the settings.
    Form1 next;
    next.form().Load();
    QCOMPARE(next.form().pupil(), (melody::Pupil { "山田たろう", "3年1組", "7" }));
}

namespace {

// Answers the name's dialog when it comes, as a pupil fills it in: the name, 組 from its two
// boxes (a grade and a class, each chosen or typed), the number; with what it showed first.
struct PupilDialog {
    QStringList shown;
    QTimer poll;

    PupilDialog(const QString &pupil, const QString &grade, const QString &schoolClass,
        const QString &number)
    {
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [=, this] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            const QList<QComboBox *> group
                = dialog ? dialog->findChildren<QComboBox *>() : QList<QComboBox *>();
            if (group.size() != 2)
                return;
            poll.stop();
            const QList<QLineEdit *> edits
                = dialog->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
            for (QLineEdit *edit : edits)
                shown << edit->text();
            shown << group[0]->currentText() << group[1]->currentText();
            edits[0]->setText(pupil);
            group[0]->setCurrentText(grade);
            group[1]->setCurrentText(schoolClass);
            edits[1]->setText(number);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        poll.start();
    }
};

} // namespace

void tst_ClassOverview::aComputerThePupilsShare()
{
    // As the program names itself, so that its start-ups find what this session kept.
    const QString appName = QCoreApplication::applicationName();
    nameTheProgram();
    m_form->files().setAsking({});
    // The grade and the class chosen as numbers: 「3年2組」, the number in ASCII digits.
    {
        PupilDialog dialog(QStringLiteral("山田たろう"), QStringLiteral("3"), QStringLiteral("２"),
            QStringLiteral("７"));
        m_form->form().Menu(design::MenuAction::Pupil);
    }
    QCOMPARE(m_form->form().pupil(), (melody::Pupil { "山田たろう", "3年2組", "7" }));
    QCOMPARE(QSettings().value("pupil/name").toString(), QStringLiteral("山田たろう"));

    // The menu's choice: checked, remembered, and the name no longer kept.
    QAction *shared = nullptr;
    for (QAction *action : m_form->files().menu()->actions())
        if (action->text() == QStringLiteral("共用のコンピューター"))
            shared = action;
    QVERIFY(shared && shared->isCheckable() && !shared->isChecked());
    shared->trigger();
    QVERIFY(shared->isChecked());
    QVERIFY(!QSettings().contains("pupil/name"));
    QVERIFY(QSettings().value("sharedComputer").toBool());
    m_form.reset();

    // Each start asks, with nobody's name; the next pupil's goes with the session.
    for (const char *pupil : { "はなこ", "じろう" }) {
        PupilDialog dialog(QString::fromUtf8(pupil), QStringLiteral("3年"), QStringLiteral("2組"),
            QStringLiteral("15"));
        Program program;
        QTRY_COMPARE(program.window().windowTitle(),
            QStringLiteral("3年2組 15番 %1 — Tonvelo\u3000by Vaskeri")
                .arg(QString::fromUtf8(pupil)));
        QCOMPARE(dialog.shown, QStringList({ "", "", "", "" }));
        QVERIFY(!QSettings().contains("pupil/name"));
        // The menu shows the choice as it is.
        QMenu *menu = program.window().files().menu();
        emit menu->aboutToShow();
        const QList<QAction *> actions = menu->actions();
        QVERIFY(std::any_of(actions.begin(), actions.end(), [](QAction *a) {
            return a->text() == QStringLiteral("共用のコンピューター") && a->isChecked();
        }));
    }
    QCoreApplication::setOrganizationName({});
    QCoreApplication::setApplicationName(appName);
}

namespace {

// Each row's texts, one line.
QStringList names(ClassOverview &overview)
{
    QStringList shown;
    for (int i = 0; i < overview.rowCount(); ++i) {
        QStringList texts;
        for (QLabel *label : overview.row(i)->findChildren<QLabel *>())
            texts << label->text();
        shown << texts.join(QLatin1Char(' '));
    }
    return shown;
}

QPushButton *buttonOf(QWidget *row, const char *name)
{
    return row->findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

void tst_ClassOverview::theClassFromAFolderAZipAndCodes()
{
    // A folder of pupils' files, numbered without leading zeros, one broken, and a subfolder of
    // late hand-ins with a ZIP in it.
    QDir(m_dir->path()).mkpath(QStringLiteral("3-1/late"));
    QVERIFY(writeFile(m_dir->filePath("3-1/10ばん.mid"), midiFile("11111111111111")));
    QVERIFY(writeFile(m_dir->filePath("3-1/2ばん.mid"), midiFile("22222222222222")));
    QVERIFY(writeFile(m_dir->filePath("3-1/broken.mid"), midiFile("22222222222222").left(50)));
    QVERIFY(writeZip(
        m_dir->filePath("3-1/late/late.zip"), { { "21 中村.mid", midiFile("60000000000000") } }));
    // A ZIP from a Windows computer: 「１ばん.mid」 in Shift-JIS, and a pupil who gave a number.
    QVERIFY(writeZip(m_dir->filePath("more.zip"),
        { { "\x82\x50\x82\xce\x82\xf1.mid", midiFile("30000000000000") },
            { "x.mid", midiFile("40000000000000", { "はなこ", "3年1組", "3" }) } }));
    QDir(m_dir->path()).mkdir(QStringLiteral("empty"));

    m_form->form().Menu(design::MenuAction::ClassOverview);
    ClassOverview *overview = m_form->classOverview();
    QVERIFY(overview && overview->isVisible());
    overview->addPaths(
        { m_dir->filePath("3-1"), m_dir->filePath("more.zip"), m_dir->filePath("empty") });
    overview->classForm().AddCodes("https://school.example/#m=50000000000000\nnot a <b>code</b>");

    // In the class's order: the 組 and number given first, the number in a file's name, then
    // the names as people count them.
    const QStringList shown = names(*overview);
    QCOMPARE(shown.size(), 6);
    const char *order[] = { "はなこ", "21番 中村", "１ばん", "2ばん", "10ばん", "50000000000000" };
    for (int i = 0; i < 6; ++i)
        QVERIFY2(shown[i].contains(QString::fromUtf8(order[i]).section(' ', -1)),
            qPrintable(shown.join(" | ")));
    QVERIFY(shown[0].contains(QStringLiteral("3番")));
    QVERIFY2(shown[1].contains(QStringLiteral("21番")) && shown[1].contains("3-1/late/late.zip/"),
        qPrintable(shown[1]));
    const QStringList failed = overview->failedLines();
    QCOMPARE(failed.size(), 3);
    QVERIFY2(
        failed[0].startsWith(QStringLiteral("3-1/broken.mid　このMIDIファイルは壊れています。")),
        qPrintable(failed[0]));
    QVERIFY2(
        failed[1].startsWith(QStringLiteral("empty　このフォルダーには")), qPrintable(failed[1]));
    QVERIFY2(failed[2].startsWith(QStringLiteral("not a <b>code</b>　")), qPrintable(failed[2]));
    // Shown as the text it is, never as markup.
    QVERIFY(overview->findChild<QPlainTextEdit *>(QStringLiteral("failed"))
                ->toPlainText()
                .contains(QStringLiteral("not a <b>code</b>")));
    for (int i = 0; i < overview->rowCount(); ++i)
        for (QLabel *label : overview->row(i)->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);

    // 「2ばん」's play button: its melody as the pupil's four-bar playback, the pupil's own
    // melody untouched.
    m_form->form().OpenMelody(chosen);
    m_outputs->log->words.clear();
    QTest::mouseClick(buttonOf(overview->row(3), "play"), Qt::LeftButton);
    const std::vector<int> keys = soundedKeys(m_outputs->log->words);
    QCOMPARE(keys.size(), std::size_t(19));
    QCOMPARE(keys[1], 72); // column 0 of 2ばん: ド
    QVERIFY(m_form->form().model().ColumnChoice == chosen);

    m_form->show();
    overview->resize(1300, 700);
    overview->row(0);
    QVERIFY(QTest::qWaitForWindowExposed(overview));
    QTest::qWait(50);
    if (const QString shot = qEnvironmentVariable("TONVELO_SCREENSHOTS"); !shot.isEmpty())
        overview->grab().save(QDir(shot).filePath(QStringLiteral("classoverview.png")));
}

// ZIPs made to hurt and a paste far too long: the same verdict as the page's (its class
// test): what can be read is, and every file left unread is on the list with the reason.
void tst_ClassOverview::hostileArchivesAndPastes_data()
{
    QTest::addColumn<QByteArray>("zip");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("failures");
    QTest::addColumn<QStringList>("lines");
    const QByteArray zeros(64 * 1024, '\0');
    QList<RawEntry> bomb;
    for (int i = 0; i < 40000; ++i)
        bomb.append({ QByteArray("p/") + QByteArray::number(i) + ".mid", zeros, true });
    QTest::newRow("40,000 entries of 64 KB each")
        << rawZip(bomb) << QStringList() << 0 << 40000
        << QStringList { "x.zip/p/0.mid　このファイルはMIDIファイルではありません。",
               "x.zip/p/"
               "4096.mid　ZIPファイルの中身が大きすぎるので、このファイルは読みませんでした。" };
    QList<RawEntry> photos;
    for (int i = 0; i < 4400; ++i)
        photos.append({ QByteArray("img/") + QByteArray::number(i) + ".jpg", "JFIF...." });
    for (int i = 0; i < 100; ++i)
        photos.append({ QByteArray::number(i + 1) + " x.mid", midiFile("16253416253416") });
    QTest::newRow("4,400 photos, then the melodies")
        << rawZip(photos) << QStringList() << 100 << 0 << QStringList();
    QTest::newRow("checksums, passwords, names twice, markup and marks in names")
        << rawZip({ { "1 あおき.mid", midiFile("10000000000000") },
               { "2 いとう.mid", midiFile("20000000000000"), true, true },
               { "3 うえだ.mid", midiFile("30000000000000"), false, false, true },
               { "5 おか.mid", midiFile("40000000000000") },
               { "5 おか.mid", midiFile("50000000000000"), true },
               { "<img src=x>\u202E6.mid",
                   midiFile("60000000000000", { "<b>かとう<b>\u202E", "", "" }) } })
        << QStringList { "あおき", "おか", "おか", "<b>かとう<b>" } << 4 << 2
        << QStringList { "x.zip/2 いとう.mid　ZIPファイルの中の、このファイルは壊れています。",
               "x.zip/3 うえだ.mid　パスワードが付いているので、このファイルは読めません。" };
    QTest::newRow("a Shift-JIS name flagged as UTF-8")
        << rawZip({ { "\x82\xbd\x82\xeb\x82\xa4.mid", midiFile("10000000000000"), false, false,
               false, true } })
        << QStringList { "たろう" } << 1 << 0 << QStringList();
}

void tst_ClassOverview::hostileArchivesAndPastes()
{
    QFETCH(QByteArray, zip);
    QFETCH(QStringList, names);
    QFETCH(int, rows);
    QFETCH(int, failures);
    QFETCH(QStringList, lines);
    QVERIFY(writeFile(m_dir->filePath("x.zip"), zip));
    m_form->form().Menu(design::MenuAction::ClassOverview);
    ClassOverview *overview = m_form->classOverview();
    overview->addPaths({ m_dir->filePath("x.zip") });
    QCOMPARE(overview->rowCount(), rows);
    QCOMPARE(overview->failedLines().size(), failures);
    for (const QString &line : lines)
        QVERIFY2(overview->failedLines().contains(line), qPrintable(line));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(overview->row(i)->findChild<QLabel *>(QStringLiteral("name"))->text(), names[i]);
    QVERIFY2(overview->rowsMade() < 40, qPrintable(QString::number(overview->rowsMade())));

    // Lines past what is read at once: the first ones read, the rest said once.
    overview->classForm().Clear();
    QString many;
    for (int i = 0; i < 20000; ++i)
        many += QStringLiteral("https://school.example/#m=1625341625341%1\n").arg(i % 7);
    overview->classForm().AddCodes(many.toStdString());
    QCOMPARE(overview->rowCount(), 10000);
    QCOMPARE(overview->failedLines(),
        QStringList { "10001行目から後　行が多すぎるので、読みませんでした（一度に貼り付けられるの"
                      "は10000行までです）。" });
    QVERIFY(overview->rowsMade() < 40);
}

void tst_ClassOverview::stopRemoveAndTakeBack()
{
    m_form->form().Menu(design::MenuAction::ClassOverview);
    ClassOverview *overview = m_form->classOverview();
    // The dialog fits the screen it opens on.
    const QRect room = m_form->screen()->availableGeometry();
    QVERIFY2(room.contains(overview->frameGeometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                       .arg(overview->frameGeometry().x())
                       .arg(overview->frameGeometry().y())
                       .arg(overview->frameGeometry().width())
                       .arg(overview->frameGeometry().height())
                       .arg(room.width())
                       .arg(room.height())));
    overview->classForm().AddCodes("10000000000000\n20000000000000\n30000000000000");
    QCOMPARE(overview->rowCount(), 3);

    // While row 0 plays, its button says 停止 and stops it; the next click on 再生 plays again.
    QString during;
    m_pump->at(m_clock->elapsedMs() + 300, [&] {
        during = buttonOf(overview->row(0), "play")->text();
        QTest::mouseClick(buttonOf(overview->row(0), "play"), Qt::LeftButton);
    });
    const auto start = m_clock->elapsedMs();
    QTest::mouseClick(buttonOf(overview->row(0), "play"), Qt::LeftButton);
    QCOMPARE(during, QStringLiteral("停止"));
    QVERIFY2(m_clock->elapsedMs() - start < 1000,
        qPrintable(QString::number(m_clock->elapsedMs() - start)));
    QCOMPARE(buttonOf(overview->row(0), "play")->text(), QStringLiteral("再生"));

    // A row taken out by its button, another by the Delete key on it.
    QTest::mouseClick(buttonOf(overview->row(1), "remove"), Qt::LeftButton);
    QCOMPARE(overview->rowCount(), 2);
    overview->show();
    QVERIFY(QTest::qWaitForWindowActive(overview) || true);
    buttonOf(overview->row(0), "play")->setFocus();
    QTest::keyClick(overview, Qt::Key_Delete);
    QCOMPARE(overview->rowCount(), 1);
    QVERIFY(names(*overview)[0].contains(QStringLiteral("30000000000000")));

    // 空にする empties the list; Ctrl+Z brings it back, then the rows taken out.
    QTest::mouseClick(overview->findChild<QPushButton *>(QStringLiteral("clear")), Qt::LeftButton);
    QCOMPARE(overview->rowCount(), 0);
    QVERIFY(overview->findChild<QPushButton *>(QStringLiteral("undo"))->isEnabled());
    QTest::keyClick(overview, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(overview->rowCount(), 1);
    QTest::mouseClick(overview->findChild<QPushButton *>(QStringLiteral("undo")), Qt::LeftButton);
    QTest::mouseClick(overview->findChild<QPushButton *>(QStringLiteral("undo")), Qt::LeftButton);
    QCOMPARE(overview->rowCount(), 3);
}

void tst_ClassOverview::codesAsPeopleWriteThem()
{
    // Pasted into the overview's own dialog, a line each: every code is read as its melody,
    // everything else is listed as no code.
    m_form->form().Menu(design::MenuAction::ClassOverview);
    ClassOverview *overview = m_form->classOverview();
    QStringList lines, codes, refused;
    for (const table::WrittenCode &written : table::writtenCodes) {
        lines << QString::fromUtf8(written.text);
        (written.code ? codes : refused)
            << QString::fromUtf8(written.code ? written.code : written.text);
    }
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            dialog->setTextValue(lines.join(QLatin1Char('\n')));
            dialog->accept();
        }
    });
    QPushButton *addCodes = nullptr;
    for (QPushButton *b : overview->findChildren<QPushButton *>())
        if (b->text() == QString::fromUtf8(design::overview::addCodes.data()))
            addCodes = b;
    QVERIFY(addCodes);
    QTest::mouseClick(addCodes, Qt::LeftButton);
    const QStringList shown = names(*overview);
    QCOMPARE(shown.size(), codes.size());
    for (const QString &code : codes)
        QVERIFY2(!shown.filter(code).isEmpty(), qPrintable(code));
    const QStringList failed = overview->failedLines();
    QCOMPARE(failed.size(), refused.size());
    for (qsizetype i = 0; i < failed.size(); ++i)
        QVERIFY2(failed[i].startsWith(refused[i].trimmed())
                && failed[i].contains(QString::fromUtf8(design::notACodeMessage.data())),
            qPrintable(failed[i]));
}

void tst_ClassOverview::thePdfOneAndSixToAPage()
{
    // Forty pupils, two files that fail; a class list of 42, two of them missing.
    QDir(m_dir->path()).mkdir(QStringLiteral("class"));
    for (int n = 1; n <= 40; ++n)
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("class/%1.mid").arg(n)),
            midiFile("16253416253416",
                { QStringLiteral("pupil%1").arg(n, 2, 10, QLatin1Char('0')).toStdString(), "3年2組",
                    std::to_string(41 - n) })));
    QVERIFY(writeFile(m_dir->filePath("class/lost.mid"), "MThd"));
    QVERIFY(writeFile(m_dir->filePath("class/text.mid"), "hello"));
    m_form->form().Menu(design::MenuAction::ClassOverview);
    ClassOverview *overview = m_form->classOverview();
    overview->addPaths({ m_dir->filePath("class") });
    overview->classForm().SetClassList("42");
    QCOMPARE(overview->missingLines(), QStringList({ "41番", "42番" }));

    for (const int perPage : { 1, 6 }) {
        const QString pdf = m_dir->filePath(QStringLiteral("class%1.pdf").arg(perPage));
        m_answer = pdf;
        overview->setPerPage(perPage);
        overview->classForm().Write(overview->perPage());
        const QStringList pages = pdfText(pdf);
        const int melodyPages = perPage == 1 ? 40 : 7;
        QCOMPARE(pages.size(), melodyPages + 2);
        // Numbered of them all; by 番号, so pupil40 (number 1) comes first.
        QVERIFY2(pages[0].contains(QStringLiteral("pupil40")), qPrintable(pages[0]));
        QVERIFY2(pages[melodyPages - 1].contains(QStringLiteral("pupil01")),
            qPrintable(pages[melodyPages - 1]));
        for (int n = 1; n <= 40; ++n) {
            const int page = (40 - n) / perPage;
            QVERIFY2(
                pages[page].contains(QStringLiteral("pupil%1").arg(n, 2, 10, QLatin1Char('0'))),
                qPrintable(QStringLiteral("pupil%1 not on page %2").arg(n).arg(page + 1)));
        }
        if (perPage == 6)
            QVERIFY2(pages[0].contains(QStringLiteral("3年2組")), qPrintable(pages[0]));
        if (const QString shot = qEnvironmentVariable("TONVELO_SCREENSHOTS"); !shot.isEmpty())
            QFile::copy(pdf, QDir(shot).filePath(QFileInfo(pdf).fileName()));
        const QString missing = pages[melodyPages];
        QVERIFY2(missing.contains(QStringLiteral("未提出"))
                && missing.contains(QStringLiteral("41番"))
                && missing.contains(QStringLiteral("42番")),
            qPrintable(missing));
        const QString last = pages.back();
        QVERIFY2(last.contains(QStringLiteral("開けなかったファイル"))
                && last.contains(QStringLiteral("class/lost.mid"))
                && last.contains(QStringLiteral("class/text.mid")),
            qPrintable(last));
        QVERIFY2(last.contains(
                     QRegularExpression(QStringLiteral("\\b%1 ?/ ?%1\\b").arg(melodyPages + 2))),
            qPrintable(last));
    }
    QVERIFY(m_messages.isEmpty());
}

void tst_ClassOverview::noteNamesOnTheExportedPicture()
{
    // Off by default: the picture is the window's staff; on, the names stand under the heads.
    const QString plain = m_dir->filePath("plain.png"), named = m_dir->filePath("named.png");
    m_form->form().OpenMelody(chosen);
    QVERIFY(exports::write(plain, exports::Format::Picture, { m_form->form().melody() }).isEmpty());
    QCOMPARE(QImage(plain).convertToFormat(QImage::Format_RGB32), m_form->Picture1->image());
    m_form->form().Menu(design::MenuAction::NoteNames);
    QVERIFY(exports::write(named, exports::Format::Picture, { m_form->form().melody() }).isEmpty());
    const QImage image(named);
    const auto inkAround = [&](double x, double y, double half) {
        int ink = 0;
        for (int dy = int(-half); dy <= half; ++dy)
            for (int dx = int(-half); dx <= half; ++dx)
                ink += qGray(image.pixel(int(x) + dx, int(y) + dy)) < 100;
        return ink;
    };
    for (const design::NoteName &name : design::noteNames(chosen)) {
        QVERIFY2(inkAround(name.centre.x, name.centre.y, design::noteNameSize / 2) > 20,
            qPrintable(QStringLiteral("no name at %1").arg(name.centre.x)));
        // A bar over the high notes only, as on the buttons.
        const int bar = inkAround(name.centre.x, name.centre.y - design::noteNameBarRise, 1);
        QVERIFY2(name.barOver ? bar > 0 : true,
            qPrintable(QStringLiteral("no bar at %1").arg(name.centre.x)));
    }
    // On the printed page too, as text the PDF holds: ラ under the fixed notes, the rest under
    // the pupil's.
    const QString pdf = m_dir->filePath("named.pdf");
    QVERIFY(exports::write(pdf, exports::Format::Pdf, { m_form->form().melody() }).isEmpty());
    const QStringList pages = pdfText(pdf);
    QCOMPARE(pages.size(), 1);
    QString names = pages[0];
    // The code's label has a ド of its own.
    names.remove(QStringLiteral("旋律コード"));
    names.remove(QRegularExpression(QStringLiteral("[^ドレミソラ]")));
    QCOMPARE(names.size(), qsizetype(design::noteNames(chosen).size()));

    // The window's own staff stays as designed.
    QCOMPARE(QImage(plain).convertToFormat(QImage::Format_RGB32), m_form->Picture1->image());
}

// How to play each note, under the notes of the picture and the pages: the recorder's holes
// drawn where the design puts them, closed ones filled; the koto's strings and its tuning as
// text of the PDF; on a class's pages, one and six to a page, the score taller by the band.
void tst_ClassOverview::fingeringOnTheExportedPictureAndPages()
{
    m_form->form().OpenMelody(chosen);
    m_form->form().ChooseSound(*design::soundWithId("recorder"));
    m_form->form().Menu(design::MenuAction::Fingering);
    const QString picture = m_dir->filePath("recorder.png");
    QVERIFY(
        exports::write(picture, exports::Format::Picture, { m_form->form().melody() }).isEmpty());
    const QImage image(picture);
    QCOMPARE(image.height(), qCeil(design::scorePictureHeight(false, design::Fingering::Recorder)));
    design::RecordingPainter holes;
    design::drawFingering(chosen, design::Fingering::Recorder, false, holes);
    int closed = 0, open = 0;
    for (const design::DrawnOperation &op : holes.drawing()) {
        const auto &hole = std::get<design::DrawnEllipse>(op);
        const bool dark = qGray(image.pixel(int(hole.centre.x), int(hole.centre.y))) < 100;
        QVERIFY2(dark == (hole.fill == design::black),
            qPrintable(QStringLiteral("hole at %1,%2").arg(hole.centre.x).arg(hole.centre.y)));
        (dark ? closed : open) += 1;
    }
    QVERIFY(closed > 0 && open > 0);

    m_form->form().ChooseSound(*design::soundWithId("koto"));
    const QString pdf = m_dir->filePath("koto.pdf");
    QVERIFY(exports::write(pdf, exports::Format::Pdf, { m_form->form().melody() }).isEmpty());
    const QStringList pages = pdfText(pdf);
    QCOMPARE(pages.size(), 1);
    for (const char *expected : { "五", "六", "七", "八", "九", "十", "調弦" })
        QVERIFY2(pages[0].contains(QString::fromUtf8(expected)), qPrintable(pages[0]));

    m_form->form().Menu(design::MenuAction::ClassOverview);
    ClassOverview *overview = m_form->classOverview();
    QVERIFY(overview);
    overview->classForm().AddCodes("16253416253416\n62534162534162");
    for (const int perPage : { 1, 6 }) {
        const auto classPages = overview->classForm().pages(perPage);
        const form::PrintedScore &score = classPages.front().scores.front();
        QCOMPARE(score.fingering, design::Fingering::Koto);
        QVERIFY(
            qAbs(score.area.height / score.area.width
                - design::scorePictureHeight(false, design::Fingering::Koto) / design::staffWidth)
            < 1e-9);
        QVERIFY(exports::writePdf(m_dir->filePath("class.pdf"), classPages, {}).isEmpty());
        QVERIFY(
            pdfText(m_dir->filePath("class.pdf")).join(QString()).contains(QStringLiteral("十")));
    }
    m_form->form().Menu(design::MenuAction::Fingering);
}

QTEST_MAIN(tst_ClassOverview)
#include "tst_classoverview.moc"
