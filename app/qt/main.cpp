// Program start: the application's title, the main window and the message
// loop; the program ends when the window closes.
#include <exception>
#include <iostream>

#include <QApplication>
#include <QMessageBox>

#include "app/qt/command_line.h"
#include "app/qt/main_window.h"
#include "platform/process_environment.h"
#include "platform/terminal.h"
#include "platform/user_locale.h"

int main(int argc, char* argv[])
{
    // It holds both passwords in memory.
    carrelo::forbidCoreDumps();
    // Before the Firebird client library loads, so that its handlers leave ours be.
    carrelo::catchInterrupt();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(carrelo::kApplicationTitle));
    try {
        const carrelo::WindowOptions options =
            carrelo::parseWindowOptions(QApplication::arguments());
        for (const QString& note : options.ignored)
            std::cerr << "carrelo: ignored: " << note.toLocal8Bit().constData() << '\n';
        carrelo::TfrmCarrelo frmCarrelo(carrelo::Settings::load(),
                                        carrelo::userRegionalSettings());
        // Showing runs FormShow, which fills in the defaults first.
        frmCarrelo.show();
        frmCarrelo.setPaths(options.accessPath, options.firebirdPath);
        return application.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString::fromLatin1(carrelo::kApplicationTitle),
                              QString::fromStdString(e.what()));
        return 1;
    }
}
