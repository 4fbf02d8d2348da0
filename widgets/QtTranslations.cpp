#include "widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>

namespace QtTranslations {

QList<QLocale> candidates(const QLocale& system)
{
    const QLocale simplified(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    if (system.language() != QLocale::Chinese)
        return {simplified};
    QList<QLocale> locales{system};
    const auto add = [&locales](const QLocale& locale) {
        if (!locales.contains(locale))
            locales.append(locale);
    };
    // Qt translates into zh_CN and zh_TW only: Hong Kong and Macao fall back to their script.
    if (system.script() == QLocale::TraditionalHanScript)
        add(QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan));
    add(simplified);
    return locales;
}

bool install()
{
    // The program's dates, numbers and the kinds of files in a chooser follow the default
    // locale; an English desktop would otherwise mix them into the Chinese.
    QLocale::setDefault(candidates(QLocale::system()).first());
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application owns the translator and keeps it until it ends.
    auto* translator = new QTranslator(QCoreApplication::instance());
    for (const QLocale& locale : candidates(QLocale::system())) {
        if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    std::fprintf(stderr,
                 "Qt's Chinese translation (qtbase_zh_CN.qm) is missing from %s; install qt6-translations-l10n\n",
                 qPrintable(folder));
    return false;
}

} // namespace QtTranslations
