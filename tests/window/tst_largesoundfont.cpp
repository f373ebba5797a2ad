// A large soundfont, as a school computer with Debian's fluid-soundfont-gm has one: only the
// piano's samples are read, and away from the window, so that start-up and memory stay as they
// are with a small one. The large soundfont is the test's own: the small one with 150 MB more of
// samples that no instrument uses. Run inside with-pulse.sh, so that the note is heard.

#include "monitorrecorder.h"
#include "stderrcapture.h"

#include "platform/fluidsynth/builtinsynth_p.h"
#include "sound/module1.h"
#include "window/form1.h"
#include "window/picturebutton.h"
#include "window/qteventpump.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/resource.h>

namespace {

double peakResidentMegabytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

quint32 sizeAt(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

void setSizeAt(QByteArray &data, qsizetype at, quint32 size)
{
    qToLittleEndian(size, data.data() + at);
}

// `source` with `padding` bytes of silent samples after its own: the RIFF, "sdta" and "smpl"
// sizes grow by as much. The padding is a hole in the file, so it costs no disk. Empty when
// `source` is laid out otherwise than RIFF, INFO, sdta holding smpl alone, pdta.
bool writePadded(const QString &source, const QString &target, quint32 padding)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = in.readAll();
    if (!data.startsWith("RIFF") || data.mid(8, 4) != "sfbk")
        return false;
    const qsizetype sdta = 12 + 8 + sizeAt(data, 16);
    if (data.mid(sdta, 4) != "LIST" || data.mid(sdta + 8, 4) != "sdta"
        || data.mid(sdta + 12, 4) != "smpl"
        || sizeAt(data, sdta + 4) != sizeAt(data, sdta + 16) + 12)
        return false;
    const qsizetype samplesEnd = sdta + 20 + sizeAt(data, sdta + 16);
    setSizeAt(data, 4, sizeAt(data, 4) + padding);
    setSizeAt(data, sdta + 4, sizeAt(data, sdta + 4) + padding);
    setSizeAt(data, sdta + 16, sizeAt(data, sdta + 16) + padding);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(data.left(samplesEnd));
    out.seek(samplesEnd + padding);
    out.write(data.mid(samplesEnd));
    return out.error() == QFile::NoError;
}

} // namespace

class tst_LargeSoundfont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsAndPlaysAsWithASmallOne();
};

void tst_LargeSoundfont::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("TONVELO_TEST_PULSE_PID"))
        QSKIP("needs the private audio server of with-pulse.sh");
    if (!QFile::exists("/usr/share/sounds/sf2/TimGM6mb.sf2"))
        QSKIP("TimGM6mb.sf2, the small soundfont it grows, is not installed");
}

void tst_LargeSoundfont::startsAndPlaysAsWithASmallOne()
{
    QTemporaryDir dir;
    const QString large = dir.filePath("large.sf2");
    constexpr quint32 padding = 150u << 20;
    QVERIFY(writePadded("/usr/share/sounds/sf2/TimGM6mb.sf2", large, padding));
    QVERIFY(QFileInfo(large).size() > qint64(padding));
    QVERIFY(platform::BuiltInSynth::isSoundfont(large.toStdString()));

    StderrCapture capture;
    const double before = peakResidentMegabytes();
    Module1::ChooseOutput({}, large.toStdString());
    QtEventPump pump;
    sound::setEventPump(&pump);

    // The window is up as soon as with a small soundfont.
    QElapsedTimer startUp;
    startUp.start();
    Form1 form;
    form.form().Load();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const qint64 tookToShow = startUp.elapsed();
    QVERIFY2(Module1::hMidiOut != platform::HMIDIOUT {}, "the built-in synthesizer did not count");

    // A note sounds: the soundfont was read.
    const double level = MonitorRecorder::levelOf(300, [&] { form.Command4[20]->click(); });
    const double grown = peakResidentMegabytes() - before;
    Module1::CloseOutput();
    Module1::ChooseOutput({}, {});
    sound::setEventPump(nullptr);
    QCOMPARE(capture.finish(), std::string());

    qInfo("a soundfont of %.0f MB: window shown after %lld ms; peak memory grew by %.1f MB",
        double(QFileInfo(large).size()) / (1 << 20), tookToShow, grown);
    QVERIFY2(level > 0.002, qPrintable(QString("rms %1").arg(level)));
    QVERIFY2(tookToShow < 300, qPrintable(QString("%1 ms").arg(tookToShow)));
    // Reading every sample would cost the whole 150 MB and more. (AddressSanitizer's own
    // bookkeeping grows memory by design: there the figure says nothing.)
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(grown < 60, qPrintable(QString("grew by %1 MB").arg(grown)));
#endif
}

QTEST_MAIN(tst_LargeSoundfont)
#include "tst_largesoundfont.moc"
