#include "main/toolkit_setup.h"

#include "core/log/debug_log.h"
#include "core/presentation/brand_artwork.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace orsel {
namespace {

// Qt's own dialogs and menus speak the language of the translation installed, whatever the
// locale: the program's texts are Korean, so the toolkit's are too.
void installKoreanToolkitTexts(QApplication& application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ko"), folder)) {
        debugLine(QStringLiteral("Qt's Korean translations are missing from %1; the toolkit's dialogs stay in English")
                      .arg(folder));
        return;
    }
    translator->setParent(&application);
    QCoreApplication::installTranslator(translator.release());
}

}  // namespace

void prepareToolkit(QApplication& application)
{
    // The application formats in English (United States), its only locale; only the toolkit's
    // texts follow the Korean translation.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    installKoreanToolkitTexts(application);
    QGuiApplication::setWindowIcon(brandIcon());
    QGuiApplication::setDesktopFileName(kDesktopEntryName);
}

}  // namespace orsel
