#include "commandline/commandline.h"
#include "desktop/filenames.h"
#include "sound/module1.h"
#include "window/program.h"
#include "window/settings.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    nameTheProgram();
    QCoreApplication::setApplicationVersion(QStringLiteral(TONVELO_VERSION));
    // As the system has them: a file's name need not be valid UTF-8 (desktop/filenames.h).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << nameFromBytes(QByteArray(argv[i]));
    const CommandLine line = parseCommandLine(arguments);
    if (line.run == CommandLine::Run::Finished)
        return line.exitStatus;
    Module1::ChooseOutput(line.midiPort.toStdString(), nativePath(line.soundfont).string());
    switch (line.run) {
    case CommandLine::Run::ListOutputs:
        std::fputs(Module1::DescribeOutputs().c_str(), stdout);
        return 0;
    case CommandLine::Run::Export: {
        // Fonts and painting, without a display; what goes to stderr is the export's own lines,
        // not the platform's remarks about the desktop it is not on.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        });
        QGuiApplication app(argc, argv);
        return runExport(line);
    }
    case CommandLine::Run::Window:
    case CommandLine::Run::Finished:
        break;
    }
    QApplication app(argc, argv);
    Program program(line.file);
    return app.exec();
}
