// The tools' file dialogs: Qt's own dialog rather than the desktop's, so that it speaks the window's
// language (Qt's own texts from the catalog the window installs), with its size, type and date columns in
// that language too ("文件夹", "2026-12-31 20:49").
#pragma once
#include <QFileDialog>
#include <memory>

namespace tools {

// A dialog to open an existing file, or to save one under `suggested`.
std::unique_ptr<QFileDialog> FileDialog(QWidget* parent, const QString& title, const QString& filter,
                                        QFileDialog::AcceptMode mode, const QString& suggested = {});
// The file chosen in such a dialog; empty when it was given up.
QString ChooseFile(QWidget* parent, const QString& title, const QString& filter, QFileDialog::AcceptMode mode,
                   const QString& suggested = {});

}  // namespace tools
