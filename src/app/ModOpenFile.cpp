/*
 * Resolves the target, trying a relative one as a file in the directory, and hands it to the
 * desktop's handler.
 */
#include "app/ModOpenFile.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace ModOpenFile {
void ShellOpen(const std::string& target, const std::string& directory, [[maybe_unused]] int showMode) {
    QDesktopServices::openUrl(
        QUrl::fromUserInput(QString::fromStdString(target), QString::fromStdString(directory)));
}
}  // namespace ModOpenFile
