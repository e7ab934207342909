// SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
#include "platform/app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslations {
namespace {

// The file dialog's "Folder", "Drive", "%1 File" ... come from the file icon provider, whose texts Qt 6 moved to a
// context of their own that the shipped Chinese file does not have yet; the file dialog's context has them all.
class FileTypeTexts : public QTranslator {
public:
    FileTypeTexts(const QTranslator &qt, QObject *parent) : QTranslator(parent), m_qt(qt) { }

    QString translate(const char *context, const char *sourceText, const char *, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        return m_qt.translate("QFileDialog", sourceText, nullptr, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator &m_qt;
};

} // namespace

bool install(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Chinese translations are not installed; Qt's own texts stay English");
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(new FileTypeTexts(*translator, translator));
    return QCoreApplication::installTranslator(translator);
}

} // namespace QtTranslations
