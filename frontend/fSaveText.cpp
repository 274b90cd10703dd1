/*
 * Writes a string to a file in one go and reports failure at any step.
 */
#include "frontend/fSaveText.h"

#include <QtCore/QSaveFile>

bool SaveTextFile(const QString& path, std::string_view text, QString& reason)
{
    QSaveFile file(path);
    const auto size = static_cast<qint64>(text.size());
    // A short write counts as failure; leaving without commit discards the temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), size) != size || !file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}
