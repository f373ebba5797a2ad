#include "sound/module1.h"
#include "window/program.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

namespace {

struct CommandLine {
    QString midiPort;
    QString soundfont;
    bool listOutputs = false;
};

// The command line's options; an environment variable stands in for an option not given.
CommandLine parseCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    const QCommandLineOption midiPort(QStringLiteral("midi-port"),
        QStringLiteral("Play through the MIDI port whose name contains NAME "
                       "(or TONVELO_MIDI_PORT)."),
        QStringLiteral("NAME"), qEnvironmentVariable("TONVELO_MIDI_PORT"));
    const QCommandLineOption soundfont(QStringLiteral("soundfont"),
        QStringLiteral("Let the built-in synthesizer play with the soundfont FILE "
                       "(or TONVELO_SOUNDFONT)."),
        QStringLiteral("FILE"), qEnvironmentVariable("TONVELO_SOUNDFONT"));
    const QCommandLineOption listOutputs(QStringLiteral("list-outputs"),
        QStringLiteral("List the outputs Tonvelo chooses from, and why, then exit."));
    parser.addOptions({ midiPort, soundfont, listOutputs });
    parser.process(app);
    return { parser.value(midiPort), parser.value(soundfont), parser.isSet(listOutputs) };
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const CommandLine options = parseCommandLine(app);
    Module1::ChooseOutput(
        options.midiPort.toStdString(), options.soundfont.toLocal8Bit().toStdString());
    if (options.listOutputs) {
        std::fputs(Module1::DescribeOutputs().c_str(), stdout);
        return 0;
    }
    Program program;
    return app.exec();
}
