#include "main/application_entry.h"

#include <QTextStream>

namespace orsel {

int runApplication()
{
    QTextStream(stderr) << "orsel_bim: the application window is not built yet.\n";
    return 1;
}

}  // namespace orsel
