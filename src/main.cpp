#include "sound/module1.h"
#include "window/commandline.h"
#include "window/program.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Tonvelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TONVELO_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.run == CommandLine::Run::Finished)
        return line.exitStatus;
    Module1::ChooseOutput(line.midiPort.toStdString(), line.soundfont.toLocal8Bit().toStdString());
    switch (line.run) {
    case CommandLine::Run::ListOutputs:
        std::fputs(Module1::DescribeOutputs().c_str(), stdout);
        return 0;
    case CommandLine::Run::Export: {
        // Fonts and painting, without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
