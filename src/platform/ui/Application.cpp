/*
 * Prepares the application-wide state every window relies on: Turkish as the default locale, Enter
 * on focused buttons, and Qt's Turkish catalogue loaded from the first folder that has it. Without
 * an application object, only the locale is set.
 */
#include "platform/ui/Application.h"

#include "platform/ui/Keyboard.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace ui {

namespace {

const QLocale& turkish() {
    static const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    return tr;
}

// Qt's catalogue of its own texts: where Qt keeps it, or beside the program (an installation
// that carries its own Qt).
bool loadQtTranslations() {
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    // Parented to the application so that an installed translator lives as long as it does; one
    // that loaded from no folder is deleted below.
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QString& folder : folders) {
        if (translator->load(turkish(), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
    }
    delete translator;
    std::fprintf(stderr, "TarvoAntrepo: Qt'nin Türkçe çevirileri (qtbase_tr.qm) bulunamadı: %s\n",
                 qPrintable(folders.join(QStringLiteral(", "))));
    return false;
}

} // namespace

bool setUpApplication() {
    QLocale::setDefault(turkish());
    if (!QCoreApplication::instance()) return false;
    enterPressesFocusedButtons();
    // Static: the catalogue is looked for and installed once, and every later call returns that
    // first result.
    static const bool translated = loadQtTranslations();
    return translated;
}

} // namespace ui
