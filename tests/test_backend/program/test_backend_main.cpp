// Runs the test backend by hand: prints its address and key, then serves until stopped.
#include "test_backend.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    orsel::test::TestBackend backend;
    if (!backend.start()) {
        QTextStream(stderr) << "The test backend could not listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream(stdout) << "url " << backend.url().toString() << "\nkey " << backend.publishableKey() << "\n"
                        << Qt::flush;
    return application.exec();
}
