#include "window/commandline.h"
#include "window/program.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Tonvelo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TONVELO_VERSION));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.run) {
    case CommandLine::Run::Finished:
        return line.exitStatus;
    case CommandLine::Run::Export: {
        // Fonts and painting, without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return runExport(line);
    }
    case CommandLine::Run::Window:
        break;
    }
    QApplication app(argc, argv);
    Program program(line.file);
    return app.exec();
}
