#include "window/form1.h"
#include "window/qteventpump.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtEventPump pump;
    sound::setEventPump(&pump);

    Form1 form;
    form.Load();
    form.show();
    return app.exec();
}
